/*
 * Drives the main window's router to the locations under /vorta and checks the frame around the
 * pages as well as the pages themselves. Each test signs in first, which lands on the dashboard,
 * and then moves into the branch, so the frame is looked up only after that. The window from
 * ShellTest is made on first use, so whatever is mounted or seeded before then is in place when
 * its router starts. Lists and pickers fill in after the call that asks for them, so the tests
 * pump the event loop until the expected state appears.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "kestrova/core/vorta_mount.h"
#include "kestrova/services/providers/theme_provider.h"
#include "tools/standin/demo_seed.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "vorta/models/file_preview_item.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn_for.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/sidebar.h"

namespace {

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

class VortaBranchTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    // Mounted ahead of the base set-up, and so before the first call of window() makes a router
    // that has to know the module's pages.
    mountVortaModule();
    ShellTest::SetUp();
  }
  // Null until the branch has shown a page, so callers check the result before using it.
  vorta::AppShell* appShell() { return window().findChild<vorta::AppShell*>(QStringLiteral("app_shell")); }
  void goTo(const QString& location) {
    router().go(location);
    // Lets the page get built and laid out before the caller looks for its widgets.
    settle();
  }
};

TEST_F(VortaBranchTest, PagesShowInsideOneModuleShellForTheRun) {
  signInToDashboard();
  // Landed on the dashboard: the module's frame comes with its branch's first page.
  EXPECT_FALSE(window().findChild<vorta::AppShell*>());
  goTo(QStringLiteral("/vorta"));
  // The bare branch location is forwarded to its today page.
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/vorta/today"));
  // Kept to compare with later lookups: the same pointer after more navigation means the frame was
  // not built again.
  vorta::AppShell* shell = appShell();
  ASSERT_TRUE(shell);
  EXPECT_TRUE(shell->isVisibleTo(&window()));
  EXPECT_TRUE(find(QStringLiteral("sidebar_permanent")));
  EXPECT_TRUE(shell->sidebar()->findChild<vorta::SidebarRow*>(QStringLiteral("nav_today"))->isSelected());

  goTo(QStringLiteral("/vorta/projects/p1/issues/i9"));
  QWidget* issue = find(QStringLiteral("issue_i9"));
  ASSERT_TRUE(issue);
  EXPECT_TRUE(shell->isAncestorOf(issue));
  // Opening the issue directly still puts two pages in the branch, the project p1 below and the
  // issue i9 on top.
  EXPECT_EQ(router().branchPages(static_cast<int>(ShellBranch::vorta)).size(), 2) << "the issue stands on its project";
  goTo(QStringLiteral("/vorta/projects/p1/issues/i10"));
  EXPECT_TRUE(find(QStringLiteral("issue_i10")));
  // find() returns only visible widgets, so this holds whether the page of i9 was deleted or
  // merely hidden.
  EXPECT_FALSE(find(QStringLiteral("issue_i9")));
  EXPECT_EQ(appShell(), shell) << "one shell frames the branch";

  // The preview needs a file item, which a location alone can't carry; without one the router
  // shows the project list instead.
  goTo(QStringLiteral("/vorta/file-preview"));
  EXPECT_EQ(router().current().screen, QStringLiteral("VortaProjectsScreen"));
  // Calls the router directly because goTo() has no parameter for the item. The screen is read
  // with no settle() in between, so the route must be resolved by the time go() returns.
  router().go(QStringLiteral("/vorta/file-preview"),
              vorta::FilePreviewItem{QStringLiteral("f1"), QStringLiteral("plan.pdf"), std::nullopt, nullptr});
  EXPECT_EQ(router().current().screen, QStringLiteral("VortaFilePreviewScreen"));

  // Narrow: the bottom bar, hidden inside a project.
  resizeTo(800);
  EXPECT_TRUE(shell->bottomBar()->isVisible());
  EXPECT_FALSE(find(QStringLiteral("sidebar_permanent")));
  goTo(QStringLiteral("/vorta/projects/p1"));
  EXPECT_FALSE(shell->bottomBar()->isVisible());
  screenshot(QStringLiteral("vorta_branch_narrow_project"));
  resizeTo(1280);
  goTo(QStringLiteral("/vorta/today"));
  screenshot(QStringLiteral("vorta_branch_wide_today"));
}

TEST_F(VortaBranchTest, DemoAccountSeesItsStarredProjectsAndOpensOne) {
  standin::seedDemoData(standin());
  window();
  runSync(auth_->signIn(QStringLiteral("demo@kestrova.test"), QStringLiteral("Kestrova-demo-1")));
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }));
  goTo(QStringLiteral("/vorta/projects"));
  vorta::AppShell* shell = appShell();
  ASSERT_TRUE(shell);
  vorta::ProjectsSection* section = shell->sidebar()->projects();
  EXPECT_TRUE(section->expanded()) << "first shown on the project list";
  // The section opens at once but its projects arrive with a reply, hence the wait for both ids.
  ASSERT_TRUE(waitUntil([&] { return section->listedProjectIds().size() == 2; })) << "the archived star is left out";
  const QString first = section->listedProjectIds().first();
  QTest::mouseClick(section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_project_") + first), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/vorta/projects/") + first; }));
  settle();
  // Looks the row up again instead of keeping the pointer from the click, so a list rebuilt by the
  // navigation does no harm.
  EXPECT_TRUE(section->findChild<vorta::SidebarRow*>(QStringLiteral("nav_project_") + first)->isSelected());
  EXPECT_TRUE(find(QStringLiteral("project_") + first));

  goTo(QStringLiteral("/vorta/projects"));
  for (brenk::ThemeMode mode : {brenk::ThemeMode::light, brenk::ThemeMode::dark}) {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(mode));
    settle();
    const QString suffix = mode == brenk::ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    // 899 and 900 sit on either side of the switch: the bottom bar shows at 899 and is gone at
    // 900, and 1280 is a plain wide window.
    for (int width : {899, 900, 1280}) {
      resizeTo(width);
      EXPECT_EQ(shell->bottomBar()->isVisible(), width < 900) << width;
      screenshot(QStringLiteral("vorta_demo_shell_%1_%2").arg(width).arg(suffix));
    }
    // The assignee picker over the demo company, one selected user no longer in it.
    brenk::User gone(QStringLiteral("someone-who-left"));
    gone.firstName = QStringLiteral("Former");
    gone.lastName = QStringLiteral("Member");
    // The outer optional tells that the picker has finished, the inner one whether it returned a
    // choice. A picker closed without a result would set the outer and leave the inner empty.
    std::optional<std::optional<vorta::PickedUsers>> picked;
    brenk::spawnFor(&window(), vorta::showUserPicker(shell->sidebar()->findChild<QWidget*>(QStringLiteral("nav_my_tasks")), container(), {gone}),
                    [&](std::optional<vorta::PickedUsers> r) { picked = r; }, [](std::exception_ptr) {});
    vorta::UserPickerContent* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      // Pumping events by hand may leave deleteLater() requests waiting. Sending them here keeps
      // findChild() from returning a picker left over from the light pass during the dark one.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      picker = window().findChild<vorta::UserPickerContent*>();
      return picker && picker->findChildren<vorta::PickerRow*>().size() >= 2;
    }));
    settle();
    screenshot(QStringLiteral("vorta_demo_assignee_picker_") + suffix);
    // Confirms without touching a row, so the result has to be the selection passed in.
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("user_picker_done")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(*picked);
    ASSERT_EQ((*picked)->picked.size(), 1);
    // The user is missing from the company's list, yet confirming must not drop them from the
    // selection.
    EXPECT_EQ((*picked)->picked.first().id, gone.id);
  }
}

// Over the module's pages the app bar's icons read on its gradient in both modes: 3 : 1 at least
// against the bar behind them.
TEST_F(VortaBranchTest, TheBarsIconsReadOnItsGradientInBothModes) {
  signInToDashboard();
  resizeTo(1280);
  goTo(QStringLiteral("/vorta/projects"));
  for (brenk::ThemeMode mode : {brenk::ThemeMode::light, brenk::ThemeMode::dark}) {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(mode));
    settle();
    const char* modeName = mode == brenk::ThemeMode::dark ? "dark" : "light";
    QStringList icons{QStringLiteral("wikiButton"), QStringLiteral("appearanceQuickPicker")};
    for (const QString& name : icons) {
      QWidget* button = find(name);
      ASSERT_TRUE(button) << name.toStdString();
      const QImage shot = button->grab().toImage();
      // Behind the icon: the bar at the button's corner (the button draws no fill of its own).
      const QColor behind = shot.pixelColor(1, 1);
      // Starts at 1, the ratio of a colour against itself, so a button with no visible icon fails
      // the check below.
      double strongest = 1;
      for (int y = 0; y < shot.height(); ++y) {
        // Takes the best pixel rather than an average, because the smoothed edges of an icon blend
        // into the bar and would pull the figure down.
        for (int x = 0; x < shot.width(); ++x) strongest = std::max(strongest, brenk::theme::contrastRatio(shot.pixelColor(x, y), behind));
      }
      EXPECT_GE(strongest, 3.0) << name.toStdString() << " in " << modeName;
    }
  }
  runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(brenk::ThemeMode::light));
}

}  // namespace
