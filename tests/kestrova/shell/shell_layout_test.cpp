#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "brenk_common/widgets/auth/sign_in_forms.h"
#include "kestrova/screens/auth/login_screen.h"
#include "kestrova/screens/auth/signup_screen.h"
#include "kestrova/screens/dashboard/assessment_card.h"

#include "kestrova/core/router/pending_deep_link.h"
#include "kestrova/core/vorta_mount.h"
#include "kestrova/services/providers/update_notice_provider.h"
#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/ticket_project_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/app_bar/unified_app_bar.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/navigation/avatar_image_view.h"
#include "kestrova/widgets/navigation/user_avatar.h"
#include "kestrova/widgets/profile_dialog.h"
#include "kestrova/widgets/navigation/mobile_navigation_menu.h"
#include "kestrova/widgets/navigation/navigation_items.h"
#include "kestrova/widgets/system_notifications/system_notification_menu_button.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/system_notifications/notification_test_support.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Adds nothing to the shared fixture but a suite name; window(), router(), container(), standin()
// and the sign-in helpers are inherited.
class ShellLayoutTest : public testsupport::ShellTest {};

}  // namespace

TEST_F(ShellLayoutTest, SignedOutShowsTheSignInPageThenTheShellAfterSigningInThere) {
  window();
  settle();
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login"));
  auto* login = qobject_cast<LoginScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->landingPath(), QStringLiteral("/post-sign-in"));
  EXPECT_EQ(shell(), nullptr);

  // A share link opened while signed out is kept through signing in on the page.
  router().go(QStringLiteral("/s/report_r42?tab=photos"));
  // The page is looked up again after this navigation, since the router may have put another
  // LoginScreen in place of the one the first pointer names.
  settle();
  login = qobject_cast<LoginScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(login);
  // findChild searches the descendants of the step view but not the view itself. The form may be
  // either, so a cast of the view is the second try.
  auto* form = login->frame()->stepView()->findChild<brenk::SignInForm*>();
  if (!form) form = qobject_cast<brenk::SignInForm*>(login->frame()->stepView());
  ASSERT_TRUE(form);
  QTest::keyClicks(form->emailField()->lineEdit(), QString::fromLatin1(kAnn));
  QTest::keyClicks(form->passwordField()->lineEdit(), QString::fromLatin1(kPassword));
  form->signInButton()->click();
  // The link's page opens it: the report's editor.
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/reports/r42/edit"); }))
      << router().currentLocation().toStdString();
  settle();
  EXPECT_TRUE(session().currentUser());
  // The held link is used up by opening it: "/s/report_r42?tab=photos" has become
  // "/reports/r42/edit", and the provider that carried it through signing in is empty again.
  EXPECT_FALSE(container().read(pendingDeepLinkProvider).has_value());
  // The sign-in page, kept hidden until the opened page drew its answers, goes.
  EXPECT_TRUE(waitUntil([&] {
    // A widget released with deleteLater stays a child of the window until its DeferredDelete
    // event is delivered. Sending those events here, on each try, lets the wait see the page go;
    // otherwise they could stay queued while the test's own call is still running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window().findChildren<LoginScreen*>().isEmpty();
  }));
}

TEST_F(ShellLayoutTest, SignUpPageLeadsBackToSignIn) {
  window();
  router().go(QStringLiteral("/signup"));
  settle();
  auto* signup = qobject_cast<SignupScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(signup);
  auto* back = signup->findChild<QPushButton*>(QStringLiteral("signInLink"));
  ASSERT_TRUE(back);
  back->click();
  // The wait is for the page itself, so the location checked next is that of a sign-in page
  // already on show.
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<LoginScreen*>(window().routerView()->currentPage()) != nullptr; }));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/login"));
}

TEST_F(ShellLayoutTest, BarAndDrawerFollowTheWindowWidth) {
  signInToDashboard();
  // One width and the parts the shell should have at it. At 700 there are the menu button and the
  // drawer but no appearance picker; at 900 the picker joins them; at 1200 the navigation row
  // takes the place of both menu button and drawer.
  struct Case {
    int width;
    bool menu;
    bool navigationRow;
    bool drawer;
    bool picker;
  } cases[] = {{700, true, false, true, false}, {900, true, false, true, true}, {1200, false, true, false, true}};
  for (const Case& c : cases) {
    resizeTo(c.width);
    EXPECT_EQ(find<QToolButton>(QStringLiteral("appBarMenu")) != nullptr, c.menu) << c.width;
    EXPECT_EQ(find(QStringLiteral("navigationBarItems")) != nullptr, c.navigationRow) << c.width;
    EXPECT_EQ(shell()->drawer() != nullptr, c.drawer) << c.width;
    EXPECT_EQ(find(QStringLiteral("appearanceQuickPicker")) != nullptr, c.picker) << c.width;
    EXPECT_NE(find(QStringLiteral("kestrovaLogo")), nullptr) << c.width;
    // The account button has a bound of its own, 768, apart from the 1024 that divides drawer from
    // row: it is missing at 700 and present at 900 and 1200.
    EXPECT_EQ(find(QStringLiteral("accountMenuButton")) != nullptr, c.width >= 768) << c.width;
    screenshot(QStringLiteral("shell_%1").arg(c.width));
  }
  // The loop ends at 1200, where the shell has neither drawer nor menu button, so the window is
  // made narrow again before either is used.
  resizeTo(700);
  find<QToolButton>(QStringLiteral("appBarMenu"))->click();
  settle();
  ASSERT_TRUE(shell()->drawerOpen());
  auto* name = shell()->drawer()->findChild<QLabel*>(QStringLiteral("drawerUserName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("Ann Lee"));
  // The notifications tile has the font, icon, padding and indent of the entries around it.
  auto* tile = shell()->drawer()->findChild<SystemNotificationDrawerTile*>();
  QPushButton* wiki = shell()->drawer()->entry(QStringLiteral("Wiki"));
  ASSERT_TRUE(tile && wiki);
  EXPECT_EQ(tile->font(), wiki->font());
  EXPECT_EQ(tile->iconSize(), wiki->iconSize());
  // The style sheet text stands for the padding, and x(), measured from the parent's left edge,
  // for the indent. A tile styled by other rules would fail here even if it looked much the same.
  EXPECT_EQ(tile->styleSheet(), wiki->styleSheet());
  EXPECT_EQ(tile->x(), wiki->x());
  EXPECT_EQ(tile->height(), wiki->height());
  screenshot(QStringLiteral("shell_700_drawer"));
  shell()->drawer()->entry(QStringLiteral("Properties"))->click();
  settle();
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/properties"));
  // Choosing an entry does two things, going to the page and closing the drawer, and both are
  // checked.
  EXPECT_FALSE(shell()->drawerOpen());
}

// The shell born in a window of either width makes the drawer only when that width asks for it:
// at desktop width none is made, not even for the moment before the shell's first layout.
TEST_F(ShellLayoutTest, TheDrawerIsMadeOnlyWhenTheWidthTheShellIsBornAtAsksForIt) {
  // The window gets its width while signed out, so the shell made by signing in starts at that
  // width and is not resized to it afterwards.
  for (const int width : {700, 1200}) {
    window().resize(width, 800);
    settle();
    bool drawerWithTheNewShell = false;  // a drawer seen as the shell comes
    // Context object for the connection below. It is declared after the flag and so destroyed
    // before it at the end of each pass, which disconnects the lambda while the flag it writes to
    // still exists.
    QObject watch;
    QObject::connect(&router(), &AppRouter::changed, &watch, [&] {
      // A drawer made and let go again is still a child until its deferred deletion.
      if (shell() && shell()->findChild<MobileNavigationMenu*>()) drawerWithTheNewShell = true;
    });
    signInToDashboard();
    const bool mobile = width < 1024;
    // At 700 a drawer is expected, so having seen one early says nothing; the flag counts at 1200
    // alone.
    if (!mobile) {
      EXPECT_FALSE(drawerWithTheNewShell);
    }
    EXPECT_EQ(shell()->drawer() != nullptr, mobile) << width;
    EXPECT_EQ(find(QStringLiteral("drawerEdge")) != nullptr, mobile) << width;
    EXPECT_EQ(find<QToolButton>(QStringLiteral("appBarMenu")) != nullptr, mobile) << width;
    // Signing out lets this shell go, so the next width gets a new one. The wait for the sign-in
    // page keeps the second pass from resizing a window that still holds the old shell.
    signOut();
    ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/login"); }));
    settle();
  }
}

namespace {

// The label of each entry the bar's row or the drawer marks as the page's area.
QStringList markedEntries(ShellLayout* shell, NavigationBarItems* row) {
  QStringList marked;
  // The row decides when there is one, and the drawer is read otherwise. The whole list of marks
  // is returned, not the first, so a second marked entry makes a comparison with a single label
  // fail.
  if (row) {
    for (NavigationBarItem* item : row->buttons()) {
      if (item->isSelected()) marked << item->item().label;
    }
    return marked;
  }
  for (const NavItem& item : navigationItems()) {
    // A missing drawer, or a label without an entry in it, counts as not marked, so the result is
    // then an empty list and not a crash.
    QPushButton* entry = shell->drawer() ? shell->drawer()->entry(item.label) : nullptr;
    if (entry && entry->isChecked()) marked << item.label;
  }
  return marked;
}

}  // namespace

// Below the desktop width the drawer holds the areas and the bar's menu button opens it; from
// the desktop width on, the bar's own row does.
TEST_F(ShellLayoutTest, EveryAreaIsReachedAndMarkedAtEveryWidth) {
  // Done before signing in, since the areas walked through below include Vorta's.
  mountVortaModule();
  signInToDashboard();
  // The widths lie on both sides of the bound: 1000 must still use the drawer, and 1024 itself
  // must already use the row.
  for (int width : {800, 900, 1000, 1024, 1280}) {
    resizeTo(width);
    const bool desktop = width >= 1024;
    for (const NavItem& item : navigationItems()) {
      // Each entry is tried from the settings page, which marks no entry. A click that did nothing
      // would leave the path at "/settings", and a mark found afterwards can't be left over from
      // the area before.
      router().go(QStringLiteral("/settings"));
      settle();
      if (desktop) {
        auto* row = find<NavigationBarItems>(QStringLiteral("navigationBarItems"));
        ASSERT_NE(row, nullptr) << width;
        EXPECT_EQ(shell()->drawer(), nullptr) << width;
        // The row's items are named "nav_" followed by their label, so Records is found as
        // "nav_Records".
        row->findChild<NavigationBarItem*>(QStringLiteral("nav_") + item.label)->click();
      } else {
        EXPECT_EQ(find(QStringLiteral("navigationBarItems")), nullptr) << width;
        auto* menu = find<QToolButton>(QStringLiteral("appBarMenu"));
        ASSERT_NE(menu, nullptr) << width;
        menu->click();
        ASSERT_TRUE(waitUntil([&] { return shell()->drawerOpen(); })) << width;
        shell()->drawer()->entry(item.label)->click();
      }
      // The start of the path is enough, because an area may open on a page below its route.
      ASSERT_TRUE(waitUntil([&] { return router().currentPath().startsWith(item.route); }))
          << width << " " << item.label.toStdString() << " " << router().currentLocation().toStdString();
      settle();
      EXPECT_FALSE(shell()->drawerOpen()) << width;
      EXPECT_EQ(markedEntries(shell(), find<NavigationBarItems>(QStringLiteral("navigationBarItems"))),
                QStringList{item.label})
          << width << " " << item.label.toStdString();
    }
  }
}

// An entry is marked on the pages whose path starts with its route, and only there.
// A shell makes the page stack of a branch with the branch's first page: landed on the
// dashboard, it has the dashboard's alone; the files branch's comes with its page, at its size.
TEST_F(ShellLayoutTest, ABranchsStackComesWithItsFirstPage) {
  signInToDashboard();
  // Looks for a branch's stack by its object name in the whole window. findChild finds hidden
  // widgets as well, so nullptr means that the stack has not been made, not that it is out of
  // sight.
  auto stackOf = [&](const char* branch) {
    return window().findChild<QStackedWidget*>(QStringLiteral("branch_") + QString::fromLatin1(branch));
  };
  ASSERT_NE(stackOf("dashboard"), nullptr);
  for (const char* other : {"vorta", "properties", "files", "records", "claims", "schedule", "analytics", "settings", "tickets"}) {
    EXPECT_EQ(stackOf(other), nullptr) << other;
  }
  router().go(QStringLiteral("/files"));
  settle();
  QStackedWidget* files = stackOf("files");
  ASSERT_NE(files, nullptr);
  EXPECT_TRUE(files->isVisible());
  ASSERT_NE(files->currentWidget(), nullptr);
  // The first page must already fill its stack; a page that had not been laid out would still have
  // some other size.
  EXPECT_EQ(files->currentWidget()->size(), files->size());
  EXPECT_EQ(shell()->activeBranch(), static_cast<int>(ShellBranch::files));
  // Going back makes the dashboard's stack the visible one again, though the files branch now has
  // a stack too.
  router().go(QStringLiteral("/dashboard"));
  settle();
  EXPECT_EQ(shell()->activeBranch(), static_cast<int>(ShellBranch::dashboard));
  EXPECT_TRUE(stackOf("dashboard")->isVisible());
}

TEST_F(ShellLayoutTest, ThePagesOfAnAreaMarkItsEntryAndOtherPagesNone) {
  mountVortaModule();
  signInToDashboard();
  // A location and the labels marked there, where an empty list means none. "/vorta/today" marks
  // Vorta but "/vorta/projects" marks nothing, so sharing the first part of the path is not enough
  // to mark an entry.
  struct Case {
    const char* location;
    QStringList marked;
  } cases[] = {{"/dashboard", {"Dashboard"}},       {"/vorta/today", {"Vorta"}},  {"/vorta/projects", {}},
               {"/vorta/my-tasks", {}},             {"/properties", {"Properties"}}, {"/files", {"Files"}},
               {"/records", {"Records"}},           {"/claims", {}},              {"/schedule", {}},
               {"/settings", {}}};
  // One width from each side of the bound: at 900 the marks are read from the drawer's entries, at
  // 1280 from the row's items.
  for (int width : {900, 1280}) {
    resizeTo(width);
    for (const Case& c : cases) {
      router().go(QString::fromLatin1(c.location));
      settle();
      EXPECT_EQ(markedEntries(shell(), find<NavigationBarItems>(QStringLiteral("navigationBarItems"))), c.marked)
          << width << " " << c.location;
    }
  }
}

TEST_F(ShellLayoutTest, DetailPagesSetTheBarAndBackButton) {
  signInToDashboard();
  resizeTo(1200);
  router().go(QStringLiteral("/claims/42"));
  settle();
  // isVisibleTo asks whether the bar would show if the shell did, so the answer rests on the bar
  // being hidden itself and not on the state of the window around it.
  EXPECT_FALSE(shell()->appBar()->isVisibleTo(shell()));
  EXPECT_EQ(shell()->drawer(), nullptr);
  router().go(QStringLiteral("/properties"));
  // go() sets the page underneath and push() lays the detail page over it, which gives the back
  // button a page to return to.
  router().push(QStringLiteral("/properties/7"));
  settle();
  EXPECT_TRUE(shell()->appBar()->isVisibleTo(shell()));
  auto* back = find<QToolButton>(QStringLiteral("appBarBack"));
  ASSERT_NE(back, nullptr);
  back->click();
  settle();
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/properties"));
  // The button was there for the pushed page. With that page gone, "/properties" has nothing
  // beneath it and the bar shows no way back.
  EXPECT_EQ(find<QToolButton>(QStringLiteral("appBarBack")), nullptr);
  // The desktop row marks the area of the page on show.
  auto* row = find<NavigationBarItems>(QStringLiteral("navigationBarItems"));
  ASSERT_NE(row, nullptr);
  // Comparing two truth values checks both sides at once: the Properties item must be selected and
  // the other items must not be.
  for (NavigationBarItem* item : row->buttons()) {
    EXPECT_EQ(item->isSelected(), item->item().label == QStringLiteral("Properties")) << item->item().label.toStdString();
  }
}

TEST_F(ShellLayoutTest, NotFoundPageNamesThePathAndLeadsToTheDashboard) {
  signInToDashboard();
  router().go(QStringLiteral("/nope"));
  settle();
  auto* message = find<QLabel>(QStringLiteral("notFoundMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Page not found: /nope"));
  screenshot(QStringLiteral("not_found"));
  QPushButton* toDashboard = nullptr;
  // The button is found by its text among those of the current page, which keeps buttons elsewhere
  // in the window out of the search.
  for (auto* button : window().routerView()->currentPage()->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Go to Dashboard")) toDashboard = button;
  }
  ASSERT_NE(toDashboard, nullptr);
  toDashboard->click();
  settle();
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/dashboard"));
}

TEST_F(ShellLayoutTest, PageActionsShowOnlyForTheirPage) {
  signInToDashboard();
  resizeTo(1200);
  // A bare QObject plays the page. The same pointer is the owner in each action and the publisher
  // in the call below.
  QObject page;
  auto action = [&](const char* tip) {
    PageAction a;
    a.glyph = 0xE145;
    a.tooltip = QString::fromLatin1(tip);
    a.owner = &page;
    return a;
  };
  int pressed = 0;
  QList<PageAction> actions{action("First"), action("Second"), action("Third")};
  // The first action alone has a handler, so the count rises when the click reaches that action.
  actions[0].onPressed = [&] { ++pressed; };
  // The actions are published for "/dashboard", and the bar shows those of the active location.
  // That provider has to hold the dashboard's path first, or the buttons could be missing at the
  // moment they are counted.
  ASSERT_TRUE(waitUntil([&] { return container().read(activeRouteLocationProvider) == QStringLiteral("/dashboard"); }));
  // The bar has the buttons as soon as the list is published (heard after the bar hears it).
  std::optional<int> buttonsWhenPublished;
  QObject listener;
  auto published = container().listen(pageActionsProvider, &listener, [&](const auto&) {
    QWidget* shown = find(QStringLiteral("appBarPageActions"));
    buttonsWhenPublished = shown ? int(shown->findChildren<QToolButton*>().size()) : 0;
  });
  publishPageActions(container(), &page, QStringLiteral("/dashboard"), actions);
  ASSERT_TRUE(waitUntil([&] { return buttonsWhenPublished.has_value(); }));
  EXPECT_EQ(*buttonsWhenPublished, 3);
  settle();
  auto* host = find(QStringLiteral("appBarPageActions"));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->findChildren<QToolButton*>().size(), 3);
  host->findChildren<QToolButton*>().first()->click();
  EXPECT_EQ(pressed, 1);
  resizeTo(700);
  host = find(QStringLiteral("appBarPageActions"));
  ASSERT_NE(host, nullptr);
  // On the narrow bar three published actions come down to one button, and its tooltip shows that
  // it is the first action's.
  ASSERT_EQ(host->findChildren<QToolButton*>().size(), 1);
  EXPECT_EQ(host->findChildren<QToolButton*>().first()->toolTip(), QStringLiteral("First"));
  // Another page that publishes nothing: the dashboard's buttons are not shown there.
  router().go(QStringLiteral("/files"));
  settle();
  EXPECT_TRUE(waitUntil([&] { return container().read(activeRouteLocationProvider) == QStringLiteral("/files"); }));
  settle();
  // The owner still exists and its list has not been withdrawn, so it is the change of path that
  // takes the buttons away.
  EXPECT_EQ(find(QStringLiteral("appBarPageActions")), nullptr);
}

TEST_F(ShellLayoutTest, SignOutFromTheDrawerReturnsToSignInAndDropsThePages) {
  signInToDashboard();
  // Pages are opened in two areas, one popped again and one left on top of the records list, so
  // that signing out has page stacks to drop.
  router().push(QStringLiteral("/assessments/5"));
  router().pop();
  router().go(QStringLiteral("/records"));
  router().push(QStringLiteral("/records/9"));
  resizeTo(700);
  find<QToolButton>(QStringLiteral("appBarBack"));  // the record page has a back button on mobile
  shell()->openDrawer();
  settle();
  shell()->drawer()->entry(QStringLiteral("Sign Out"))->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/login"); }));
  settle();
  EXPECT_EQ(shell(), nullptr);
  EXPECT_TRUE(router().branchPages(static_cast<int>(ShellBranch::records)).isEmpty());
  EXPECT_FALSE(session().currentUser());
}

TEST_F(ShellLayoutTest, NotificationsOfTheFirstListStayQuietLaterOnesRaiseAToastAndTheStreamEndsWithTheShell) {
  // Stores a notification under its own id, so publishing the same id again would replace the
  // record and not add another.
  auto publish = [&](const brenk::Json& n) { standin().store().put("system-notifications", n["id"].get<std::string>(), n); };
  // Published before signing in, which makes it part of the first list the shell fetches.
  publish(notificationtest::notificationJson("a1", "announcement"));
  QList<std::pair<ToastKind, QString>> toasts;
  // The toast centre is shared and outlives the window. With the router view as context, the
  // connection ends when the window is destroyed further down, and the lambda can't reach the
  // local list after that.
  QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, window().routerView(),
                   [&](ToastKind kind, const QString& text) { toasts.append({kind, text}); });
  signInToDashboard();
  ASSERT_TRUE(waitUntil([&] { return !container().read(systemNotificationControllerProvider).activeNotifications.isEmpty(); }));
  // With both the first list in and the stream connected, an empty toast list means that the
  // notification was taken in quietly, not that it had yet to arrive.
  ASSERT_TRUE(waitUntil([&] {
    return container().read(systemNotificationStreamControllerProvider) == SystemNotificationStreamConnectionStatus::connected;
  }));
  settle();
  EXPECT_TRUE(toasts.isEmpty());

  // A critical maintenance notice published later: an error toast with its title, and its banner on the dashboard only.
  publish(notificationtest::notificationJson("m2", "maintenance", "published", "2026-01-01T00:00:00Z", "", "critical"));
  // The refresh is run to its end here, so the new notice doesn't depend on when the stream
  // delivers it. Exactly one toast may follow: the first notification must not be announced now,
  // nor the second one twice.
  runSync(container().notifier(systemNotificationControllerProvider).refresh());
  settle();
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0].first, ToastKind::error);
  EXPECT_EQ(toasts[0].second, QStringLiteral("Title m2"));
  EXPECT_NE(find(QStringLiteral("shellNotificationBanner")), nullptr);
  router().go(QStringLiteral("/records"));
  settle();
  ASSERT_TRUE(waitUntil([&] { return container().read(activeRouteLocationProvider) == QStringLiteral("/records"); }));
  settle();
  EXPECT_EQ(find(QStringLiteral("shellNotificationBanner")), nullptr);

  // Destroying the window takes the shell with it, while the container lives on and can still be
  // asked for the state of the stream.
  window_.reset();
  settle();
  EXPECT_EQ(container().read(systemNotificationStreamControllerProvider), SystemNotificationStreamConnectionStatus::disconnected);
}

namespace {
// Reports 1.0.0 as the installed version, so the stored metadata decides the outcome. A minimum of
// 2.0.0 makes the update required; a minimum of 1.0.0 with 2.4.0 as the latest makes it optional;
// 1.0.0 as the latest leaves nothing to offer.
class OldVersion : public InstalledVersionSource {
 public:
  QCoro::Task<QString> installedVersion() override { co_return QStringLiteral("1.0.0"); }
};
}  // namespace

TEST_F(ShellLayoutTest, RequiredUpdateCoversTheWholeShellBarIncluded) {
  // The platform is fixed so that the result doesn't depend on the machine the test runs on. This,
  // the version source and the metadata are all set before signing in, because the shell makes its
  // first check by itself after that.
  container().set(updateNoticePlatformProvider, UpdateTargetPlatform::linuxDesktop);
  container().set(installedVersionSourceProvider, std::shared_ptr<InstalledVersionSource>(std::make_shared<OldVersion>()));
  standin().store().put("settings", "update-metadata",
                        brenk::Json{{"channels",
                                     {{"direct",
                                       {{"latestVersion", "2.4.0"},
                                        {"minimumVersion", "2.0.0"},
                                        {"downloadUrl", "https://kestrova.app/download"},
                                        {"message", "This release is needed to keep working."}}}}}});
  signInToDashboard();
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("shellRequiredUpdate")) != nullptr; }));
  settle();
  QWidget* cover = find(QStringLiteral("shellRequiredUpdate"));
  ASSERT_NE(cover, nullptr);
  // The cover must have the shell's full rectangle, not just the content area. The next check
  // makes plain that the bar lies under it too.
  EXPECT_EQ(cover->geometry(), shell()->rect());
  EXPECT_TRUE(shell()->appBar()->geometry().intersects(cover->geometry()));
  // A required update has its own cover, and the notice for optional updates must not appear along
  // with it.
  EXPECT_EQ(find(QStringLiteral("shellUpdateNotice")), nullptr);
  screenshot(QStringLiteral("shell_required_update"));
}

// The update notices are made when there is an update to tell of: none for an installed version
// that is the latest; an optional update's in the content column, above the banner.
TEST_F(ShellLayoutTest, TheUpdateNoticesComeWithAnUpdateToTellOf) {
  container().set(updateNoticePlatformProvider, UpdateTargetPlatform::linuxDesktop);
  container().set(installedVersionSourceProvider, std::shared_ptr<InstalledVersionSource>(std::make_shared<OldVersion>()));
  // Replaces the stored metadata with another latest version. The minimum stays equal to the
  // installed 1.0.0, so no offer made here can turn into a required update.
  auto offer = [&](const char* latest) {
    standin().store().put("settings", "update-metadata",
                          brenk::Json{{"channels",
                                       {{"direct",
                                         {{"latestVersion", latest},
                                          {"minimumVersion", "1.0.0"},
                                          {"downloadUrl", "https://kestrova.app/download"}}}}}});
  };
  offer("1.0.0");
  signInToDashboard();
  // The notice version is set once the check has its answer, even with nothing newer to install.
  // Without this wait, the missing notices below could just mean that the check had not finished.
  ASSERT_TRUE(waitUntil([&] { return container().read(updateNoticeControllerProvider).noticeVersion.has_value(); }));
  settle();
  EXPECT_EQ(window().findChild<QWidget*>(QStringLiteral("shellUpdateNotice")), nullptr);
  EXPECT_EQ(window().findChild<QWidget*>(QStringLiteral("shellRequiredUpdate")), nullptr);

  offer("2.4.0");
  // Changing the stored metadata tells the application nothing, so a check is asked for and run to
  // its end before its status is read.
  runSync(container().notifier(updateNoticeControllerProvider).checkForUpdate());
  ASSERT_EQ(container().read(updateNoticeControllerProvider).status, UpdateNoticeStatus::optionalUpdate);
  settle();
  QWidget* notice = find(QStringLiteral("shellUpdateNotice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_GT(notice->height(), 0);
  auto* column = qobject_cast<QBoxLayout*>(notice->parentWidget()->layout());
  ASSERT_NE(column, nullptr);
  // The notice must come directly before the banner in the column. If the notice is at 0 the
  // banner must be at 1; a banner outside this layout gives -1, which can't match. It is looked up
  // with findChild because it may be hidden.
  EXPECT_EQ(column->indexOf(notice) + 1, column->indexOf(window().findChild<QWidget*>(QStringLiteral("shellNotificationBanner"))));
  EXPECT_EQ(window().findChild<QWidget*>(QStringLiteral("shellRequiredUpdate")), nullptr);
}

TEST_F(ShellLayoutTest, DemoAccountSignsInOnTheSignInPageAndSeesTheShellAtEveryWidth) {
  // The account used below comes from this seed, so it has to be in the store before the form is
  // sent.
  standin::seedDemoData(standin());
  window();
  settle();
  screenshot(QStringLiteral("demo_sign_in"));
  auto* login = qobject_cast<LoginScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(login);
  auto* form = login->frame()->stepView()->findChild<brenk::SignInForm*>();
  if (!form) form = qobject_cast<brenk::SignInForm*>(login->frame()->stepView());
  ASSERT_TRUE(form);
  QTest::keyClicks(form->emailField()->lineEdit(), QStringLiteral("demo@kestrova.test"));
  QTest::keyClicks(form->passwordField()->lineEdit(), QStringLiteral("Kestrova-demo-1"));
  form->signInButton()->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }))
      << router().currentLocation().toStdString();
  // The location can change before the user's name has arrived, and the drawer's label checked
  // below needs the name.
  ASSERT_TRUE(waitUntil([&] { return session().currentUser() && session().currentUser()->name(); }));
  settle();
  ASSERT_NE(shell(), nullptr);
  for (int width : {700, 900, 1200}) {
    resizeTo(width);
    screenshot(QStringLiteral("demo_shell_%1").arg(width));
  }
  // The drawer doesn't exist at the 1200 where the loop ended, so the window is made narrow before
  // it is opened.
  resizeTo(700);
  shell()->openDrawer();
  settle();
  auto* name = shell()->drawer()->findChild<QLabel*>(QStringLiteral("drawerUserName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("Demo Assessor"));
  screenshot(QStringLiteral("demo_shell_700_drawer"));
  shell()->closeDrawer();
  resizeTo(1200);
  // A path of several parts, which shows that the message gives the whole path and not just its
  // last part.
  router().go(QStringLiteral("/no/such/page"));
  settle();
  auto* message = find<QLabel>(QStringLiteral("notFoundMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Page not found: /no/such/page"));
  screenshot(QStringLiteral("demo_not_found"));
}

namespace {

// Where the bar's items lie in the bar the first time the bar is painted.
class FirstBarPaintWatch : public QObject {
 public:
  bool painted = false;
  // Rectangles in the bar's coordinates by object name. A name is missing when no visible item had
  // it at the first paint.
  QMap<QString, QRect> places;

  // Static, so that a test can measure the settled bar in the same way as the filter measured the
  // first frame, and the two maps can be compared directly.
  static QMap<QString, QRect> placesIn(QWidget* bar) {
    QMap<QString, QRect> found;
    for (const QString& name : {QStringLiteral("appBarRow"), QStringLiteral("kestrovaLogo"),
                                QStringLiteral("nav_Dashboard"), QStringLiteral("nav_Records"),
                                QStringLiteral("accountMenuButton")}) {
      // A row being replaced is hidden before it goes.
      for (QWidget* item : bar->findChildren<QWidget*>(name)) {
        // mapTo gives the item's corner in the bar's coordinates, however deeply the item is
        // nested. Its own pos() would be relative to its parent and could hide a shift of the row.
        if (item->isVisibleTo(bar)) found.insert(name, QRect(item->mapTo(bar, QPoint(0, 0)), item->size()));
      }
    }
    return found;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sits on the application and sees the events of all its widgets, so it tests for
    // the first paint of a bar and ignores the rest. It runs before the bar handles the event, so
    // the places are those the first frame is drawn with.
    if (!painted && event->type() == QEvent::Paint && qobject_cast<UnifiedAppBar*>(watched)) {
      painted = true;
      places = placesIn(static_cast<QWidget*>(watched));
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// The bar's ink is kept for its gradient: a new gradient gives it anew, and going back to one
// seen before gives that one's ink again.
TEST_F(ShellLayoutTest, TheBarsInkFollowsEachChangeOfItsGradient) {
  signInToDashboard();
  ASSERT_NE(shell(), nullptr);
  const QColor white(Qt::white);
  const QColor nearBlack(0x12, 0x12, 0x12);
  // Set before the cases run, so the accent colour is all that changes from one to the next.
  runSync(container().notifier(uIPreferencesControllerProvider).setUseGradient(false));
  // A light accent needs the near-black ink and a dark one needs white. The third case repeats the
  // first, so an ink wrongly kept from the dark accent would show up there.
  const struct {
    QColor accent;
    QColor ink;
  } cases[] = {{QColor(0xF4, 0xF4, 0xF0), nearBlack}, {QColor(0x10, 0x20, 0x48), white}, {QColor(0xF4, 0xF4, 0xF0), nearBlack}};
  for (const auto& c : cases) {
    runSync(container().notifier(uIPreferencesControllerProvider).setAccentColor(c.accent));
    settle();
    EXPECT_EQ(shell()->appBar()->ink(), c.ink) << c.accent.name().toStdString();
    auto* item = shell()->appBar()->findChild<QWidget*>(QStringLiteral("nav_Dashboard"));
    ASSERT_NE(item, nullptr);
    // An item inside the bar that asks for its ink must get the same colour as the bar reports for
    // itself.
    EXPECT_EQ(UnifiedAppBar::inkFor(item), c.ink) << c.accent.name().toStdString();
  }
}

TEST_F(ShellLayoutTest, TheBarsFirstFrameAfterSigningInHasItsItemsWhereTheyStay) {
  window();
  settle();
  auto* login = qobject_cast<LoginScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(login);
  auto* form = login->frame()->stepView()->findChild<brenk::SignInForm*>();
  if (!form) form = qobject_cast<brenk::SignInForm*>(login->frame()->stepView());
  ASSERT_TRUE(form);
  FirstBarPaintWatch watch;
  // Installed before the form is sent, because the bar may paint as soon as the shell appears,
  // ahead of any wait that could notice it.
  qApp->installEventFilter(&watch);
  QTest::keyClicks(form->emailField()->lineEdit(), QString::fromLatin1(kAnn));
  QTest::keyClicks(form->passwordField()->lineEdit(), QString::fromLatin1(kPassword));
  form->signInButton()->click();
  ASSERT_TRUE(waitUntil([&] { return watch.painted; }));
  qApp->removeEventFilter(&watch);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }));
  settle();
  ASSERT_NE(shell(), nullptr);
  const QMap<QString, QRect> settled = FirstBarPaintWatch::placesIn(shell()->appBar());
  // The loop below walks the settled items, so one missing here would go unchecked; all five names
  // must be present first.
  ASSERT_EQ(settled.size(), 5);
  EXPECT_EQ(settled.value(QStringLiteral("appBarRow")), shell()->appBar()->rect());
  for (auto it = settled.begin(); it != settled.end(); ++it) {
    // value() gives an empty rectangle for a name the first frame didn't have, so an item that
    // came late fails just as one that moved does.
    const QRect first = watch.places.value(it.key());
    EXPECT_EQ(first, it.value()) << it.key().toStdString() << " first at " << first.x() << "," << first.y() << " "
                                 << first.width() << "x" << first.height() << ", then at " << it.value().x() << ","
                                 << it.value().y() << " " << it.value().width() << "x" << it.value().height();
  }
}

// After signing in, the dashboard's actions come into the row the bar showed with the shell (the
// row is not made again for them), and stand where a row made with them puts them.
TEST_F(ShellLayoutTest, TheDashboardsActionsComeIntoTheRowTheBarFirstShowed) {
  // Collects the rows of the bar as they are shown. A row hidden and shown again is the same
  // object and counts once; a row made anew counts as another.
  struct RowsShown : QObject {
    QList<QObject*> rows;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("appBarRow") &&
          !rows.contains(watched)) {
        rows.append(watched);
      }
      // False lets the event go on to its widget; the filter just looks on.
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  signInToDashboard();
  resizeTo(1200);
  auto actions = [&] { return find(QStringLiteral("appBarPageActions")); };
  ASSERT_TRUE(waitUntil([&] { return actions() && actions()->isVisible(); }));
  settle();
  qApp->removeEventFilter(&watch);
  // One row for the whole run so far, so neither the arrival of the actions nor the resize to 1200
  // had the row made again.
  ASSERT_EQ(watch.rows.size(), 1);
  EXPECT_EQ(actions()->parentWidget(), watch.rows.first());
  // Measures the items that share the row with the actions, since an action put in at the wrong
  // index would shift these or itself.
  auto places = [&] {
    QMap<QString, QRect> found;
    UnifiedAppBar* bar = shell()->appBar();
    for (const QString& name : {QStringLiteral("appBarPageActions"), QStringLiteral("appearanceQuickPicker"),
                                QStringLiteral("wikiButton"), QStringLiteral("accountMenuButton")}) {
      for (QWidget* item : bar->findChildren<QWidget*>(name)) {
        if (item->isVisibleTo(bar)) found.insert(name, QRect(item->mapTo(bar, QPoint(0, 0)), item->size()));
      }
    }
    return found;
  };
  const QMap<QString, QRect> inPlace = places();
  ASSERT_EQ(inPlace.size(), 4);
  // Another width class and back: the row is made again with the actions already published.
  resizeTo(900);
  resizeTo(1200);
  // Crossing the bound and coming back must really have made another row, or the next comparison
  // would set the first row against itself.
  ASSERT_NE(find(QStringLiteral("appBarRow")), watch.rows.first());
  EXPECT_EQ(places(), inPlace);
}

TEST_F(ShellLayoutTest, TheTicketsButtonComesAndGoesBesideThePickerInTheSameRow) {
  // The handler keeps a share of the flag, so the flag lives as long as the route does. It is
  // atomic because the server may answer on another thread while the test changes it.
  auto found = std::make_shared<std::atomic<bool>>(true);
  standin().overrideRoute("GET", "/go-api/tickets",
                          [found](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.set_content(*found ? R"({"projectFound":true})" : R"({"projectFound":false})",
                                            "application/json");
                          });
  signInToDashboard();
  resizeTo(1200);
  auto ticketsButton = [&] { return find<QToolButton>(QStringLiteral("myTicketsButton")); };
  ASSERT_TRUE(waitUntil([&] { return ticketsButton() != nullptr; }));
  settle();
  // A QPointer turns null when its widget is destroyed, so testing both again at the end proves
  // that the same row and picker lived through the changes.
  const QPointer<QWidget> row = find(QStringLiteral("appBarRow"));
  const QPointer<QWidget> picker = find(QStringLiteral("appearanceQuickPicker"));
  ASSERT_TRUE(row && picker);
  // True when the button is the item right after the picker. The index is checked against the
  // count because the picker could be last, and a spacer in that place has no widget and so
  // doesn't match.
  auto besidePicker = [&] {
    auto* layout = qobject_cast<QBoxLayout*>(row->layout());
    const int at = layout->indexOf(picker.data());
    return at >= 0 && at + 1 < layout->count() && layout->itemAt(at + 1)->widget() == ticketsButton();
  };
  EXPECT_TRUE(besidePicker());

  *found = false;
  // The answer already fetched is kept until the provider is invalidated; changing the flag by
  // itself would not bring the button down.
  container().invalidate(ticketProjectFoundProvider);
  ASSERT_TRUE(waitUntil([&] { return ticketsButton() == nullptr; }));
  settle();
  *found = true;
  container().invalidate(ticketProjectFoundProvider);
  ASSERT_TRUE(waitUntil([&] { return ticketsButton() != nullptr; }));
  settle();
  // The row and its other items stayed; the button is back in its place and leads to the tickets.
  ASSERT_TRUE(row && picker);
  EXPECT_EQ(find(QStringLiteral("appBarRow")), row.data());
  EXPECT_TRUE(besidePicker());
  // A button can exist and still have no size or be covered. A region that isn't empty shows that
  // part of it can be seen.
  EXPECT_FALSE(ticketsButton()->visibleRegion().isEmpty());
  ticketsButton()->click();
  EXPECT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/tickets"); }));
}

// The tickets lookup starts once the bar has painted its first frame, not ahead of the page's
// lists while the shell is first shown.
TEST_F(ShellLayoutTest, TheTicketsLookupStartsAfterTheBarsFirstPaint) {
  standin().overrideRoute("GET", "/go-api/tickets",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.set_content(R"({"projectFound":true})", "application/json");
                          });
  struct FirstBarPaint : QObject {
    brenk::ProviderContainer* holders = nullptr;
    // Holds the state at the first paint of the bar. Once it has a value, later paints leave it
    // alone.
    std::optional<bool> lookupAlive;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && !lookupAlive && qobject_cast<UnifiedAppBar*>(watched)) {
        lookupAlive = holders->isAlive(ticketProjectFoundProvider);
      }
      return false;
    }
  } watch;
  watch.holders = &container();
  qApp->installEventFilter(&watch);
  signInToDashboard();
  ASSERT_TRUE(waitUntil([&] { return watch.lookupAlive.has_value(); }));
  qApp->removeEventFilter(&watch);
  EXPECT_FALSE(*watch.lookupAlive);
  // With the lookup not alive at the first paint, the button's appearance shows that it does run
  // afterwards and is not left out.
  EXPECT_TRUE(waitUntil([&] { return find<QToolButton>(QStringLiteral("myTicketsButton")) != nullptr; }));
}

// What the shell needs only later (the tickets lookup, the update check, the notification feed)
// is asked once the page's first answers are drawn: none of it has gone out when the home page
// paints its first card, and all of it goes out after.
TEST_F(ShellLayoutTest, TheShellsLaterLookupsWaitUntilThePagesFirstAnswersArePainted) {
  // One assessment, and a role that makes the signed-in user its owner, give the home page a card
  // to paint.
  standin().store().put("assessments", "a-1",
                        brenk::Json{{"id", "a-1"}, {"name", "Hail damage"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  standin().store().put("assessment-user-roles", "r-a-1",
                        brenk::Json{{"id", "r-a-1"},
                                    {"role", "OWNER"},
                                    {"userRoleType", "ASSESSMENT"},
                                    {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                                    {"assessment", {{"id", "a-1"}}}});
  const std::vector<std::string> later = {"/go-api/tickets", "/go-api/update-metadata", "/go-api/notifications/active"};
  const auto asked = [&](const std::string& path) { return standin().requests("GET", path).size(); };
  struct FirstCardPaint : QObject {
    // Called from within the filter at the first paint of a card, so the counts are taken at that
    // moment.
    std::function<void()> seen;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && !painted && qobject_cast<AssessmentCard*>(watched)) {
        painted = true;
        seen();
      }
      return false;
    }
  } watch;
  std::map<std::string, size_t> askedAtFirstCard;
  // Counting after the wait would be too late: requests sent between the paint and the wait's
  // return would be taken for early ones.
  watch.seen = [&] {
    for (const std::string& path : later) askedAtFirstCard[path] = asked(path);
  };
  qApp->installEventFilter(&watch);
  signInToDashboard();
  ASSERT_TRUE(waitUntil([&] { return watch.painted; }));
  qApp->removeEventFilter(&watch);
  for (const std::string& path : later) {
    // The pair of checks gives both ends of the rule: no request on this path before the first
    // card, and at least one at some time after it.
    EXPECT_EQ(askedAtFirstCard[path], 0u) << path;
    EXPECT_TRUE(waitUntil([&] { return asked(path) >= 1u; })) << path;
  }
}

TEST_F(ShellLayoutTest, AUserWithAnAvatarSeesThePictureInTheBarAndTheProfileDialog) {
  // Ann's picture lies in the stand-in's object storage, and her record names it.
  useStandinStorage();
  // A single flat colour makes one pixel enough to tell the picture from the initials, and PNG
  // keeps it exactly, so it can be compared for equality.
  const QColor blue(0x1e, 0x88, 0xe5);
  QImage picture(64, 64, QImage::Format_ARGB32);
  picture.fill(blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  runSync(brenk::S3Client::shared()->putObject(QStringLiteral("avatars/ann.png"), png));
  // The avatar's key is the one the picture was stored under, and its id becomes the end of the
  // view names looked up below, as in "unified_appbar_avatar_av-1".
  addServiceUser("u-ann", kAnn,
                 {{"firstName", "Ann"},
                  {"lastName", "Lee"},
                  {"avatar", {{"id", "av-1"}, {"bucket", "kestrova-files"}, {"key", "avatars/ann.png"}}}});
  installAvatarImageViews();
  // The factory set just above is shared by the whole process. A destructor puts it back even when
  // a failed ASSERT leaves the test early, so later tests don't inherit it.
  struct Restore {
    ~Restore() {
      setAvatarImageFactory({});
    }
  } restore;
  // Renders the widget and reads its middle pixel. The size is taken from the image, not from the
  // widget, so it also holds on a screen with a scale factor.
  const auto centreOf = [](QWidget* view) {
    const QImage shot = view->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
  };

  signInToDashboard();
  auto* bar = window().findChild<AvatarImageView*>(QStringLiteral("unified_appbar_avatar_av-1"));
  ASSERT_NE(bar, nullptr);
  // The picture decodes off the GUI thread after its bytes arrive: wait for the decoded image.
  ASSERT_TRUE(waitUntil([&] {
    return bar->image()->shown() == CachedS3ImageWidget::Shown::picture && !bar->image()->picture().isNull();
  }));
  settle();
  EXPECT_FALSE(bar->fallback()->isVisible()) << "the initials give way to the picture";
  EXPECT_EQ(centreOf(bar), blue);
  screenshot(QStringLiteral("shell_avatar"));

  ProfileDialog dialog(container(), container().read(brenk::authControllerProvider), &window());
  dialog.show();
  auto* inDialog = dialog.findChild<AvatarImageView*>(QStringLiteral("dialog_avatar_av-1"));
  ASSERT_NE(inDialog, nullptr);
  ASSERT_TRUE(waitUntil([&] {
    return inDialog->image()->shown() == CachedS3ImageWidget::Shown::picture &&
           !inDialog->image()->picture().isNull();
  }));
  settle();
  // The dialog uses its own initials label as the view's fallback, so the label must be hidden
  // once the picture shows.
  EXPECT_EQ(inDialog->fallback(), dialog.initialsLabel());
  EXPECT_FALSE(dialog.initialsLabel()->isVisible());
  EXPECT_EQ(centreOf(inDialog), blue);
  // Without the variable no file is written, and the checks above don't depend on it.
  if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    dialog.grab().save(QDir(dir).filePath(QStringLiteral("profile_dialog_avatar.png")));
  }
  dialog.close();
}

TEST_F(ShellLayoutTest, TheNotificationFeedIsFetchedAgainEveryTenMinutesByTheClock) {
  signInToDashboard();
  const auto fetches = [&] { return standin().requests("GET", "/go-api/notifications/active").size(); };
  ASSERT_TRUE(waitUntil([&] { return fetches() >= 1u; })) << "the first fetch after the first frame";
  settle();
  // The number of fetches made so far is taken as the base, so the checks below count just those
  // the ticker adds.
  const size_t first = fetches();
  brenk::PeriodicTicker& ticker = shell()->notificationRefreshTicker();
  ASSERT_TRUE(ticker.isActive());
  // The test moves the clock by hand, so no real time has to pass. Ten minutes are 600 seconds: at
  // 599 the ticker isn't due, and one second more makes it run.
  clock_->advanceSeconds(599);
  EXPECT_FALSE(ticker.runIfDue());
  clock_->advanceSeconds(1);
  EXPECT_TRUE(ticker.runIfDue());
  EXPECT_TRUE(waitUntil([&] { return fetches() == first + 1; }));
  // The next span counts from the last run, so it takes another full 600 seconds, and the total is
  // then two above the base.
  clock_->advanceSeconds(600);
  EXPECT_TRUE(ticker.runIfDue());
  EXPECT_TRUE(waitUntil([&] { return fetches() == first + 2; }));
}
