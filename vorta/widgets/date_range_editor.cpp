/*
 * Lets a user edit a start and a due date in one dialog, with a calendar opened over it for each
 * pick. A click on a row's field raises `picked`, the dialog then awaits the calendar and writes
 * the chosen day into its working copy, and the rows are refreshed from that copy. The edits leave
 * the dialog through its completion callback, which gets the working dates with changed flags on
 * Save or none on Cancel. Both overlays open the same way: a builder makes the card from a host
 * and a completion callback, and the coroutine returns what the overlay completes with.
 */
#include "vorta/widgets/date_range_editor.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/utils/date_labels.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// Pulls a day into the pickable range, both ends included: 31 December 1999 becomes 1 January
// 2000, and 1 June 2150 becomes 1 January 2100.
QDate clampedDay(QDate day) {
  if (day < kFirstPickableDay) return kFirstPickableDay;
  if (day > kLastPickableDay) return kLastPickableDay;
  return day;
}

QLabel* iconLabel(char16_t glyph, const QColor& color, int size, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
  icon->setFixedSize(size, size);
  return icon;
}

}  // namespace

DateRow::DateRow(const QString& label, QWidget* parent) : QWidget(parent) {
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* name = new QLabel(label, this);
  name->setFixedWidth(90);
  name->setFont(theme.textTheme.bodyMedium.toFont(name->font()));
  name->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(withAlpha255(cs.onSurface, 160))));
  row->addWidget(name);

  field_ = new QFrame(this);
  field_->setObjectName(QStringLiteral("date_row_field"));
  field_->setCursor(Qt::PointingHandCursor);
  // The rule names the object because QLabel derives from QFrame: a bare QFrame selector would
  // draw the same border around the icon and the text inside the field.
  field_->setStyleSheet(QStringLiteral("QFrame#date_row_field { border: 1px solid %1; border-radius: 6px; }")
                            .arg(brenk::cssColor(cs.outline)));
  // A QFrame has no click signal, so the row watches the field's events and works out clicks in
  // `eventFilter`.
  field_->installEventFilter(this);
  auto* inner = new QHBoxLayout(field_);
  inner->setContentsMargins(10, 6, 4, 6);
  inner->setSpacing(8);
  inner->addWidget(iconLabel(glyphs::event, withAlpha255(cs.onSurface, 180), 16, field_));
  text_ = new QLabel(field_);
  inner->addWidget(text_, 1);
  clear_ = new QToolButton(field_);
  clear_->setObjectName(QStringLiteral("date_row_clear"));
  clear_->setToolTip(QStringLiteral("Clear"));
  clear_->setAccessibleName(QStringLiteral("Clear"));
  clear_->setAutoRaise(true);
  clear_->setIcon(brenk::iconFontIcon(glyphs::close, withAlpha255(cs.onSurface, 160), 14));
  clear_->setIconSize(QSize(14, 14));
  clear_->setMinimumSize(24, 24);
  inner->addWidget(clear_);
  // The row does not empty itself. It passes the click on, and the owner changes its own date and
  // calls `setDate`. The button takes left clicks for itself, so clearing does not also count as a
  // click on the field.
  connect(clear_, &QToolButton::clicked, this, &DateRow::cleared);
  row->addWidget(field_, 1);
  // Comes last because `setDate` writes to both the text label and the clear button.
  setDate(std::nullopt, false);
}

// Switches the label between a date and the placeholder. Font and colour are set on each call,
// since the same label goes back and forth and would otherwise keep the italics of the placeholder
// after a date arrives.
void DateRow::setDate(const std::optional<brenk::DateTime>& date, bool clearable) {
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  QFont font = text_->font();
  font.setItalic(!date);
  text_->setFont(font);
  if (date) {
    text_->setText(formatMonthDayYear(*date));
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onSurface)));
  } else {
    text_->setText(QStringLiteral("Pick a date"));
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(withAlpha255(cs.onSurface, 120))));
  }
  // A hidden button takes no room in the layout, so the text then reaches to the end of the field.
  clear_->setVisible(clearable);
}

QString DateRow::fieldText() const { return text_->text(); }

// Turns a left-button release on the field into `picked`. Releases on the icon or the text arrive
// here too, as those labels ignore the mouse and Qt passes the event up to the field. The event is
// not consumed, so the field still gets it.
bool DateRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The field keeps the mouse while the button is down, so a release can arrive with a position
    // outside it. The check on `rect()` lets the user cancel a click by dragging off the field.
    if (mouse->button() == Qt::LeftButton && field_->rect().contains(mouse->position().toPoint())) emit picked();
  }
  return QWidget::eventFilter(watched, event);
}

DateRangeEditorDialog::DateRangeEditorDialog(std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> end,
                                             std::function<void(std::optional<DateRangeEditResult>)> done,
                                             QWidget* parent)
    : brenk::AppCard(parent), openedStart_(start), openedEnd_(end), start_(start), end_(end), done_(std::move(done)) {
  setObjectName(QStringLiteral("date_range_editor"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  setElevated(true);
  setPadding(QMargins(24, 20, 24, 16));
  // 340 for the content plus the left and right padding of 24 each, 388 in all. It has to follow a
  // change of the padding above.
  setFixedWidth(340 + 48);
  QVBoxLayout* column = contentLayout();
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Task dates"), this);
  title->setFont(theme.textTheme.titleLarge.toFont(title->font()));
  column->addWidget(title);
  column->addSpacing(16);
  startRow_ = new DateRow(QStringLiteral("Start date"), this);
  startRow_->setObjectName(QStringLiteral("date_row_start"));
  column->addWidget(startRow_);
  column->addSpacing(12);
  endRow_ = new DateRow(QStringLiteral("Due date"), this);
  endRow_->setObjectName(QStringLiteral("date_row_due"));
  column->addWidget(endRow_);
  column->addSpacing(20);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("date_range_cancel"));
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  save->setObjectName(QStringLiteral("date_range_save"));
  brenk::setButtonKind(save, brenk::ButtonKind::filled);
  actions->addWidget(cancel);
  actions->addSpacing(8);
  actions->addWidget(save);
  column->addLayout(actions);

  connect(cancel, &QPushButton::clicked, this, [this] { done_(std::nullopt); });
  connect(save, &QPushButton::clicked, this, [this] { done_(result()); });
  connect(startRow_, &DateRow::picked, this, [this] { pick(true); });
  connect(endRow_, &DateRow::picked, this, [this] { pick(false); });
  // Clearing one date leaves the other alone, so a task may end up with one date or with none.
  connect(startRow_, &DateRow::cleared, this, [this] {
    start_.reset();
    refreshRows();
  });
  connect(endRow_, &DateRow::cleared, this, [this] {
    end_.reset();
    refreshRows();
  });
  // The rows start on the placeholder, so the dates passed in appear only after this first
  // refresh.
  refreshRows();
}

// The flags compare the working dates with those the dialog opened with, so they tell a net change
// and not whether a row was touched: clearing a date and picking its day again leaves the flag
// false. The returned date is still the working one, whatever its flag says.
DateRangeEditResult DateRangeEditorDialog::result() const {
  return DateRangeEditResult{start_, end_, !sameLocalDay(start_, openedStart_), !sameLocalDay(end_, openedEnd_)};
}

// With a due date of 5 March, picking 10 March as the start moves the due date to 10 March, while
// picking 2 March leaves it alone. A missing due date stays missing. The pair is put in order only
// by a pick, so dates that were passed in reversed stay so until then.
void DateRangeEditorDialog::applyStartPick(const brenk::DateTime& day) {
  start_ = day;
  if (end_ && end_->isBefore(day)) end_ = day;
  refreshRows();
}

// Mirrors the start pick: with a start of 10 March, a due date of 5 March pulls the start back to
// 5 March. The comparison includes the time, so a start later on the picked day also moves to the
// picked moment.
void DateRangeEditorDialog::applyEndPick(const brenk::DateTime& day) {
  end_ = day;
  if (start_ && start_->isAfter(day)) start_ = day;
  refreshRows();
}

// Example: with no due date and a start of 12 May 2025, the due row's calendar opens on 12 May
// 2025. The clock is read only when both dates are missing.
QDate DateRangeEditorDialog::initialPickerDay(bool forStart) const {
  const std::optional<brenk::DateTime>& own = forStart ? start_ : end_;
  const std::optional<brenk::DateTime>& other = forStart ? end_ : start_;
  const brenk::DateTime from = own ? *own : other ? *other : brenk::Clock::global().now();
  return clampedDay(localDateOf(from));
}

// Returns while the calendar is still open; the rest happens in the callback once the user has
// finished. `forStart` is captured by value, as this call has long ended by then.
void DateRangeEditorDialog::pick(bool forStart) {
  brenk::spawnFor(
      this, showDayPicker(this, initialPickerDay(forStart)),
      [this, forStart](std::optional<QDate> day) {
        // None means the calendar was dismissed, which must leave the working date as it was and
        // not clear it.
        if (!day) return;
        const brenk::DateTime midnight = localDayStart(day->year(), day->month(), day->day());
        if (forStart) {
          applyStartPick(midnight);
        } else {
          applyEndPick(midnight);
        }
      },
      [](std::exception_ptr error) { brenk::reportEscapedException(error); });
}

// The rows keep no dates of their own, so this has to follow each change of `start_` or `end_`.
// Clearing is offered exactly where there is a date.
void DateRangeEditorDialog::refreshRows() {
  startRow_->setDate(start_, start_.has_value());
  endRow_->setDate(end_, end_.has_value());
}

DayPickerCard::DayPickerCard(QDate initial, std::function<void(std::optional<QDate>)> done, QWidget* parent)
    : brenk::AppCard(parent) {
  setObjectName(QStringLiteral("day_picker"));
  setElevated(true);
  setPadding(QMargins(16, 16, 16, 12));
  QVBoxLayout* column = contentLayout();
  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(QStringLiteral("day_picker_calendar"));
  calendar_->setDateRange(kFirstPickableDay, kLastPickableDay);
  // `initialPickerDay` already clamps, but `showDayPicker` takes a day from any caller, so it is
  // clamped here as well.
  calendar_->setSelectedDate(clampedDay(initial));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setMinimumSize(300, 240);
  column->addWidget(calendar_);
  column->addSpacing(8);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("day_picker_cancel"));
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("day_picker_ok"));
  brenk::setButtonKind(ok_, brenk::ButtonKind::filled);
  actions->addWidget(cancel);
  actions->addSpacing(8);
  actions->addWidget(ok_);
  column->addLayout(actions);
  connect(cancel, &QPushButton::clicked, this, [done] { done(std::nullopt); });
  // The selection is read at the moment of the click. Pressing OK without touching the calendar
  // therefore gives the day it opened on.
  connect(ok_, &QPushButton::clicked, this, [this, done] { done(calendar_->selectedDate()); });
  connect(calendar_, &QCalendarWidget::activated, this, [done](QDate day) { done(day); });
}

// The dates are taken by value and so live in the coroutine's frame, and the builder holds copies
// of its own. Neither depends on the caller's variables while the dialog is open.
QCoro::Task<std::optional<DateRangeEditResult>> showDateRangeEditor(QWidget* context,
                                                                    std::optional<brenk::DateTime> start,
                                                                    std::optional<brenk::DateTime> end) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<DateRangeEditResult>)> builder =
      [start, end](QWidget* host, brenk::OverlayComplete<DateRangeEditResult> complete) -> QWidget* {
    return new DateRangeEditorDialog(start, end, std::move(complete), host);
  };
  auto result = co_await brenk::showOverlayDialog<DateRangeEditResult>(context, std::move(builder));
  co_return result;
}

QCoro::Task<std::optional<QDate>> showDayPicker(QWidget* context, QDate initial) {
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<QDate>)> builder =
      [initial](QWidget* host, brenk::OverlayComplete<QDate> complete) -> QWidget* {
    // The completion callback becomes the card's `done`, so a button or an activated day ends the
    // overlay and resumes the coroutine below.
    return new DayPickerCard(initial, std::move(complete), host);
  };
  auto result = co_await brenk::showOverlayDialog<QDate>(context, std::move(builder));
  co_return result;
}

}  // namespace vorta
