#pragma once

#include <QDate>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/schedule/schedule_calendar.h"

class QStackedWidget;
class QPushButton;

namespace kestrova {

// "/schedule": the built-in appointments as a month calendar, a list of all of them and the
// next three to come. Nothing is loaded from the service and nothing can be changed.
class ScheduleScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ScheduleScreen(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  int currentView() const;
  void showView(int index);
  // The grid's cells in order, each with its date as the "day" property.
  QList<QWidget*> dayCells() const;

 private:
  void rebuild();
  QWidget* buildHeader(QWidget* parent);
  QWidget* buildCalendar(QWidget* parent);
  QWidget* buildEntryList(const QString& title, const QString& subtitle, const QList<schedule::Appointment>& entries,
                          QWidget* parent);
  QWidget* buildEntryRow(const schedule::Appointment& entry, QWidget* parent);
  void clearPageActions();

  brenk::ProviderContainer& container_;
  QWidget* body_ = nullptr;
  QWidget* content_ = nullptr;  // what the page shows now
  QStackedWidget* views_ = nullptr;
  int viewIndex_ = 0;
  brenk::ProviderSubscription focused_;
  brenk::ProviderSubscription selected_;
  brenk::ProviderSubscription mode_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
