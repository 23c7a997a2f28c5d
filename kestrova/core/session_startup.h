#pragma once

#include <QCoroTask>
#include <memory>

#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/secure_store/deferred_secure_store.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The sign-in client of the run with the store and browser it uses.
struct SignInServices {
  std::unique_ptr<brenk::DeferredSecureStore> store;
  std::unique_ptr<brenk::BrowserLauncher> browser;
  std::unique_ptr<brenk::CognitoAuth> auth;
};

// Makes the sign-in client from the configuration over the secure store of the run and hands it
// to the session holder and to the direct requests. The store (the credential store, or memory
// for this run when it is unavailable) opens when it is first used or opened, not here. A
// failure is logged and gives null: the program starts signed out.
QCoro::Task<std::unique_ptr<SignInServices>> startSignInServices();

// The sign-in client's settings for this run: tokens are renewed a little before the REST
// client would call them expired.
brenk::CognitoAuth::Settings signInSettings();

// Subscribes to the front-end log relay for the whole run.
brenk::ProviderSubscription attachFrontendLogRelay(brenk::ProviderContainer& container);

// After the first frame: follows the sign-in events and restores a saved sign-in.
QCoro::Task<> restoreSignIn(brenk::ProviderContainer& container);

}  // namespace kestrova
