#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "kestrova/screens/dashboard/dashboard_view_rules.h"

namespace kestrova {

class DashboardFilterSheet;

// The narrow dashboard's filters as a bottom sheet: "Reset", the type chips and the status
// chips. A chip applies at once (through `onChange`); the sheet stays open until dismissed.
class DashboardFilterSheet : public QDialog {
  Q_OBJECT

 public:
  using Change = std::function<void(const QString& typeFilter, dashboard::StatusFilterGroup status)>;
  DashboardFilterSheet(QString typeFilter, dashboard::StatusFilterGroup status, Change onChange, QWidget* parent);

  // Chooses as a tap on the chip would.
  void chooseType(const QString& typeFilter);
  void chooseStatus(dashboard::StatusFilterGroup status);
  void reset();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void apply();

  QString type_;
  dashboard::StatusFilterGroup status_;
  Change onChange_;
  QList<QPushButton*> typeChips_;
  QList<QPushButton*> statusChips_;
};

}  // namespace kestrova
