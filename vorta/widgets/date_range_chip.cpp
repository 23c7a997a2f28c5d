/*
 * Paints a small chip that sums up a start and a due date, and opens the date editor when clicked.
 * Colour, tint and emphasis all derive from the due state of the end date, while the label, icon
 * and italics look at both dates. The chip does not store an edited result: it goes to the change
 * action, and the chip keeps showing the dates it was constructed with.
 */
#include "vorta/widgets/date_range_chip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/date_range_editor.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

constexpr int kIconSize = 12;
constexpr int kGap = 3;
constexpr int kPadX = 8;
constexpr int kPadY = 4;

}  // namespace

DateRangeChip::DateRangeChip(std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> end,
                             ChangeAction onChanged, QWidget* parent)
    : QWidget(parent), start_(start), end_(end), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("date_range_chip"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setToolTip(QStringLiteral("Task dates"));
}

QString DateRangeChip::chipLabel(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& end) {
  return dateRangeLabel(start, end);
}

DueState DateRangeChip::dueState() const { return dueStateOf(end_); }

bool DateRangeChip::isEmphasised() const {
  const DueState state = dueState();
  return state == DueState::overdue || state == DueState::today;
}

QColor DateRangeChip::foreground() const {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  switch (dueState()) {
    case DueState::overdue:
      return theme.colorScheme.error;
    case DueState::today:
      return brenk::semanticColors(theme).statusPending;
    default:
      return withAlpha255(theme.colorScheme.onSurface, 160);
  }
}

int DateRangeChip::fillAlpha() const { return isEmphasised() ? 30 : 20; }

QFont DateRangeChip::labelFont() const {
  QFont font = brenk::themeFor(this).textTheme.labelSmall.toFont(this->font());
  font.setWeight(QFont::DemiBold);
  // Italics, like the other icon in paintEvent, mark a chip with neither date set.
  font.setItalic(!start_ && !end_);
  return font;
}

// Measures with the same font that paintEvent draws with; the two must stay in step or the label
// is cut off. A label 60 wide and 15 high gives 8 + 12 + 3 + 60 + 8 = 91 by 15 + 2 * 4 = 23.
QSize DateRangeChip::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  const int height = qMax(kIconSize, metrics.height()) + 2 * kPadY;
  return QSize(kPadX + kIconSize + kGap + metrics.horizontalAdvance(label()) + kPadX, height);
}

void DateRangeChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = foreground();
  QColor fill = color;
  // Replaces the alpha instead of scaling it, so the dimmed colour's 160 becomes 20 here.
  fill.setAlpha(fillAlpha());
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  p.fillPath(path, fill);
  const QIcon icon = brenk::iconFontIcon(!start_ && !end_ ? glyphs::eventNote : glyphs::event, color, kIconSize);
  const int iconTop = (height() - kIconSize) / 2;
  icon.paint(&p, QRect(kPadX, iconTop, kIconSize, kIconSize));
  p.setFont(labelFont());
  p.setPen(color);
  // The text area runs to the right edge, so the right padding serves as slack: at a width of 91
  // it offers 68 for a label of 60.
  p.drawText(QRect(kPadX + kIconSize + kGap, 0, width() - kPadX - kIconSize - kGap, height()),
             Qt::AlignVCenter | Qt::AlignLeft, label());
}

void DateRangeChip::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the chip cancels the click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  brenk::spawn(editDateRange(this, start_, end_, onChanged_));
}

// Holds the dates and the action by value, since spawn starts it without anyone waiting and the
// chip's members may be gone before the editor answers.
QCoro::Task<> editDateRange(QWidget* context, std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> end,
                            DateRangeChip::ChangeAction onChanged) {
  const std::optional<DateRangeEditResult> result = co_await showDateRangeEditor(context, start, end);
  // An editor closed without a result, a result equal to the old dates and an unset action all end
  // here without a save.
  if (!result || !result->anyChanged() || !onChanged) co_return;
  // The owner's action outlives the chip: a save the user asked for is sent even when the chip
  // was rebuilt meanwhile.
  co_await onChanged(*result);
}

}  // namespace vorta
