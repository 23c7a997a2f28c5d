/*
 * Builds the bar's row of widgets from provider state and replaces the whole row when the theme,
 * the user, the back button or the width class changes. Most such changes go through
 * scheduleRebuild(), which merges them into one rebuild on a later event-loop turn, or leaves it
 * to showEvent() while the bar is hidden. Page actions and the tickets button are patched into the
 * standing row instead, at places that rebuild() records. The bar paints its gradient itself, and
 * ink() supplies the colour that reads on it.
 */
#include "kestrova/widgets/app_bar/unified_app_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include "brenk_common/widgets/after_paint.h"
#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/gradient_text_colors.h"
#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ticket_project_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/browser_unavailable.h"
#include "kestrova/widgets/appearance/appearance_quick_picker.h"
#include "kestrova/widgets/navigation/navigation_items.h"
#include "kestrova/widgets/navigation/user_avatar.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/profile_dialog.h"
#include "kestrova/widgets/system_notifications/system_notification_menu_button.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The classes are 0 for mobile, 1 between and 2 for desktop. What the row holds depends on the
// class and not on the exact width, so a resize within one class needs no rebuild.
int widthClass(int width) { return isMobileWidth(width) ? 0 : isDesktopWidth(width) ? 2 : 1; }

// The own profile as a modal dialog over the window, with the user state of the moment.
void openProfileDialog(QWidget* parent, brenk::ProviderContainer& container) {
  auto* dialog = new ProfileDialog(container, container.read(brenk::authControllerProvider), parent ? parent->window() : nullptr);
  // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

// Starts out as the dialog above. Setting an empty opener makes openProfile() go to the profile
// page instead.
UnifiedAppBar::ProfileOpener& profileOpener() {
  static UnifiedAppBar::ProfileOpener opener = openProfileDialog;
  return opener;
}

// A reload that still holds its earlier value counts as ready, so the bar does not go blank while
// the theme is read again. An error counts as not ready, even with a value.
bool themeReady(brenk::ProviderContainer& container) {
  const auto state = container.read(themeControllerProvider);
  return state.valueOrNull() && !state.hasError() && !(state.isLoading() && !state.hasValue());
}

}  // namespace

void UnifiedAppBar::setProfileOpener(ProfileOpener opener) { profileOpener() = std::move(opener); }

UnifiedAppBar::UnifiedAppBar(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
  setObjectName(QStringLiteral("unifiedAppBar"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto changed = [this](const auto&) { scheduleRebuild(); };
  auto actionsChanged = [this](const auto&) { followPageActions(); };
  theme_ = container_.listen(themeControllerProvider, this, changed);
  // A preferences change only repaints, because paintEvent() reads the gradient afresh.
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { update(); });
  // The actions shown depend on both the published list and the active route, so a change of
  // either takes the same path.
  actions_ = container_.listen(pageActionsProvider, this, actionsChanged);
  activeRoute_ = container_.listen(activeRouteLocationProvider, this, actionsChanged);
  user_ = container_.listen(brenk::authControllerProvider, this, changed);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { scheduleRebuild(); });
  // No row is built here, as the final width is not known yet; the first showEvent() builds it.
  rebuildWhenShown_ = true;
}

void UnifiedAppBar::setShowBackButton(bool show) {
  if (show == showBackButton_) return;
  showBackButton_ = show;
  scheduleRebuild();
}

// The first change in a turn arms the zero timer and later ones find rebuildPending_ set, so three
// changes cost one rebuild. The flag is cleared before rebuild() runs, so that a change raised
// during the rebuild can arm the timer again. The timer is bound to the bar and does not fire once
// the bar is gone.
void UnifiedAppBar::scheduleRebuild() {
  if (!isVisible()) {
    rebuildWhenShown_ = true;
    return;
  }
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildPending_ = false;
    rebuild();
  });
}

void UnifiedAppBar::followPageActions() {
  // There is nothing to patch while the bar is hidden, before the first build, or when the row was
  // built without a layout because the theme was not ready.
  if (!isVisible() || !row_ || !row_->layout()) {
    scheduleRebuild();
    return;
  }
  // A rebuild on its way places the actions with the rest of the row. Otherwise they go in now,
  // in the frame that follows the page's publishing, not one turn later.
  if (rebuildPending_) return;
  refreshPageActions();
}

void UnifiedAppBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The recorded class is -1 before the first build, which matches no width.
  if (widthClass(event->size().width()) == builtForWidthClass_) return;
  if (isVisible()) {
    // Done at once and not by the timer, so that the next paint already has the row for the new
    // width.
    rebuild();
  } else {
    rebuildWhenShown_ = true;
  }
}

void UnifiedAppBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (rebuildWhenShown_ || widthClass(width()) != builtForWidthClass_) rebuild();
  // The lookup is set up on the first show only; later shows rebuild the row if needed and stop
  // here.
  if (ticketsAsked_) return;
  ticketsAsked_ = true;
  // The tickets button is looked up once the page's first answers are drawn, not ahead of them.
  brenk::callAfterAnswersPainted(this, [this] {
    // The subscription has to be in place first, since refreshTicketsButton() returns early
    // without it. The direct call covers an answer that is already there; the listener covers
    // later ones.
    tickets_ = container_.listen(ticketProjectFoundProvider, this, [this](const auto&) { refreshTicketsButton(); });
    refreshTicketsButton();
  });
}

namespace {

// Preferences without a value fall back to default ones, so there is a gradient to paint and to
// measure the ink against.
brenk::LinearGradient appBarGradient(brenk::ProviderContainer& container) {
  const auto state = container.read(uIPreferencesControllerProvider);
  const AppUIPreferences prefs = state.valueOrNull() ? *state.valueOrNull() : AppUIPreferences();
  return prefs.getActiveGradient();
}

}  // namespace

void UnifiedAppBar::paintEvent(QPaintEvent*) {
  if (!themeReady(container_)) return;  // an empty, transparent bar
  QPainter p(this);
  p.fillRect(rect(), brenk::toQGradient(appBarGradient(container_), rect()));
}

QColor UnifiedAppBar::ink() const {
  brenk::LinearGradient gradient = appBarGradient(container_);
  if (!keptInk_ || !(keptInk_->gradient == gradient)) {
    // The ink is found before the gradient is moved into the cache; the other way round it would
    // be measured on a moved-from object.
    const QColor ink = brenk::theme::readableTextOn(gradient);
    keptInk_ = KeptInk{std::move(gradient), ink};
  }
  return keptInk_->ink;
}

// Climbs from the widget itself through its parents, so a widget must already sit inside the bar
// to get the bar's ink. A null widget gets on-primary.
QColor UnifiedAppBar::inkFor(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const auto* bar = qobject_cast<const UnifiedAppBar*>(w)) return bar->ink();
  }
  return brenk::currentTheme().colorScheme.onPrimary;
}

// Needs row_ to exist, as it becomes the button's parent. The icon takes the ink of this moment,
// and a rebuild makes it anew.
QToolButton* UnifiedAppBar::iconButton(char16_t glyph, const QString& tooltip, int size, const QString& name) {
  auto* button = new QToolButton(row_);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(tooltip);
  button->setIcon(brenk::iconFontIcon(glyph, ink(), size));
  button->setIconSize(QSize(size, size));
  return button;
}

void UnifiedAppBar::rebuild() {
  rebuildWhenShown_ = false;
  // The old row is hidden first, so the layout gives it no room beside the new one. Its deletion
  // waits for the event loop, so a widget in it that is still handling an event is not destroyed
  // midway.
  if (row_) {
    row_->hide();
    row_->deleteLater();
  }
  // Both still point into the old row, which lives until its deferred deletion, so the guarded
  // pointers would not be null yet and have to be cleared by hand.
  picker_ = nullptr;
  ticketsButton_ = nullptr;
  row_ = new QWidget(this);
  row_->setObjectName(QStringLiteral("appBarRow"));
  layout()->addWidget(row_);
  // The bar's whole rect, as its layout will give it: the row is laid out once, at its size, when
  // it shows, and the frame that shows it has every item in place.
  row_->setGeometry(rect());
  // Recorded before the early return below, so that a bar still waiting for its theme is not
  // rebuilt by each resize within the class.
  builtForWidthClass_ = widthClass(width());
  update();
  // This row stays without a layout, which followPageActions() and refreshPageActions() test for.
  // The theme listener schedules the full build when the state changes.
  if (!themeReady(container_)) {
    row_->show();
    return;
  }
  const bool mobile = builtForWidthClass_ == 0;
  const bool desktop = builtForWidthClass_ == 2;
  const QColor onBar = ink();
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(mobile ? 8 : 24, 0, mobile ? 8 : 24, 0);
  row->setSpacing(0);
  QPointer<AppRouter> router = &router_;
  // With no page to pop, the button leads to the dashboard instead of doing nothing. The guarded
  // pointer turns a click after the router is gone into a no-op.
  auto goBack = [router] {
    if (!router) return;
    if (router->canPop()) {
      router->pop();
    } else {
      router->go(QStringLiteral("/dashboard"));
    }
  };

  if (showBackButton_) {
    QToolButton* back = iconButton(0xE5C4, QStringLiteral("Back"), 20, QStringLiteral("appBarBack"));
    connect(back, &QToolButton::clicked, this, goBack);
    row->addWidget(back);
    if (!mobile) row->addSpacing(8);
  } else if (!desktop) {
    // Below the desktop width the areas are in the drawer: the menu button opens it, so that
    // no width is left without a way to them.
    QToolButton* menu = iconButton(0xE5D2, QStringLiteral("Menu"), 20, QStringLiteral("appBarMenu"));
    connect(menu, &QToolButton::clicked, this, &UnifiedAppBar::menuRequested);
    row->addWidget(menu);
    row->addSpacing(mobile ? 4 : 8);
  }
  // On a mobile width the back button takes the logo's place.
  if (!(mobile && showBackButton_)) row->addWidget(new KestrovaLogo(row_));
  if (desktop) {
    row->addSpacing(32);
    row->addWidget(new NavigationBarItems(router_, row_));
  }
  row->addStretch(1);
  // The block of page actions goes between the stretch and the global buttons. A desktop row
  // without a back button holds logo, spacing, navigation and stretch, so the index is 4; a mobile
  // row with one holds back button and stretch, so it is 2. The count of 0 tells
  // refreshPageActions() that this new row has no earlier block to take out.
  pageActionsAt_ = row->count();
  pageActionItems_ = 0;
  refreshPageActions();

  // The mobile row ends here, and picker_ stays null, which keeps the tickets button out of it.
  if (mobile) {
    row->addWidget(new SystemNotificationMenuButton(container_, onBar, true, row_));
    row_->show();
    return;
  }
  // Created inside row_ because the picker finds its ink by climbing its parents up to the bar.
  auto* picker = new AppearanceQuickPicker(container_, row_);
  row->addWidget(picker);
  picker_ = picker;
  // Puts the button back if the project was already found, as the old one went with the old row.
  // It has to follow the picker, whose place in the layout it uses.
  refreshTicketsButton();
  QToolButton* wiki = iconButton(0xEA19, QStringLiteral("Wiki"), 16, QStringLiteral("wikiButton"));
  connect(wiki, &QToolButton::clicked, this, [this] {
    openWiki([this](const QUrl& url) { offerAddressWithoutBrowser(this, url.toString()); });
  });
  row->addWidget(wiki);
  row->addWidget(new SystemNotificationMenuButton(container_, onBar, false, row_));
  row->addSpacing(8);

  // The account menu.
  const auto userState = container_.read(brenk::authControllerProvider);
  // While the user is loading, failed or absent this is null, and the avatar is made from the
  // initials of no name.
  const std::shared_ptr<brenk::User> user =
      userState.isLoading() || userState.hasError() || !userState.valueOrNull() ? nullptr : *userState.valueOrNull();
  auto* account = new QToolButton(row_);
  account->setObjectName(QStringLiteral("accountMenuButton"));
  account->setToolTip(QStringLiteral("Account"));
  account->setAutoRaise(true);
  account->setFixedSize(32, 32);
  account->setCursor(Qt::PointingHandCursor);
  account->setProperty("buttonKind", QStringLiteral("bare"));
  auto* avatarLayout = new QHBoxLayout(account);
  avatarLayout->setContentsMargins(0, 0, 0, 0);
  auto* fallback = new InitialsAvatar(initialsOf(user ? user->name() : std::nullopt), 32, brenk::AppShape::lg, 12, 0.2, true);
  QWidget* avatar = makeAvatarView(user ? user->avatar : nullptr,
                                   user && user->avatar ? QStringLiteral("unified_appbar_avatar_") + user->avatar->id
                                                        : QString(),
                                   fallback, brenk::AppShape::lg);
  // Clicks pass through the avatar to the button beneath it.
  avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
  avatarLayout->addWidget(avatar);
  connect(account, &QToolButton::clicked, this, [this, account] {
    const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("accountMenu"));
    QAction* profile = menu.addAction(brenk::iconFontIcon(0xE7FD, scheme.onSurface, 16), QStringLiteral("Profile Settings"));
    QAction* settings = menu.addAction(brenk::iconFontIcon(0xE8B8, scheme.onSurface, 16), QStringLiteral("Settings"));
    menu.addSeparator();
    QAction* signOutAction = menu.addAction(brenk::iconFontIcon(0xE9BA, scheme.error, 16), QStringLiteral("Sign Out"));
    QPointer<UnifiedAppBar> self = this;
    // exec() blocks until the menu closes and returns null when it is dismissed without a choice.
    QAction* chosen = menu.exec(brenk::popupPositionFor(account, menu.sizeHint(), 12));
    if (!self || !chosen) return;
    if (chosen == profile) openProfile();
    if (chosen == settings) openSettings();
    if (chosen == signOutAction) signOut();
  });
  row->addWidget(account);
  // A child added to a visible parent stays hidden until it is shown, so each path through the
  // rebuild ends with this call.
  row_->show();
}

// Takes the old block of actions out and inserts the new one at the same index, leaving the other
// items where they are.
void UnifiedAppBar::refreshPageActions() {
  auto* row = row_ ? qobject_cast<QHBoxLayout*>(row_->layout()) : nullptr;
  if (!row) return;
  QList<PageAction> actions =
      visiblePageActions(container_.read(pageActionsProvider), container_.read(activeRouteLocationProvider));
  // A mobile bar shows only the first visible action.
  if (builtForWidthClass_ == 0) actions = actions.mid(0, 1);
  if (actions.isEmpty() && pageActionItems_ == 0) return;
  // The block of the actions before: its spacing, its buttons (one of them may be the one
  // emitting: out of the row at once, deleted later) and the spacing after them.
  for (int i = 0; i < pageActionItems_; ++i) {
    // The index stays the same on each pass, because the items behind move up by one after each
    // take.
    QLayoutItem* item = row->takeAt(pageActionsAt_);
    if (QWidget* old = item->widget()) {
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    // takeAt() hands over the layout item, and deleting that does not delete its widget, hence the
    // separate handling above.
    delete item;
  }
  pageActionItems_ = 0;
  if (actions.isEmpty()) return;
  auto* host = new QWidget(row_);
  host->setObjectName(QStringLiteral("appBarPageActions"));
  auto* actionRow = new QHBoxLayout(host);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(4);
  for (const PageAction& action : actions) {
    if (action.makeView) {
      // An action may bring its own view, made with the host as parent. A result that is not a
      // widget is left out of the row.
      if (auto* view = qobject_cast<QWidget*>(action.makeView(host))) actionRow->addWidget(view);
      continue;
    }
    QToolButton* button = iconButton(action.glyph, action.tooltip, 16, QStringLiteral("pageAction"));
    // Moves the button from row_ to the host, so that it goes away together with the block.
    button->setParent(host);
    // Copied for the click handler, since the list ends with this call. The guarded owner makes a
    // press do nothing once the object that published the action is gone.
    const QPointer<QObject> owner = action.owner;
    const std::function<void()> press = action.onPressed;
    connect(button, &QToolButton::clicked, this, [owner, press] {
      if (owner && press) press();
    });
    actionRow->addWidget(button);
  }
  // With the block starting at 4, the spacing goes to 4, the host to 5 and the closing spacing to
  // 6. pageActionItems_ must equal the number inserted, because the next refresh takes out exactly
  // that many.
  row->insertSpacing(pageActionsAt_, 16);
  row->insertWidget(pageActionsAt_ + 1, host);
  row->insertSpacing(pageActionsAt_ + 2, 8);
  pageActionItems_ = 3;
  // During a rebuild the row is still hidden and its own show() brings the host along; in a row
  // already on screen the host must be shown itself.
  if (row_->isVisible()) host->show();
}

void UnifiedAppBar::refreshTicketsButton() {
  // Until the turn after the bar is first shown, nothing asks for the lookup: a read would start it.
  if (!tickets_.isActive()) return;
  const auto tickets = container_.read(ticketProjectFoundProvider);
  // A lookup that is unanswered, negative or failed counts as no button.
  const bool wanted = tickets.valueOrNull() && *tickets.valueOrNull() && !tickets.hasError();
  // A row without the picker (the narrow one, or one built before the theme) has no tickets button.
  if (!row_ || !picker_ || picker_->parentWidget() != row_ || wanted == !ticketsButton_.isNull()) return;
  if (!wanted) {
    // Deleting the widget also removes it from the layout and clears the guarded pointer, so the
    // next refresh sees that there is none.
    delete ticketsButton_.data();
    return;
  }
  ticketsButton_ = iconButton(0xE638, QStringLiteral("My Tickets"), 16, QStringLiteral("myTicketsButton"));
  QPointer<AppRouter> router = &router_;
  connect(ticketsButton_, &QToolButton::clicked, this, [router] {
    if (router) router->go(QStringLiteral("/tickets"));
  });
  // The check above makes the cast valid: a picker in this row means that the row got its
  // QHBoxLayout.
  auto* row = static_cast<QHBoxLayout*>(row_->layout());
  // The picker stands to the right of the page actions, so an insertion here leaves pageActionsAt_
  // correct.
  row->insertWidget(row->indexOf(picker_) + 1, ticketsButton_);
  if (row_->isVisible()) ticketsButton_->show();
}

void UnifiedAppBar::openProfile() {
  // The window's width decides, not the bar's. A mobile window, or an empty opener, gets the page
  // instead of the dialog.
  if (isMobileWidth(window() ? window()->width() : width()) || !profileOpener()) {
    router_.go(QStringLiteral("/settings/profile"));
    return;
  }
  profileOpener()(this, container_);
}

void UnifiedAppBar::openSettings() { router_.go(QStringLiteral("/settings")); }

void UnifiedAppBar::signOut() {
  // The coroutine takes its state as parameters, which are copied into its frame; captures would
  // belong to the temporary lambda and be gone when it resumes. The container is a plain pointer
  // and must outlive the sign-out.
  brenk::spawn([](QPointer<UnifiedAppBar> self, QPointer<AppRouter> router,
                  brenk::ProviderContainer* container) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await signOutEverywhere(*container);
    } catch (...) {
      // Kept for later, so that the test for a vanished bar comes first in both outcomes.
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
      showErrorToast(self, QStringLiteral("Failed to sign out: ") + brenk::errorText(failure));
    } else if (router) {
      // Reached only after a successful sign-out; a failed one leaves the user on the current page
      // with the toast.
      router->go(QStringLiteral("/login"));
    }
  }(this, &router_, &container_));
}

}  // namespace kestrova
