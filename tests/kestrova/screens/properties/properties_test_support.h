#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QTest>

#include "brenk_common/config.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/properties_screen.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed_properties.h"

namespace testsupport {

// Ann's portfolio of 45 properties against the stand-in, a company teammate (Bob) with two of
// his own, and the toasts shown.
class PropertiesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The base set-up must have stored u-ann by now: the lookup is dereferenced without a check.
    brenk::Json ann = *standin().store().get("users", "u-ann");
    // Ties Ann's stored record to her sign-in identity through the identity's "sub"; the field
    // becomes null if that record has none.
    ann["cognitoId"] = standin().identity().userRecord(kAnn)->value("sub", brenk::Json());
    standin().store().put("users", "u-ann", ann);
    ann_ = ann;
    bob_ = brenk::Json{{"id", "u-bob"}, {"email", "bob@example.test"}, {"firstName", "Bob"}, {"lastName", "Hart"}};
    standin().store().put("users", "u-bob", bob_);
    // The role ids come from the user ids, so "u-bob" gets the role record "er-u-bob".
    for (const auto* who : {"u-ann", "u-bob"}) {
      const std::string id = std::string("er-") + who;
      standin().store().put("entity-user-roles", id,
                            {{"id", id}, {"user", {{"id", who}}}, {"entity", {{"id", "c-props"}}},
                             {"role", "ADMIN"}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
    }
    QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown, &toastWatch_,
                     [this](kestrova::ToastKind, const QString& message) { toasts_ << message; });
  }
  void TearDown() override {
    // Disconnecting by the context object stops the log before the base tear-down, so toasts
    // raised from there on are not recorded.
    QObject::disconnect(&kestrova::ToastCenter::instance(), nullptr, &toastWatch_, nullptr);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(top) || qobject_cast<QMenu*>(top)) top->close();
    }
    ShellTest::TearDown();
  }

  void seedPortfolio(bool withOwn = true) {
    // With withOwn false the first share goes to "u-nobody", so Ann signs in with no properties of
    // her own from the seed.
    if (withOwn) standin::seedDemoProperties(standin().store(), ann_, bob_);
    else standin::seedDemoProperties(standin().store(), brenk::Json{{"id", "u-nobody"}}, bob_);
  }

  kestrova::PropertiesScreen* openProperties(int width = 1200) {
    window();
    resizeTo(width);
    signInToDashboard();
    router().go(QStringLiteral("/properties"));
    settle();
    auto* screen = qobject_cast<kestrova::PropertiesScreen*>(window().routerView()->currentPage());
    // A wrong page is recorded as a failure and returned as null, so callers check the result
    // before using it.
    EXPECT_TRUE(screen);
    return screen;
  }

  bool toastShown(const QString& message) const { return toasts_.contains(message); }
  bool toastStarting(const QString& prefix) const {
    for (const QString& t : toasts_) {
      if (t.startsWith(prefix)) return true;
    }
    return false;
  }

  template <typename T>
  T* openDialog() {
    // Stays null if no visible dialog of type T turns up in time; with several, the last one in
    // the list wins.
    T* found = nullptr;
    waitUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<T*>(top); d && d->isVisible()) found = d;
      }
      return found != nullptr;
    });
    return found;
  }

  void useDarkTheme() {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
    EXPECT_TRUE(waitUntil([] { return brenk::currentTheme().brightness == brenk::Brightness::dark; }));
    settle();
  }
  void useLightTheme() {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(brenk::ThemeMode::light));
    EXPECT_TRUE(waitUntil([] { return brenk::currentTheme().brightness == brenk::Brightness::light; }));
    settle();
  }
  static void saveShot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    // Without a picture folder in the environment this does nothing, so tests may call it freely.
    if (dir.isEmpty() || !widget) return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }

  brenk::Json ann_;
  brenk::Json bob_;
  QStringList toasts_;
  QObject toastWatch_;
};

}  // namespace testsupport
