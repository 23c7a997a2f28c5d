/*
 * Follows the detail provider of one issue and keeps a single page widget in step with it. States
 * from the provider reach show(), which hands those without a record to showPlaceholder() and
 * otherwise picks the kind of view from the record. If that kind is already on show, the widgets
 * just take the new record; if not, the page is hidden, queued for deletion and replaced.
 * issueView_, appBar_ and scoped_ point into the current page, so they have to be reset whenever
 * page_ changes.
 */
#include "vorta/screens/issue_detail_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/issue_app_bar.h"
#include "vorta/screens/issue_detail/issue_detail_body.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/screens/issue_detail/scoped_tabbed_detail_view.h"
#include "vorta/screens/issue_detail/sprint_overview_tab.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// An issue without a type is no sprint; the test for it comes first, so there is a value to parse.
bool isSprint(const brenk::LineItem& issue) {
  return issue.lineItemType && brenk::lineItemTypeFromString(issue.lineItemType) == brenk::LineItemType::sprint;
}

// The fallback covers a missing name as well as an empty one.
QString nameOr(const brenk::LineItem& issue, const QString& fallback) {
  return issue.name && !issue.name->isEmpty() ? *issue.name : fallback;
}

}  // namespace

IssueDetailScreen::IssueDetailScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                     QString projectId, QString issueId, QWidget* parent,
                                     std::chrono::milliseconds autosaveDelay)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      issueId_(std::move(issueId)),
      autosaveDelay_(autosaveDelay) {
  setObjectName(QStringLiteral("issue_detail_screen"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  // Comes last because show() adds its pages to layout_, which has to exist by the first callback.
  watch_ = container_.listen(
      issueDetailProvider(issueId_), this,
      [this](const brenk::AsyncValue<std::shared_ptr<brenk::LineItem>>& state) { show(state); }, true);
}

// The issue and the issues of its project sit in two providers, so both are told to reload. The
// app bar of the childless sprint page uses this; "Retry" on the error page reloads the detail
// alone.
void IssueDetailScreen::refreshBoth() {
  brenk::spawn(container_.notifier(issueDetailProvider(issueId_)).refresh());
  brenk::spawn(container_.notifier(issueProvider(projectId_)).refresh());
}

void IssueDetailScreen::show(const brenk::AsyncValue<std::shared_ptr<brenk::LineItem>>& state) {
  const std::shared_ptr<brenk::LineItem>* value = state.valueOrNull();
  // Two things can be absent: the value in the state, or the record the shared pointer should
  // hold. This test comes before those for error and loading, so a state that carries a record
  // along with an error still shows the issue.
  if (!value || !*value) {
    if (state.hasError()) {
      showPlaceholder(View::error, state.errorText());
    } else if (state.isLoading()) {
      showPlaceholder(View::loading, QString());
    } else {
      showPlaceholder(View::notFound, QStringLiteral("Issue not found"));
    }
    return;
  }
  const std::shared_ptr<brenk::LineItem> issue = *value;
  const bool sprint = isSprint(*issue);
  // Children outweigh the type: a sprint with two children gets the overview, a sprint with none
  // sprintLeaf, and a childless task the body.
  const View next = !issue->childLineItems.isEmpty() ? View::overview : sprint ? View::sprintLeaf : View::body;
  // The same kind of view takes the newer record and keeps what is being edited.
  const bool sameKind = view_ == next && issueView_ &&
                        (next != View::overview || (qobject_cast<SprintOverviewTab*>(issueView_) != nullptr) == sprint);
  // View::overview covers sprints and other issues alike, so the widget type is compared too. If a
  // task with children turns into a sprint, the cast is null, false == true fails, and the page is
  // rebuilt.
  if (sameKind) {
    if (auto* tab = qobject_cast<SprintOverviewTab*>(issueView_)) tab->setIssue(issue);
    if (auto* body = qobject_cast<IssueDetailBody*>(issueView_)) body->setIssue(issue);
    // appBar_ is set only on the childless sprint page, hence the "Sprint" fallback here.
    if (appBar_) appBar_->setTitle(nameOr(*issue, QStringLiteral("Sprint")));
    if (scoped_) scoped_->setIssue(issue);
    return;
  }
  // deleteLater() leaves the old page alive until control is back in the event loop, in case one
  // of its own widgets led to this call. Hiding it takes it out of the layout until then.
  if (page_) {
    page_->hide();
    page_->deleteLater();
  }
  view_ = next;
  page_ = new QWidget(this);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Each branch below sets only what it creates, so pointers into the old page must not survive.
  appBar_ = nullptr;
  scoped_ = nullptr;
  if (next == View::body) {
    issueView_ = new IssueDetailBody(container_, navigation_, issue, issueId_, projectId_, false, page_, autosaveDelay_);
    column->addWidget(issueView_, 1);
  } else if (next == View::sprintLeaf) {
    appBar_ = new IssueAppBar(navigation_, nameOr(*issue, QStringLiteral("Sprint")),
                              QStringLiteral("menu_button_sprint_leaf_") + issue->id, page_, [this] { refreshBoth(); },
                              QStringLiteral("refresh_sprint_leaf_") + issue->id);
    column->addWidget(appBar_);
    issueView_ = new SprintOverviewTab(container_, navigation_, issue, page_);
    column->addWidget(issueView_, 1);
  } else {
    // The overview tab of the scoped page: the sprint overview for a sprint, else the body.
    const QString issueId = issueId_;
    const QString projectId = projectId_;
    const std::chrono::milliseconds autosave = autosaveDelay_;
    // These locals let [=] copy plain values instead of capturing this, so the builder does not
    // depend on the screen. The container is held by pointer and has to outlive the scoped view.
    brenk::ProviderContainer* container = &container_;
    const brenk::ScreenNavigation navigation = navigation_;
    scoped_ = new ScopedTabbedDetailView(
        container_, navigation_, issue, projectId_,
        [=](QWidget* parent, const std::shared_ptr<brenk::LineItem>& shown) -> QWidget* {
          // Decides by the record it is handed, not by the one this page was built for.
          if (isSprint(*shown)) return new SprintOverviewTab(*container, navigation, shown, parent);
          return new IssueDetailBody(*container, navigation, shown, issueId, projectId, true, parent, autosave);
        },
        page_);
    issueView_ = scoped_->overview();
    column->addWidget(scoped_, 1);
  }
  layout_->addWidget(page_);
  page_->show();
}

void IssueDetailScreen::showPlaceholder(View view, const QString& text) {
  // A repeated state of the same kind keeps its page, so a second loading state does not rebuild
  // the spinner.
  if (view_ == view && page_) return;
  if (page_) {
    page_->hide();
    page_->deleteLater();
  }
  view_ = view;
  issueView_ = nullptr;
  appBar_ = nullptr;
  scoped_ = nullptr;
  const brenk::ThemeData& theme = brenk::themeFor(this);
  page_ = new QWidget(this);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  // Only the loading page goes without an app bar.
  if (view != View::loading) column->addWidget(new IssueAppBar(navigation_, QStringLiteral("Issue"), QString(), page_));
  // This stretch and the equal one at the end centre the content vertically.
  column->addStretch(1);
  if (view == View::loading) {
    auto* spinner = new brenk::ProgressRing(36, 3, theme.colorScheme.primary, page_);
    spinner->setObjectName(QStringLiteral("issue_loading"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
  } else if (view == View::error) {
    auto* icon = new QLabel(page_);
    icon->setPixmap(brenk::iconFontIcon(glyphs::errorOutline, theme.colorScheme.error, 48).pixmap(48, 48));
    column->addWidget(icon, 0, Qt::AlignCenter);
    auto* message = new QLabel(text, page_);
    message->setObjectName(QStringLiteral("issue_error_text"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message, 0, Qt::AlignCenter);
    auto* retry = new QPushButton(QStringLiteral("Retry"), page_);
    retry->setObjectName(QStringLiteral("issue_retry"));
    brenk::setButtonKind(retry, brenk::ButtonKind::filled);
    // The outcome is not handled here: it comes back through the subscription and show().
    connect(retry, &QPushButton::clicked, this,
            [this] { brenk::spawn(container_.notifier(issueDetailProvider(issueId_)).refresh()); });
    column->addWidget(retry, 0, Qt::AlignCenter);
  } else {
    auto* message = new QLabel(text, page_);
    message->setObjectName(QStringLiteral("issue_not_found"));
    column->addWidget(message, 0, Qt::AlignCenter);
  }
  column->addStretch(1);
  layout_->addWidget(page_);
  page_->show();
}

}  // namespace vorta
