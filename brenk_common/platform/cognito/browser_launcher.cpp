/*
 * Passes web addresses to the desktop's browser; other schemes, such as file, and addresses
 * without one give false.
 */
#include "brenk_common/platform/cognito/browser_launcher.h"

#include <QDesktopServices>

namespace brenk {

bool SystemBrowserLauncher::openUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace brenk
