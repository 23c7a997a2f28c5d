#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/utils/task_filters.h"

class QLabel;
class QPushButton;

namespace vorta {

class FilteredIssuesView;
class GanttChartView;
class GanttTimelineState;

// The switch of link mode and the hint beside it, over a thin line.
class GanttToolbar : public QWidget {
  Q_OBJECT
 public:
  GanttToolbar(GanttTimelineState* state, QWidget* parent);
  QPushButton* linkButton() const { return button_; }
  QLabel* hint() const { return hint_; }

 private:
  void refresh();

  GanttTimelineState* state_;
  QPushButton* button_ = nullptr;
  QLabel* hint_ = nullptr;
};

// The bar under the toolbar while link mode is on: what to tap next and "Cancel".
class LinkModeBanner : public QWidget {
  Q_OBJECT
 public:
  LinkModeBanner(GanttTimelineState* state, QWidget* parent);
  QLabel* text() const { return text_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  GanttTimelineState* state_;
  QLabel* text_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The chart over a list of issues: the toolbar, the link-mode banner and the scrolling chart, or
// "No tasks to show on the timeline." when no issue is charted.
class TimelineBody : public QWidget {
  Q_OBJECT
 public:
  TimelineBody(GanttTimelineState* state, const IssueRecords& issues, bool rootsOnly, QWidget* parent);

  GanttToolbar* toolbar() const { return toolbar_; }
  LinkModeBanner* banner() const { return banner_; }
  // None when no issue is charted.
  GanttChartView* chart() const { return chart_; }

 private:
  void refreshLinkState();

  GanttTimelineState* state_;
  GanttToolbar* toolbar_ = nullptr;
  LinkModeBanner* banner_ = nullptr;
  GanttChartView* chart_ = nullptr;
};

// The project's Gantt tab: the project's top-level issues (watched), or in a scoped page the
// issues it is given, under the task filters.
class GanttTab : public QWidget {
  Q_OBJECT
 public:
  GanttTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
           QWidget* parent = nullptr, std::optional<IssueRecords> scoped = std::nullopt);

  // "loading", "error" or "chart".
  QString bodyState() const { return body_.state(); }
  GanttTimelineState* state() const { return state_; }
  FilteredIssuesView* filteredView() const;
  // The chart body on show, when any.
  TimelineBody* body() const;

 private:
  void showIssues(const IssueRecords& issues);

  brenk::ProviderContainer& container_;
  QString projectId_;
  bool rootsOnly_ = true;
  GanttTimelineState* state_ = nullptr;
  TabBody body_;
  brenk::ProviderSubscription watch_;
};

// Makes the project screen's "tab_gantt" (and the scoped page's Gantt tab) this tab.
void installGanttTab();

}  // namespace vorta
