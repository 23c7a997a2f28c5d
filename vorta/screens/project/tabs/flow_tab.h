#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

class FilteredIssuesView;
class FlowTimeline;

// A project's dated work day by day under the task filter bar: the whole project's top-level
// issues from its issue list, or (scoped) every dated issue it is given, shown as they are
// without watching the project's list.
class FlowTab : public QWidget {
  Q_OBJECT
 public:
  FlowTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
          QWidget* parent = nullptr, std::optional<IssueRecords> scoped = std::nullopt);

  // "loading", "error" or "flow".
  QString bodyState() const { return body_.state(); }
  FilteredIssuesView* filteredView() const;
  // The timeline the filtered view shows, none while its no-matches view shows.
  FlowTimeline* timeline() const;

 private:
  void showIssues(const IssueRecords& issues);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  bool topLevelOnly_ = true;
  TabBody body_;
  brenk::ProviderSubscription watch_;
};

// Installs the flow as the project screen's and the scoped page's "tab_flow".
void installFlowTab();

}  // namespace vorta
