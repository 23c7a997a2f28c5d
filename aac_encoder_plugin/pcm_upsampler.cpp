/*
 * Triples the sample rate of interleaved PCM, carrying each channel's last sample across calls so
 * that interpolation continues over chunk boundaries.
 */
#include "aac_encoder_plugin/pcm_upsampler.h"

namespace brenk::aac {

void upsampleByThree(const uint8_t* bytes, size_t frames, std::vector<int16_t>& lastSamples,
                     std::vector<int16_t>& out) {
  const size_t channels = lastSamples.size();
  out.resize(3 * frames * channels);
  int16_t* o = out.data();
  for (size_t k = 0; k < frames; ++k) {
    for (size_t c = 0; c < channels; ++c) {
      const size_t at = 2 * (k * channels + c);
      const int32_t x = static_cast<int16_t>(static_cast<uint16_t>(bytes[at]) | (static_cast<uint16_t>(bytes[at + 1]) << 8));
      const int32_t p = lastSamples[c];
      // From p = 0 to x = -10 this gives -3, -6, -10. The 32-bit arithmetic matters: 2 * (x - p)
      // can reach 131070.
      o[(3 * k) * channels + c] = static_cast<int16_t>(p + (x - p) / 3);
      o[(3 * k + 1) * channels + c] = static_cast<int16_t>(p + (2 * (x - p)) / 3);
      o[(3 * k + 2) * channels + c] = static_cast<int16_t>(x);
      lastSamples[c] = static_cast<int16_t>(x);
    }
  }
}

}  // namespace brenk::aac
