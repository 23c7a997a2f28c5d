/*
 * Keeps one user's sign-in session: loads it from the store, refreshes its tokens and gets AWS
 * credentials with them. Methods that need the session first wait for ensureLoaded, directly or
 * through tokens(). A session begins in startSession and ends in endSession, and both raise
 * generation_; a coroutine that noted the number before waiting compares it afterwards and drops
 * its result if the session has changed. Since the object may also be deleted during a wait, many
 * coroutines hold a QPointer to it and test it before touching members again.
 */
#include "brenk_common/platform/cognito/cognito_auth.h"

#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/platform/cognito/auth_error.h"

namespace brenk {

namespace {

AuthError signedOutError() {
  return AuthError(AuthErrorKind::SignedOut, QStringLiteral("No user is signed in."));
}

AuthError goneError() { return AuthError(AuthErrorKind::SignedOut, QStringLiteral("The sign-in client was closed.")); }

QString claimText(const Json& claims, const char* key) {
  auto it = claims.find(key);
  return it != claims.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A password failure reads as one; other failures pass unchanged.
std::exception_ptr asPasswordFailure(std::exception_ptr error) {
  // An exception_ptr can be looked into only by throwing it again; the message and service type
  // are kept.
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& e) {
    if (e.kind() == AuthErrorKind::NotAuthorized) {
      return std::make_exception_ptr(AuthError(AuthErrorKind::WrongPassword, e.message(), e.serviceType()));
    }
  } catch (...) {
  }
  return error;
}

}  // namespace

// Prefers the tokens, then the stored reason for their absence, and reports signed out when there
// is neither.
CognitoTokens AuthSession::userPoolTokens() const {
  if (tokens) return *tokens;
  if (tokensError) std::rethrow_exception(tokensError);
  throw signedOutError();
}

CognitoAuth::Settings CognitoAuth::settingsFromConfig(const ConfigValues& config) {
  Settings s;
  s.userPool.endpoint = config.userPoolEndpoint;
  s.userPool.userPoolId = config.userPoolId;
  s.userPool.clientId = config.userPoolClientId;
  s.identityPool.endpoint = config.identityEndpoint;
  s.identityPool.identityPoolId = config.identityPoolId;
  s.identityPool.region = config.awsRegion;
  s.identityPool.userPoolId = config.userPoolId;
  s.hostedUi.domain = config.hostedUiDomain;
  s.hostedUi.clientId = config.userPoolClientId;
  s.hostedUi.redirectUri = QUrl(config.redirectSignIn);
  return s;
}

// A network given by the caller is used but not owned; ownNetwork_ is filled only when none is
// given. network_ has to be settled before the three clients that take it.
CognitoAuth::CognitoAuth(Settings settings, SecureStore* store, BrowserLauncher* browser,
                         QNetworkAccessManager* network, const Clock* clock, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      store_(store),
      ownNetwork_(network ? nullptr : std::make_unique<NetworkAccessManager>()),
      network_(network ? network : ownNetwork_.get()),
      clock_(clock),
      userPool_(network_, settings_.userPool),
      identity_(network_, settings_.identityPool),
      hostedUi_(network_, browser, settings_.hostedUi) {}

CognitoAuth::~CognitoAuth() = default;

void CognitoAuth::emitEvent(const char* name) {
  const QString text = QLatin1String(name);
  // The session's listeners hear first: the account's load sends its requests before the pages
  // that follow the sign-in's step are made again, and waits for its answers while they are.
  emit authEvent(text);
  if (text == QLatin1String(kSignedIn)) emit signedIn();
  if (text == QLatin1String(kSignedOut)) emit signedOut();
  if (text == QLatin1String(kSessionExpired)) emit sessionExpired();
}

// With a margin of 300 s, tokens with 200 s left are refreshed already. Both tokens must outlast
// the limit, and one that is unreadable or has no expiry counts as expired.
bool CognitoAuth::needsRefresh(const CognitoTokens& tokens) const {
  const DateTime limit = (clock_ ? *clock_ : Clock::global()).now().addSeconds(settings_.refreshMargin.count());
  for (const QString* token : {&tokens.accessToken, &tokens.idToken}) {
    try {
      const auto expiry = jwt::expiry(*token);
      if (!expiry || *expiry <= limit) return true;
    } catch (const Error&) {
      return true;
    }
  }
  return false;
}

// ---- the stored session

QCoro::Task<bool> CognitoAuth::ensureLoaded() {
  if (loaded_) co_return true;
  co_return co_await loading_.join([this] { return load(); });
}

QCoro::Task<bool> CognitoAuth::load() {
  QPointer<CognitoAuth> self(this);
  const quint64 generation = generation_;
  std::optional<QString> session;
  std::optional<QString> identityId;
  try {
    session = co_await store_->read(QLatin1String(kSessionKey));
    if (self) identityId = co_await store_->read(QLatin1String(kIdentityKey));
  } catch (const Error&) {
    // An unreadable store is an empty one: the user signs in again.
    session.reset();
  }
  if (!self) co_return false;
  // Set even when the store could not be read, so it is not asked again.
  loaded_ = true;
  if (generation != generation_ || !session) co_return true;  // a sign-in or sign-out came first
  try {
    const Json stored = json::parse(session->toUtf8());
    CognitoTokens tokens{QString::fromStdString(stored.at("accessToken").get<std::string>()),
                         QString::fromStdString(stored.at("idToken").get<std::string>()),
                         QString::fromStdString(stored.at("refreshToken").get<std::string>())};
    // Without a refresh token the session could not be renewed, so the entry is ignored.
    if (!tokens.refreshToken.isEmpty()) tokens_ = tokens;
  } catch (const Json::exception&) {
    // A damaged entry is no session.
  } catch (const FormatError&) {
  }
  if (tokens_ && identityId) identityId_ = *identityId;
  co_return true;
}

QCoro::Task<> CognitoAuth::persist() {
  if (!tokens_) co_return;
  // Built before the first wait, so the three tokens written belong together even if tokens_
  // changes meanwhile.
  const Json session{{"accessToken", tokens_->accessToken.toStdString()},
                     {"idToken", tokens_->idToken.toStdString()},
                     {"refreshToken", tokens_->refreshToken.toStdString()}};
  try {
    co_await store_->write(QLatin1String(kVersionKey), QLatin1String(kStoreVersion));
    co_await store_->write(QLatin1String(kSessionKey), QString::fromStdString(session.dump()));
  } catch (const Error&) {
    // Without a working store the session lasts for this run only.
  }
}

QCoro::Task<> CognitoAuth::startSession(CognitoTokens tokens) {
  QPointer<CognitoAuth> self(this);
  // The fields change before the first wait, so that other coroutines do not see new tokens beside
  // the identity or credentials of the previous user.
  ++generation_;
  loaded_ = true;
  tokens_ = std::move(tokens);
  identityId_.clear();
  credentials_.reset();
  try {
    co_await store_->remove(QLatin1String(kIdentityKey));
  } catch (const Error&) {
  }
  if (!self) co_return;
  co_await persist();
  if (!self) co_return;
  emitEvent(kSignedIn);
}

QCoro::Task<> CognitoAuth::endSession(bool expired) {
  QPointer<CognitoAuth> self(this);
  // Noted before the reset: ending a session that does not exist still clears the store but sends
  // no event.
  const bool hadSession = tokens_.has_value();
  ++generation_;
  loaded_ = true;
  tokens_.reset();
  identityId_.clear();
  credentials_.reset();
  try {
    co_await store_->remove(QLatin1String(kSessionKey));
    co_await store_->remove(QLatin1String(kIdentityKey));
  } catch (const Error&) {
  }
  if (!self || !hadSession) co_return;
  emitEvent(expired ? kSessionExpired : kSignedOut);
}

// ---- session and refresh

QCoro::Task<AuthSession> CognitoAuth::fetchAuthSession(bool forceRefresh) {
  QPointer<CognitoAuth> self(this);
  // Failures are put into the session instead of being thrown, so a caller can tell signed out
  // from signed in but offline.
  AuthSession session;
  co_await ensureLoaded();
  if (!self) {
    session.tokensError = std::make_exception_ptr(goneError());
    co_return session;
  }
  if (!tokens_) {
    session.tokensError = std::make_exception_ptr(signedOutError());
    co_return session;
  }
  session.signedIn = true;
  if (!forceRefresh && !needsRefresh(*tokens_)) {
    session.tokens = tokens_;
    co_return session;
  }
  try {
    session.tokens = co_await refreshShared();
  } catch (...) {
    session.tokensError = std::current_exception();
    try {
      throw;
    } catch (const AuthError& e) {
      // Only the kind SignedOut clears the flag; after a network failure signedIn stays true with
      // tokensError set.
      if (e.kind() == AuthErrorKind::SignedOut) session.signedIn = false;
    } catch (...) {
    }
  }
  co_return session;
}

QCoro::Task<CognitoTokens> CognitoAuth::tokens(bool forceRefresh) {
  const AuthSession session = co_await fetchAuthSession(forceRefresh);
  co_return session.userPoolTokens();
}

QCoro::Task<CognitoTokens> CognitoAuth::refreshShared() {
  return refreshing_.join([this] { return refreshOnce(); });
}

QCoro::Task<CognitoTokens> CognitoAuth::refreshOnce() {
  QPointer<CognitoAuth> self(this);
  if (!tokens_) throw signedOutError();
  const quint64 generation = generation_;
  // The failure is carried out of the handler because co_await is not allowed inside a catch block
  // and endSession has to be awaited.
  std::exception_ptr failure;
  bool expired = false;
  CognitoTokens fresh;
  try {
    fresh = co_await userPool_.refresh(tokens_->refreshToken);
  } catch (const AuthError& e) {
    failure = std::current_exception();
    expired = e.kind() == AuthErrorKind::SignedOut;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) throw goneError();
  // Checked before the failure, so that a late refusal for an old session cannot end a new one. If
  // 3 was noted and a sign-out made it 4, fresh tokens are dropped as well.
  if (generation != generation_) throw signedOutError();  // signed out or in again meanwhile
  if (failure) {
    if (expired) co_await endSession(true);
    std::rethrow_exception(failure);
  }
  // generation_ stays as it is: the session goes on, and a fetchCredentials under way still passes
  // its checks.
  tokens_ = fresh;
  co_await persist();
  co_return fresh;
}

QCoro::Task<CurrentUser> CognitoAuth::currentUser() {
  const CognitoTokens current = co_await tokens();
  // The names come from the ID token itself, so no request is made unless the tokens need a
  // refresh.
  const Json claims = jwt::payload(current.idToken);
  CurrentUser user;
  user.userId = claimText(claims, "sub");
  user.username = claimText(claims, "cognito:username");
  if (user.username.isEmpty()) user.username = user.userId;
  co_return user;
}

QCoro::Task<UserAttributes> CognitoAuth::userAttributes() {
  const CognitoTokens current = co_await tokens();
  const PoolUser user = co_await userPool_.getUser(current.accessToken);
  co_return user.attributes;
}

// ---- sign-in and sign-out

QCoro::Task<> CognitoAuth::signIn(QString username, QString password) {
  QPointer<CognitoAuth> self(this);
  co_await ensureLoaded();
  std::exception_ptr failure;
  CognitoTokens fresh;
  try {
    fresh = co_await userPool_.signInWithPassword(username, password);
  } catch (...) {
    failure = asPasswordFailure(std::current_exception());
  }
  if (failure) std::rethrow_exception(failure);
  if (!self) throw goneError();
  co_await startSession(std::move(fresh));
}

QCoro::Task<> CognitoAuth::signInWithHostedUi(QString identityProvider) {
  QPointer<CognitoAuth> self(this);
  co_await ensureLoaded();
  CognitoTokens fresh = co_await hostedUi_.signIn(identityProvider);
  if (!self) throw goneError();
  co_await startSession(std::move(fresh));
}

QCoro::Task<> CognitoAuth::signOut(bool everywhere) {
  QPointer<CognitoAuth> self(this);
  co_await ensureLoaded();
  // tokens() may refresh first, so that the call does not go out with an expired access token. If
  // globalSignOut fails, endSession is not reached and the local session stays.
  if (everywhere && tokens_) {
    const CognitoTokens current = co_await tokens();
    co_await userPool_.globalSignOut(current.accessToken);
  }
  if (!self) co_return;
  co_await endSession(false);
}

QCoro::Task<> CognitoAuth::updatePassword(QString oldPassword, QString newPassword) {
  // Outside the try block, so a failed refresh keeps its own kind; only a refusal of the password
  // change becomes WrongPassword.
  const CognitoTokens current = co_await tokens();
  std::exception_ptr failure;
  try {
    co_await userPool_.changePassword(current.accessToken, oldPassword, newPassword);
  } catch (...) {
    failure = asPasswordFailure(std::current_exception());
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> CognitoAuth::deleteUser() {
  QPointer<CognitoAuth> self(this);
  const CognitoTokens current = co_await tokens();
  // The local session ends only after the service has accepted the deletion; listeners then get
  // the same event as for a sign-out.
  co_await userPool_.deleteUser(current.accessToken);
  if (!self) co_return;
  co_await endSession(false);
}

// This and the next four calls go straight to the user pool: they need no session and start none
// here, so a new user still has to go through signIn.
QCoro::Task<SignUpResult> CognitoAuth::signUp(QString username, QString password, UserAttributes attributes) {
  return userPool_.signUp(username, password, attributes);
}

QCoro::Task<> CognitoAuth::confirmSignUp(QString username, QString code) {
  return userPool_.confirmSignUp(username, code);
}

QCoro::Task<CodeDelivery> CognitoAuth::resendSignUpCode(QString username) {
  return userPool_.resendConfirmationCode(username);
}

QCoro::Task<CodeDelivery> CognitoAuth::resetPassword(QString username) {
  return userPool_.forgotPassword(username);
}

QCoro::Task<> CognitoAuth::confirmResetPassword(QString username, QString code, QString newPassword) {
  return userPool_.confirmForgotPassword(username, code, newPassword);
}

// ---- identity-pool credentials

QCoro::Task<AwsCredentials> CognitoAuth::awsCredentials(bool forceRefresh) {
  co_await ensureLoaded();
  const DateTime limit = (clock_ ? *clock_ : Clock::global()).now().addSeconds(settings_.refreshMargin.count());
  // Cached credentials must outlast the margin: with 300 s, those with 200 s left are fetched
  // again.
  if (!forceRefresh && credentials_ && credentials_->expiration > limit) {
    AwsCredentials cached = *credentials_;  // co_return of the member itself would move it out
    co_return cached;
  }
  // forceRefresh renews the credentials only; fetchCredentials calls tokens() without it.
  co_return co_await fetchingCredentials_.join([this] { return fetchCredentials(); });
}

QCoro::Task<AwsCredentials> CognitoAuth::fetchCredentials() {
  QPointer<CognitoAuth> self(this);
  const CognitoTokens current = co_await tokens();
  if (!self) throw goneError();
  // Noted once the tokens are there; after the identity requests below, a changed number means
  // that the result belongs to a session that is over.
  const quint64 generation = generation_;
  QString identityId = identityId_;
  if (identityId.isEmpty()) {
    identityId = co_await identity_.getId(current.idToken);
    if (!self) throw goneError();
    if (generation != generation_) throw signedOutError();
    // Kept in memory before the write, so a failing store costs no more than another getId in a
    // later run.
    identityId_ = identityId;
    try {
      co_await store_->write(QLatin1String(kIdentityKey), identityId);
    } catch (const Error&) {
    }
  }
  AwsCredentials credentials = co_await identity_.getCredentials(identityId, current.idToken);
  if (!self) throw goneError();
  if (generation != generation_) throw signedOutError();
  // Stored only after the checks, so one user's credentials are not cached for the next.
  credentials_ = credentials;
  co_return credentials;
}

}  // namespace brenk
