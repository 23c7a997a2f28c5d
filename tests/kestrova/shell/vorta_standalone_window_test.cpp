// The project-management module in a window of its own: signing in on its sign-in page opens
// the project list, which loads with the new session.
#include <gtest/gtest.h>

#include <QLabel>

#include "kestrova/core/session_startup.h"
#include "kestrova/core/vorta_standalone_window.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed.h"

namespace {

using testsupport::runSync;
using testsupport::waitUntil;

class VortaStandaloneWindowTest : public testsupport::ShellTest {
 protected:
  void TearDown() override {
    standalone_.reset();
    relay_.release();
    ShellTest::TearDown();
  }
  // The window as the program opens it: the log relay already follows the session.
  kestrova::VortaStandaloneWindow& open() {
    relay_ = kestrova::attachFrontendLogRelay(container());
    standalone_ = std::make_unique<kestrova::VortaStandaloneWindow>(container());
    static_cast<QWidget&>(*standalone_).show();  // the window's own show(location) hides QWidget's
    return *standalone_;
  }
  bool shows(const char* name) {
    const QWidget* found = standalone_->findChild<QWidget*>(QString::fromLatin1(name));
    return found && found->isVisibleTo(standalone_.get());
  }

  brenk::ProviderSubscription relay_;
  std::unique_ptr<kestrova::VortaStandaloneWindow> standalone_;
};

TEST_F(VortaStandaloneWindowTest, SigningInLoadsTheProjectListOnce) {
  standin::seedDemoData(standin());
  kestrova::VortaStandaloneWindow& window = open();
  EXPECT_EQ(window.location(), QStringLiteral("/login"));
  ASSERT_TRUE(shows("vorta_login_screen"));

  runSync(auth_->signIn(QStringLiteral("demo@kestrova.test"), QStringLiteral("Kestrova-demo-1")));
  ASSERT_TRUE(waitUntil([&] { return shows("projects_error") || shows("project_cards"); }));
  const QLabel* error = standalone_->findChild<QLabel*>(QStringLiteral("projects_error_text"));
  EXPECT_FALSE(shows("projects_error")) << "the list loaded before the session was ready: "
                                        << (error ? error->text().toStdString() : std::string());
  EXPECT_EQ(window.location(), QStringLiteral("/projects"));
  EXPECT_EQ(standin().requests("GET", "/go-api/pm/projects").size(), 1u) << "one load of the list";
}

}  // namespace
