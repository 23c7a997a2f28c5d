#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/utils/issue_tree.h"
#include "vorta/utils/task_filters.h"
#include "vorta/utils/task_selection.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/task_batch_actions.h"

class QLabel;

namespace vorta {

class IssueTreeView;
class TaskFilterBar;
class TaskNavigationScope;
class TaskSelectionBar;

// The issue list of the task screens: the filter bar, the expand bar, the issue tree with
// drag-and-drop, batch selection with status and delete, and from 900 px (selection off) the
// resizable detail pane beside the list for the clicked issue. The open statuses are the
// default status filter until the user sets one; issues without a status pass it.
class HierarchicalIssueView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 900;
  static constexpr double kInitialPaneWidth = 480;

  struct Inputs {
    IssueRecords issues;
    std::function<QString(const brenk::LineItem&)> projectIdOf;
    std::function<QCoro::Task<>()> onRefresh;
    std::function<void(const IssueRecords&)> onIssuesChanged;
    SortOrder initialSortOrder = SortOrder::updatedAtNewest;
    IssueComparator defaultComparator;
    bool showUnassignedOption = true;
    bool hierarchicalFiltering = false;
    QString searchHint = QStringLiteral("Search tasks");
  };

  HierarchicalIssueView(TaskViewEnv env, Inputs inputs, QWidget* parent = nullptr);

  // A new issue list from the host; the same list object changes nothing.
  void setIssues(const IssueRecords& issues);
  void enterSelectionMode();

  // The pane's width for a stored width and the available width: 320 up to A − 374 (at
  // least 320).
  static double clampDetailPaneWidth(double width, double available);
  void resizeDetailPane(double delta);

  const TaskFilter& filter() const { return filter_; }
  void setSearch(const QString& text);
  void setStatuses(const StatusSet& statuses);
  void setAssignees(const QSet<QString>& ids, bool includeUnassigned);
  void setSortOrder(SortOrder order);
  SortOrder sortOrder() const { return sortOrder_; }
  bool usingDefaultStatusFilter() const { return usingDefaultStatusFilter_; }
  IssueRecords filteredIssues() const { return filtered_; }
  bool isSelectionMode() const { return selection_.isActive(); }
  const QSet<QString>& selectedIds() const { return selection_.ids(); }
  void toggleSelection(const QString& id);
  void enterSelection(const QString& id);
  void selectAll();
  void exitSelection();
  bool isWide() const;
  std::optional<QString> paneIssueId() const { return paneIssueId_; }
  double detailPaneWidth() const { return paneWidth_; }
  void openIssueInPane(const QString& issueId, const QString& projectId);
  void closePane();
  QWidget* pane() const { return pane_; }

  IssueTreeView* tree() const { return tree_; }
  TaskFilterBar* filterBar() const { return filterBar_; }
  TaskSelectionBar* selectionBar() const { return selectionBar_; }
  QWidget* expandBar() const { return expandBar_; }

  QCoro::Task<> handleBatchDelete();
  QCoro::Task<> handleBatchStatus(QWidget* anchor);
  QCoro::Task<> handleReorder(std::shared_ptr<brenk::LineItem> dragged, std::shared_ptr<brenk::LineItem> target,
                              IssueDropPosition position);
  QCoro::Task<> handleReparent(std::shared_ptr<brenk::LineItem> dragged, std::shared_ptr<brenk::LineItem> parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyFilters();
  void refresh();
  void relayout();
  IssueRecords selectedItems() const;
  TaskBatchFollowUp batchFollowUp() const;
  QString projectOf(const brenk::LineItem& issue) const;

  TaskViewEnv env_;
  Inputs inputs_;
  TaskFilter filter_;
  SortOrder sortOrder_;
  bool usingDefaultStatusFilter_ = true;
  TaskSelection selection_;
  std::optional<QString> paneIssueId_;
  std::optional<QString> paneProjectId_;
  double paneWidth_ = kInitialPaneWidth;
  IssueRecords filtered_;

  QLabel* noIssues_ = nullptr;
  QWidget* listContent_ = nullptr;
  TaskNavigationScope* scope_ = nullptr;
  QWidget* plainHolder_ = nullptr;
  QPointer<TaskSelectionBar> selectionBar_;
  TaskFilterBar* filterBar_ = nullptr;
  QWidget* expandBar_ = nullptr;
  IssueTreeView* tree_ = nullptr;
  QWidget* filteredEmpty_ = nullptr;
  QWidget* divider_ = nullptr;
  QPointer<QWidget> pane_;
  QString paneFor_;
};

}  // namespace vorta
