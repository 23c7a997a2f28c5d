#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router_view.h"
#include "kestrova/core/theme_binding.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/widgets/layouts/shell_layout.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace testsupport {

// The program's window over a session against the stand-in, with preferences in memory.
class ShellTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    addPoolUser(kAnn, {{"given_name", "Ann"}, {"family_name", "Lee"}});
    addServiceUser("u-ann", kAnn, {{"firstName", "Ann"}, {"lastName", "Lee"}});
    prefs_ = std::make_shared<brenk::MemoryPreferencesStore>();
    prefs_->setString(QStringLiteral("themeMode"), QStringLiteral("light"));
    container().set(brenk::preferencesStoreProvider, prefs_);
    binding_ = std::make_unique<kestrova::ThemeBinding>(container());
    runSync(container().future(kestrova::uIPreferencesControllerProvider));
    runSync(container().future(kestrova::themeControllerProvider));
  }
  void TearDown() override {
    window_.reset();
    binding_.reset();
    SessionTest::TearDown();
  }
  // The service knows Ann by her sign-in subject, as it knows the demo account.
  brenk::Json knowAnnBySignInSubject() {
    brenk::Json ann = *standin().store().get("users", "u-ann");
    ann["cognitoId"] = standin().identity().userRecord(kAnn)->value("sub", brenk::Json());
    standin().store().put("users", "u-ann", ann);
    return ann;
  }
  // Files go to the stand-in's object storage (until the end of the test).
  void useStandinStorage() { openStorage(); }
  kestrova::MainWindow& window() {
    if (!window_) {
      window_ = std::make_unique<kestrova::MainWindow>(container());
      window_->resize(1200, 800);
      window_->show();
    }
    return *window_;
  }
  kestrova::AppRouter& router() { return *window().router(); }
  kestrova::ShellLayout* shell() { return window().routerView()->shell(); }
  // Signs Ann in and waits for the landing to open the dashboard.
  void signInToDashboard() {
    window();
    signIn(kAnn);
    ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }))
        << router().currentLocation().toStdString();
    settle();
  }
  void resizeTo(int width, int height = 800) {
    window().resize(width, height);
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      nextTurn();
    }
  }
  template <typename T = QWidget>
  T* find(const QString& name) {
    T* found = window().findChild<T*>(name);
    return found && found->isVisibleTo(&window()) ? found : nullptr;
  }
  // Writes a picture of the window when KESTROVA_SCREENSHOT_DIR names a folder.
  void screenshot(const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    window().grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }

  std::shared_ptr<brenk::MemoryPreferencesStore> prefs_;
  std::unique_ptr<kestrova::ThemeBinding> binding_;
  std::unique_ptr<kestrova::MainWindow> window_;
};

}  // namespace testsupport
