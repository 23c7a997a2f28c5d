// Fuzz target of the WAV header reader of the recorder's side files: any file gives a format
// whose audio lies inside the file, or an error with a reason.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "aac_encoder_plugin/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("wav-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  brenk::aac::WavInfo info;
  std::string problem;
  const int result = brenk::aac::readWavInfo(fd, &info, &problem);
  ::close(fd);
  if (result == 0) {
    if (info.sampleRate <= 0 || info.channels <= 0) std::abort();
    if (info.dataOffset > size || info.dataBytes > size - info.dataOffset) std::abort();
    if (info.dataBytes % (2u * static_cast<unsigned>(info.channels)) != 0) std::abort();  // whole 16-bit frames
  } else if (result > 0 || problem.empty()) {
    std::abort();
  }
  return 0;
}
