#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/text/safe_text_document.h"
#include "kestrova/screens/assessments/export/accounting_export_options.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tests/support/fake_clock.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/demo_seed_integrations.h"
#include "tools/standin/route_support.h"

namespace testsupport {

// The save dialog of the test: answers a path (or cancels) and keeps the name it was offered.
class ExportSaveDialog : public brenk::SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    ++calls;
    offered = suggestedName;
    const std::optional<QString> chosen = answer;
    co_return chosen;
  }
  int calls = 0;
  QString offered;
  std::optional<QString> answer;
};

// Ann signed in with assessment "a1" (hers, with the demo scope of works) and the demo
// integrations of her account; toasts, saves and opened links are recorded.
class ExportTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ann_ = knowAnnBySignInSubject();
    // The panels' look-ups sent outside the shared client take the session's token.
    brenk::setSessionAccessTokenSource([this]() -> QCoro::Task<QString> {
      QCoro::Task<QString> token = session().getAccessToken();
      co_return co_await std::move(token);
    });
    save_ = std::make_shared<ExportSaveDialog>();
    brenk::setSaveFileDialog(save_);
    brenk::setContentLinkOpener([this](const QUrl& url) {
      opened_ << url;
      return true;
    });
    kestrova::AccountingExportOptions::setSearchDebounce(
        kestrova::Debouncer::Options{std::chrono::milliseconds(500), &clock_, false});
    QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown, &watch_,
                     [this](kestrova::ToastKind, const QString& message) { toasts_ << message; });
    const standin::Json assessment{{"id", "a1"}, {"name", "Hail damage"}, {"category", "DAMAGEASSESSMENT"}};
    standin().store().put("assessments", "a1", assessment);
    const standin::Json role = standin::routes::newRole(ann_, "OWNER", "ASSESSMENT", "assessment", assessment);
    standin().store().put("assessment-user-roles", role["id"].get<std::string>(), role);
    standin::seedDemoScope(standin().store(), assessment);
    signInToDashboard();
  }
  void TearDown() override {
    QObject::disconnect(&kestrova::ToastCenter::instance(), nullptr, &watch_, nullptr);
    window_.reset();
    kestrova::AccountingExportOptions::setSearchDebounce(std::nullopt);
    brenk::setContentLinkOpener({});
    brenk::setSaveFileDialog(nullptr);
    brenk::setSessionAccessTokenSource({});
    ShellTest::TearDown();
  }
  // The demo accounts: Fergus "Main Office" (default) and "Branch", Xero with three defaults,
  // MYOB without defaults, QuickBooks disabled.
  void seedIntegrations() { standin::seedDemoIntegrations(standin(), ann_); }
  void loadIntegrations() {
    runSync(container().notifier(kestrova::integrationsControllerProvider).loadIntegrations());
  }
  bool toasted(const QString& text) const { return toasts_.contains(text); }

  standin::Json ann_;
  std::shared_ptr<ExportSaveDialog> save_;
  QList<QUrl> opened_;
  FakeClock clock_;
  QObject watch_;
  QStringList toasts_;
};

}  // namespace testsupport
