/*
 * Lays out the frame around a screen's content: a permanent sidebar in a wide window, and in a
 * narrow one either a drawer or, when embedded, a bottom bar. The constructor builds the parts
 * once, and applyLayout then shows, hides and restyles them. Location changes set the selected
 * bottom button, and project updates go to both sidebars. Resizes of the shell or its window lead
 * back to applyLayout, so the choice between narrow and wide is made there.
 */
#include "vorta/widgets/app_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/sidebar.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

// The scrim behind the open drawer: a click on it closes the drawer.
class DrawerScrim : public QWidget {
 public:
  DrawerScrim(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("app_shell_scrim"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press the drawer's widgets leave unhandled travels up to this parent. The childAt test
    // ignores it, so only presses beside the drawer close it.
    if (!childAt(event->position().toPoint()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// One button of the bottom bar. `path` is the plain route, resolved through the config when the
// button is built.
struct BottomDestination {
  QString label;
  char16_t glyph;
  QString key;
  QString path;
};

}  // namespace

// The `navigation` parameter is moved from in the initialiser list, so the body has to use
// `navigation_`.
AppShell::AppShell(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* content,
                   QWidget* parent)
    : QWidget(parent),
      container_(container),
      config_(VortaConfig::sharedOf(parent)),
      navigation_(std::move(navigation)),
      content_(content) {
  setObjectName(QStringLiteral("app_shell"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new VortaSidebar(container_, config_, navigation_, QStringLiteral("sidebar_permanent"), this);
  row->addWidget(sidebar_);
  divider_ = new QWidget(this);
  divider_->setObjectName(QStringLiteral("app_shell_divider"));
  divider_->setFixedWidth(1);
  divider_->setAutoFillBackground(true);
  row->addWidget(divider_);

  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("app_shell_scaffold"));
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  // The content becomes a child of the column, which then deletes it along with itself, as Qt
  // parents do.
  content_->setParent(column);
  columnLayout->addWidget(content_, 1);
  // Embedded shells get the bottom bar and no drawer, others the drawer and no bottom bar. The
  // pointers of the part not built stay null, hence the checks in the later methods.
  if (config_->embedded) {
    bottomBar_ = buildBottomBar();
    bottomBar_->setParent(column);
    columnLayout->addWidget(bottomBar_);
  }
  row->addWidget(column, 1);

  if (!config_->embedded) {
    scrim_ = new DrawerScrim([this] { closeDrawer(); }, this);
    scrim_->hide();
    // As a child of the scrim, the drawer's sidebar appears and disappears with it.
    drawerSidebar_ = new VortaSidebar(container_, config_, navigation_, QStringLiteral("sidebar_drawer"), scrim_);
    drawerSidebar_->setFixedWidth(kDrawerWidth);
    // Closes the drawer as part of navigating, so it does not stay open over the new screen.
    drawerSidebar_->setBeforeNavigate([this] { closeDrawer(); });
  }

  if (navigation_.onLocationChanged) {
    locationWatch_ = navigation_.onLocationChanged(this, [this] { onLocationChanged(); });
  }
  auto paintDivider = [this] {
    QPalette palette = divider_->palette();
    palette.setColor(QPalette::Window, brenk::themeFor(this).dividerColor);
    divider_->setPalette(palette);
  };
  paintDivider();
  // With `this` as context the connection ends with the shell, so the lambda can't run on a
  // destroyed one.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, paintDivider);
  projectsWatch_ = container_.listen(projectProvider, this, [this](const auto& projects) { setProjects(projects); }, true);
  onLocationChanged();
  applyLayout();
}

QWidget* AppShell::buildBottomBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("bottom_nav"));
  bar->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 4, 8, 4);
  // The order is tied to `bottomIndex_` in onLocationChanged: 0 Today, 1 My Tasks, 2 Projects.
  // Change both together.
  const QList<BottomDestination> destinations{
      {QStringLiteral("Today"), glyphs::todayOutline, QStringLiteral("bottom_nav_today"), QStringLiteral("/today")},
      {QStringLiteral("My Tasks"), glyphs::assignmentIndOutline, QStringLiteral("bottom_nav_my_tasks"),
       QStringLiteral("/my-tasks")},
      {QStringLiteral("Projects"), glyphs::folderOutline, QStringLiteral("bottom_nav_projects"), QStringLiteral("/projects")},
  };
  for (int i = 0; i < destinations.size(); ++i) {
    const BottomDestination& d = destinations[i];
    auto* button = new QToolButton(bar);
    button->setObjectName(d.key);
    button->setText(d.label);
    button->setAccessibleName(d.label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setIconSize(QSize(24, 24));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setCursor(Qt::PointingHandCursor);
    // Kept on the button because applyLayout draws the icon anew from it in the colour of the
    // current state.
    button->setProperty("glyph", static_cast<int>(d.glyph));
    const QString path = config_->resolve(d.path);
    connect(button, &QToolButton::clicked, this, [this, path] {
      if (navigation_.go) navigation_.go(path);
    });
    row->addWidget(button);
    bottomButtons_.append(button);
  }
  return bar;
}

// Measures the whole window, not the widget passed in. A width of exactly kNarrowBelow counts as
// wide, and so does a null widget.
bool AppShell::isNarrow(const QWidget* widget) {
  const QWidget* window = widget ? widget->window() : nullptr;
  return window && window->width() < kNarrowBelow;
}

// Climbs from the widget to the nearest enclosing shell; outside a shell nothing happens. The cast
// is needed because the climb goes through const pointers.
void AppShell::openDrawer(const QWidget* widget) {
  for (const QWidget* at = widget; at; at = at->parentWidget()) {
    if (auto* shell = qobject_cast<const AppShell*>(at)) {
      const_cast<AppShell*>(shell)->openDrawer();
      return;
    }
  }
}

void AppShell::openDrawer() {
  if (!scrim_ || !isNarrow(this)) return;
  // The scrim belongs to no layout, so its size has to be set by hand here and again in
  // applyLayout.
  scrim_->setGeometry(rect());
  drawerSidebar_->setGeometry(0, 0, kDrawerWidth, height());
  scrim_->show();
  // Brings the scrim above the sidebar, divider and content it shares a parent with.
  scrim_->raise();
}

void AppShell::closeDrawer() {
  if (scrim_) scrim_->hide();
}

bool AppShell::drawerOpen() const { return scrim_ && scrim_->isVisible(); }

void AppShell::onLocationChanged() {
  const QString location = navigation_.location ? navigation_.location() : QString();
  sidebar_->setLocation(location);
  if (drawerSidebar_) drawerSidebar_->setLocation(location);
  // Prefix tests, so pages below a route select the same button. Issue pages count as Projects,
  // and any other location, an empty one included, falls to Today.
  if (location.startsWith(config_->resolve(QStringLiteral("/my-tasks")))) {
    bottomIndex_ = 1;
  } else if (location.startsWith(config_->resolve(QStringLiteral("/projects"))) ||
             location.startsWith(config_->resolve(QStringLiteral("/issues")))) {
    bottomIndex_ = 2;
  } else {
    bottomIndex_ = 0;
  }
  applyLayout();
}

void AppShell::setProjects(const brenk::AsyncValue<ProjectList>& projects) {
  sidebar_->setProjects(projects);
  if (drawerSidebar_) drawerSidebar_->setProjects(projects);
}

void AppShell::applyLayout() {
  const bool narrow = isNarrow(this);
  sidebar_->setVisible(!narrow);
  divider_->setVisible(!narrow);
  // A widened window shows the permanent sidebar again, so an open drawer has to go first; the
  // refit below then concerns narrow windows only.
  if (!narrow) closeDrawer();
  if (drawerOpen()) {
    scrim_->setGeometry(rect());
    drawerSidebar_->setGeometry(0, 0, kDrawerWidth, height());
  }
  if (!bottomBar_) return;
  const QString location = navigation_.location ? navigation_.location() : QString();
  // The added slash separates the list from a single project: if the route resolves to
  // "/projects", that location keeps the bar while "/projects/42" hides it.
  const bool insideProject = location.startsWith(config_->resolve(QStringLiteral("/projects")) + QLatin1Char('/'));
  bottomBar_->setVisible(narrow && !insideProject);
  const brenk::ThemeData& theme = brenk::themeFor(this);
  QPalette palette = bottomBar_->palette();
  palette.setColor(QPalette::Window, theme.colorScheme.surfaceContainer);
  bottomBar_->setPalette(palette);
  for (int i = 0; i < bottomButtons_.size(); ++i) {
    QToolButton* button = bottomButtons_[i];
    const bool selected = i == bottomIndex_;
    button->setChecked(selected);
    const QColor ink = selected ? theme.colorScheme.primary : theme.colorScheme.onSurfaceVariant;
    // The colour is passed in when the icon is made, so a change of selection or theme needs a new
    // icon.
    button->setIcon(brenk::iconFontIcon(static_cast<char16_t>(button->property("glyph").toInt()), ink, 24));
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; font-weight: %2; }")
                              .arg(ink.name(), selected ? QStringLiteral("600") : QStringLiteral("400")));
  }
}

void AppShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void AppShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* window = this->window();
  // The window can differ from one showing to the next, so the filter moves to the current one. A
  // shell that is itself the window needs none, as resizeEvent covers it.
  if (window != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window && window != this) window->installEventFilter(this);
  }
  applyLayout();
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
  // The window's width decides the layout, so its resizes are watched too. The event is passed on,
  // not consumed.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) applyLayout();
  return QWidget::eventFilter(watched, event);
}

}  // namespace vorta
