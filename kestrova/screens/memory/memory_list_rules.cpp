/*
 * Decides, without widgets or stored state, how the memory list is laid out, what title a card
 * gets and which memories are shown.
 */
#include "kestrova/screens/memory/memory_list_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kestrova {

MemoryGridShape memoryGridShape(double availableWidth) {
  const double x = availableWidth - 32;
  MemoryGridShape shape;
  // 332 is a 320 wide card plus its 12 gap, and the added 12 makes up for the last card having
  // none. A width of 1100 leaves x = 1068: 1080 / 332 gives 3 columns, then (1068 - 24) / 3 = 348
  // a card.
  if (x >= 700) shape.columns = std::clamp(static_cast<int>(std::floor((x + 12) / 332)), 2, 4);
  shape.cardWidth = (x - (shape.columns - 1) * 12) / shape.columns;
  return shape;
}

QString memoryTitle(const brenk::Memory& memory) {
  if (!memory.name.isEmpty()) return memory.name;
  for (const QString& line : memory.content.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
  }
  return memory.uid;
}

bool isHiddenMemory(const brenk::Memory& memory) {
  return memory.name == QLatin1String("memory-fingerprints") || memory.name == QLatin1String("rate-calibration");
}

QList<brenk::Memory> filterMemories(const QList<brenk::Memory>& memories, const QString& query) {
  QList<brenk::Memory> kept;
  for (const brenk::Memory& memory : memories) {
    if (isHiddenMemory(memory)) continue;
    if (!query.isEmpty() && !memory.name.toLower().contains(query) && !memory.content.toLower().contains(query)) continue;
    kept.append(memory);
  }
  return kept;
}

}  // namespace kestrova
