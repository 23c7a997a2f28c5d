#pragma once

#include <QPushButton>

namespace kestrova {

// The look every entry of the navigation drawer shares: a flat row with 12/16 px padding, a
// 22 px icon, 14 px text (semi-bold on the current page) and the rounded fill of the current
// page; `danger` colours a destructive entry.
void styleDrawerEntry(QPushButton* row, char16_t glyph, bool selected = false, bool danger = false);

}  // namespace kestrova
