#pragma once

#include <QColor>
#include <QList>

namespace brenk {

// The fixed palette that tells items apart on photos (damage items and their boxes): 19 opaque
// colours, the 7th and the 18th the same brown.
const QList<QColor>& conspicuousColors();
// The palette entry at `index` modulo 19; a negative index counts from the end (-1 is the last).
QColor getColor(int index);

}  // namespace brenk
