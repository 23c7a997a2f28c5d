// The report preview hands the browser an address with the user's access token. When no browser
// can be started the toolkit prints that address; what reaches stderr and the log is redacted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrlQuery>
#include <cstdio>
#include <cstdlib>

#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/providers/app_logging_initializer.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/reports/report_edit_screen.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Sends what the process writes to file descriptor 2 into a file for the test's time.
class StderrIntoFile {
 public:
  StderrIntoFile() {
    file_.open();
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
  }
  ~StderrIntoFile() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QString text() {
    std::fflush(stderr);
    QFile read(file_.fileName());
    return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
  }

 private:
  QTemporaryFile file_;
  int saved_ = -1;
};

// A browser that records what it was given, then asks the system's launcher, which finds none.
class SystemBrowserWithoutAny final : public brenk::BrowserLauncher {
 public:
  bool openUrl(const QUrl& url) override {
    given << url;
    return system.openUrl(url);
  }
  brenk::SystemBrowserLauncher system;
  QList<QUrl> given;
};

class ReportPreviewSecretsTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    // No browser on this machine: nothing on the search path, no desktop's opener.
    previousPath_ = qgetenv("PATH");
    ::setenv("PATH", qPrintable(emptyBin_.path()), 1);
    ::unsetenv("BROWSER");
    ::unsetenv("DESKTOP_SESSION");
    ::unsetenv("XDG_CURRENT_DESKTOP");
    previousWebApp_ = brenk::Config::webAppUrl();
    brenk::Config::applyOverrides(Json{{"webAppUrl", "https://app.kestrova.test"}});
    brenk::AppLoggingInitializer::installHooks();
    signInAnn();
    standin().store().put("assessments", "A1", {{"id", "A1"}, {"name", "Main Street"}});
    standin().store().put("reports", "R1",
                          {{"id", "R1"},
                           {"assessment", {{"id", "A1"}, {"name", "Main Street"}}},
                           {"overview", "Text"},
                           {"status", "SUCCEEDED"},
                           {"updatedAt", "2025-03-07T09:00:00Z"}});
    standin().overrideRoute("POST", R"(/go-api/reports/R1/share-link)",
                            [](const standin::Request&, standin::Response& res, const standin::Params&) {
                              standin::StandinServer::sendJson(res, 201,
                                                               Json{{"link", "https://app.kestrova.test/reports/R1?share=s1"}});
                            });
  }
  void TearDown() override {
    ::setenv("PATH", previousPath_.constData(), 1);
    brenk::Config::applyOverrides(Json{{"webAppUrl", previousWebApp_.toStdString()}});
    brenk::setEscapedExceptionHandler(nullptr);
    CreationSessionTest::TearDown();
  }

  QTemporaryDir emptyBin_;
  QByteArray previousPath_;
  QString previousWebApp_;
};

TEST_F(ReportPreviewSecretsTest, APreviewWithoutABrowserPrintsAndLogsNoToken) {
  testsupport::ScopedLogBuffer log;
  auto browser = std::make_shared<SystemBrowserWithoutAny>();
  QWidget window;
  window.resize(1280, 800);
  window.show();
  StderrIntoFile stderrFile;
  auto screen = std::make_unique<ReportEditScreen>(container(), QStringLiteral("R1"), nullptr, &window);
  screen->setBrowser(browser);
  screen->resize(1280, 760);
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));

  screen->previewButton()->click();
  ReportPreviewResultDialog* result = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* d : screen->findChildren<ReportPreviewResultDialog*>()) {
      if (d->isVisible()) result = d;
    }
    return result != nullptr;
  }));
  EXPECT_EQ(result->titleText(), QStringLiteral("Could not open preview"));
  ASSERT_EQ(browser->given.size(), 1);
  const QString token = QUrlQuery(browser->given[0]).queryItemValue(QStringLiteral("token"));
  ASSERT_TRUE(standin().identity().acceptsAccessToken(token.toStdString())) << "the address carries the live token";

  const QString printed = stderrFile.text();
  EXPECT_TRUE(printed.contains(QStringLiteral("app.kestrova.test/reports/R1"))) << "the toolkit said why: " << printed.toStdString();
  EXPECT_FALSE(printed.contains(token)) << printed.toStdString();
  EXPECT_FALSE(printed.contains(token.left(40))) << "not even its start";
  EXPECT_TRUE(printed.contains(QStringLiteral("token=[redacted]"))) << printed.toStdString();

  // The dialog says so with the address to copy, its token left out as well.
  ASSERT_TRUE(result->addressRow());
  const QString offered = result->addressRow()->address();
  EXPECT_TRUE(offered.startsWith(QStringLiteral("https://app.kestrova.test/reports/R1?share=s1&token="))) << offered.toStdString();
  EXPECT_FALSE(offered.contains(token.left(40))) << offered.toStdString();
  result->addressRow()->copyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), offered);

  // The same message as a failure of the toolkit reaches the log buffer: redacted there too.
  qCritical("could not hand %s to a browser", qPrintable(browser->given[0].toString()));
  const std::string records = Json(log->bufferedRecords()).dump();
  EXPECT_NE(records.find("could not hand"), std::string::npos) << records;
  EXPECT_EQ(records.find(token.toStdString()), std::string::npos) << records;
  result->closeButton()->click();
}

}  // namespace
