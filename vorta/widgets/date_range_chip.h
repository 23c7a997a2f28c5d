#pragma once

#include <QColor>
#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "vorta/utils/date_range_edit.h"

namespace vorta {

// The compact summary of an issue's start and due date (`dateRangeLabel`) on a tinted surface:
// the error colour when the due day has passed, amber when it is today (both emphasised),
// otherwise the dimmed on-surface colour; the start never colours it. A click opens "Task
// dates" and, when the saved result changed a date, awaits the change action with it.
class DateRangeChip : public QWidget {
  Q_OBJECT
 public:
  using ChangeAction = std::function<QCoro::Task<>(DateRangeEditResult)>;

  DateRangeChip(std::optional<brenk::DateTime> start, std::optional<brenk::DateTime> end, ChangeAction onChanged,
                QWidget* parent = nullptr);

  static QString chipLabel(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& end);
  QString label() const { return chipLabel(start_, end_); }
  DueState dueState() const;
  QColor foreground() const;
  // 30 of 255 when emphasised, otherwise 20.
  int fillAlpha() const;
  bool isEmphasised() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont labelFont() const;

  std::optional<brenk::DateTime> start_;
  std::optional<brenk::DateTime> end_;
  ChangeAction onChanged_;
};

// Opens the editor for the dates and, when a date changed, awaits the action with the result.
QCoro::Task<> editDateRange(QWidget* context, std::optional<brenk::DateTime> start,
                            std::optional<brenk::DateTime> end, DateRangeChip::ChangeAction onChanged);

}  // namespace vorta
