#pragma once

#include <QList>
#include <QString>

#include "brenk_common/models/memory.h"

namespace kestrova {

// The memory grid's shape for an available width: the column count and the width of a card.
struct MemoryGridShape {
  int columns = 1;
  double cardWidth = 0;
};
MemoryGridShape memoryGridShape(double availableWidth);

// A card's title: the name, else the first content line that is not blank (trimmed), else the uid.
QString memoryTitle(const brenk::Memory& memory);

// Whether the memory is one the assistant keeps for itself ("memory-fingerprints",
// "rate-calibration"); those are never listed.
bool isHiddenMemory(const brenk::Memory& memory);

// The memories to list, in their order: the hidden ones dropped, then, for a query (already
// trimmed and in lower case), those whose name or content in lower case contains it.
QList<brenk::Memory> filterMemories(const QList<brenk::Memory>& memories, const QString& query);

}  // namespace kestrova
