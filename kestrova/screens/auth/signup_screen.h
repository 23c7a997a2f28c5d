#pragma once

#include <QPointer>
#include <QWidget>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "kestrova/screens/auth/login_screen.h"

namespace kestrova {

class CustomSignUpForm;

// The page at "/signup": the sign-up form in the program's own theme. A finished sign-up is
// counted through `AnalyticsService` (the sign-up with the new user's e-mail, then the ads
// conversion), announced with a toast, and 2 s later (if the page is still shown) the page goes
// to "/login"; "Sign in" goes there at once.
class SignupScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SignupScreen(QPointer<brenk::CognitoAuth> client = {}, QWidget* parent = nullptr);

  void setNavigation(brenk::ScreenNavigation navigation) { navigation_ = std::move(navigation); }
  CustomSignUpForm* form() const { return form_; }

 signals:
  void navigationRequested(const QString& path);

 private:
  void signUpComplete(const QString& email);
  void go(const QString& path);

  CustomSignUpForm* form_;
  brenk::ScreenNavigation navigation_;
};

}  // namespace kestrova
