#pragma once

#include <QImage>

namespace brenk {

// Blurs the alpha channel of a 32-bit ARGB `image` in place: three box-blur passes across and
// down, each `radius` pixels either side (edges repeat), approximate a Gaussian. Colour
// channels are left as they are; nothing happens for a radius below 1.
void blurAlpha(QImage& image, int radius);

}  // namespace brenk
