#pragma once

#include <optional>

#include "drawing_engine/controllers/drawables/paint.h"

namespace drawing {

// A copy of `paint` with every property kept except the stroke width and the style where given.
Paint paintCopy(const Paint& paint, std::optional<double> strokeWidth = std::nullopt,
                std::optional<PaintingStyle> style = std::nullopt);

}  // namespace drawing
