#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/sign_in_flow.h"
#include "brenk_common/navigation/screen_navigation.h"

namespace brenk {
class SharedLoginScreen;
}

namespace kestrova {

// The page at "/login": the shared sign-in frame with the program's texts, logo, taglines and
// fixed sign-in theme, its own sign-up and confirmation forms, and after sign-in a waiting view
// that takes the user on to the landing location (once at once, and once more 2 s later if the
// location is still "/login"). The waiting view is made once; a change of the session changes its
// text in place. A change while the page is hidden (the router has already put the next page in
// its place) is shown when the page shows again, not laid out unseen.
class LoginScreen : public QWidget {
  Q_OBJECT

 public:
  // A null client: the session holder's sign-in client.
  explicit LoginScreen(QPointer<brenk::CognitoAuth> client = {}, QWidget* parent = nullptr);
  ~LoginScreen() override;

  static const QStringList& taglines();

  void setNavigation(brenk::ScreenNavigation navigation) { navigation_ = std::move(navigation); }
  // Where a signed-in user is taken ("/dashboard" unless the router gives another landing).
  void setLandingPath(const QString& path) { landingPath_ = path; }
  const QString& landingPath() const { return landingPath_; }

  brenk::SignInFlow& flow() const { return *flow_; }
  brenk::SharedLoginScreen* frame() const { return frame_; }
  bool fallbackPending() const { return fallback_.isActive(); }

 protected:
  void showEvent(QShowEvent* event) override;

 signals:
  // The user is signed in and the screen asks to go to the landing location.
  void navigationRequested(const QString& path);

 private:
  QWidget* buildAuthenticatedChild(QWidget* parent);
  // Shows the session's state on the waiting page.
  void onUserState();
  void navigateNow();
  void fallbackFired();

  brenk::SignInFlow* flow_;
  brenk::SharedLoginScreen* frame_;
  brenk::ScreenNavigation navigation_;
  QString landingPath_ = QStringLiteral("/dashboard");
  QTimer fallback_;
  brenk::ProviderSubscription userSubscription_;
  // The waiting page's ring and text (gone with the signed-in view).
  QPointer<QWidget> waitingRing_;
  QPointer<QLabel> waitingText_;
  // Whether the session changed while the page was hidden.
  bool changedWhileHidden_ = false;
};

}  // namespace kestrova
