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

class HierarchicalIssueView;

// A project's issues in the module's issue tree: the whole project, or (scoped) the issues it is
// given, shown as they are without watching the project's list.
class ListTab : public QWidget {
  Q_OBJECT
 public:
  ListTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
          QWidget* parent = nullptr, std::optional<IssueRecords> scoped = std::nullopt);

  // "loading", "error" or "list".
  QString bodyState() const { return body_.state(); }
  HierarchicalIssueView* issueView() const;

 private:
  void showIssues(const IssueRecords& issues);
  QWidget* errorView();
  void retry();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  bool scoped_ = false;
  TabBody body_;
  QPointer<HierarchicalIssueView> view_;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
