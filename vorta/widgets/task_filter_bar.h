#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include "brenk_common/models/user.h"
#include "vorta/utils/task_filters.h"

class QLineEdit;
class QToolButton;

namespace vorta {

// A chip of the filter bar: icon and label, with a clear mark while active.
class FilterChipButton : public QWidget {
  Q_OBJECT
 public:
  FilterChipButton(char16_t glyph, QString key, QWidget* parent = nullptr);
  void setState(const QString& label, bool active, bool clearable);
  QString label() const { return label_; }
  bool isActive() const { return active_; }
  QRect clearMarkRect() const;
  // The label as drawn: whole when it fits in the chip, cut with an ellipsis beyond
  // `kMaxLabelWidth` pixels.
  QString shownLabel() const;
  QSize sizeHint() const override;

  static constexpr int kMaxLabelWidth = 140;

 signals:
  void tapped();
  void cleared();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int labelWidth() const;

  char16_t glyph_;
  QString label_;
  bool active_ = false;
  bool clearable_ = false;
};

// The one-line bar above a filtered list: search, status, (starred,) assignee and sort chips.
// It keeps no filter of its own: the owner hands the values in and stores each change.
class TaskFilterBar : public QWidget {
  Q_OBJECT
 public:
  struct Values {
    QString searchQuery;
    QString searchHint = QStringLiteral("Search tasks");
    QList<brenk::ProcessingStatus> statusOptions;
    StatusSet selectedStatuses;
    QList<brenk::User> assigneeOptions;
    bool showUnassignedOption = false;
    QSet<QString> selectedAssigneeIds;
    bool includeUnassigned = false;
    SortOrder sortOrder = SortOrder::updatedAtNewest;
    bool starredOnly = false;
  };
  struct Actions {
    std::function<void(const QString&)> onSearchChanged;
    std::function<void(const StatusSet&)> onStatusesChanged;
    std::function<void(const QSet<QString>&, bool)> onAssigneesChanged;
    std::function<void(SortOrder)> onSortChanged;
    std::function<void(bool)> onStarredChanged;  // none: no "Starred" chip
  };

  TaskFilterBar(Values values, Actions actions, QWidget* parent = nullptr);
  void setValues(Values values);
  const Values& values() const { return values_; }

  static QString statusChipLabel(const StatusSet& statuses);
  static QString assigneeChipLabel(const QList<brenk::User>& options, const QSet<QString>& ids, bool includeUnassigned);
  static QString sortChipLabel(SortOrder order);
  static QString sortOptionLabel(SortOrder order);
  bool showsAssigneeChip() const;

  QLineEdit* searchField() const { return search_; }
  FilterChipButton* statusChip() const { return status_; }
  FilterChipButton* assigneeChip() const { return assignee_; }
  FilterChipButton* sortChip() const { return sort_; }
  FilterChipButton* starredChip() const { return starred_; }

  QCoro::Task<> openStatusList();
  QCoro::Task<> openAssigneeList();
  QCoro::Task<> openSortList();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void refresh();

  Values values_;
  Actions actions_;
  QLineEdit* search_ = nullptr;
  QToolButton* clearSearch_ = nullptr;
  FilterChipButton* status_ = nullptr;
  FilterChipButton* starred_ = nullptr;
  FilterChipButton* assignee_ = nullptr;
  FilterChipButton* sort_ = nullptr;
};

}  // namespace vorta
