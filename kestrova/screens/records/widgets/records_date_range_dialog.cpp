/*
 * Lets the user pick a start and an end date on two calendars and keeps the pair only once it is
 * applied. Each selection change runs refresh(), which compares the two dates, switches the Apply
 * button and rewrites the summary line. The caller reads the result from chosenRange() after the
 * dialog closes; it is empty unless Apply went through.
 */
#include "kestrova/screens/records/widgets/records_date_range_dialog.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

QDate RecordsDateRangeDialog::lastSelectableDate(QDate today) {
  // Today's month and day a year on (29 February becomes 28 February).
  return today.addYears(1);
}

RecordsDateRangeDialog::RecordsDateRangeDialog(std::optional<std::pair<QDate, QDate>> initial, QDate today,
                                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("recordsDateRangeDialog"));
  setWindowTitle(QStringLiteral("Select date range"));
  setModal(true);
  const auto& colors = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  column->addWidget(pageText(QStringLiteral("Select date range"), 20, 600, colors.onSurface, this));

  const QDate first = firstSelectableDate();
  const QDate last = lastSelectableDate(today);
  const auto makeCalendar = [&](const char* name, QDate selected) {
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QString::fromLatin1(name));
    calendar->setDateRange(first, last);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The range is set first, so the calendar keeps the selected date within it. The signal is
    // connected only afterwards, because refresh() reads both calendars, the summary and the Apply
    // button, which do not exist yet while the first calendar is made.
    calendar->setSelectedDate(selected);
    connect(calendar, &QCalendarWidget::selectionChanged, this, &RecordsDateRangeDialog::refresh);
    return calendar;
  };
  // Without an initial range both calendars start on today, which is already a valid range of one
  // day.
  start_ = makeCalendar("recordsRangeStart", initial ? initial->first : today);
  end_ = makeCalendar("recordsRangeEnd", initial ? initial->second : today);
  auto* calendars = new QGridLayout();
  calendars->setHorizontalSpacing(16);
  calendars->addWidget(pageText(QStringLiteral("Start date"), 13, 600, colors.onSurfaceVariant, this), 0, 0);
  calendars->addWidget(pageText(QStringLiteral("End date"), 13, 600, colors.onSurfaceVariant, this), 0, 1);
  calendars->addWidget(start_, 1, 0);
  calendars->addWidget(end_, 1, 1);
  column->addLayout(calendars);
  summary_ = pageText(QString(), 13, 400, colors.onSurfaceVariant, this);
  column->addWidget(summary_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel->setObjectName(QStringLiteral("recordsRangeCancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  apply_ = pageButton(QStringLiteral("Apply"), "filled", 0, this);
  apply_->setObjectName(QStringLiteral("recordsRangeApply"));
  apply_->setDefault(true);
  connect(apply_, &QPushButton::clicked, this, [this] {
    // Repeats the test of refresh(), so a reversed range is not stored even if the click arrives.
    // Equal dates pass.
    if (end_->selectedDate() < start_->selectedDate()) return;
    // Stored before accept(), so code that runs on the accepted signal already finds the range.
    chosen_ = std::make_pair(start_->selectedDate(), end_->selectedDate());
    accept();
  });
  buttons->addWidget(cancel);
  buttons->addWidget(apply_);
  column->addLayout(buttons);
  // No selection signal has reached refresh() so far, so this call gives the summary and the
  // button their first state.
  refresh();
}

void RecordsDateRangeDialog::refresh() {
  const QDate from = start_->selectedDate();
  const QDate to = end_->selectedDate();
  const bool valid = !(to < from);
  apply_->setEnabled(valid);
  // The C locale gives English month names on any system, to match the dialog's fixed English
  // texts: "Mar 5, 2024 – Mar 9, 2024".
  const QLocale c = QLocale::c();
  summary_->setText(valid ? c.toString(from, QStringLiteral("MMM d, yyyy")) + QStringLiteral(" – ") +
                                c.toString(to, QStringLiteral("MMM d, yyyy"))
                          : QStringLiteral("The end date comes before the start date."));
}

}  // namespace kestrova
