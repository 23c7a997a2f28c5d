#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"

namespace vorta {

// Which issue type may sit under which. A parent of none is the top level of a project; an
// estimating type (also what an unrecognised type text reads as) takes no children.
class LineItemTypeRules {
 public:
  // The allowed child types in pick order; the empty list for a type that takes no children.
  static const QList<brenk::LineItemType>& childrenFor(std::optional<brenk::LineItemType> parent);
  static bool canHaveChildren(brenk::LineItemType type) { return !childrenFor(type).isEmpty(); }
  // Heading of an issue's children ("Sub-tasks" for a task); "Items" at the top level and for
  // types without children.
  static QString childrenLabel(std::optional<brenk::LineItemType> parent);
};

// Whether a type text names a planning container: SPRINT, EPIC, FEATURE or STORY in any case
// (none is no container).
bool isContainerType(const std::optional<QString>& type);

}  // namespace vorta
