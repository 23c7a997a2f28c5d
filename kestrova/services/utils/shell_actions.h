#pragma once

#include <QCoroTask>
#include <QUrl>
#include <functional>

#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The browser the shell opens outside addresses with (the wiki); replaceable in tests. Only
// http and https addresses are opened.
brenk::BrowserLauncher& externalBrowser();
void setExternalBrowser(brenk::BrowserLauncher* launcher);  // null restores the system browser
// The wiki's address (a build setting).
QUrl wikiUrl();
// The Fergus support page the Fergus set-up help links to (a build setting).
QUrl fergusSupportUrl();
// Opens the wiki in the browser; when no browser takes it, `notOpened` is given its address.
void openWiki(const std::function<void(const QUrl&)>& notOpened = {});

// Clears the session holder (which records the sign-out on the service), then signs out of the
// identity service. Failures reach the caller.
QCoro::Task<> signOutEverywhere(brenk::ProviderContainer& container);

}  // namespace kestrova
