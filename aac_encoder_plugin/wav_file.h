#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace brenk::aac {

// Format and extent of a 16-bit PCM WAV file. The audio is taken to run to the end of the file
// (whole frames only), so audio written after the sizes were last patched is kept.
struct WavInfo {
  int sampleRate = 0;
  int channels = 0;
  uint64_t dataOffset = 0;
  uint64_t dataBytes = 0;
};

// Reads the header of the WAV file open at `fd`. Gives 0, or a negative error number with a reason.
int readWavInfo(int fd, WavInfo* info, std::string* problem);

// The recording's WAV side file: 16-bit PCM at the input rate, appended as it arrives.
class WavWriter {
 public:
  // Creates (or replaces) the file, mode 0600, with a header of zero length.
  static std::unique_ptr<WavWriter> create(const std::string& path, int sampleRate, int channels, int* error);
  // Opens an existing side file for appending; its format must be 16-bit PCM at `sampleRate`
  // with `channels`. A partial frame at its end is cut off.
  static std::unique_ptr<WavWriter> openForAppend(const std::string& path, int sampleRate, int channels, int* error,
                                                  std::string* problem);
  ~WavWriter();

  // Appends whole frames. Gives 0 or a negative error number.
  int append(const uint8_t* data, size_t size);
  // Writes the sizes into the header and syncs the file to disk.
  int flush();
  // Flushes and closes.
  int close();

  uint64_t dataBytes() const { return dataBytes_; }

 private:
  WavWriter(int fd, uint64_t dataOffset, uint64_t dataBytes) : fd_(fd), dataOffset_(dataOffset), dataBytes_(dataBytes) {}
  int fd_;
  uint64_t dataOffset_;
  uint64_t dataBytes_;
};

// Reads whole frames of a WAV file's audio from the start.
class WavReader {
 public:
  static std::unique_ptr<WavReader> open(const std::string& path, int* error, std::string* problem);
  ~WavReader();
  const WavInfo& info() const { return info_; }
  // Reads up to `maxFrames` frames into `out`; gives the frame count (0 at the end) or a negative error.
  long read(uint8_t* out, size_t maxFrames);

 private:
  WavReader(int fd, WavInfo info) : fd_(fd), info_(info) {}
  int fd_;
  WavInfo info_;
  uint64_t readBytes_ = 0;
};

}  // namespace brenk::aac
