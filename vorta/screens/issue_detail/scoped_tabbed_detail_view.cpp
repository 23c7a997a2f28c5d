/*
 * Shows one issue as a strip of tabs over its descendants. The project's issue list arrives
 * through a listener, is reduced to the descendants by a walk over parent ids, and is handed to
 * the view of the chosen tab when that view is built. A changed set of descendants therefore
 * replaces the view instead of updating it. The overview is the exception: it is made once and
 * only hidden or shown. Creating a child or refreshing goes through the providers, and the new
 * list comes back by the same listener.
 */
#include "vorta/screens/issue_detail/scoped_tabbed_detail_view.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/issue_detail/issue_app_bar.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/list_tab.h"
#include "vorta/screens/project_detail_screen.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// The tabs in order: the first is the overview, the others are project tabs by their factory key.
struct ScopedTab {
  ProjectTabEntry entry;
  // Empty for the overview, which `buildTabView` is never called for.
  const char* factoryKey;
};

// The position in this list is the tab's identity: `current_`, the button index and `kListTab` all
// count from it, and 0 is taken to be the overview. Reordering the entries means changing those
// too.
const QList<ScopedTab>& scopedTabs() {
  using namespace projectglyphs;
  static const QList<ScopedTab> tabs{
      {{infoOutline, QStringLiteral("tab_scoped_overview"), QStringLiteral("Overview")}, ""},
      {{list, QStringLiteral("tab_scoped_list"), QStringLiteral("List")}, "tab_list"},
      {{viewColumn, QStringLiteral("tab_scoped_board"), QStringLiteral("Board")}, "tab_board"},
      {{timeline, QStringLiteral("tab_scoped_flow"), QStringLiteral("Flow")}, "tab_flow"},
      {{stackedBarChart, QStringLiteral("tab_scoped_gantt"), QStringLiteral("Gantt")}, "tab_gantt"},
      {{folder, QStringLiteral("tab_scoped_files"), QStringLiteral("Files")}, "tab_files"},
  };
  return tabs;
}

QString scopedTitleOf(const brenk::LineItem& issue) {
  return issue.name && !issue.name->isEmpty() ? *issue.name : QStringLiteral("Details");
}

// Takes what the provider holds now without waiting for a load. If the project isn't there, a bare
// record with just the id stands in, so callers get a non-null pointer.
std::shared_ptr<brenk::Assessment> scopedProjectRecord(brenk::ProviderContainer& container, const QString& projectId) {
  const auto value = container.read(projectProvider);
  if (const auto* list = value.valueOrNull()) {
    for (const auto& project : *list) {
      if (project && project->id == projectId) return project;
    }
  }
  return std::make_shared<brenk::Assessment>(projectId);
}

// The page may be gone before or while the dialog is open, so the parent is a QPointer and the
// rest is held by value or by shared pointer, not through the view.
QCoro::Task<> createScopedChild(QPointer<QWidget> context, brenk::ProviderContainer* container,
                                std::shared_ptr<brenk::LineItem> scope, QString projectId) {
  if (!context) co_return;
  std::shared_ptr<brenk::LineItem> created =
      co_await showCreateTask(context, *container, scopedProjectRecord(*container, projectId), scope);
  if (!created) co_return;
  // Added to the shared record first, so its holders see the child before either refresh has
  // finished.
  scope->childLineItems.append(created);
  co_await container->notifier(issueProvider(projectId)).refresh();
  co_await container->notifier(issueDetailProvider(scope->id)).refresh();
}

}  // namespace

// Groups the list by parent id once, then walks the groups with a queue. For scope S and the list
// A (parent S), B (parent A), C (parent S), the groups are S: A, C and A: B, and the result is A,
// C, B.
IssueRecords ScopedTabbedDetailView::collectDescendants(const brenk::LineItem& scope, const IssueRecords& projectIssues) {
  QHash<QString, IssueRecords> byParent;
  for (const auto& issue : projectIssues) {
    if (!issue) continue;
    // Issues without a parent gather under the empty id. The walk skips that key, so top-level
    // issues never count as descendants, even if some id is empty.
    byParent[issue->parentLineItem ? issue->parentLineItem->id : QString()].append(issue);
  }
  QSet<QString> seen{scope.id};
  QList<QString> queue{scope.id};
  IssueRecords out;
  while (!queue.isEmpty()) {
    const QString id = queue.takeFirst();
    const auto group = byParent.constFind(id);
    if (group == byParent.constEnd() || id.isEmpty()) continue;
    for (const auto& issue : *group) {
      if (seen.contains(issue->id)) continue;
      seen.insert(issue->id);
      out.append(issue);
      queue.append(issue->id);
    }
  }
  return out;
}

ScopedTabbedDetailView::ScopedTabbedDetailView(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                               std::shared_ptr<brenk::LineItem> issue, QString projectId,
                                               OverviewBuilder overview, QWidget* parent)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      issue_(std::move(issue)),
      projectId_(std::move(projectId)) {
  setObjectName(QStringLiteral("scoped_view_") + issue_->id);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new IssueAppBar(navigation_, scopedTitleOf(*issue_), QStringLiteral("menu_button_scoped_") + issue_->id, this,
                            [this] { refreshBoth(); }, QStringLiteral("refresh_scoped_") + issue_->id);
  column->addWidget(appBar_);

  strip_ = new QScrollArea(this);
  strip_->setObjectName(QStringLiteral("scoped_tab_strip"));
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setFixedHeight(44 + 1);
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 1);
  rowLayout->setSpacing(0);
  // The lambda copies `i`, so each button keeps the index of its own tab.
  for (int i = 0; i < scopedTabs().size(); ++i) {
    auto* button = new ProjectTabButton(scopedTabs().at(i).entry, false, row);
    connect(button, &ProjectTabButton::clicked, this, [this, i] { selectTab(i); });
    rowLayout->addWidget(button);
    buttons_.append(button);
  }
  strip_->setWidget(row);
  strip_->setStyleSheet(QStringLiteral("#scoped_tab_strip { background: transparent; border-bottom: 1px solid %1; }")
                            .arg(withAlpha255(scheme.outlineVariant, 120).name(QColor::HexArgb)));
  strip_->viewport()->setAutoFillBackground(false);
  row->setAutoFillBackground(false);
  // Must follow `setWidget`, because it reaches the row's layout through the scroll area.
  applyStripWidth(width());
  column->addWidget(strip_);

  area_ = new QWidget(this);
  area_->setObjectName(QStringLiteral("scoped_tab_area"));
  auto* areaLayout = new QVBoxLayout(area_);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(area_, 1);
  // Without a builder an empty widget takes the place, since `selectTab` shows and hides
  // `overview_` without a null check.
  overview_ = overview ? overview(area_, issue_) : new QWidget(area_);
  areaLayout->addWidget(overview_);

  // A child of the page but in no layout, so it floats over the tab area and `placeAddItem` has to
  // position it.
  addItem_ = new QPushButton(brenk::iconFontIcon(glyphs::add, scheme.onPrimary, 18), QStringLiteral("Add item"), this);
  addItem_->setObjectName(QStringLiteral("add_scoped_item_") + issue_->id);
  brenk::setButtonKind(addItem_, brenk::ButtonKind::filled);
  addItem_->setMinimumHeight(44);
  addItem_->hide();
  connect(addItem_, &QPushButton::clicked, this, &ScopedTabbedDetailView::createChild);

  watch_ = container_.listen(issueProvider(projectId_), this, [this](const auto&) { onProjectIssues(); }, false);
  // Fills the descendants while `current_` is still 0, so no tab view is built here; `selectTab`
  // then brings the overview up with the list already known.
  onProjectIssues();
  selectTab(0);
}

// The project list stays as it is; only the walk is repeated from the new record's id. A null
// record is ignored, which keeps `issue_` non-null for the rest of the class.
void ScopedTabbedDetailView::setIssue(std::shared_ptr<brenk::LineItem> issue) {
  if (!issue) return;
  issue_ = std::move(issue);
  appBar_->setTitle(scopedTitleOf(*issue_));
  updateDescendants(true);
}

void ScopedTabbedDetailView::onProjectIssues() {
  const auto value = container_.read(issueProvider(projectId_));
  const IssueRecords* list = value.valueOrNull();
  // A provider without a value counts as an empty list, so the descendants become empty until one
  // arrives.
  projectIssues_ = list ? *list : IssueRecords{};
  updateDescendants(true);
}

void ScopedTabbedDetailView::updateDescendants(bool rebuildTab) {
  IssueRecords next = collectDescendants(*issue_, projectIssues_);
  // An equal list leaves the view alone, so a refresh that brings nothing new doesn't cost the
  // user the state of the open tab.
  if (next == descendants_) return;
  descendants_ = std::move(next);
  if (rebuildTab && current_ != 0) buildTabView();
}

// `applyStripWidth` makes the strip resizable exactly when the tabs share the width, so that flag
// also records the mode.
bool ScopedTabbedDetailView::tabsScroll() const { return !strip_->widgetResizable(); }

QWidget* ScopedTabbedDetailView::currentTabView() const { return current_ == 0 ? overview_ : tabView_.data(); }

// An index outside the list is ignored. Choosing the current tab again, other than the overview,
// builds its view anew.
void ScopedTabbedDetailView::selectTab(int index) {
  if (index < 0 || index >= scopedTabs().size()) return;
  current_ = index;
  for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
  if (index == 0) {
    if (tabView_) {
      // Deletion waits for the event loop, so the view is hidden at once and the pointer cleared,
      // or it would stay visible beside the overview. Deferring also lets the call come from one
      // of the view's own signals.
      tabView_->hide();
      tabView_->deleteLater();
      tabView_ = nullptr;
    }
    overview_->show();
  } else {
    overview_->hide();
    buildTabView();
  }
  addItem_->setVisible(index == kListTab);
  placeAddItem();
}

// Reads `current_`, so that has to be set first. The view gets the descendants as they are now,
// which is why `updateDescendants` calls this again when they change.
void ScopedTabbedDetailView::buildTabView() {
  if (tabView_) {
    tabView_->hide();
    tabView_->deleteLater();
    tabView_ = nullptr;
  }
  const QString key = QString::fromLatin1(scopedTabs().at(current_).factoryKey);
  QWidget* view = nullptr;
  if (current_ == kListTab) {
    view = new ListTab(container_, navigation_, projectId_, area_, descendants_);
  } else if (const ProjectTabFactory factory = projectTabFactory(key)) {
    ProjectTabContext context;
    context.container = &container_;
    context.navigation = navigation_;
    context.projectId = projectId_;
    context.project = scopedProjectRecord(container_, projectId_);
    context.scopeIssueId = issue_->id;
    context.scopedIssues = descendants_;
    view = factory(context, area_);
  }
  // A key with no factory, or a factory that returns null, gives a blank view instead of a null
  // one.
  if (!view) view = new QWidget(area_);
  tabView_ = view;
  area_->layout()->addWidget(view);
  view->show();
  addItem_->raise();
}

void ScopedTabbedDetailView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyStripWidth(event->size().width());
  placeAddItem();
}

void ScopedTabbedDetailView::applyStripWidth(int width) {
  // Fixed: the tabs share the width equally; scrolling: each at its own width from the left.
  const bool fixed = width >= kFixedTabsFrom;
  auto* row = static_cast<QHBoxLayout*>(strip_->widget()->layout());
  for (int i = 0; i < row->count(); ++i) row->setStretch(i, fixed ? 1 : 0);
  strip_->setWidgetResizable(fixed);
  if (!fixed) {
    // A strip that isn't resizable leaves its widget's size alone, so the row is sized by hand.
    // Activating the layout first makes the hint reflect the stretches just changed.
    row->activate();
    strip_->widget()->resize(strip_->widget()->sizeHint().width(), strip_->height());
  }
}

void ScopedTabbedDetailView::placeAddItem() {
  // Keeps the button 16 px from the right and bottom edges and at least 120 by 44. In an 800 by
  // 600 page with a 100 by 40 hint it becomes 120 by 44 at (664, 540).
  const QSize size = addItem_->sizeHint().expandedTo(QSize(120, 44));
  addItem_->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(), size.height());
  addItem_->raise();
}

void ScopedTabbedDetailView::refreshBoth() {
  // Two separate tasks: neither waits for the other, so the detail and the list may arrive in
  // either order.
  brenk::spawn(container_.notifier(issueDetailProvider(issue_->id)).refresh());
  brenk::spawn(container_.notifier(issueProvider(projectId_)).refresh());
}

void ScopedTabbedDetailView::createChild() {
  // Success needs no handler, since the refresh of the project list comes back through the
  // listener.
  brenk::spawnFor(this, createScopedChild(QPointer<QWidget>(this), &container_, issue_, projectId_), [] {},
                  [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

}  // namespace vorta
