#include <gtest/gtest.h>

#include "kestrova/core/vorta_mount.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/widgets/app_shell.h"
#include "vorta/widgets/sidebar.h"

namespace {

using namespace kestrova;
using testsupport::waitUntil;

class VortaBranchTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    mountVortaModule();
    ShellTest::SetUp();
  }
  vorta::AppShell* appShell() { return window().findChild<vorta::AppShell*>(QStringLiteral("app_shell")); }
  void goTo(const QString& location) {
    router().go(location);
    settle();
  }
};

TEST_F(VortaBranchTest, PagesShowInsideOneModuleShellForTheRun) {
  signInToDashboard();
  goTo(QStringLiteral("/vorta"));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/vorta/today"));
  vorta::AppShell* shell = appShell();
  ASSERT_TRUE(shell);
  EXPECT_TRUE(shell->isVisibleTo(&window()));
  EXPECT_TRUE(find(QStringLiteral("sidebar_permanent")));
  EXPECT_TRUE(shell->sidebar()->findChild<vorta::SidebarRow*>(QStringLiteral("nav_today"))->isSelected());

  goTo(QStringLiteral("/vorta/projects/p1/issues/i9"));
  QWidget* issue = find(QStringLiteral("issue_i9"));
  ASSERT_TRUE(issue);
  EXPECT_TRUE(shell->isAncestorOf(issue));
  EXPECT_EQ(router().branchPages(static_cast<int>(ShellBranch::vorta)).size(), 2) << "the issue stands on its project";
  goTo(QStringLiteral("/vorta/projects/p1/issues/i10"));
  EXPECT_TRUE(find(QStringLiteral("issue_i10")));
  EXPECT_FALSE(find(QStringLiteral("issue_i9")));
  EXPECT_EQ(appShell(), shell) << "one shell frames the branch";

  goTo(QStringLiteral("/vorta/file-preview"));
  EXPECT_EQ(router().current().screen, QStringLiteral("VortaProjectsScreen"));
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

}  // namespace
