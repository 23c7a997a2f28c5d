/*
 * Writes and reads 16-bit PCM WAV files that can be continued after an interruption. Appending
 * only adds audio at the end; the lengths in the header are brought up to date by a flush, which
 * also syncs the file. Parsing therefore takes the audio length from the file size and not from
 * the header, and both continuing and reading a file start with that parse. Errors are negative
 * error numbers, with an optional text for the problem.
 */
#include "aac_encoder_plugin/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brenk::aac {

namespace {

// The RIFF length fields have 32 bits; flush() caps larger values here.
constexpr uint64_t kMaxRiffBytes = 0xffffffffu;

void putU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t getU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t getU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

// Falls back to EIO so that a failure cannot come out as 0, which means success.
int errorNumber() { return -(errno ? errno : EIO); }

int writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorNumber();
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// The end of the file before `size` bytes are read is an error (-EIO), not a short result.
int preadAll(int fd, uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorNumber();
    }
    if (n == 0) return -EIO;
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

// Leaves the file position alone, so flush() can patch the header while append() goes on writing
// at the end.
int pwriteAll(int fd, const uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errorNumber();
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return 0;
}

}  // namespace

// Walks the chunks until "data", which must come after "fmt " because the frame size is needed.
// The data is taken to run to the end of the file, cut to whole frames: 1003 bytes of stereo (4
// per frame) count as 1000. The length stored in the data chunk is not used.
int readWavInfo(int fd, WavInfo* info, std::string* problem) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errorNumber();
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint8_t head[12];
  if (fileSize < 12 || preadAll(fd, head, 12, 0) != 0 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    if (problem) *problem = "not a WAV file";
    return -EINVAL;
  }
  bool haveFormat = false;
  uint64_t at = 12;
  while (at + 8 <= fileSize) {
    uint8_t chunk[8];
    if (int rc = preadAll(fd, chunk, 8, static_cast<off_t>(at)); rc != 0) return rc;
    const uint32_t size = getU32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      if (size < 16 || at + 8 + 16 > fileSize || preadAll(fd, fmt, 16, static_cast<off_t>(at + 8)) != 0) break;
      const uint16_t formatTag = getU16(fmt);
      const uint16_t bits = getU16(fmt + 14);
      info->channels = getU16(fmt + 2);
      const uint32_t rate = getU32(fmt + 4);
      if (formatTag != 1 || bits != 16 || info->channels < 1) {
        if (problem) *problem = "not 16-bit PCM";
        return -EINVAL;
      }
      if (rate == 0 || rate > 0x7FFFFFFFu) {
        if (problem) *problem = "invalid sample rate";
        return -EINVAL;
      }
      info->sampleRate = static_cast<int>(rate);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) break;
      const uint64_t frameBytes = 2u * static_cast<uint64_t>(info->channels);
      info->dataOffset = at + 8;
      info->dataBytes = (fileSize - info->dataOffset) / frameBytes * frameBytes;
      return 0;
    }
    // Chunks are padded to an even length: one of size 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  if (problem) *problem = "no audio data";
  return -EINVAL;
}

std::unique_ptr<WavWriter> WavWriter::create(const std::string& path, int sampleRate, int channels, int* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = errorNumber();
    return nullptr;
  }
  // The layout is 12 bytes of RIFF head, 24 of format chunk and 8 of data chunk head. The lengths
  // describe an empty recording: 44 - 8 = 36 for RIFF and 0 for the data.
  uint8_t header[44] = {};
  std::memcpy(header, "RIFF", 4);
  putU32(header + 4, 36);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putU32(header + 16, 16);
  putU16(header + 20, 1);
  putU16(header + 22, static_cast<uint16_t>(channels));
  putU32(header + 24, static_cast<uint32_t>(sampleRate));
  putU32(header + 28, static_cast<uint32_t>(sampleRate) * 2u * static_cast<uint32_t>(channels));
  putU16(header + 32, static_cast<uint16_t>(2 * channels));
  putU16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  putU32(header + 40, 0);
  if (int rc = writeAll(fd, header, sizeof header); rc != 0) {
    ::close(fd);
    if (error) *error = rc;
    return nullptr;
  }
  return std::unique_ptr<WavWriter>(new WavWriter(fd, 44, 0));
}

std::unique_ptr<WavWriter> WavWriter::openForAppend(const std::string& path, int sampleRate, int channels, int* error,
                                                    std::string* problem) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errorNumber();
    if (problem) *problem = std::strerror(errno);
    return nullptr;
  }
  WavInfo info;
  int rc = readWavInfo(fd, &info, problem);
  if (rc == 0 && (info.sampleRate != sampleRate || info.channels != channels)) {
    if (problem) *problem = "its format is not the recording's";
    rc = -EINVAL;
  }
  // Drops a frame that was only partly written, so that new audio starts on a frame boundary: 7
  // bytes of mono data become 6.
  if (rc == 0 && ::ftruncate(fd, static_cast<off_t>(info.dataOffset + info.dataBytes)) != 0) rc = errorNumber();
  // The parse used pread, so the position is still at the start; append() writes at the position
  // and needs it at the end.
  if (rc == 0 && ::lseek(fd, 0, SEEK_END) < 0) rc = errorNumber();
  if (rc != 0) {
    ::close(fd);
    if (error) *error = rc;
    return nullptr;
  }
  return std::unique_ptr<WavWriter>(new WavWriter(fd, info.dataOffset, info.dataBytes));
}

WavWriter::~WavWriter() { close(); }

// The header keeps its old lengths until the next flush().
int WavWriter::append(const uint8_t* data, size_t size) {
  if (fd_ < 0) return -EBADF;
  if (int rc = writeAll(fd_, data, size); rc != 0) return rc;
  dataBytes_ += size;
  return 0;
}

int WavWriter::flush() {
  if (fd_ < 0) return -EBADF;
  // The RIFF length leaves out the first 8 bytes of the file: with the data at 44 and 1000 bytes
  // of it, 1036 goes to offset 4 and 1000 to offset 40, just before the data. Capped lengths do no
  // harm to readWavInfo(), which goes by the file size.
  const uint64_t riff = std::min<uint64_t>(dataOffset_ + dataBytes_ - 8, kMaxRiffBytes);
  const uint64_t data = std::min<uint64_t>(dataBytes_, kMaxRiffBytes);
  uint8_t bytes[4];
  putU32(bytes, static_cast<uint32_t>(riff));
  if (int rc = pwriteAll(fd_, bytes, 4, 4); rc != 0) return rc;
  putU32(bytes, static_cast<uint32_t>(data));
  if (int rc = pwriteAll(fd_, bytes, 4, static_cast<off_t>(dataOffset_ - 4)); rc != 0) return rc;
  // Comes last so that the sync covers the patched lengths as well as the audio.
  if (::fsync(fd_) != 0) return errorNumber();
  return 0;
}

// The descriptor is closed even when the flush fails, and that error is returned. Closing again
// gives 0. The destructor drops the result, so a caller who needs it must call this first.
int WavWriter::close() {
  if (fd_ < 0) return 0;
  const int rc = flush();
  ::close(fd_);
  fd_ = -1;
  return rc;
}

std::unique_ptr<WavReader> WavReader::open(const std::string& path, int* error, std::string* problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errorNumber();
    if (problem) *problem = std::strerror(errno);
    return nullptr;
  }
  WavInfo info;
  if (int rc = readWavInfo(fd, &info, problem); rc != 0) {
    ::close(fd);
    if (error) *error = rc;
    return nullptr;
  }
  return std::unique_ptr<WavReader>(new WavReader(fd, info));
}

WavReader::~WavReader() { ::close(fd_); }

// Gives the number of frames read, 0 at the end, or a negative error number. With 100 bytes of
// mono left and room for 4096 frames it reads 100 bytes and gives 50. The position advances only
// after a complete read, so a failed one can be repeated.
long WavReader::read(uint8_t* out, size_t maxFrames) {
  const uint64_t frameBytes = 2u * static_cast<uint64_t>(info_.channels);
  const uint64_t left = info_.dataBytes - readBytes_;
  const uint64_t bytes = std::min<uint64_t>(left, maxFrames * frameBytes);
  if (bytes == 0) return 0;
  if (int rc = preadAll(fd_, out, bytes, static_cast<off_t>(info_.dataOffset + readBytes_)); rc != 0) return rc;
  readBytes_ += bytes;
  return static_cast<long>(bytes / frameBytes);
}

}  // namespace brenk::aac
