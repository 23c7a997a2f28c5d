/*
 * Shows the list of projects, or a loading, error or empty view in its place. ProjectListScreen
 * listens to the project provider, and showValue() turns each value into one body widget, which
 * showBody() swaps in. While loaded lists follow one another the same ProjectsBody stays, and with
 * it the user's filter. ProjectsBody runs the records through its filter into the model, and
 * ProjectCardsView draws them as rows or, from a certain width, as a grid of tiles. Opening a card
 * travels back up as openRequested until openProject() pushes the project's route.
 */
#include "vorta/screens/project_list_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/models/project_list_model.h"
#include "vorta/screens/create_project_dialog.h"
#include "vorta/src/vorta_config.h"
#include "vorta/widgets/project_card.h"
#include "vorta/widgets/project_card_actions.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_app_bar.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// Gives null when the session holds no value, so callers must cope with nobody being signed in.
// The user is copied out because the pointer leads into the local session value.
std::shared_ptr<brenk::User> signedInOf(brenk::ProviderContainer& container) {
  const auto session = container.read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

// Has a stretch above the content but none below: the caller may add a button first and must then
// add the closing stretch, or the content is not centred. The layout is a QVBoxLayout, which
// errorView() and emptyView() rely on when they cast it.
QWidget* centredMessage(QWidget* parent, char16_t glyph, const QColor& glyphColor, int glyphSize, const QString& title,
                        const QString& line, const QString& name) {
  auto* view = new QWidget(parent);
  view->setObjectName(name);
  auto* column = new QVBoxLayout(view);
  column->setSpacing(8);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(glyph, glyphColor, glyphSize, view), 0, Qt::AlignHCenter);
  auto* heading = new QLabel(title, view);
  heading->setObjectName(name + QStringLiteral("_title"));
  heading->setFont(taskFont(view, 16, QFont::Medium));
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  // Without a second line no label is made, so no gap is left for it.
  if (!line.isEmpty()) {
    auto* detail = new QLabel(line, view);
    detail->setObjectName(name + QStringLiteral("_text"));
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignCenter);
    detail->setFont(taskFont(view, 12));
    column->addWidget(detail);
  }
  return view;
}

QPushButton* newProjectButton(const QString& key, QWidget* parent) {
  auto* button = new QPushButton(brenk::iconFontIcon(projectglyphs::add, brenk::themeFor(parent).colorScheme.onPrimary, 16),
                                 QStringLiteral("New Project"), parent);
  button->setObjectName(key);
  button->setProperty("buttonKind", QStringLiteral("filled"));
  button->setIconSize(QSize(16, 16));
  return button;
}

}  // namespace

// ---- ProjectCardsView

ProjectCardsView::ProjectCardsView(brenk::ProviderContainer& container, ProjectListModel* model, QWidget* parent)
    : QListView(parent), container_(container), model_(model) {
  setObjectName(QStringLiteral("project_cards"));
  setModel(model);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  // QListView then takes one item's size for all of them, so the delegate in use has to give every
  // item the same size.
  setUniformItemSizes(true);
  setMovement(QListView::Static);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Mouse moves arrive even when no button is held.
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  brenk::ProviderContainer* holders = &container;
  // The session is read at each call, not once here, so a later change of the signed-in user is
  // followed. The container is captured by pointer and has to outlive the view.
  auto canManage = [holders](const brenk::Assessment& project) { return canManageProject(project, signedInOf(*holders)); };
  rows_ = new ProjectCardDelegate(ProjectCardForm::row, canManage, this);
  tiles_ = new ProjectCardDelegate(ProjectCardForm::tile, canManage, this);
  // Both delegates are connected once, here, so applyForm() can swap them without touching the
  // connections. An index that no longer leads to a project is ignored by all three handlers.
  for (ProjectCardDelegate* delegate : {rows_, tiles_}) {
    connect(delegate, &ProjectCardDelegate::opened, this, [this](const QModelIndex& index) {
      if (auto project = projectOfIndex(index)) emit openRequested(project);
    });
    connect(delegate, &ProjectCardDelegate::starPressed, this, [this](const QModelIndex& index) {
      if (auto project = projectOfIndex(index)) toggleProjectStar(this, container_, project);
    });
    connect(delegate, &ProjectCardDelegate::menuPressed, this, [this](const QModelIndex& index, const QPoint& at) {
      if (auto project = projectOfIndex(index)) openProjectMenu(this, container_, project, at);
    });
  }
  // Installs a delegate before the first resize event arrives.
  applyForm(width());
}

ProjectCardDelegate* ProjectCardsView::activeDelegate() const { return grid_ ? tiles_ : rows_; }

// Rounds up, so that tiles get narrower rather than exceed kMaxTileWidth. The gap is added because
// each cell carries one, also the last. If the maximum were 400 and the gap 16, a cell would be
// 416, and an available width of 937 would give (937 + 16 + 415) / 416 = 3 columns.
int ProjectCardsView::gridColumns(int availableWidth) {
  const int cell = kMaxTileWidth + ProjectCardDelegate::kGap;
  return qMax(1, (availableWidth + ProjectCardDelegate::kGap + cell - 1) / cell);
}

QRect ProjectCardsView::cellOf(int row) const { return visualRect(model_->index(row, 0)); }

void ProjectCardsView::resizeEvent(QResizeEvent* event) {
  // The event is the viewport's; the form follows the view's own width.
  applyForm(width());
  // The base class runs second, so it lays the items out with the flow and grid size just set.
  QListView::resizeEvent(event);
}

void ProjectCardsView::applyForm(int width) {
  const bool grid = width >= kGridWidth;
  if (grid) {
    // 24 around the grid; the gap of 16 is painted inside each cell's right and bottom edge.
    setViewportMargins(24, 24, 24 - ProjectCardDelegate::kGap, 24 - ProjectCardDelegate::kGap);
    // Room for the scroll bar is set aside whether it shows or not, so the number of columns does
    // not jump when it appears.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With a width of 1000 and a scroll bar of 15 this is 1000 - 24 - 8 - 15 = 953.
    const int cells = width - 24 - (24 - ProjectCardDelegate::kGap) - scrollBar;
    // gridColumns() adds the gap again, so it is taken off first.
    const int columns = gridColumns(cells - ProjectCardDelegate::kGap);
    // The division drops the remainder, so the columns fit the row. 953 over 3 columns gives cells
    // of 317 and tiles of 301.
    const int tile = cells / columns - ProjectCardDelegate::kGap;
    tiles_->setTileWidth(tile);
    // The view is set up again just when it enters the grid or the tile width changes. In the
    // example, 951 to 953 all give cells of 317 and leave the layout alone. The test needs the old
    // grid_, which is why that is stored at the end.
    if (!grid_ || gridSize().width() != tile + ProjectCardDelegate::kGap) {
      setItemDelegate(tiles_);
      setFlow(QListView::LeftToRight);
      setWrapping(true);
      setResizeMode(QListView::Adjust);
      setGridSize(QSize(tile + ProjectCardDelegate::kGap, ProjectCardDelegate::kTileHeight + ProjectCardDelegate::kGap));
    }
  } else if (grid_ || itemDelegate() != rows_) {
    setViewportMargins(0, 0, 0, 0);
    setItemDelegate(rows_);
    // An invalid size turns the grid off, so rows take their size from the delegate again.
    setGridSize(QSize());
    setWrapping(false);
    setFlow(QListView::TopToBottom);
  }
  grid_ = grid;
  // Repaints also when neither branch changed the layout.
  viewport()->update();
}

// ---- ProjectsBody

ProjectsBody::ProjectsBody(brenk::ProviderContainer& container, ProjectRecords projects, QWidget* parent)
    : QWidget(parent), projects_(std::move(projects)) {
  setObjectName(QStringLiteral("projects_body"));
  // The default statuses come from the first list and are set once. setProjects() leaves the
  // filter alone, so a reload keeps what the user chose.
  filter_.statuses = defaultProjectStatusFilter(projectStatusOptions(projects_));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  TaskFilterBar::Values values;
  values.searchHint = QStringLiteral("Search projects");
  TaskFilterBar::Actions actions;
  // Each handler changes one field in a copy of the filter and passes it to setFilter(), so
  // filter_ is the single source and apply() writes it back to the bar.
  actions.onSearchChanged = [this](const QString& text) {
    ProjectFilter next = filter_;
    next.search = text;
    setFilter(next);
  };
  actions.onStatusesChanged = [this](const StatusSet& statuses) {
    ProjectFilter next = filter_;
    next.statuses = statuses;
    setFilter(next);
  };
  // The project filter is not given any assignees, so this change is dropped.
  actions.onAssigneesChanged = [](const QSet<QString>&, bool) {};
  actions.onSortChanged = [this](SortOrder order) {
    ProjectFilter next = filter_;
    next.sortOrder = order;
    setFilter(next);
  };
  actions.onStarredChanged = [this](bool on) {
    ProjectFilter next = filter_;
    next.starredOnly = on;
    setFilter(next);
  };
  bar_ = new TaskFilterBar(values, actions, this);
  bar_->setObjectName(QStringLiteral("projects_filter_bar"));
  column->addWidget(bar_);
  auto* area = new QWidget(this);
  stack_ = new QStackedLayout(area);
  model_ = new ProjectListModel(this);
  cards_ = new ProjectCardsView(container, model_, area);
  connect(cards_, &ProjectCardsView::openRequested, this, &ProjectsBody::openRequested);
  stack_->addWidget(cards_);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  filteredEmpty_ = new QWidget(area);
  filteredEmpty_->setObjectName(QStringLiteral("projects_filtered_empty"));
  auto* emptyColumn = new QVBoxLayout(filteredEmpty_);
  emptyColumn->setSpacing(8);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(taskGlyphLabel(projectglyphs::filterList, withAlpha255(scheme.onSurface, 100), 40, filteredEmpty_), 0,
                         Qt::AlignHCenter);
  auto* line = new QLabel(QStringLiteral("No projects match the current filters."), filteredEmpty_);
  line->setObjectName(QStringLiteral("projects_filtered_empty_text"));
  line->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(line);
  emptyColumn->addStretch(1);
  stack_->addWidget(filteredEmpty_);
  column->addWidget(area, 1);
  // Comes last because apply() uses the bar, the model and the stack.
  apply();
}

void ProjectsBody::setProjects(ProjectRecords projects) {
  projects_ = std::move(projects);
  apply();
}

void ProjectsBody::setFilter(ProjectFilter filter) {
  filter_ = std::move(filter);
  apply();
}

// The projects left after filtering, as the model holds them, not the full list.
ProjectRecords ProjectsBody::shownProjects() const { return model_->projects(); }

bool ProjectsBody::showsFilteredEmpty() const { return stack_->currentWidget() == filteredEmpty_; }

// Brings the bar, the model and the visible page in line with projects_ and filter_; whoever
// changes one of the two has to call it.
void ProjectsBody::apply() {
  // Starts from the bar's present values, so fields not set below stay as they are.
  TaskFilterBar::Values values = bar_->values();
  values.searchQuery = filter_.search;
  values.searchHint = QStringLiteral("Search projects");
  // The choices come from all projects, not the filtered ones, so a status that is switched off
  // can still be found and switched on again.
  values.statusOptions = projectStatusOptions(projects_);
  values.selectedStatuses = filter_.statuses;
  values.sortOrder = filter_.sortOrder;
  values.starredOnly = filter_.starredOnly;
  bar_->setValues(values);
  const ProjectRecords shown = filterProjects(projects_, filter_);
  model_->setProjects(shown);
  // ProjectListScreen shows its own view for an empty list, so an empty result here means that the
  // filter left nothing over.
  stack_->setCurrentWidget(shown.isEmpty() ? filteredEmpty_ : static_cast<QWidget*>(cards_));
}

// ---- ProjectListScreen

ProjectListScreen::ProjectListScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("project_list_screen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new VortaAppBar(QStringLiteral("Projects"), navigation_, QStringLiteral("menu_button_projects"), this);
  QToolButton* reload = appBar_->addAction(projectglyphs::refresh, QStringLiteral("Refresh"), QStringLiteral("refresh_projects"));
  connect(reload, &QToolButton::clicked, this, &ProjectListScreen::refresh);
  QPushButton* create = newProjectButton(QStringLiteral("create_project"), appBar_);
  create->setMinimumHeight(32);
  connect(create, &QPushButton::clicked, this, &ProjectListScreen::showCreateDialog);
  appBar_->addActionWidget(create);
  column->addWidget(appBar_);
  body_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);
  // Subscribed last, since showValue() puts its widgets into body_ and needs its layout.
  watch_ = container.listen(projectProvider, this, [this](const auto& value) { showValue(value); }, true);
}

// Does not wait for the result; the new value arrives through the subscription and showValue().
void ProjectListScreen::refresh() { brenk::spawn(container_.notifier(projectProvider).refresh()); }

void ProjectListScreen::showCreateDialog() {
  brenk::spawn(showCreateProjectDialog(this, container_));
}

void ProjectListScreen::openProject(const std::shared_ptr<brenk::Assessment>& project) {
  // push is a callable that may be unset, in which case opening does nothing.
  if (!project || !navigation_.push) return;
  // The record goes along with the path. A project with the id "p7" is pushed as "/projects/p7"
  // after resolve().
  navigation_.push(VortaConfig::of(this).resolve(QStringLiteral("/projects/") + project->id),
                   QVariant::fromValue(project));
}

void ProjectListScreen::showBody(QWidget* body, const QString& state) {
  if (current_ && current_ != body) {
    current_->hide();
    // Deleted later, not at once, because the call may come from a button inside this very widget:
    // Retry in the error view starts a refresh that can end up here while its click is still being
    // handled.
    current_->deleteLater();
  }
  current_ = body;
  // projects_ is set exactly while the list is the body, so showValue() does not update a list
  // that is on its way out.
  if (body != projects_) projects_ = nullptr;
  body_->layout()->addWidget(body);
  body->show();
  bodyState_ = state;
}

void ProjectListScreen::showValue(const brenk::AsyncValue<ProjectList>& value) {
  // Tested first, so a loading value shows the ring even if it still carries older data.
  if (value.isLoading()) {
    auto* holder = new QWidget(body_);
    holder->setObjectName(QStringLiteral("projects_loading"));
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, holder), 0, Qt::AlignCenter);
    showBody(holder, QStringLiteral("loading"));
    return;
  }
  if (value.hasError()) {
    showBody(errorView(value.errorText()), QStringLiteral("error"));
    return;
  }
  const ProjectList* projects = value.valueOrNull();
  // Neither loading, failed nor loaded: the present body stays.
  if (!projects) return;
  if (projects->isEmpty()) {
    showBody(emptyView(), QStringLiteral("empty"));
    return;
  }
  // The list is already up and takes the new records in place, which keeps the filter. bodyState_
  // is "list" already.
  if (projects_) {
    projects_->setProjects(*projects);
    return;
  }
  auto* body = new ProjectsBody(container_, *projects, body_);
  connect(body, &ProjectsBody::openRequested, this, &ProjectListScreen::openProject);
  showBody(body, QStringLiteral("list"));
  // Must follow showBody(), which would set projects_ back to null, as it does not know this body
  // yet.
  projects_ = body;
}

QWidget* ProjectListScreen::errorView(const QString& text) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QWidget* view = centredMessage(body_, projectglyphs::error, scheme.error, 48, QStringLiteral("Failed to load projects"), text,
                                 QStringLiteral("projects_error"));
  auto* retry = new QPushButton(QStringLiteral("Retry"), view);
  retry->setObjectName(QStringLiteral("projects_retry"));
  retry->setProperty("buttonKind", QStringLiteral("filled"));
  connect(retry, &QPushButton::clicked, this, &ProjectListScreen::refresh);
  // The cast holds because centredMessage() gives its view a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(view->layout());
  column->addWidget(retry, 0, Qt::AlignHCenter);
  // Completes the centring begun by the stretch at the top.
  column->addStretch(1);
  return view;
}

// Used when there are no projects at all; a filter that matches nothing is handled inside
// ProjectsBody. The button here opens the same dialog as the one in the app bar.
QWidget* ProjectListScreen::emptyView() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QWidget* view = centredMessage(body_, projectglyphs::folderOpen, withAlpha255(scheme.onSurface, 100), 64,
                                 QStringLiteral("No projects yet"), QStringLiteral("Create a project to get started."),
                                 QStringLiteral("projects_empty"));
  QPushButton* create = newProjectButton(QStringLiteral("create_first_project"), view);
  connect(create, &QPushButton::clicked, this, &ProjectListScreen::showCreateDialog);
  auto* column = static_cast<QVBoxLayout*>(view->layout());
  column->addWidget(create, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

}  // namespace vorta
