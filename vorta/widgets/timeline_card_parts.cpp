/*
 * Measures and draws the parts of a timeline card whose size must be known before the card exists.
 * Layout code and the card's widgets call the same functions, so computed row heights fit what is
 * painted.
 */
#include "vorta/widgets/timeline_card_parts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

QFont timelineNameFont(const QWidget* context) { return taskFont(context, 14, QFont::DemiBold); }

QString timelineTaskName(const brenk::LineItem& issue) {
  // A missing name and an empty one are treated alike.
  const QString name = issue.name.value_or(QString());
  return name.isEmpty() ? QStringLiteral("Unnamed task") : name;
}

int timelineNameLines(const QFont& font, const QString& name, int width) {
  // A name exactly as wide as the space still counts as one line.
  return QFontMetrics(font).horizontalAdvance(name) > width ? 2 : 1;
}

void paintTimelineName(QPainter& p, const QRect& box, const QString& name, const QFont& font) {
  const QFontMetrics metrics(font);
  p.setFont(font);
  QTextLayout layout(name, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  // The text layout serves only to find where the first line breaks; all the remaining text goes
  // on the second line and is cut there.
  QTextLine first = layout.createLine();
  if (!first.isValid()) {
    layout.endLayout();
    return;
  }
  first.setLineWidth(box.width());
  const int firstEnd = first.textStart() + first.textLength();
  layout.endLayout();
  const int baseline = box.top() + metrics.ascent();
  if (firstEnd >= name.size()) {
    p.drawText(box.left(), baseline, name);
    return;
  }
  p.drawText(box.left(), baseline, name.left(firstEnd).trimmed());
  p.drawText(box.left(), baseline + metrics.lineSpacing(),
             metrics.elidedText(name.mid(firstEnd).trimmed(), Qt::ElideRight, box.width()));
}

int timelineCardShadowRoom() {
  // Rounded up, so an extent of 9.2 reserves 10 pixels and the shadow is not clipped.
  return static_cast<int>(std::ceil(brenk::shadowExtent(brenk::dec(brenk::currentTheme()).card())));
}

int StatusBadgeWidths::of(std::optional<brenk::ProcessingStatus> status) const {
  if (!status) return 0;
  const int key = static_cast<int>(*status);
  const auto it = widths_.constFind(key);
  if (it != widths_.constEnd()) return *it;
  // A temporary badge is built just to ask its width, so the result is kept per status until the
  // cache is cleared.
  const int width = StatusBadge(*status).sizeHint().width();
  widths_.insert(key, width);
  return width;
}

}  // namespace vorta
