#include "brenk_common/widgets/alpha_blur.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace brenk {

namespace {

// One box-blur pass over `lines` runs of `length` alpha bytes; `step` is the distance between
// two bytes of a run, `lineStep` between the starts of two runs.
void blurAlphaRuns(uchar* first, int lines, int length, std::ptrdiff_t step, std::ptrdiff_t lineStep, int radius,
                   std::vector<int>& buffer) {
  const int window = 2 * radius + 1;
  for (int line = 0; line < lines; ++line) {
    uchar* run = first + line * lineStep;
    const auto at = [run, step](int i) -> int { return run[i * step]; };
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += at(std::clamp(i, 0, length - 1));
    for (int i = 0; i < length; ++i) {
      buffer[static_cast<std::size_t>(i)] = sum / window;
      sum += at(std::min(i + radius + 1, length - 1)) - at(std::max(i - radius, 0));
    }
    for (int i = 0; i < length; ++i) run[i * step] = static_cast<uchar>(buffer[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

void blurAlpha(QImage& image, int radius) {
  if (radius < 1 || image.isNull()) return;
  const int w = image.width(), h = image.height();
  const std::ptrdiff_t bytesPerLine = image.bytesPerLine();
  uchar* alpha = image.bits() + 3;
  std::vector<int> buffer(static_cast<std::size_t>(std::max(w, h)));
  for (int k = 0; k < 3; ++k) {
    blurAlphaRuns(alpha, h, w, 4, bytesPerLine, radius, buffer);
    blurAlphaRuns(alpha, w, h, bytesPerLine, 4, radius, buffer);
  }
}

}  // namespace brenk
