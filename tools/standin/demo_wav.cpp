/*
 * Builds a whole WAV file in memory: a 44-byte header with sizes worked out from the sample count,
 * then the samples, every number going through one little-endian helper.
 */
#include "tools/standin/demo_wav.h"

#include <cmath>
#include <cstdint>

namespace standin {

namespace {

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  // Lowest byte first: 16000 (0x3E80) in 4 bytes becomes 80 3E 00 00.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string generatedDemoClip(double seconds, double hertz) {
  const std::uint32_t samples = static_cast<std::uint32_t>(seconds * 16000);
  std::string wav = "RIFF";
  wav.reserve(44 + static_cast<std::size_t>(samples) * 2);
  // Counts what follows this field: 44 - 8 = 36 header bytes plus the samples.
  appendLittleEndian(wav, 36 + samples * 2, 4);
  wav += "WAVEfmt ";
  appendLittleEndian(wav, 16, 4);
  appendLittleEndian(wav, 1, 2);
  appendLittleEndian(wav, 1, 2);
  appendLittleEndian(wav, 16000, 4);
  // Bytes per second, 16000 * 2; it must follow any change of rate or sample width.
  appendLittleEndian(wav, 32000, 4);
  appendLittleEndian(wav, 2, 2);
  appendLittleEndian(wav, 16, 2);
  wav += "data";
  appendLittleEndian(wav, samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    const double t = i / 16000.0;
    const double tone = std::sin(2 * M_PI * hertz * t) * 0.6 + std::sin(2 * M_PI * hertz * 1.5 * t) * 0.4;
    // The weights 0.6 and 0.4 keep the sum within ±1, so samples stay within ±6000 and fit 16
    // bits; -1 is written as FF FF.
    appendLittleEndian(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(tone * 6000)), 2);
  }
  return wav;
}

}  // namespace standin
