#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_card.h"
#include "vorta/providers/issue_providers.h"

class QVBoxLayout;

namespace vorta {

// The issues of the project an issue may come to depend on, in list order: every one but the
// issue itself and its present dependencies.
IssueList dependencyCandidates(const IssueList& projectIssues, const brenk::LineItem& issue);

// "Add dependency": the candidates (name or "Unnamed", type or "TASK", status), or "No other
// tasks available."; a click closes it with that issue, "Cancel" with none.
class DependencyPickerDialog : public brenk::AppCard {
  Q_OBJECT
 public:
  DependencyPickerDialog(const IssueList& candidates, std::function<void(std::optional<std::shared_ptr<brenk::LineItem>>)> done,
                         QWidget* parent = nullptr);
};
QCoro::Task<std::optional<std::shared_ptr<brenk::LineItem>>> showDependencyPicker(QWidget* context, IssueList candidates);

// The "Dependencies" section of an issue's page: the header with the count and "Dependency",
// then "No dependencies" or one row per dependency (opens it; "Remove dependency"). Adding and
// removing write through the issue's detail holder and change the shown list only after the
// service accepted the change; a failure shows "Failed to add dependency: " /
// "Failed to remove dependency: " on the error-container colour.
class DependenciesSection : public QWidget {
  Q_OBJECT
 public:
  DependenciesSection(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                      std::shared_ptr<brenk::LineItem> issue, QString issueId, QString projectId, QWidget* parent = nullptr);
  void setIssue(std::shared_ptr<brenk::LineItem> issue);
  void addDependency();
  void removeDependency(const QString& dependencyId);

 private:
  void rebuild();
  void showFailure(const QString& prefix, std::exception_ptr error);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString issueId_;
  QString projectId_;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace vorta
