/*
 * Hosts the sign-up form as a page of its own; a completed sign-up is recorded with analytics,
 * announced in a toast and followed by a move to the login page.
 */
#include "kestrova/screens/auth/signup_screen.h"

#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "kestrova/screens/auth/custom_sign_up_form.h"
#include "kestrova/services/analytics_service.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

SignupScreen::SignupScreen(QPointer<brenk::CognitoAuth> client, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("signupScreen"));
  // A given client takes precedence over the session's.
  if (!client) client = brenk::globalProviderContainer().notifier(brenk::authControllerProvider).signInClient();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  form_ = new CustomSignUpForm(
      client, [this](const QString& email) { signUpComplete(email); }, [this] { go(QStringLiteral("/login")); }, this);
  root->addWidget(form_);
}

void SignupScreen::signUpComplete(const QString& email) {
  AnalyticsService::instance().trackSignUp(email);
  AnalyticsService::instance().trackGoogleAdsConversion();
  showInfoToast(this, QStringLiteral("Account created successfully! Please check your email to verify your account."));
  QPointer<SignupScreen> self(this);
  // The 2 s leave time to read the toast. With the page as its context, the timer does not fire
  // once the page is destroyed.
  QTimer::singleShot(2000, this, [self] {
    if (self) self->go(QStringLiteral("/login"));
  });
}

// Both the signal and the router function receive the path, so a receiver wired to both is asked
// twice.
void SignupScreen::go(const QString& path) {
  emit navigationRequested(path);
  if (navigation_.go) navigation_.go(path);
}

}  // namespace kestrova
