#pragma once

#include "drawing_engine/controllers/drawables/drawable.h"

namespace drawing {

// A canvas background, painted under all drawables over the whole canvas.
class BackgroundDrawable : public Drawable {};

using BackgroundDrawablePtr = std::shared_ptr<const BackgroundDrawable>;

}  // namespace drawing
