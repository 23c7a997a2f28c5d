/*
 * Builds the drawer's content and keeps it current by replacing it: a change of the user, the
 * preferences, the ticket project, the route or the theme runs rebuild(), which makes a new body
 * instead of patching widgets. It reads the providers afresh, fills the gradient header and then a
 * scrolling list through addEntry(), whose rows carry their action as a closure. The actions
 * navigate, open something or sign out, and emit closeRequested; hiding the drawer is left to
 * whoever listens. Pointers to widgets inside the body must not be kept across a rebuild.
 */
#include "kestrova/widgets/navigation/mobile_navigation_menu.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/theme/gradient_text_colors.h"
#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/services/providers/ticket_project_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/browser_unavailable.h"
#include "kestrova/widgets/appearance/appearance_quick_picker.h"
#include "kestrova/widgets/navigation/drawer_entry.h"
#include "kestrova/widgets/navigation/navigation_items.h"
#include "kestrova/widgets/navigation/user_avatar.h"
#include "kestrova/widgets/system_notifications/system_notification_menu_button.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The header: the active gradient of the preferences behind the user's avatar, name and e-mail.
class DrawerHeader : public QWidget {
 public:
  DrawerHeader(brenk::LinearGradient gradient, QWidget* parent) : QWidget(parent), gradient_(std::move(gradient)) {
    setObjectName(QStringLiteral("drawerHeader"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The gradient is mapped to the current rectangle at every paint, so it stretches with the
    // header when the size changes.
    p.fillRect(rect(), brenk::toQGradient(gradient_, rect()));
  }

 private:
  brenk::LinearGradient gradient_;
};

// A label of the header in `color` (the text colour of its gradient).
QLabel* headerLabel(const QString& text, int px, bool bold, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Names and addresses come from account data; as plain text, one with angle brackets is shown
  // literally instead of being read as markup.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(px);
  font.setBold(bold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
  return label;
}

}  // namespace

MobileNavigationMenu::MobileNavigationMenu(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QFrame(parent), container_(container), router_(router) {
  setObjectName(QStringLiteral("mobileNavigationMenu"));
  setFixedWidth(kWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The callbacks ignore the value they are given, since rebuild() reads all three providers
  // itself.
  user_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) { rebuild(); });
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { rebuild(); });
  tickets_ = container_.listen(ticketProjectFoundProvider, this, [this](const auto&) { rebuild(); });
  connect(&router_, &AppRouter::changed, this, &MobileNavigationMenu::rebuild);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &MobileNavigationMenu::rebuild);
  rebuild();
}

void MobileNavigationMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const brenk::ThemeData& theme = brenk::currentTheme();
  // A theme may leave the drawer colour unset; the invalid colour then gives way to
  // surfaceContainerLow.
  const QColor background = theme.components.navigation.drawerBackground.isValid()
                                ? theme.components.navigation.drawerBackground
                                : theme.colorScheme.surfaceContainerLow;
  p.fillRect(rect(), background);
}

// Searches the whole body by object name, because the rows sit deeper, inside the scroll area;
// "Wiki" is found as "drawer_Wiki". The result is good only until the next rebuild().
QPushButton* MobileNavigationMenu::entry(const QString& label) const {
  return body_ ? body_->findChild<QPushButton*>(QStringLiteral("drawer_") + label) : nullptr;
}

// Appends one row. It starts as a child of the body and passes to the list's host when the layout
// takes it in. The label also makes the object name, so labels have to be unique for entry() to
// find the right row.
void MobileNavigationMenu::addEntry(QVBoxLayout* list, const QString& label, char16_t glyph, bool selected,
                                    std::function<void()> action, bool danger) {
  auto* row = new QPushButton(label, body_);
  row->setObjectName(QStringLiteral("drawer_") + label);
  row->setCheckable(true);
  row->setChecked(selected);
  row->setCursor(Qt::PointingHandCursor);
  styleDrawerEntry(row, glyph, selected, danger);
  connect(row, &QPushButton::clicked, this, [row, selected, action] {
    // A click on a checkable button flips its state before clicked arrives, so the state is put
    // back to match the page. This comes before the action, which may lead to a rebuild that
    // replaces the row.
    row->setChecked(selected);
    action();
  });
  list->addWidget(row);
}

void MobileNavigationMenu::rebuild() {
  QVBoxLayout* column = brenk::replaceBody(*this, body_, 0);

  const auto userState = container_.read(brenk::authControllerProvider);
  // Loading and failure count as no user. The loaded value is itself a pointer that may be null,
  // so user can be null after a successful load too.
  const std::shared_ptr<brenk::User> user =
      userState.isLoading() || userState.hasError() || !userState.valueOrNull() ? nullptr : *userState.valueOrNull();
  const auto prefsState = container_.read(uIPreferencesControllerProvider);
  const AppUIPreferences prefs = prefsState.valueOrNull() ? *prefsState.valueOrNull() : AppUIPreferences();

  const brenk::LinearGradient headerGradient = prefs.getActiveGradient();
  header_ = new DrawerHeader(headerGradient, body_);
  auto* headerColumn = new QVBoxLayout(header_);
  headerColumn->setContentsMargins(24, 24, 24, 24);
  headerColumn->setSpacing(0);
  const std::optional<QString> name = user ? user->name() : std::nullopt;
  // Made without a parent, because makeAvatarView() either returns it or hands it on to the image
  // view; setParent() below adopts whichever widget came back.
  auto* fallback = new InitialsAvatar(initialsOf(name), 64, brenk::AppShape::xl, 24, 0.3, true);
  QWidget* avatar = makeAvatarView(user ? user->avatar : nullptr,
                                   user && user->avatar ? QStringLiteral("drawer_avatar_") + user->avatar->id : QString(),
                                   fallback, brenk::AppShape::xl);
  avatar->setParent(header_);
  headerColumn->addWidget(avatar, 0, Qt::AlignLeft);
  headerColumn->addSpacing(12);
  auto* nameLabel = headerLabel(user ? name.value_or(QStringLiteral("User")) : QStringLiteral("User"), 18, true,
                               brenk::theme::readableTextOn(headerGradient), header_);
  nameLabel->setObjectName(QStringLiteral("drawerUserName"));
  headerColumn->addWidget(nameLabel);
  headerColumn->addSpacing(4);
  auto* email = headerLabel(user ? user->email.value_or(QString()) : QString(), 14, false,
                            brenk::theme::secondaryTextOn(headerGradient, 0.8), header_);
  email->setObjectName(QStringLiteral("drawerUserEmail"));
  headerColumn->addWidget(email);
  column->addWidget(header_);

  auto* scroll = new QScrollArea(body_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* listHost = new QWidget(scroll);
  listHost->setAttribute(Qt::WA_TranslucentBackground);
  auto* list = new QVBoxLayout(listHost);
  list->setContentsMargins(8, 8, 8, 8);
  list->setSpacing(2);
  const QString path = router_.currentPath();
  // QPointer turns null when the router is destroyed; a click then only asks for the close.
  QPointer<AppRouter> router = &router_;
  // Makes the action for a route: navigate first, then ask for the close. The closure copies the
  // route, as it outlives this function.
  auto goAndClose = [this, router](const QString& route) {
    return [this, router, route] {
      if (router) router->go(route);
      emit closeRequested();
    };
  };
  for (const NavItem& item : navigationItems()) {
    addEntry(list, item.label, item.glyph, isNavItemSelected(item, path), goAndClose(item.route));
  }
  const auto tickets = container_.read(ticketProjectFoundProvider);
  // The entry needs a value that is true and no error. Without a value it is left out, and the
  // subscription brings a rebuild once one arrives.
  if (tickets.valueOrNull() && *tickets.valueOrNull() && !tickets.hasError()) {
    addEntry(list, QStringLiteral("My Tickets"), 0xE638, path.startsWith(QStringLiteral("/tickets")),
             goAndClose(QStringLiteral("/tickets")));
  }
  addEntry(list, QStringLiteral("Wiki"), 0xEA19, false, [this] {
    // The window is taken before the close is asked for, and held weakly because the callback may
    // run when the window is gone.
    QPointer<QWidget> over = window();
    emit closeRequested();
    openWiki([over](const QUrl& url) { offerAddressWithoutBrowser(over, url.toString()); });
  });
  auto* notifications = new SystemNotificationDrawerTile(container_, listHost);
  connect(notifications, &SystemNotificationDrawerTile::closeDrawerRequested, this, &MobileNavigationMenu::closeRequested);
  list->addWidget(notifications);
  auto divider = [&] {
    auto* line = new QFrame(listHost);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::currentTheme().dividerColor.name(QColor::HexArgb)));
    list->addWidget(line);
  };
  divider();
  // These entries pass false for selected, so they are not highlighted even while their page is
  // open.
  addEntry(list, QStringLiteral("Profile Settings"), 0xE7FD, false, goAndClose(QStringLiteral("/settings/profile")));
  addEntry(list, QStringLiteral("Settings"), 0xE8B8, false, goAndClose(QStringLiteral("/settings")));
  addEntry(list, QStringLiteral("Appearance"), 0xE40A, false, [this] { showAppearanceDialog(); });
  divider();
  addEntry(list, QStringLiteral("Sign Out"), 0xE9BA, false, [this] { handleSignOut(); }, true);
  list->addStretch(1);
  // The list is handed over only now, with its layout in place: a QScrollArea does not show a
  // widget whose layout is added later.
  scroll->setWidget(listHost);
  column->addWidget(scroll, 1);
  // A child added to a parent that is already visible stays hidden until shown, as happens on
  // later rebuilds.
  body_->show();
}

// The dialog's parent is the window, not the drawer, so the drawer's end does not take the dialog
// along. open() returns at once, hence delete-on-close instead of a local object.
void MobileNavigationMenu::showAppearanceDialog() {
  emit closeRequested();
  auto* dialog = new MobileAppearanceDialog(container_, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void MobileNavigationMenu::handleSignOut() {
  QPointer<MobileNavigationMenu> self = this;
  QPointer<AppRouter> router = &router_;
  // State goes in as parameters, not captures: parameters are copied into the coroutine frame,
  // while the lambda object is a temporary that is gone once the call expression ends. The
  // container is a plain pointer and has to outlive the sign-out.
  brenk::spawn([](QPointer<MobileNavigationMenu> self, QPointer<AppRouter> router,
                  brenk::ProviderContainer* container) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await signOutEverywhere(*container);
    } catch (...) {
      failure = std::current_exception();
    }
    // The drawer may have been destroyed during the await; nothing more is done then.
    if (!self) co_return;
    emit self->closeRequested();
    if (failure) {
      showErrorToast(self, QStringLiteral("Failed to sign out: ") + brenk::errorText(failure));
    } else if (router) {
      router->go(QStringLiteral("/login"));
    }
  }(self, router, &container_));
}

}  // namespace kestrova
