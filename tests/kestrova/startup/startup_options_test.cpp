/*
 * Covers how the command line and the environment become startup options, and how a configuration
 * file then changes the settings behind brenk::Config. The parsing tests hand the environment's
 * values over as plain arguments, so no real variable is involved. The configuration tests write a
 * JSON file into a temporary folder, apply it and read the result back through static getters.
 * Those settings outlive a single test, so the fixture puts the build's values back after each
 * one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/config.h"
#include "kestrova/core/main_window.h"
#include "kestrova/core/startup_options.h"

using namespace kestrova;

class StartupConfigTest : public ::testing::Test {
 protected:
  void TearDown() override { brenk::Config::resetToBuildSettings(); }
  // Each call reuses the name config.json and replaces its content, so only the text written last
  // exists. The file is flushed and closed when f goes out of scope, before the caller gets the
  // path.
  QString writeFile(const QByteArray& text) {
    const QString path = dir_.filePath(QStringLiteral("config.json"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(StartupConfigTest, CommandLineWinsOverTheEnvironment) {
  QString error;
  auto fromArg = parseStartupOptions({"kestrova", "--config", "/a.json"}, "/env.json", &error);
  ASSERT_TRUE(fromArg);
  EXPECT_EQ(fromArg->configFile, QStringLiteral("/a.json"));
  auto fromEnv = parseStartupOptions({"kestrova"}, "/env.json", &error);
  EXPECT_EQ(fromEnv->configFile, QStringLiteral("/env.json"));
  // An unknown option yields no options at all, and the reason arrives through the error string.
  EXPECT_FALSE(parseStartupOptions({"kestrova", "--bogus"}, {}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(fromEnv->vortaStandalone);
  EXPECT_TRUE(parseStartupOptions({"kestrova", "--vorta-standalone"}, {}, &error)->vortaStandalone);
}

TEST_F(StartupConfigTest, OpenTakesOnlyLocationsOfTheRouteTable) {
  QString error;
  const auto options = parseStartupOptions({"kestrova", "--open", "/settings"}, {}, &error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->openLocation, QStringLiteral("/settings"));
  EXPECT_TRUE(parseStartupOptions({"kestrova"}, {}, &error)->openLocation.isEmpty());
  // The environment's location counts when the command line names none.
  EXPECT_EQ(parseStartupOptions({"kestrova"}, {}, &error, "/assessments/demo-photos")->openLocation,
            QStringLiteral("/assessments/demo-photos"));
  EXPECT_EQ(parseStartupOptions({"kestrova", "--open", "/settings"}, {}, &error, "/dashboard")->openLocation,
            QStringLiteral("/settings"));

  struct Case {
    const char* location;
    bool openable;
  } cases[] = {
      {"/settings", true}, {"/assessments/a-1?tab=files", true}, {"/", true}, {"/nope", false}, {"settings", false},
      {"", false},         {"/assessments/a/b/c", false}, {"//evil.test/settings", false},
      {"https://evil.test/settings", false},
  };
  for (const Case& c : cases) {
    // An accepted location must leave the message empty, so the text of the previous case has to
    // go first.
    error.clear();
    EXPECT_EQ(isOpenableLocation(QString::fromLatin1(c.location), &error), c.openable) << c.location;
    EXPECT_EQ(error.contains(QString::fromLatin1(c.location)) && error.contains(QStringLiteral("starting normally")),
              !c.openable)
        << error.toStdString();
  }
}

TEST_F(StartupConfigTest, FileOverridesOnlyTheKeysItNames) {
  const QString before = brenk::Config::bucket();
  applyStartupConfiguration({writeFile(R"({"apiBaseUrl":"http://127.0.0.1:9"})")});
  EXPECT_EQ(brenk::Config::apiBaseUrl(), QStringLiteral("http://127.0.0.1:9"));
  EXPECT_EQ(brenk::Config::bucket(), before);
}

TEST_F(StartupConfigTest, BadFilesAreRefusedWithTheirReasonAndChangeNothing) {
  const QString before = brenk::Config::apiBaseUrl();
  EXPECT_THROW(applyStartupConfiguration({writeFile("{oops")}), brenk::ArgumentError);
  // The valid key stands beside an unknown one: the comparison at the end shows that it was not
  // applied on its own before the refusal.
  EXPECT_THROW(applyStartupConfiguration({writeFile(R"({"apiBaseUrl":"x","colour":"red"})")}), brenk::ArgumentError);
  EXPECT_THROW(applyStartupConfiguration({writeFile(R"({"apiBaseUrl":5})")}), brenk::ArgumentError);
  EXPECT_THROW(applyStartupConfiguration({dir_.filePath("missing.json")}), brenk::ArgumentError);
  EXPECT_EQ(brenk::Config::apiBaseUrl(), before);
}

TEST(MainWindowTest, IsTitledKestrova) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Kestrova"));
}
