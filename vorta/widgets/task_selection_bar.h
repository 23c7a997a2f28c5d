#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace vorta {

// The bar over a list in batch selection: cancel, the count, select all, set status, delete.
// It only reports presses.
class TaskSelectionBar : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onCancel;
    std::function<void()> onSelectAll;
    std::function<void(QWidget* button)> onSetStatus;
    std::function<void()> onDelete;
  };
  TaskSelectionBar(int selectedCount, Actions actions, QWidget* parent = nullptr);
  void setSelectedCount(int count);
  QString countText() const;
  QToolButton* button(const QString& key) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Actions actions_;
  QLabel* count_ = nullptr;
  QToolButton* setStatus_ = nullptr;
  QToolButton* delete_ = nullptr;
};

// "Delete N task(s)?": true only for "Delete".
QCoro::Task<bool> confirmBatchDelete(QWidget* context, int count);

}  // namespace vorta
