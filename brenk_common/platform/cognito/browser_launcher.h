#pragma once

#include <QUrl>

namespace brenk {

// Opens an address in the user's browser. The hosted sign-in goes through it so tests can put
// an HTTP client in the browser's place.
class BrowserLauncher {
 public:
  virtual ~BrowserLauncher() = default;
  // Gives false when no browser took the address.
  virtual bool openUrl(const QUrl& url) = 0;
};

// The system browser (QDesktopServices). Only http and https addresses are opened.
class SystemBrowserLauncher final : public BrowserLauncher {
 public:
  bool openUrl(const QUrl& url) override;
};

}  // namespace brenk
