#include "vorta/screens/project/tabs/board_tab.h"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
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
      state_(std::make_shared<BoardViewState>()) {
  setObjectName(QStringLiteral("board_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (scoped) {
    showIssues(*scoped);
    return;
  }
  watch_ = container.listen(
      issueProvider(projectId_), this, [this](const brenk::AsyncValue<IssueList>& value) { showValue(value); }, true);
}

void BoardTab::showValue(const brenk::AsyncValue<IssueList>& value) {
  if (BoardDragTracker::instance().active()) {
    // The board is rebuilt once the card is dropped or let go.
    pending_ = value;
    if (!waitingForDrag_) {
      waitingForDrag_ = connect(&BoardDragTracker::instance(), &BoardDragTracker::ended, this, [this] {
        disconnect(waitingForDrag_);
        waitingForDrag_ = {};
        if (auto latest = std::exchange(pending_, std::nullopt)) showValue(*latest);
      });
    }
    return;
  }
  if (value.isLoading()) {
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, holder), 0,
                      Qt::AlignCenter);
    showBody(holder, QStringLiteral("loading"));
  } else if (value.hasError()) {
    errorText_ = QStringLiteral("Failed to load board: ") + value.errorText();
    auto* text = new QLabel(errorText_, this);
    text->setObjectName(QStringLiteral("board_error"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    showBody(text, QStringLiteral("error"));
  } else if (const IssueList* issues = value.valueOrNull()) {
    showIssues(*issues);
  }
}

BoardTab::~BoardTab() = default;

QString BoardTab::errorText() const { return errorText_; }

FilteredIssuesView* BoardTab::filteredView() const { return filtered_.data(); }

BoardBody* BoardTab::board() const { return filtered_ ? qobject_cast<BoardBody*>(filtered_->body()) : nullptr; }

void BoardTab::showBody(QWidget* body, const QString& state) {
  switchTabBody(*this, current_, body);
  bodyState_ = state;
}

void BoardTab::showIssues(const IssueRecords& issues) {
  if (filtered_ && current_.data() == filtered_.data()) {
    filtered_->setIssues(issues);
    return;
  }
  TaskViewEnv env{&container_, navigation_};
  const QString project = projectId_;
  const std::shared_ptr<BoardViewState> state = state_;
  auto* view = new FilteredIssuesView(
      issues,
      [env, project, state](QWidget* context, const IssueRecords& shown) -> QWidget* {
        return new BoardBody(env, project, shown, state, context);
      },
      this);
  view->setObjectName(QStringLiteral("board_filtered_") + projectId_);
  filtered_ = view;
  showBody(view, QStringLiteral("board"));
}

void installBoardTab() {
  setProjectTabFactory(QStringLiteral("tab_board"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new BoardTab(*c.container, c.navigation, c.projectId, parent, c.scopedIssues);
  });
}

}  // namespace vorta
