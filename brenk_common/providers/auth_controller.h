#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/api/api_retry.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/models/user.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/cognito/shared_operation.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/date_time.h"

namespace brenk {

// The profile fields the settings screens change; the three texts are always sent.
// A password change the identity service refused: the text "Failed to change password: " and the
// service's message, with the service's name of the error kept beside it.
class PasswordChangeError : public Error {
 public:
  PasswordChangeError(QString message, QString serviceType) : Error(std::move(message)), serviceType_(std::move(serviceType)) {}
  const QString& serviceType() const { return serviceType_; }

 private:
  QString serviceType_;
};

struct ProfileUpdate {
  QString firstName;
  QString lastName;
  QString telephone;
  std::optional<QString> address;
  std::optional<QString> description;
  std::optional<QString> country;
  std::optional<QString> postCode;
  std::optional<QString> taxNumber;
  std::optional<double> labourRate;
  std::optional<double> marginRate;
  std::optional<double> materialRate;
  std::optional<double> taxRate;
  std::optional<QString> taxName;
  std::optional<QString> currency;
  std::optional<QString> currencySymbol;
};

// The one holder of the signed-in user: the service's record of whoever is signed in (null when
// nobody is), a copy of the sign-in identity, and a cache of the access token. It loads the
// record after sign-in (creating it on the first one), follows the sign-in client's events,
// clears everything on sign-out, and then resets every holder of the user in its container so
// the next user sees nothing of the previous one.
class AuthController : public AsyncController<std::shared_ptr<User>> {
  Q_OBJECT

 public:
  struct Options {
    // Session fetches of getAccessToken: this many tries, waiting `retryDelay` times the try's
    // number after each failed one.
    int tokenAttempts = 10;
    std::chrono::milliseconds retryDelay{500};
    // The waits between a REST client's attempts (real timers when empty).
    RetrySleeper sleeper;
    // The waits between getAccessToken's session fetches (real timers when empty).
    RetrySleeper tokenRetrySleeper;
  };
  using LoginTrackingCallback = std::function<QCoro::Task<>()>;

  AuthController(QPointer<CognitoAuth> signIn, Options options);
  ~AuthController() override;

  QCoro::Task<std::shared_ptr<User>> build(Ref& ref) override;

  std::shared_ptr<User> currentUser() const;
  const std::optional<QString>& cognitoId() const { return cognitoId_; }
  const std::optional<QString>& email() const { return email_; }
  const std::optional<QString>& givenName() const { return givenName_; }
  const std::optional<QString>& familyName() const { return familyName_; }
  const std::optional<QString>& cachedToken() const { return cachedToken_; }
  const std::optional<DateTime>& tokenExpiry() const { return tokenExpiry_; }
  QString firstName() const { return givenName_.value_or(QString()); }
  QString lastName() const { return familyName_.value_or(QString()); }
  // Given and family name joined by a blank, trimmed; empty when both are absent.
  QString name() const;
  QPointer<CognitoAuth> signInClient() const { return signIn_; }

  // The cached access token while it has more than 10 minutes left, otherwise a fresh one from
  // the sign-in client (up to `tokenAttempts` tries). A signed-out failure (AuthError SignedOut)
  // is raised at once, unchanged; other failures as "Failed to get access token: …". `quiet`
  // writes no log record (the log relay).
  QCoro::Task<QString> getAccessToken(bool forceRefresh = false, bool quiet = false);

  // Restores an existing sign-in at start-up; never fails.
  QCoro::Task<> initializeFromSession();
  // Follows the sign-in client's events ("SIGNED_IN", "SIGNED_OUT", "SESSION_EXPIRED").
  void setupAuthListener();
  void setLoginTrackingCallback(LoginTrackingCallback callback) { loginTrackingCallback_ = std::move(callback); }
  // Records the sign-out and clears the holder; the sign-in client's own sign-out is the
  // caller's (the "SIGNED_OUT" event also ends here).
  QCoro::Task<> signOut();

  // Account operations.
  QCoro::Task<> changePassword(QString currentPassword, QString newPassword);
  QCoro::Task<> updateProfile(ProfileUpdate update);
  QCoro::Task<> deleteOwnAccount();
  // Whether either token lists the maker's administrator group. The token is read, not
  // checked: the answer only decides what the screens offer; the service decides what is
  // allowed. Never fails.
  QCoro::Task<bool> isBrenkAdmin();

  // The client of the account deletion, once made.
  std::shared_ptr<HttpClientWrapper> accountClient() const { return accountClient_; }

  // Whether a failure says that nobody is signed in (or the refresh token expired).
  static bool isSignedOutFailure(std::exception_ptr error);

 signals:
  // The session's access token is another one than before (a sign-in or a refresh).
  void accessTokenChanged(const QString& token);

 private:
  QCoro::Task<> refreshUserFromCognito();
  QCoro::Task<bool> loadFromCognito();
  QCoro::Task<> refreshUser();
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> bootstrapHttpClient();
  QCoro::Task<QString> refreshTokenForApiClients();
  QCoro::Task<> trackLogoutActivity();
  void clearUserStateOnly();
  void clearIdentity();
  // Caches the token; a different one than before is announced.
  void rememberToken(const QString& token);
  // Sets the state; when the user it shows is no longer the one shown before, every holder of
  // the user in the container starts over.
  void publish(AsyncValue<std::shared_ptr<User>> value);
  // The error state keeps the user that is still signed in (a failed profile update does not
  // sign anybody out).
  void setError(std::exception_ptr error);
  QCoro::Task<> handleAuthEvent(QString name);
  std::shared_ptr<HttpClientWrapper> makeClient(QMap<QString, QString> headers, std::optional<QString> initialToken);

  QPointer<CognitoAuth> signIn_;
  Options options_;
  std::optional<QString> cognitoId_;
  std::optional<QString> email_;
  std::optional<QString> givenName_;
  std::optional<QString> familyName_;
  std::optional<QString> cachedToken_;
  std::optional<DateTime> tokenExpiry_;
  LoginTrackingCallback loginTrackingCallback_;
  std::shared_ptr<HttpClientWrapper> accountClient_;
  SharedOperation<bool> userLoad_;
  // The id of the last user whose record the holder showed; another one resets the holders.
  std::optional<QString> shownUserId_;
};

// The sign-in client and options the session holder is made with. Start-up configures it
// before the container is created; tests configure their own.
void configureAuthController(QPointer<CognitoAuth> signIn, AuthController::Options options = {});

extern const ControllerProvider<AuthController> authControllerProvider;

}  // namespace brenk
