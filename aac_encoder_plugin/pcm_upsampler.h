#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brenk::aac {

// Upsamples `frames` frames of interleaved 16-bit little-endian PCM three times by linear
// interpolation from each channel's last sample: for a sample x after p, the output is
// p + (x - p) / 3, p + 2(x - p) / 3, x (integer division truncating toward zero). `lastSamples`
// holds one value per channel and is advanced to the chunk's last frame. `out` receives
// 3 × frames × channels samples.
void upsampleByThree(const uint8_t* bytes, size_t frames, std::vector<int16_t>& lastSamples,
                     std::vector<int16_t>& out);

// Duration in 100 ns units of `frames` input frames once upsampled to 48 kHz (frames × 625).
inline int64_t upsampledDuration(size_t frames) {
  return static_cast<int64_t>(3 * frames) * 10'000'000 / 48'000;
}

}  // namespace brenk::aac
