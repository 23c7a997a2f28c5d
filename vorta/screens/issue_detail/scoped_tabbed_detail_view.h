#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/utils/task_filters.h"

class QPushButton;
class QScrollArea;

namespace vorta {

class IssueAppBar;
class ProjectTabButton;

// The page of an issue with children: its app bar (name, "Refresh"), six tabs (Overview, List,
// Board, Flow, Gantt, Files) over the issue's descendants, and "Add item" while List is on show.
// The overview is made once by the owner's builder and kept; every other tab's view is made
// when it is chosen (and again when the descendants change) and dropped when another is
// chosen. Below 640 px the tab strip scrolls; from 640 the tabs share the width.
class ScopedTabbedDetailView : public QWidget {
  Q_OBJECT
 public:
  using OverviewBuilder = std::function<QWidget*(QWidget* parent, const std::shared_ptr<brenk::LineItem>& issue)>;
  static constexpr int kFixedTabsFrom = 640;
  static constexpr int kListTab = 1;

  ScopedTabbedDetailView(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                         std::shared_ptr<brenk::LineItem> issue, QString projectId, OverviewBuilder overview,
                         QWidget* parent = nullptr);

  // A newer record of the issue (title and descendants follow it; the overview is the owner's).
  void setIssue(std::shared_ptr<brenk::LineItem> issue);
  const std::shared_ptr<brenk::LineItem>& issue() const { return issue_; }

  // The issue's descendants in the project's list, breadth first: every child, then every
  // grandchild, and so on, each issue once, siblings in list order; the scope issue itself
  // never, so a parent chain that loops back ends there.
  static IssueRecords collectDescendants(const brenk::LineItem& scope, const IssueRecords& projectIssues);

  const IssueRecords& descendants() const { return descendants_; }
  int currentIndex() const { return current_; }
  void selectTab(int index);
  QWidget* overview() const { return overview_; }
  // The view of the tab on show (the overview on Overview).
  QWidget* currentTabView() const;
  bool tabsScroll() const;
  QScrollArea* tabStrip() const { return strip_; }
  QList<ProjectTabButton*> tabButtons() const { return buttons_; }
  QPushButton* addItemButton() const { return addItem_; }
  IssueAppBar* appBar() const { return appBar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onProjectIssues();
  void updateDescendants(bool rebuildTab);
  void buildTabView();
  void placeAddItem();
  void applyStripWidth(int width);
  void refreshBoth();
  void createChild();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString projectId_;
  IssueRecords projectIssues_;
  IssueRecords descendants_;
  int current_ = 0;
  IssueAppBar* appBar_ = nullptr;
  QScrollArea* strip_ = nullptr;
  QList<ProjectTabButton*> buttons_;
  QWidget* area_ = nullptr;
  QWidget* overview_ = nullptr;
  QPointer<QWidget> tabView_;
  QPushButton* addItem_ = nullptr;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
