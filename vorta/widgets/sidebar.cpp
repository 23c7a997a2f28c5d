/*
 * Draws the navigation column on a gradient and turns clicks on its entries into navigation. A
 * click selects nothing by itself: it goes through navigateTo, and the highlight moves when
 * setLocation is called with the new location. Projects arrive through setProjects, and
 * ProjectsSection rebuilds its rows on a change of location, projects, folding or ink. The
 * gradient is the shared state: rows look up the enclosing sidebar while painting and ask it for a
 * text colour that suits the gradient, and a new gradient runs applyInk for the widgets that hold
 * a fixed colour.
 */
#include "vorta/widgets/sidebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/gradient_text_colors.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/ui_preferences_provider.h"
#include "vorta/utils/user_initials.h"
#include "vorta/widgets/appearance_quick_picker.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

using brenk::theme::withAlpha;

constexpr int kSidebarRowHeight = 36;
constexpr int kSidebarIconSize = 18;

// The text colour on the gradient of the sidebar the widget is in (the theme's on-primary
// outside one).
const VortaSidebar* enclosingSidebar(const QWidget* widget) {
  // The search starts at the widget itself and climbs the parents, so it follows the current
  // parent chain and gives null outside a sidebar.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* sidebar = qobject_cast<const VortaSidebar*>(w)) return sidebar;
  }
  return nullptr;
}

QColor sidebarInk(const QWidget* widget) {
  if (const VortaSidebar* sidebar = enclosingSidebar(widget)) return sidebar->ink();
  return brenk::themeFor(widget).colorScheme.onPrimary;
}

QColor sidebarSecondaryInk(const QWidget* widget, double alpha) {
  if (const VortaSidebar* sidebar = enclosingSidebar(widget)) return sidebar->secondaryInk(alpha);
  return withAlpha(brenk::themeFor(widget).colorScheme.onPrimary, alpha);
}

// The transparent background lets the gradient show through the label, and the HexArgb form keeps
// the alpha of secondary colours.
QString labelColorStyle(const QColor& color) {
  return QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
}

// Matching by prefix keeps an entry selected on the pages below it: the location /projects/7 still
// starts with /projects.
bool startsWithPath(const QString& location, const QString& prefix) { return location.startsWith(prefix); }

}  // namespace

SidebarRow::SidebarRow(char16_t glyph, const QString& label, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  // Focus comes by the Tab key only, so a mouse click does not take it from another widget.
  setFocusPolicy(Qt::TabFocus);
  // Makes Qt repaint the row when the pointer enters or leaves; the hover tint in paintEvent
  // relies on it.
  setAttribute(Qt::WA_Hover);
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void SidebarRow::setIndent(int indent) {
  indent_ = indent;
  update();
}

// Three states: none draws no chevron, false shows the folded mark and true the unfolded one. With
// a chevron, the right end of the row also becomes a click area of its own.
void SidebarRow::setChevron(std::optional<bool> expanded) {
  chevron_ = expanded;
  update();
}

// The one definition of the chevron's area, shared by hit testing, drawing and the right limit of
// the text. It spans the full row height, so the target is larger than the 16-pixel icon.
QRect SidebarRow::chevronRect() const { return QRect(width() - 32, 0, 32, height()); }

// The sidebar's width less the 8-pixel margins its column has on either side.
QSize SidebarRow::sizeHint() const { return QSize(VortaSidebar::kWidth - 16, kSidebarRowHeight); }

// A left release over the chevron is handled here and does not reach the base class, so `clicked`
// is not emitted as well. Without the early return, folding the projects would also navigate to
// their page.
void SidebarRow::mouseReleaseEvent(QMouseEvent* event) {
  if (chevron_ && event->button() == Qt::LeftButton && chevronRect().contains(event->position().toPoint())) {
    // The base class would normally clear the pressed state on release; as it is bypassed, the row
    // has to do so itself or it would stay down.
    setDown(false);
    emit chevronClicked();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = sidebarInk(this);
  // Selection wins over hover, so a selected row keeps the same tint under the pointer.
  if (selected_) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(path, withAlpha(ink, 0.2));
  } else if (underMouse()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(path, withAlpha(ink, 0.08));
  }
  // Only the text is dimmed, and only in rows that ask for it; the icon and the chevron keep the
  // full ink.
  const QColor textColor = dimWhenIdle_ && !selected_ ? sidebarSecondaryInk(this, 0.85) : ink;
  // The header has no indent but an icon, so its text starts at 10 + 18 + 10 = 38. A project row
  // has no icon but an indent of 28, so its text starts at 10 + 28 = 38 too and lines up with the
  // header's.
  int x = 10 + indent_;
  if (glyph_) {
    brenk::iconFontIcon(glyph_, ink, kSidebarIconSize).paint(&p, QRect(x, (height() - kSidebarIconSize) / 2, kSidebarIconSize, kSidebarIconSize));
    x += kSidebarIconSize + 10;
  }
  QFont font = this->font();
  font.setPixelSize(14);
  font.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  p.setFont(font);
  p.setPen(textColor);
  // The text ends where the chevron's area begins, or 8 pixels from the edge without one, and is
  // elided to that width.
  const int right = chevron_ ? chevronRect().left() : width() - 8;
  const QRect textRect(x, 0, right - x, height());
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
  if (chevron_) {
    const QRect chevron = chevronRect();
    brenk::iconFontIcon(*chevron_ ? glyphs::expandLess : glyphs::expandMore, ink, 16)
        .paint(&p, QRect(chevron.center().x() - 8, chevron.center().y() - 8, 16, 16));
  }
}

ProjectsSection::ProjectsSection(std::shared_ptr<const VortaConfig> config, std::function<QString()> location,
                                 QWidget* parent)
    : QWidget(parent), config_(std::move(config)), currentLocation_(std::move(location)) {
  setObjectName(QStringLiteral("nav_projects_section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  header_ = new SidebarRow(glyphs::folderOutline, QStringLiteral("Projects"), this);
  header_->setObjectName(QStringLiteral("nav_projects"));
  header_->setChevron(false);
  // The header gives two separate signals: its chevron folds the list, while the rest of the row
  // opens the projects page.
  connect(header_, &SidebarRow::chevronClicked, this, [this] { setExpanded(!expanded_); });
  connect(header_, &QAbstractButton::clicked, this, [this] { emit navigate(config_->resolve(QStringLiteral("/projects"))); });
  column->addWidget(header_);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("nav_projects_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Clears the background of the viewport and the list as well as the scroll area, as any one of
  // them would hide the gradient.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  list_ = new QWidget(scroll);
  list_->setAttribute(Qt::WA_TranslucentBackground);
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(2);
  // The trailing stretch keeps the rows at the top. rebuild() takes it out with the rows and adds
  // a new one at the end.
  listLayout_->addStretch(1);
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);
}

// Only the highlight follows the location here; folding is left to the first show and to
// setExpanded.
void ProjectsSection::setLocation(const QString& location) {
  location_ = location;
  rebuild();
}

void ProjectsSection::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (expandedSet_) return;
  // Unfolded when the section first shows on a project page; afterwards only the chevron
  // folds it.
  expandedSet_ = true;
  // Asked for again at the first show, since the location stored earlier may be out of date by
  // then.
  if (currentLocation_) location_ = currentLocation_();
  expanded_ = startsWithPath(location_, config_->resolve(QStringLiteral("/projects")));
  rebuild();
}

// Marks the folding as decided even when the value stays the same, so that a call made before the
// first show is not overridden by showEvent.
void ProjectsSection::setExpanded(bool expanded) {
  expandedSet_ = true;
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  rebuild();
}

// While loading or after an error the list is dropped, even if a value is still present, and
// rebuild() then shows neither rows nor a hint. A loaded but empty list is kept, and that one does
// bring up the hint.
void ProjectsSection::setProjects(const brenk::AsyncValue<ProjectList>& projects) {
  if (projects.isLoading() || projects.hasError() || !projects.hasValue()) {
    projects_.reset();
  } else {
    projects_ = projects.value();
  }
  rebuild();
}

ProjectList ProjectsSection::starredProjects(const ProjectList& projects) {
  ProjectList out;
  for (const std::shared_ptr<brenk::Assessment>& project : projects) {
    // Null entries are skipped, and a project whose starred flag is unset counts as not starred.
    if (project && project->starred.value_or(false) && project->status != brenk::ProcessingStatus::archived) {
      out.append(project);
    }
  }
  // Names are compared without regard to case, so "beta" comes before "Gamma". The sort is stable:
  // names that differ only in case keep their incoming order. A project without a name compares as
  // empty and so comes first, although its row reads "Unnamed project".
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a->name.value_or(QString()).compare(b->name.value_or(QString()), Qt::CaseInsensitive) < 0;
  });
  return out;
}

QStringList ProjectsSection::listedProjectIds() const {
  QStringList ids;
  // Rows replaced by rebuild() remain children of the list until their deferred deletion. They are
  // hidden at once, which is how they are told apart here.
  for (const SidebarRow* row : list_->findChildren<SidebarRow*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!row->isHidden()) ids << row->property("projectId").toString();
  }
  return ids;
}

// The header looks up its ink while painting, so a repaint is enough. The hint label has its
// colour fixed in a style sheet and must be made anew.
void ProjectsSection::refreshInk() {
  header_->update();
  rebuild();
}

// Recreates the rows from location_, expanded_ and projects_ instead of patching them, so a caller
// only has to change one of these and call it.
void ProjectsSection::rebuild() {
  header_->setChevron(expanded_);
  // Issue pages count as part of the projects area and also highlight the header.
  header_->setSelected(startsWithPath(location_, config_->resolve(QStringLiteral("/projects"))) ||
                       startsWithPath(location_, config_->resolve(QStringLiteral("/issues"))));
  // Rows are few (the starred projects), so each is a row of its own.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // A row may be the one whose click led here: it goes on the next turn.
      widget->hide();
      widget->deleteLater();
    }
    // This frees the layout item only, as the widget belongs to the list. The stretch is an item
    // without a widget and is simply dropped.
    delete item;
  }
  // Folding hides the list but not the scroll area around it, which keeps its stretch in the
  // column, so the header stays at the top.
  list_->setVisible(expanded_);
  if (expanded_ && projects_) {
    const ProjectList starred = starredProjects(*projects_);
    if (starred.isEmpty()) {
      auto* hint = new QLabel(QStringLiteral("No starred projects"), list_);
      hint->setObjectName(QStringLiteral("nav_projects_no_starred"));
      QFont font = hint->font();
      font.setPixelSize(12);
      font.setItalic(true);
      hint->setFont(font);
      // The left margin of 38 puts the hint under the header's text, where project names start as
      // well.
      hint->setContentsMargins(38, 4, 8, 4);
      hint->setStyleSheet(labelColorStyle(sidebarSecondaryInk(this, 0.6)));
      listLayout_->addWidget(hint);
    }
    for (const std::shared_ptr<brenk::Assessment>& project : starred) {
      auto* row = new SidebarRow(0, project->name.value_or(QStringLiteral("Unnamed project")), list_);
      row->setObjectName(QStringLiteral("nav_project_") + project->id);
      row->setProperty("projectId", project->id);
      row->setIndent(28);
      row->dimWhenIdle_ = true;
      // The handler below keeps its own copy of this path, so it does not depend on the project
      // record or on the list it came from.
      const QString path = config_->resolve(QStringLiteral("/projects/") + project->id);
      row->setSelected(startsWithPath(location_, path));
      connect(row, &QAbstractButton::clicked, this, [this, path] { emit navigate(path); });
      listLayout_->addWidget(row);
    }
  }
  listLayout_->addStretch(1);
}

VortaSidebar::VortaSidebar(brenk::ProviderContainer& container, std::shared_ptr<const VortaConfig> config,
                           brenk::ScreenNavigation navigation, const QString& elementKey, QWidget* parent)
    : QWidget(parent),
      container_(container),
      config_(std::move(config)),
      navigation_(std::move(navigation)),
      gradientSource_(QStringLiteral("vortaSidebarGradient"), [builder = config_->gradientBuilder](brenk::Ref& ref) {
        // Without the host's gradient, the module's own appearance (a plain record while it
        // loads).
        if (builder) return builder(ref);
        // Watching, not just reading, recomputes the gradient when the preferences change. With a
        // host's builder this line is not reached, so the preferences are not followed from here.
        const auto preferences = ref.watch(uIPreferencesControllerProvider);
        if (const brenk::UIPreferencesBase* loaded = preferences.valueOrNull()) return loaded->getActiveGradient();
        return fallbackPreferences().getActiveGradient();
      }) {
  setObjectName(elementKey);
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_StyledBackground, false);
  // Read before any child is made, because ink() is worked out from gradient_ and applyInk() needs
  // it below.
  gradient_ = container_.read(gradientSource_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(2);
  if (!config_->embedded) {
    auto* title = new QLabel(QStringLiteral("Kestrova Vorta"), this);
    title->setObjectName(QStringLiteral("sidebar_title"));
    QFont font = title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    title->setContentsMargins(10, 8, 8, 12);
    column->addWidget(title);
  } else {
    column->addSpacing(8);
  }

  today_ = new SidebarRow(glyphs::todayOutline, QStringLiteral("Today's Tasks"), this);
  today_->setObjectName(QStringLiteral("nav_today"));
  connect(today_, &QAbstractButton::clicked, this, [this] { navigateTo(config_->resolve(QStringLiteral("/today"))); });
  column->addWidget(today_);
  myTasks_ = new SidebarRow(glyphs::assignmentIndOutline, QStringLiteral("My Tasks"), this);
  myTasks_->setObjectName(QStringLiteral("nav_my_tasks"));
  connect(myTasks_, &QAbstractButton::clicked, this, [this] { navigateTo(config_->resolve(QStringLiteral("/my-tasks"))); });
  column->addWidget(myTasks_);

  projects_ = new ProjectsSection(config_, navigation_.location, this);
  connect(projects_, &ProjectsSection::navigate, this, &VortaSidebar::navigateTo);
  // The projects take all the spare height, which pushes the divider, buttons and user tile to the
  // bottom.
  column->addWidget(projects_, 1);

  if (!config_->embedded) {
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("sidebar_divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addWidget(new AppearanceQuickPicker(container_, this));
    auto addButton = [&](char16_t glyph, const QString& tip, const QString& key, const QString& path) {
      auto* button = new QToolButton(this);
      button->setObjectName(key);
      button->setToolTip(tip);
      button->setAccessibleName(tip);
      button->setAutoRaise(true);
      // The button gets no icon here. It carries its glyph as a property, and applyInk() draws the
      // icon from that in the current ink, now and after each gradient change.
      button->setProperty("sidebarGlyph", int(glyph));
      button->setIconSize(QSize(18, 18));
      button->setCursor(Qt::PointingHandCursor);
      connect(button, &QToolButton::clicked, this, [this, path] { navigateTo(config_->resolve(path)); });
      buttons->addWidget(button);
    };
    addButton(glyphs::personOutline, QStringLiteral("Profile"), QStringLiteral("nav_profile"), QStringLiteral("/profile"));
    addButton(glyphs::settingsOutline, QStringLiteral("Settings"), QStringLiteral("nav_settings"), QStringLiteral("/settings"));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(buildUserTile());
  }

  // Has to come after the widgets are built: it finds some of them by name or property and uses
  // projects_ without a null check.
  applyInk();
  gradientWatch_ = container_.listen(gradientSource_, this, [this](const brenk::LinearGradient& gradient) {
    // Stored first, because ink() and secondaryInk() read gradient_ when applyInk() asks for them.
    gradient_ = gradient;
    applyInk();
    update();
  });
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
  // Sets the first highlight; without a location callback the rows start from an empty location.
  setLocation(navigation_.location ? navigation_.location() : QString());
}

QWidget* VortaSidebar::buildUserTile() {
  auto* tile = new QWidget(this);
  tile->setObjectName(QStringLiteral("user_tile"));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(6, 6, 2, 4);
  row->setSpacing(8);
  avatar_ = new QLabel(tile);
  avatar_->setObjectName(QStringLiteral("user_avatar"));
  avatar_->setFixedSize(28, 28);
  avatar_->setAlignment(Qt::AlignCenter);
  row->addWidget(avatar_);
  auto* text = new QVBoxLayout();
  text->setSpacing(0);
  userName_ = new QLabel(tile);
  userName_->setObjectName(QStringLiteral("user_name"));
  userEmail_ = new QLabel(tile);
  userEmail_->setObjectName(QStringLiteral("user_email"));
  QFont small = userEmail_->font();
  small.setPixelSize(10);
  userEmail_->setFont(small);
  text->addWidget(userName_);
  text->addWidget(userEmail_);
  row->addLayout(text, 1);
  auto* signOut = new QToolButton(tile);
  signOut->setObjectName(QStringLiteral("sign_out_button"));
  signOut->setToolTip(QStringLiteral("Sign out"));
  signOut->setAccessibleName(QStringLiteral("Sign out"));
  signOut->setAutoRaise(true);
  signOut->setProperty("sidebarGlyph", int(glyphs::logout));
  connect(signOut, &QToolButton::clicked, this, [this] {
    // The login page is opened only once signing out has succeeded; a failure is logged and the
    // sidebar stays as it is.
    brenk::spawnFor(
        this, container_.notifier(brenk::authControllerProvider).signOut(),
        [this] {
          // Calls the navigation directly, so the path is not resolved through the config and the
          // beforeNavigate_ hook does not run.
          if (!config_->embedded && navigation_.go) navigation_.go(QStringLiteral("/login"));
        },
        [](std::exception_ptr failure) { brenk::logWarning(QStringLiteral("Sign out failed: ") + brenk::errorText(failure)); });
  });
  row->addWidget(signOut);
  userWatch_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) { refreshUserTile(); });
  // Fills the tile at once; the listener above serves later changes of the session.
  refreshUserTile();
  return tile;
}

void VortaSidebar::refreshUserTile() {
  // The last known user stays while the session reloads or fails.
  const std::shared_ptr<brenk::User> user = container_.notifier(brenk::authControllerProvider).currentUser();
  const QString first = user ? user->firstName.value_or(QString()) : QString();
  const QString last = user ? user->lastName.value_or(QString()) : QString();
  avatar_->setText(user ? nameInitials(first, last) : QStringLiteral("?"));
  // Trimming removes the joining space when a part is missing: "Ann" with no last name gives "Ann
  // ", then "Ann". With both missing the result is empty and the name label is hidden, leaving
  // just the address line.
  const QString fullName = (first + QLatin1Char(' ') + last).trimmed();
  userName_->setText(fullName);
  userName_->setVisible(user && !fullName.isEmpty());
  userEmail_->setText(user ? user->email.value_or(QString()) : QString());
}

// Worked out from the current gradient at each call and not cached, so rows that ask while
// painting cannot show an outdated colour.
QColor VortaSidebar::ink() const { return brenk::theme::readableTextOn(gradient_); }

QColor VortaSidebar::secondaryInk(double alpha) const { return brenk::theme::secondaryTextOn(gradient_, alpha); }

// Recolours what has its colour baked into a style sheet or icon. The title, divider and user tile
// exist only outside embedded mode, hence the null checks.
void VortaSidebar::applyInk() {
  const QColor text = ink();
  if (auto* title = findChild<QLabel*>(QStringLiteral("sidebar_title"))) title->setStyleSheet(labelColorStyle(text));
  if (auto* divider = findChild<QFrame*>(QStringLiteral("sidebar_divider"))) {
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(withAlpha(text, 0.2).name(QColor::HexArgb)));
  }
  // The search goes through all descendants, so it also reaches buttons nested in other child
  // widgets. Only those that carry the glyph property get a new icon.
  for (QToolButton* button : findChildren<QToolButton*>()) {
    const QVariant glyph = button->property("sidebarGlyph");
    if (glyph.isValid()) button->setIcon(brenk::iconFontIcon(char16_t(glyph.toInt()), text, 18));
  }
  if (avatar_) {
    // A radius of 14 is half the avatar's fixed 28 pixels, which makes it a circle.
    avatar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 14px; font-weight: 600;")
                               .arg(withAlpha(text, 0.2).name(QColor::HexArgb), text.name()));
  }
  if (userName_) userName_->setStyleSheet(labelColorStyle(text));
  if (userEmail_) userEmail_->setStyleSheet(labelColorStyle(secondaryInk(0.75)));
  projects_->refreshInk();
}

void VortaSidebar::setLocation(const QString& location) {
  // These two entries need an exact match, unlike the projects, which match by prefix: a page
  // below /today does not highlight this one.
  today_->setSelected(location == config_->resolve(QStringLiteral("/today")));
  myTasks_->setSelected(location == config_->resolve(QStringLiteral("/my-tasks")));
  projects_->setLocation(location);
}

void VortaSidebar::setProjects(const brenk::AsyncValue<ProjectList>& projects) {
  projects_->setProjects(projects);
}

// The shared exit for clicks on rows and footer buttons. The path must already be resolved by the
// caller. The hook runs before the location changes, and both callbacks may be unset.
void VortaSidebar::navigateTo(const QString& path) {
  if (beforeNavigate_) beforeNavigate_();
  if (navigation_.go) navigation_.go(path);
}

void VortaSidebar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The gradient is laid over the whole widget and not just the exposed part, so a partial repaint
  // joins up with what is already on screen.
  p.fillRect(rect(), brenk::toQGradient(gradient_, QRectF(rect())));
}

}  // namespace vorta
