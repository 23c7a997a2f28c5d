#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/screens/issue_detail/bodies/task_detail_body.h"

class QVBoxLayout;

namespace vorta {

class IssueAppBar;
class ScopedTabbedDetailView;

// The page of one issue of a project: follows the issue's detail holder and shows, for a loaded
// issue, the scoped page of an issue with children (its overview tab the sprint overview for a
// sprint, the embedded issue body otherwise), the sprint page for a sprint without children,
// or the issue body with its own app bar; without an issue the error with "Retry", a spinner, or
// "Issue not found". A loaded issue stays on show while it reloads or after a failed reload;
// newer records of the same kind reach the shown view, which keeps its editing state.
class IssueDetailScreen : public QWidget {
  Q_OBJECT
 public:
  enum class View { error, loading, notFound, overview, sprintLeaf, body };

  IssueDetailScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                    QString issueId, QWidget* parent = nullptr,
                    std::chrono::milliseconds autosaveDelay = TaskDetailBody::kAutosaveDelay);

  View view() const { return view_.value_or(View::loading); }
  // The view of the issue (body or sprint overview; on the scoped page its overview); none
  // without an issue.
  QWidget* issueView() const { return issueView_; }
  // The scoped page of an issue with children; none for any other view.
  ScopedTabbedDetailView* scopedView() const { return scoped_; }

 private:
  void show(const brenk::AsyncValue<std::shared_ptr<brenk::LineItem>>& state);
  void showPlaceholder(View view, const QString& text);
  void refreshBoth();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  QString issueId_;
  std::chrono::milliseconds autosaveDelay_;
  std::optional<View> view_;
  QWidget* page_ = nullptr;
  QWidget* issueView_ = nullptr;
  IssueAppBar* appBar_ = nullptr;
  ScopedTabbedDetailView* scoped_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
