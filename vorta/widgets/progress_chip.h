#pragma once

#include <QString>
#include <QWidget>

#include "vorta/utils/issue_rollup.h"

namespace vorta {

// Finished over counted work items ("3/5", "—" when nothing counts) beside a small progress
// ring, on a faint pill.
class ProgressChip : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressChip(IssueRollup rollup, QWidget* parent = nullptr);
  QString text() const;
  // The ring's share, 0 to 1.
  double ringValue() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  IssueRollup rollup_;
};

}  // namespace vorta
