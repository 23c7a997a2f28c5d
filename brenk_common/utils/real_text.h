#pragma once

#include <QString>

namespace brenk {

// A real number in its shortest form that reads back the same, with at least one digit after
// the point: 15 is "15.0", 12.5 is "12.5".
QString realText(double value);

}  // namespace brenk
