/*
 * Holds the nesting rules for issue types: which types a parent accepts, how its list of children
 * is titled, and which type names count as containers. The functions are independent lookups
 * without changing state; the drop check for reparenting relies on the first one.
 */
#include "vorta/utils/line_item_type_rules.h"

namespace vorta {

using brenk::LineItemType;

const QList<LineItemType>& LineItemTypeRules::childrenFor(std::optional<LineItemType> parent) {
  // The lists are static because callers receive references to them. Tasks and bugs accept tasks,
  // and tasks also accept bugs, so those two can nest to any depth, while a sprint is accepted
  // only at the top level.
  static const QList<LineItemType> kTopLevel{LineItemType::sprint, LineItemType::epic, LineItemType::feature,
                                            LineItemType::story,  LineItemType::task, LineItemType::bug};
  static const QList<LineItemType> kUnderSprint{LineItemType::epic, LineItemType::story, LineItemType::feature,
                                               LineItemType::task, LineItemType::bug};
  static const QList<LineItemType> kUnderEpic{LineItemType::story, LineItemType::feature, LineItemType::task,
                                             LineItemType::bug};
  static const QList<LineItemType> kUnderFeature{LineItemType::story, LineItemType::task, LineItemType::bug};
  static const QList<LineItemType> kUnderStory{LineItemType::task, LineItemType::bug};
  static const QList<LineItemType> kUnderTask{LineItemType::task, LineItemType::bug};
  static const QList<LineItemType> kUnderBug{LineItemType::task};
  static const QList<LineItemType> kNoChildren;
  // No parent means the top level; this test must come before the switch reads the value.
  if (!parent) return kTopLevel;
  switch (*parent) {
    case LineItemType::sprint: return kUnderSprint;
    case LineItemType::epic: return kUnderEpic;
    case LineItemType::feature: return kUnderFeature;
    case LineItemType::story: return kUnderStory;
    case LineItemType::task: return kUnderTask;
    case LineItemType::bug: return kUnderBug;
    // A type without a case accepts no children, so reparenting onto it is refused.
    default: return kNoChildren;
  }
}

QString LineItemTypeRules::childrenLabel(std::optional<LineItemType> parent) {
  if (!parent) return QStringLiteral("Items");
  switch (*parent) {
    case LineItemType::epic: return QStringLiteral("Stories & features");
    case LineItemType::feature: return QStringLiteral("Stories & tasks");
    case LineItemType::story: return QStringLiteral("Tasks");
    case LineItemType::task: return QStringLiteral("Sub-tasks");
    case LineItemType::bug: return QStringLiteral("Investigation tasks");
    // Sprints also end up here and share the title used when there is no parent.
    default: return QStringLiteral("Items");
  }
}

bool isContainerType(const std::optional<QString>& type) {
  if (!type) return false;
  // Upper-casing lets "epic" match as well as "EPIC". Task and bug give false even though
  // childrenFor allows children under them.
  const QString upper = type->toUpper();
  return upper == QLatin1String("SPRINT") || upper == QLatin1String("EPIC") || upper == QLatin1String("FEATURE") ||
         upper == QLatin1String("STORY");
}

}  // namespace vorta
