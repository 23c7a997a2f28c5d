/*
 * Drives the frame around the pages through real widgets: a permanent sidebar when wide, and when
 * narrow a bottom bar if embedded in a host or a drawer if standing alone. The fixture mounts the
 * shell with a fake navigation that reports a location and records the moves asked of it; tests
 * then resize the window, change the location or click rows and read back what is visible. Project
 * lists are handed straight to the sidebar, after the shell's own loading has settled. The closing
 * tests save pictures and measure text contrast in both brightness modes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include "tests/brenk_common/providers/session_test_support.h"
#include "tests/vorta/src/installed_views_guard.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/src/vorta_routes.h"
#include "brenk_common/theme/gradient_text_colors.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/sidebar.h"
#include "vorta/widgets/task_navigation_scope.h"

namespace {

using vorta::AppShell;
using vorta::VortaConfig;

// A null name and a missing starred flag stay unset, so the sidebar also meets records in which
// these were never filled in.
std::shared_ptr<brenk::Assessment> shellProject(const char* id, const char* name, std::optional<bool> starred,
                                           brenk::ProcessingStatus status = brenk::ProcessingStatus::notStarted) {
  auto out = std::make_shared<brenk::Assessment>(QString::fromLatin1(id));
  if (name) out->name = QString::fromLatin1(name);
  out->starred = starred;
  out->status = status;
  return out;
}

vorta::ProjectList demoProjects() {
  // Only p3 and p1 should reach the sidebar, and they are given in the opposite order to their
  // names. The others each fail for one reason: archived, not starred, or no starred value at all.
  return {shellProject("p3", "riverside fit-out", true), shellProject("p1", "Harbour Bridge Repairs", true),
          shellProject("p2", "Old depot", true, brenk::ProcessingStatus::archived),
          shellProject("p4", "Unstarred", false), shellProject("p5", nullptr, std::nullopt)};
}

class AppShellTest : public testsupport::SessionTest {
 protected:
  // The shell as the host frames its page stack, in a window of its own.
  AppShell* mount(bool embedded, const QString& location, int width) {
    navigation_ = std::make_unique<vortatest::FakeNavigation>(location);
    VortaConfig config;
    // Embedded, the module's locations start with /vorta; standing alone, they start at the root.
    // The location a test passes in has to match, as in /vorta/today against /today.
    config.basePath = embedded ? QStringLiteral("/vorta") : QString();
    config.embedded = embedded;
    if (embedded) {
      // The embedded shell gets its gradient from this builder, in the role of a host's theme. It
      // runs from top to bottom, from -1 to 1 on the vertical axis.
      config.gradientBuilder = [](brenk::Ref&) {
        return brenk::LinearGradient{QPointF(0, -1), QPointF(0, 1), {QColor(0x3949AB), QColor(0x1E88E5)}, std::nullopt};
      };
    }
    const vorta::VortaRoutes routes = vorta::buildVortaRoutes(config);
    auto* stack = new QStackedWidget;
    auto* page = new QLabel(QStringLiteral("Page"));
    page->setAlignment(Qt::AlignCenter);
    stack->addWidget(page);
    // The page stack is framed through the route table, not by creating the shell directly, so the
    // tests cover the same path that the routes offer. A further mount in one test replaces the
    // window and with it the earlier shell.
    window_.reset(routes.shell.frame(stack, vorta::VortaPageContext{container(), navigation_->navigation()}));
    window_->resize(width, 700);
    window_->show();
    // Lets the pending show and layout events run, so that sizes and visibility are real when a
    // test reads them.
    QApplication::processEvents();
    // The shell watches the module's project list: let it settle before a test hands its own.
    testsupport::waitUntil([&] { return !container().read(vorta::projectProvider).isLoading(); });
    // The search covers descendants only, not the window itself, and gives null if there is no
    // shell; tests that depend on it assert this first.
    return window_->findChild<AppShell*>(QStringLiteral("app_shell"));
  }
  void TearDown() override {
    // The widgets go first, while the navigation and the session they use still exist; the base
    // class then clears up the session.
    window_.reset();
    navigation_.reset();
    SessionTest::TearDown();
  }

  vortatest::InstalledViewsGuard views_;
  std::unique_ptr<vortatest::FakeNavigation> navigation_;
  std::unique_ptr<QWidget> window_;
};

TEST_F(AppShellTest, SidebarFromNinehundredBottomBarBelowAndHiddenInsideAProject) {
  AppShell* shell = mount(true, QStringLiteral("/vorta/projects"), 900);
  ASSERT_TRUE(shell);
  auto* sidebar = shell->findChild<vorta::VortaSidebar*>(QStringLiteral("sidebar_permanent"));
  ASSERT_TRUE(sidebar);
  EXPECT_TRUE(sidebar->isVisible());
  EXPECT_EQ(sidebar->width(), 220);
  EXPECT_FALSE(shell->bottomBar()->isVisible());
  // Embedded: no title, no profile or settings, no user tile, no drawer.
  for (const char* key : {"sidebar_title", "nav_profile", "nav_settings", "user_tile", "sidebar_drawer"}) {
    EXPECT_FALSE(window_->findChild<QWidget*>(QString::fromLatin1(key))) << key;
  }

  // One pixel under the limit. The same shell has to switch over on a resize: the sidebar is
  // hidden, not deleted, so the pointer found earlier stays valid.
  window_->resize(899, 700);
  QApplication::processEvents();
  EXPECT_FALSE(sidebar->isVisible());
  EXPECT_TRUE(shell->bottomBar()->isVisible());
  EXPECT_EQ(shell->bottomIndex(), 2);

  struct Case {
    const char* location;
    bool bar;
    int index;
  } cases[] = {{"/vorta/today", true, 0}, {"/vorta/my-tasks", true, 1}, {"/vorta/projects/p1", false, 2},
               {"/vorta/projects/p1/issues/i9", false, 2}, {"/vorta/issues", true, 2}};
  // No events are processed after a change of location, so the shell has to follow it at once.
  // Inside a project the bar disappears but its index stays on projects, which is also the entry
  // that lights up for the issues page.
  for (const Case& c : cases) {
    navigation_->setLocation(QString::fromLatin1(c.location));
    EXPECT_EQ(shell->bottomBar()->isVisible(), c.bar) << c.location;
    EXPECT_EQ(shell->bottomIndex(), c.index) << c.location;
  }

  // The bottom bar replaces the location with its destination.
  navigation_->setLocation(QStringLiteral("/vorta/today"));
  QTest::mouseClick(shell->findChild<QWidget*>(QStringLiteral("bottom_nav_my_tasks")), Qt::LeftButton);
  EXPECT_EQ(navigation_->moves.last(), QStringLiteral("/vorta/my-tasks"));
  // The click changes the fake's location as well as its record of moves, and the highlighted
  // entry follows from that location.
  EXPECT_EQ(shell->bottomIndex(), 1);
}

TEST_F(AppShellTest, ProjectsSectionListsStarredUnarchivedProjectsByNameAndKeepsItsFold) {
  AppShell* shell = mount(true, QStringLiteral("/vorta/projects/p1"), 1280);
  vorta::VortaSidebar* sidebar = shell->sidebar();
  vorta::ProjectsSection* section = sidebar->projects();
  EXPECT_TRUE(section->expanded()) << "first shown on a project page";
  // Hands the list over directly, so the outcome depends on these five projects and not on what
  // the provider loaded.
  sidebar->setProjects(brenk::AsyncValue<vorta::ProjectList>::data(demoProjects()));
  QApplication::processEvents();
  EXPECT_EQ(section->listedProjectIds(), (QStringList{"p1", "p3"}));
  auto* selected = section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_project_p1"));
  ASSERT_TRUE(selected);
  EXPECT_TRUE(selected->isSelected());
  EXPECT_FALSE(section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_project_p3"))->isSelected());
  // On a project's page both its own row and the section header are marked, while the row of the
  // other project is not.
  EXPECT_TRUE(section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_projects"))->isSelected());

  // A project row goes to its page; the section stays open across navigation.
  QTest::mouseClick(section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_project_p3")), Qt::LeftButton);
  EXPECT_EQ(navigation_->moves.last(), QStringLiteral("/vorta/projects/p3"));
  QTest::mouseClick(sidebar->findChild<QWidget*>(QStringLiteral("nav_today")), Qt::LeftButton);
  EXPECT_EQ(navigation_->moves.last(), QStringLiteral("/vorta/today"));
  EXPECT_TRUE(section->expanded());
  EXPECT_TRUE(sidebar->findChild<vorta::SidebarRow*>(QStringLiteral("nav_today"))->isSelected());

  // The chevron folds without navigating.
  auto* header = section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_projects"));
  // The number of moves is compared because the last move alone would not reveal a second one to
  // the same place.
  const int moves = navigation_->moves.size();
  // One row has two click areas. The centre of the chevron only folds; a click near the left edge,
  // at x 20, navigates and leaves the fold as it was.
  QTest::mouseClick(header, Qt::LeftButton, {}, header->chevronRect().center());
  EXPECT_FALSE(section->expanded());
  EXPECT_EQ(navigation_->moves.size(), moves);
  QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
  EXPECT_EQ(navigation_->moves.last(), QStringLiteral("/vorta/projects"));
  EXPECT_FALSE(section->expanded());

  // Only an archived starred project: the hint. Loading or failed: nothing.
  section->setExpanded(true);
  sidebar->setProjects(brenk::AsyncValue<vorta::ProjectList>::data(
      {shellProject("p2", "Old depot", true, brenk::ProcessingStatus::archived)}));
  EXPECT_TRUE(section->findChild<QLabel*>(QStringLiteral("nav_projects_no_starred")));
  EXPECT_TRUE(section->listedProjectIds().isEmpty());
  sidebar->setProjects(brenk::AsyncValue<vorta::ProjectList>::loading());
  // Qt holds back widgets marked for later deletion until such events are delivered, and findChild
  // would still find them. Sending those events now makes the check see the section as it will be.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(section->findChild<QLabel*>(QStringLiteral("nav_projects_no_starred")));
}

TEST_F(AppShellTest, SectionStartsFoldedAwayFromProjects) {
  AppShell* shell = mount(true, QStringLiteral("/vorta/today"), 1280);
  // The location at the time of mounting decides whether the section starts open. Going to the
  // projects page later does not open it, so the user's fold is not overruled by navigation.
  EXPECT_FALSE(shell->sidebar()->projects()->expanded());
  navigation_->setLocation(QStringLiteral("/vorta/projects"));
  EXPECT_FALSE(shell->sidebar()->projects()->expanded()) << "only the chevron unfolds it afterwards";
}

TEST_F(AppShellTest, StandAloneNarrowShowsTheSidebarInADrawer) {
  // Standing alone, the sidebar shows a user tile and a sign-out button, so an account is added
  // and signed in before the shell is built.
  addPoolUser(kAnn, brenk::Json::object());
  signIn(kAnn);
  AppShell* shell = mount(false, QStringLiteral("/projects"), 700);
  // Here the bar does not exist at all, whereas the embedded shell has one and hides it when wide.
  EXPECT_FALSE(shell->bottomBar());
  EXPECT_FALSE(shell->sidebar()->isVisible());
  EXPECT_FALSE(shell->drawerOpen());
  // Called with a widget from inside the page, the way a page opens the drawer without holding the
  // shell itself.
  AppShell::openDrawer(shell->content());
  ASSERT_TRUE(shell->drawerOpen());
  vorta::VortaSidebar* drawer = shell->drawerSidebar();
  EXPECT_EQ(drawer->objectName(), QStringLiteral("sidebar_drawer"));
  // The drawer is a second sidebar with its own name and width, 240 against 220 for the permanent
  // one.
  EXPECT_EQ(drawer->width(), 240);
  for (const char* key : {"sidebar_title", "nav_profile", "nav_settings", "user_tile", "sign_out_button"}) {
    EXPECT_TRUE(drawer->findChild<QWidget*>(QString::fromLatin1(key))) << key;
  }
  // A row closes the drawer before it navigates.
  QTest::mouseClick(drawer->findChild<QWidget*>(QStringLiteral("nav_settings")), Qt::LeftButton);
  EXPECT_FALSE(shell->drawerOpen());
  EXPECT_EQ(navigation_->moves.last(), QStringLiteral("/settings"));
  // Wide, the same shell has no drawer to open.
  window_->resize(1000, 700);
  QApplication::processEvents();
  // Asking for the drawer when wide is harmless: nothing opens, since the permanent sidebar is
  // already showing.
  shell->openDrawer();
  EXPECT_FALSE(shell->drawerOpen());
  EXPECT_TRUE(shell->sidebar()->isVisible());
}

TEST_F(AppShellTest, UserTileShowsInitialsNameAndEmail) {
  // The account has no name attributes. The avatar then shows a question mark and not a letter of
  // the e-mail, and the name label is hidden so that it leaves no blank line.
  addPoolUser("nameless@example.test", brenk::Json::object());
  signIn("nameless@example.test");
  AppShell* shell = mount(false, QStringLiteral("/today"), 1000);
  vorta::VortaSidebar* sidebar = shell->sidebar();
  EXPECT_EQ(sidebar->findChild<QLabel*>(QStringLiteral("user_avatar"))->text(), QStringLiteral("?"));
  EXPECT_FALSE(sidebar->findChild<QLabel*>(QStringLiteral("user_name"))->isVisible());
  EXPECT_EQ(sidebar->findChild<QLabel*>(QStringLiteral("user_email"))->text(), QStringLiteral("nameless@example.test"));
}

TEST_F(AppShellTest, ScopesAreFoundUpTheParentsAndTheMenuButtonOnlyStandAloneNarrow) {
  AppShell* shell = mount(true, QStringLiteral("/vorta/today"), 800);
  EXPECT_EQ(VortaConfig::of(shell->content()).basePath, QStringLiteral("/vorta"));
  QWidget outside;
  // Outside a shell the lookup falls back to the shared defaults. The addresses are compared, so
  // an equal copy would not pass.
  EXPECT_EQ(&VortaConfig::of(&outside), VortaConfig::defaults().get());
  brenk::ScreenNavigation canPop = navigation_->navigation();
  // Makes the page look as if there were one to go back to, which the leading area has to offer
  // beside the menu.
  canPop.canPop = [] { return true; };
  EXPECT_FALSE(vorta::DrawerMenuButton::leading(shell->content(), canPop)) << "embedded: the default leading";

  QStringList opened;
  vorta::TaskNavigationScope scope([&](const QString& issue, const QString& project) { opened << project + "/" + issue; });
  // Declared after the scope, which is its parent, so it is destroyed first and takes itself off
  // the parent's list. In the reverse order the scope would try to delete an object that lives on
  // the stack.
  QWidget row(&scope);
  vorta::TaskNavigationScope::of(&row)->openIssue(QStringLiteral("i1"), QStringLiteral("p1"));
  EXPECT_EQ(opened, QStringList{"p1/i1"});
  EXPECT_FALSE(vorta::TaskNavigationScope::of(&outside));

  // This mount destroys the first window, so the earlier shell pointer must not be used below this
  // point.
  AppShell* standAlone = mount(false, QStringLiteral("/projects/p1"), 800);
  QWidget* leading = vorta::DrawerMenuButton::leading(standAlone->content(), canPop, QStringLiteral("menu_button"));
  ASSERT_TRUE(leading);
  EXPECT_TRUE(leading->findChild<QWidget*>(QStringLiteral("menu_button")));
  EXPECT_TRUE(leading->findChild<QWidget*>(QStringLiteral("drawer_back_button")));
  // The width is asked for separately and has to leave room for both the menu and the back button.
  EXPECT_EQ(vorta::DrawerMenuButton::leadingWidth(standAlone->content(), canPop), std::optional<int>(96));
  QTest::mouseClick(leading->findChild<QWidget*>(QStringLiteral("menu_button")), Qt::LeftButton);
  EXPECT_TRUE(standAlone->drawerOpen());
}

// Checks no values; it saves pictures for viewing. The widths 899 and 900 lie on either side of
// the switch between bottom bar and sidebar.
TEST_F(AppShellTest, Screenshots) {
  addPoolUser(kAnn, brenk::Json{{"given_name", "Ann"}, {"family_name", "Archer"}});
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    const QString suffix = QString::fromLatin1(vortatest::brightnessName(brightness));
    for (int width : {899, 900, 1280}) {
      AppShell* shell = mount(true, QStringLiteral("/vorta/projects"), width);
      shell->sidebar()->setProjects(brenk::AsyncValue<vorta::ProjectList>::data(demoProjects()));
      vortatest::saveShot(window_.get(), QStringLiteral("vorta_shell_%1_%2").arg(width).arg(suffix));
    }
    // The session outlives the loop's first round, so signing in happens once. The embedded shells
    // need no user, which is why it can wait until here.
    if (!session().currentUser()) signIn(kAnn);
    AppShell* shell = mount(false, QStringLiteral("/projects/p1"), 700);
    // The drawer's sidebar exists while it is closed, so it can be filled before it slides in and
    // the picture shows the projects.
    shell->drawerSidebar()->setProjects(brenk::AsyncValue<vorta::ProjectList>::data(demoProjects()));
    shell->openDrawer();
    vortatest::saveShot(window_.get(), QStringLiteral("vorta_shell_drawer_%1").arg(suffix));
  }
  // The theme applies to the whole application, so it is put back for the tests that run
  // afterwards.
  vortatest::applyTheme(brenk::Brightness::light);
}

// The sidebar's title, user and hint texts read on its gradient in both modes: the text colour
// comes from the gradient, not from the mode's on-primary colour.
TEST_F(AppShellTest, TheSidebarsTextsKeepBodyTextContrastOnItsGradientInBothModes) {
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    SCOPED_TRACE(vortatest::brightnessName(brightness));
    vortatest::applyTheme(brightness);
    AppShell* shell = mount(false, QStringLiteral("/projects/p1"), 1280);
    ASSERT_TRUE(shell);
    auto* sidebar = shell->findChild<vorta::VortaSidebar*>(QStringLiteral("sidebar_permanent"));
    ASSERT_TRUE(sidebar);
    // With no starred project in the list, the section shows its hint, one of the four texts to be
    // measured.
    sidebar->setProjects(brenk::AsyncValue<vorta::ProjectList>::data({shellProject("p4", "Unstarred", false)}));
    sidebar->projects()->setExpanded(true);
    for (const char* name : {"sidebar_title", "user_name", "user_email", "nav_projects_no_starred"}) {
      auto* label = sidebar->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_TRUE(label) << name;
      // Qt applies style and palette to a widget only when it is first needed. A label that has
      // not been shown could still report a default colour, so this is forced before the colour is
      // read.
      label->ensurePolished();
      const QColor text = label->palette().color(QPalette::WindowText);
      // The lowest contrast along the gradient is what counts: a text that reads well at one end
      // can fade at the other.
      EXPECT_GE(brenk::theme::lowestContrastOn(text, sidebar->gradient()), brenk::theme::kMinimumTextContrast)
          << name << " " << text.name(QColor::HexArgb).toStdString();
    }
    EXPECT_EQ(sidebar->ink(), brenk::theme::readableTextOn(sidebar->gradient()));
  }
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
