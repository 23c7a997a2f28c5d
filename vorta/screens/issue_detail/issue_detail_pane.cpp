/*
 * Keeps a side pane in step with the loading state of one issue. The constructor builds a fixed
 * header and divider, then listens to the issue's provider; each state that arrives goes to
 * show(), which picks a view and hands it to replaceContent(). Refresh and Retry do not touch the
 * view themselves, they ask the provider to load again and the outcome comes back through show().
 * The fields view_, shown_, content_ and issueView_ record what is displayed, and show() reads
 * them to choose between updating a view in place and building a new one.
 */
#include "vorta/screens/issue_detail/issue_detail_pane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/issue_detail_body.h"
#include "vorta/screens/issue_detail/sprint_overview_tab.h"
#include "vorta/src/vorta_config.h"
#include "vorta/widgets/issue_detail_pane_factory.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// Decides which of the two issue views show() uses, and so whether a newer record can go into the
// view already there.
bool paneShowsSprint(const brenk::LineItem& issue) {
  return brenk::lineItemTypeFromString(issue.lineItemType) == brenk::LineItemType::sprint;
}

}  // namespace

IssueDetailPane::IssueDetailPane(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                 QString issueId, QString projectId, std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      issueId_(std::move(issueId)),
      projectId_(std::move(projectId)),
      close_(std::move(close)) {
  // Without this a plain child widget lets its parent's background show through.
  setAutoFillBackground(true);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("pane_header"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 4, 6, 4);
  row->setSpacing(6);
  row->addWidget(taskGlyphLabel(glyphs::assignment, withAlpha255(scheme.onSurface, 170), 18, header));
  auto* title = new QLabel(QStringLiteral("Details"), header);
  title->setFont(taskFont(header, 14, QFont::DemiBold));
  row->addWidget(title);
  row->addStretch(1);
  const QColor ink = withAlpha255(scheme.onSurface, 200);
  // One row per header button that maps straight to a method. With issue id 42 the refresh
  // button's key becomes "refresh_pane_42". Close is built apart because it runs the caller's
  // function instead of a method.
  struct HeaderAction {
    char16_t glyph;
    const char* tip;
    const char* prefix;
    void (IssueDetailPane::*act)();
  };
  const HeaderAction actions[] = {{glyphs::refresh, "Refresh", "refresh_pane_", &IssueDetailPane::refresh},
                                  {glyphs::openInFull, "Open full page", "open_full_page_", &IssueDetailPane::openFullPage}};
  for (const HeaderAction& action : actions) {
    QToolButton* button = taskIconButton(action.glyph, ink, 18, QString::fromLatin1(action.tip),
                                         QString::fromLatin1(action.prefix) + issueId_, header);
    button->setMinimumSize(32, 32);
    connect(button, &QToolButton::clicked, this, action.act);
    row->addWidget(button);
  }
  QToolButton* closeButton = taskIconButton(glyphs::close, ink, 18, QStringLiteral("Close"),
                                            QStringLiteral("close_pane_") + issueId_, header);
  closeButton->setMinimumSize(32, 32);
  // The caller may pass no close function, and calling an empty std::function throws, hence the
  // test at click time.
  connect(closeButton, &QToolButton::clicked, this, [this] {
    if (close_) close_();
  });
  row->addWidget(closeButton);
  column_->addWidget(header);
  auto* divider = new QFrame(this);
  divider->setFixedHeight(1);
  // The line is nothing but the Window colour set below, which is painted only because auto fill
  // is on.
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, withAlpha255(scheme.outlineVariant, 160));
  divider->setPalette(palette);
  column_->addWidget(divider);

  // Comes last because replaceContent() appends to column_, so the header and divider must already
  // be in it. As the last member declared, watch_ is also destroyed before the fields that show()
  // works with.
  watch_ = container_.listen(
      issueDetailProvider(issueId_), this,
      [this](const brenk::AsyncValue<std::shared_ptr<brenk::LineItem>>& state) { show(state); }, true);
}

void IssueDetailPane::refresh() { brenk::spawn(container_.notifier(issueDetailProvider(issueId_)).refresh()); }

// For project 7 and issue 42 the path handed to resolve() is "/projects/7/issues/42". A push is
// preferred and go is the fallback; with neither set the click does nothing.
void IssueDetailPane::openFullPage() {
  const QString path =
      VortaConfig::of(this).resolve(QStringLiteral("/projects/") + projectId_ + QStringLiteral("/issues/") + issueId_);
  if (navigation_.push) {
    navigation_.push(path, {});
  } else if (navigation_.go) {
    navigation_.go(path);
  }
}

void IssueDetailPane::replaceContent(QWidget* content, View view) {
  if (content_) {
    // Deletion waits for the event loop, so the old view is hidden at once or both would share the
    // column until then. The delay also matters for Retry, whose button sits inside the view being
    // replaced.
    content_->hide();
    content_->deleteLater();
  }
  content_ = content;
  view_ = view;
  // view_ starts as loading before anything is displayed, so this flag is what tells a real
  // spinner from the initial value.
  shown_ = true;
  column_->addWidget(content, 1);
  // A child created under a parent that is already visible starts out hidden.
  content->show();
}

// Everything is a child of the returned view, so replacing that view removes the message and
// button too. The stretches above and below keep the group centred vertically.
QWidget* IssueDetailPane::errorView(const QString& text) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("pane_error"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(glyphs::errorOutline, scheme.error, 40, view), 0, Qt::AlignHCenter);
  auto* message = new QLabel(text, view);
  message->setObjectName(QStringLiteral("pane_error_text"));
  message->setFont(taskFont(view, 12));
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  column->addWidget(message);
  auto* retry = new QPushButton(QStringLiteral("Retry"), view);
  retry->setObjectName(QStringLiteral("pane_retry"));
  brenk::setButtonKind(retry, brenk::ButtonKind::filled);
  connect(retry, &QPushButton::clicked, this, &IssueDetailPane::refresh);
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

// The order of the tests matters: an error wins even if the state also carries a value, then comes
// a state without a value, then a loaded but null issue, and last a real issue.
void IssueDetailPane::show(const brenk::AsyncValue<std::shared_ptr<brenk::LineItem>>& state) {
  if (state.hasError()) {
    // The old view lives on until its deferred deletion, so the QPointer would not clear itself in
    // time and issueView() would still return it.
    issueView_ = nullptr;
    replaceContent(errorView(state.errorText()), View::error);
    return;
  }
  // Two levels of null mean different things here: a null outer pointer is no value yet, a null
  // shared_ptr inside it is a finished load without an issue.
  const std::shared_ptr<brenk::LineItem>* value = state.valueOrNull();
  if (!value) {
    // An error is the exception: after Retry the spinner replaces it, so the click has a visible
    // effect.
    if (shown_ && view_ != View::error) return;  // a reload keeps what is on show
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    auto* spinner = new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, holder);
    spinner->setObjectName(QStringLiteral("pane_loading"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    issueView_ = nullptr;
    replaceContent(holder, View::loading);
    return;
  }
  const std::shared_ptr<brenk::LineItem> issue = *value;
  if (!issue) {
    auto* label = new QLabel(QStringLiteral("Issue not found"), this);
    label->setObjectName(QStringLiteral("pane_not_found"));
    label->setAlignment(Qt::AlignCenter);
    issueView_ = nullptr;
    replaceContent(label, View::notFound);
    return;
  }
  const View next = paneShowsSprint(*issue) ? View::sprint : View::body;
  // A record that turns from sprint to task changes `next` and gets a new view. The second test
  // covers a view that has been destroyed meanwhile, which the QPointer reports as null.
  if (next == view_ && issueView_) {
    if (auto* tab = qobject_cast<SprintOverviewTab*>(issueView_)) tab->setIssue(issue);
    if (auto* body = qobject_cast<IssueDetailBody*>(issueView_)) body->setIssue(issue);
    return;
  }
  // The cast gives both branches a common type, as the two view classes do not convert to each
  // other.
  QWidget* view = next == View::sprint
                      ? static_cast<QWidget*>(new SprintOverviewTab(container_, navigation_, issue, this))
                      : new IssueDetailBody(container_, navigation_, issue, issueId_, projectId_, true, this);
  issueView_ = view;
  replaceContent(view, next);
}

void installIssueDetailPane() {
  // The container pointer is dereferenced here and kept by the pane as a reference, so it must be
  // non-null and outlive the pane.
  setIssueDetailPaneFactory([](const TaskViewEnv& env, const QString& issueId, const QString& projectId,
                               std::function<void()> close, QWidget* parent) -> QWidget* {
    return new IssueDetailPane(*env.container, env.navigation, issueId, projectId, std::move(close), parent);
  });
}

}  // namespace vorta
