#pragma once

#include <QCoroTask>
#include <QDate>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/widgets/app_card.h"
#include "vorta/utils/date_range_edit.h"

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorta {

// The first and last day the date picker offers.
inline const QDate kFirstPickableDay{2000, 1, 1};
inline const QDate kLastPickableDay{2100, 1, 1};

// One labelled date of the editor: the label in a 90-wide column and a bordered field with a
// calendar icon and "Mar 5, 2025" (local time), or "Pick a date" in italics. The field ends
// in a "Clear" button while clearing is offered. A click on the field reports `picked`.
class DateRow : public QWidget {
  Q_OBJECT
 public:
  DateRow(const QString& label, QWidget* parent = nullptr);
  void setDate(const std::optional<brenk::DateTime>& date, bool clearable);
  QString fieldText() const;
  QWidget* field() const { return field_; }
  QToolButton* clearButton() const { return clear_; }

 signals:
  void picked();
  void cleared();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFrame* field_ = nullptr;
  QLabel* text_ = nullptr;
  QToolButton* clear_ = nullptr;
};

// "Task dates": a working copy of the start and the due date, changed by picks and clears;
// "Save" reports it with the changed flags, "Cancel" reports none.
class DateRangeEditorDialog : public brenk::AppCard {
  Q_OBJECT
 public:
  DateRangeEditorDialog(std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> end,
                        std::function<void(std::optional<DateRangeEditResult>)> done, QWidget* parent = nullptr);

  const std::optional<brenk::DateTime>& workingStart() const { return start_; }
  const std::optional<brenk::DateTime>& workingEnd() const { return end_; }
  DateRangeEditResult result() const;
  DateRow* startRow() const { return startRow_; }
  DateRow* endRow() const { return endRow_; }

  // A picked start: the due date follows when it lies before it. A picked due date: the start
  // follows when it lies after it.
  void applyStartPick(const brenk::DateTime& day);
  void applyEndPick(const brenk::DateTime& day);
  // The day a picker opens on: the row's date, else the other one, else today (clamped into
  // the pickable days).
  QDate initialPickerDay(bool forStart) const;

 private:
  void pick(bool forStart);
  void refreshRows();

  std::optional<brenk::DateTime> openedStart_;
  std::optional<brenk::DateTime> openedEnd_;
  std::optional<brenk::DateTime> start_;
  std::optional<brenk::DateTime> end_;
  std::function<void(std::optional<DateRangeEditResult>)> done_;
  DateRow* startRow_ = nullptr;
  DateRow* endRow_ = nullptr;
};

// The calendar of one pick: the days from 1 January 2000 to 1 January 2100, "Cancel" and "OK"
// (a double click or Enter on a day picks it too).
class DayPickerCard : public brenk::AppCard {
  Q_OBJECT
 public:
  DayPickerCard(QDate initial, std::function<void(std::optional<QDate>)> done, QWidget* parent = nullptr);
  QCalendarWidget* calendar() const { return calendar_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QCalendarWidget* calendar_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Opens "Task dates" over the context's window with the two dates; completes with the result of
// "Save", or none for "Cancel" and a click outside.
QCoro::Task<std::optional<DateRangeEditResult>> showDateRangeEditor(QWidget* context,
                                                                    std::optional<brenk::DateTime> start,
                                                                    std::optional<brenk::DateTime> end);
// The calendar over the context's window; none when dismissed.
QCoro::Task<std::optional<QDate>> showDayPicker(QWidget* context, QDate initial);

}  // namespace vorta
