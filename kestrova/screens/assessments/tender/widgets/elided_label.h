#pragma once

#include "brenk_common/widgets/elided_label.h"

namespace kestrova {

using brenk::ElidedLabel;

}  // namespace kestrova
