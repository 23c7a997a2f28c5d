#pragma once

#include <QDate>
#include <QDialog>
#include <optional>
#include <utility>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace kestrova {

// The date range of the records list: start and end chosen on two calendars, from 1 January 2000
// to one year after today. "Apply" confirms (an end before the start is refused), "Cancel" and
// closing change nothing.
class RecordsDateRangeDialog final : public QDialog {
  Q_OBJECT

 public:
  // Both ends preselect the range; otherwise the calendars start at today.
  RecordsDateRangeDialog(std::optional<std::pair<QDate, QDate>> initial, QDate today, QWidget* parent = nullptr);

  QCalendarWidget* startCalendar() const { return start_; }
  QCalendarWidget* endCalendar() const { return end_; }
  QPushButton* applyButton() const { return apply_; }
  // The confirmed range, once "Apply" was pressed.
  std::optional<std::pair<QDate, QDate>> chosenRange() const { return chosen_; }

  static QDate firstSelectableDate() { return QDate(2000, 1, 1); }
  static QDate lastSelectableDate(QDate today);

 private:
  void refresh();

  QCalendarWidget* start_;
  QCalendarWidget* end_;
  QLabel* summary_;
  QPushButton* apply_;
  std::optional<std::pair<QDate, QDate>> chosen_;
};

}  // namespace kestrova
