/*
 * Shows a project's issues as a board, either from a fixed list given at construction or from the
 * project's issue provider. Provider values pass through showValue(), which picks the loading,
 * error or board view and holds updates back while a card is being dragged. One view state is
 * shared by the boards built over the tab's life.
 */
#include "vorta/screens/project/tabs/board_tab.h"

#include <QVBoxLayout>
#include <utility>

#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/widgets/board_body.h"
#include "vorta/widgets/board_column_view.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/issue_card.h"

namespace vorta {

BoardTab::BoardTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                   QWidget* parent, std::optional<IssueRecords> scoped)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      state_(std::make_shared<BoardViewState>()),
      body_(*this) {
  setObjectName(QStringLiteral("board_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // A scoped list is shown once and no provider is listened to, so later changes to the project's
  // list do not reach this tab.
  if (scoped) {
    showIssues(*scoped);
    return;
  }
  watch_ = container.listen(
      issueProvider(projectId_), this, [this](const brenk::AsyncValue<IssueList>& value) { showValue(value); }, true);
}

void BoardTab::showValue(const brenk::AsyncValue<IssueList>& value) {
  // Rebuilding now would replace the board under the dragged card. A newer value overwrites the
  // pending one, so of three updates during a drag just the third is shown.
  if (BoardDragTracker::instance().active()) {
    // The board is rebuilt once the card is dropped or let go.
    pending_ = value;
    // Connects once per drag, however many values arrive.
    if (!waitingForDrag_) {
      waitingForDrag_ = connect(&BoardDragTracker::instance(), &BoardDragTracker::ended, this, [this] {
        disconnect(waitingForDrag_);
        waitingForDrag_ = {};
        // The pending value is taken out before showValue() runs, as that call may store a new one
        // if another drag is active.
        if (auto latest = std::exchange(pending_, std::nullopt)) showValue(*latest);
      });
    }
    return;
  }
  // Loading is tested first and so wins over an error or data in the same value.
  if (value.isLoading()) {
    body_.showLoading();
  } else if (value.hasError()) {
    errorText_ = QStringLiteral("Failed to load board: ") + value.errorText();
    body_.showError(errorText_, QStringLiteral("board_error"));
  } else if (const IssueList* issues = value.valueOrNull()) {
    showIssues(*issues);
  }
}

BoardTab::~BoardTab() = default;

QString BoardTab::errorText() const { return errorText_; }

FilteredIssuesView* BoardTab::filteredView() const { return body_.filtered(); }

BoardBody* BoardTab::board() const {
  FilteredIssuesView* filtered = body_.filtered();
  // Null until issues are shown, and also when the filtered view's body is not a board.
  return filtered ? qobject_cast<BoardBody*>(filtered->body()) : nullptr;
}

void BoardTab::showIssues(const IssueRecords& issues) {
  TaskViewEnv env{&container_, navigation_};
  const QString project = projectId_;
  const std::shared_ptr<BoardViewState> state = state_;
  // The builder holds copies and a shared state pointer instead of the tab itself, so a board it
  // builds later gets the same view state as the one before.
  FilteredIssuesView* view = body_.showFilteredIssues(
      issues,
      [env, project, state](QWidget* context, const IssueRecords& shown) -> QWidget* {
        return new BoardBody(env, project, shown, state, context);
      },
      QStringLiteral("board"));
  view->setObjectName(QStringLiteral("board_filtered_") + projectId_);
}

// Replaces the placeholder for lookups made from now on; a factory fetched earlier still builds
// the placeholder.
void installBoardTab() {
  setProjectTabFactory(QStringLiteral("tab_board"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new BoardTab(*c.container, c.navigation, c.projectId, parent, c.scopedIssues);
  });
}

}  // namespace vorta
