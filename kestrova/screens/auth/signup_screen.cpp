#include "kestrova/screens/auth/signup_screen.h"

#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "kestrova/screens/auth/custom_sign_up_form.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Usage events are log records: "Analytics: " + event + " tracked" with the "event" property.
void trackEvent(const QString& event, brenk::Json properties = brenk::Json::object()) {
  properties["event"] = event.toStdString();
  brenk::logInfo(QStringLiteral("Analytics: ") + event + QStringLiteral(" tracked"), properties);
}

}  // namespace

SignupScreen::SignupScreen(QPointer<brenk::CognitoAuth> client, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("signupScreen"));
  if (!client) client = brenk::globalProviderContainer().notifier(brenk::authControllerProvider).signInClient();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  form_ = new CustomSignUpForm(
      client, [this](const QString& email) { signUpComplete(email); }, [this] { go(QStringLiteral("/login")); }, this);
  root->addWidget(form_);
}

void SignupScreen::signUpComplete(const QString& email) {
  Q_UNUSED(email);  // the address is not part of the usage record
  trackEvent(QStringLiteral("sign_up"), brenk::Json{{"method", "email"}});
  trackEvent(QStringLiteral("google_ads_conversion"));
  showInfoToast(this, QStringLiteral("Account created successfully! Please check your email to verify your account."));
  QPointer<SignupScreen> self(this);
  QTimer::singleShot(2000, this, [self] {
    if (self) self->go(QStringLiteral("/login"));
  });
}

void SignupScreen::go(const QString& path) {
  emit navigationRequested(path);
  if (navigation_.go) navigation_.go(path);
}

}  // namespace kestrova
