#include "kestrova/services/utils/shell_actions.h"

#include "brenk_common/providers/auth_controller.h"
#include "build_settings.h"

namespace kestrova {

namespace {
brenk::BrowserLauncher* replacement = nullptr;
}  // namespace

brenk::BrowserLauncher& externalBrowser() {
  static brenk::SystemBrowserLauncher system;
  return replacement ? *replacement : system;
}

void setExternalBrowser(brenk::BrowserLauncher* launcher) { replacement = launcher; }

QUrl wikiUrl() { return QUrl(QString::fromUtf8(brenk::build_settings::kWikiUrl)); }

QUrl fergusSupportUrl() { return QUrl(QString::fromUtf8(brenk::build_settings::kFergusSupportUrl)); }

void openWiki(const std::function<void(const QUrl&)>& notOpened) {
  const QUrl url = wikiUrl();
  if (!url.isValid() || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))) return;
  if (!externalBrowser().openUrl(url) && notOpened) notOpened(url);
}

QCoro::Task<> signOutEverywhere(brenk::ProviderContainer& container) {
  // The session holder first: it records the sign-out on the service while the session's token
  // is still valid. The identity service's sign-out then ends the session itself (its event
  // finds nobody signed in).
  brenk::AuthController& session = container.notifier(brenk::authControllerProvider);
  QPointer<brenk::CognitoAuth> client = session.signInClient();
  co_await session.signOut();
  if (client) co_await client->signOut();
}

}  // namespace kestrova
