#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"

class QPainter;
class QWidget;

namespace vorta {

// What the cards of the two timelines share: a project's flow and the My Tasks timeline.

// The name's font: 14 px, semi-bold.
QFont timelineNameFont(const QWidget* context);
// The issue's name, "Unnamed task" without one.
QString timelineTaskName(const brenk::LineItem& issue);
// How many lines the name takes in `width` pixels: one when it fits, else two (the second is
// cut with an ellipsis).
int timelineNameLines(const QFont& font, const QString& name, int width);
// Draws the name from the top left of `box` on at most two lines, the second cut with "…".
void paintTimelineName(QPainter& p, const QRect& box, const QString& name, const QFont& font);
// The room a card's shadow takes on each side in the current theme.
int timelineCardShadowRoom();

// The width of the status badge of each status, measured once per layout pass (none: 0).
class StatusBadgeWidths {
 public:
  int of(std::optional<brenk::ProcessingStatus> status) const;
  void clear() { widths_.clear(); }

 private:
  mutable QHash<int, int> widths_;
};

}  // namespace vorta
