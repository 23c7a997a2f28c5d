/*
 * Keeps the signed-in user's service record, identity and access token in step with the sign-in
 * client. A start-up restore or a sign-in event runs refreshUserFromCognito, which fetches tokens
 * and attributes through loadFromCognito and then has refreshUser look up or create the record.
 * State changes after build go through publish, which compares user ids to decide whether other
 * holders must start over. Many methods are coroutines during which the controller may be
 * destroyed, so they hold a QPointer to it and test it after waiting, before touching members.
 * configureAuthController must run before the provider makes the controller.
 */
#include "brenk_common/providers/auth_controller.h"

#include "brenk_common/api/service_url.h"
#include "brenk_common/api/api_error.h"
#include "brenk_common/config.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/jwt_utils.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace {

// Carries the constructor arguments to the provider, whose factory function takes none.
struct AuthControllerSetup {
  QPointer<CognitoAuth> signIn;
  AuthController::Options options;
};

// A function-local static is built on first use, so it is ready even if another file's static
// initialisation asks for it early.
AuthControllerSetup& setup() {
  static AuthControllerSetup value;
  return value;
}

// Rethrowing is how the type behind an exception_ptr is found. An ApiError gives its own type
// name; anything else, a null pointer included, stays "Exception".
Json errorTypeProperty(std::exception_ptr error) {
  Json properties = Json::object();
  QString type = QStringLiteral("Exception");
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiError& e) {
    type = e.errorTypeName();
  } catch (...) {
  }
  properties["error_type"] = type.toStdString();
  return properties;
}

// Exact, case-sensitive search where the first match wins. A missing key gives an empty text, so
// callers cannot tell it from an attribute that is present but empty.
QString attribute(const UserAttributes& attributes, const QString& key) {
  for (const auto& [name, value] : attributes) {
    if (name == key) return value;
  }
  return {};
}

std::optional<QString> nonEmpty(const QString& value) {
  if (value.isEmpty()) return std::nullopt;
  return value;
}

// The mapped error as a failure of its own kind.
std::exception_ptr asFailure(const ApiError& error) {
  // raise() throws the concrete error type and current_exception captures it as thrown. Making the
  // pointer straight from the reference would copy only the ApiError part and lose the derived
  // type.
  try {
    error.raise();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// No stack traces are recorded in this build; the text keeps the log's shape.
const QString kNoStackTrace = QStringLiteral("(not recorded)");

// A free coroutine with a by-value QPointer keeps its own copy in the coroutine frame. Written as
// a coroutine lambda, it would depend on the lambda object outliving every suspension.
QCoro::Task<std::optional<QString>> tokenOfAuthController(QPointer<AuthController> self, bool forceRefresh) {
  if (!self) throw StateError(QStringLiteral("The session holder was disposed"));
  co_return co_await self->getAccessToken(forceRefresh);
}

// Whether a JWT's "cognito:groups" claim (a list when present) names the group.
bool tokenListsGroup(const QString& token, const std::string& group) {
  // A token that cannot be parsed, or one without the claim, means "not in the group". A claim of
  // another kind raises instead, which isBrenkAdmin logs and answers with false.
  const std::optional<Json> payload = JwtUtils::parseToken(token);
  if (!payload) return false;
  const auto it = payload->find("cognito:groups");
  if (it == payload->end()) return false;
  if (!it->is_array()) {
    throw TypeError(QStringLiteral("\"cognito:groups\" is not a list but %1").arg(json::kindName(*it)));
  }
  // Entries that are not strings are skipped, and the comparison is case-sensitive.
  for (const Json& entry : *it) {
    if (entry.is_string() && entry.get<std::string>() == group) return true;
  }
  return false;
}

}  // namespace

// The controller takes its own copies when it is made, so a later call does not change one that
// already exists.
void configureAuthController(QPointer<CognitoAuth> signIn, AuthController::Options options) {
  setup().signIn = std::move(signIn);
  setup().options = std::move(options);
}

const ControllerProvider<AuthController> authControllerProvider(
    QStringLiteral("authControllerProvider"),
    [] { return std::make_unique<AuthController>(setup().signIn, setup().options); }, Lifetime::KeepAlive);

AuthController::AuthController(QPointer<CognitoAuth> signIn, Options options)
    : signIn_(std::move(signIn)), options_(std::move(options)) {}

AuthController::~AuthController() = default;

// The first state is known at once: data holding a null user. A record arrives later through
// publish, from initializeFromSession or a sign-in event.
QCoro::Task<std::shared_ptr<User>> AuthController::build(Ref& ref) {
  ref.markUserSource();
  co_return std::shared_ptr<User>();
}

// Two kinds of absence end as null here: a state without data, and data that says nobody is signed
// in. A state that is in error but kept its previous data still gives the user.
std::shared_ptr<User> AuthController::currentUser() const {
  const std::shared_ptr<User>* user = state().valueOrNull();
  return user ? *user : nullptr;
}

// Trimming removes the joining blank when one part is missing: no given name and family name
// "Berg" gives " Berg", then "Berg".
QString AuthController::name() const {
  if (!givenName_ && !familyName_) return {};
  return (givenName_.value_or(QString()) + QLatin1Char(' ') + familyName_.value_or(QString())).trimmed();
}

bool AuthController::isSignedOutFailure(std::exception_ptr error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& e) {
    return e.kind() == AuthErrorKind::SignedOut;
  } catch (...) {
  }
  return false;
}

// The id is copied out before value is moved, because user points into it. For example, nobody to
// "u1" resets the holders, "u1" reloaded as "u1" does not, and "u1" to a loading state without
// data does, since no id is shown then.
void AuthController::publish(AsyncValue<std::shared_ptr<User>> value) {
  const std::shared_ptr<User>* user = value.valueOrNull();
  const std::optional<QString> shown = user && *user ? std::optional<QString>((*user)->id) : std::nullopt;
  // Another user, nobody after a user, or a user after nobody: what holders computed for the
  // previous session (a user's data, or the empty answers given while nobody was signed in)
  // must not stay.
  const bool otherUser = shown != shownUserId_;
  shownUserId_ = shown;
  if (otherUser && !isDetached()) {
    // The callback refers to the local value, so it has to run before publish returns.
    container().resetUserScopedHolders([&] { setState(std::move(value)); });
  } else {
    setState(std::move(value));
  }
}

// Passing the current user along keeps the shown id unchanged, so publish does not reset the other
// holders over an error. With nobody signed in, the error state carries no data at all.
void AuthController::setError(std::exception_ptr error) {
  std::shared_ptr<User> user = currentUser();
  publish(AsyncValue<std::shared_ptr<User>>::error(error, user ? std::optional(user) : std::nullopt));
}

// ---- access token

QCoro::Task<QString> AuthController::getAccessToken(bool forceRefresh, bool quiet) {
  QPointer<AuthController> self(this);
  // The cache is used only when an expiry was recorded with the token; otherwise a session is
  // fetched even though a token is held.
  if (!forceRefresh && cachedToken_ && tokenExpiry_ && !JwtUtils::isTokenExpired(*cachedToken_)) {
    co_return QString(*cachedToken_);
  }
  std::exception_ptr failure;
  std::optional<QString> token;
  // A setting of zero or less still makes one try.
  const int attempts = std::max(1, options_.tokenAttempts);
  for (int attempt = 1; attempt <= attempts && !token; ++attempt) {
    std::exception_ptr tryFailure;
    try {
      if (!signIn_) throw StateError(QStringLiteral("No sign-in client is configured"));
      // Only the first try forces a refresh; later ones take whatever session the client then
      // offers.
      const AuthSession session = co_await signIn_->fetchAuthSession(forceRefresh && attempt == 1);
      token = session.userPoolTokens().accessToken;
    } catch (...) {
      // C++ forbids co_await inside a catch block, so the failure is stored and dealt with after
      // it. The same pattern recurs throughout the coroutines below.
      tryFailure = std::current_exception();
    }
    // The caller expects a token, so a vanished controller is an error here rather than a quiet
    // return. The test must precede the use of options_ below.
    if (!self) throw StateError(QStringLiteral("The session holder was disposed"));
    if (token) break;
    // Waiting cannot bring back a signed-out session. The original exception is rethrown so that
    // callers can still recognise it with isSignedOutFailure.
    if (isSignedOutFailure(tryFailure)) {
      if (!quiet) logWarning(QStringLiteral("🚫 User is signed out (refresh token expired), skipping retries"));
      std::rethrow_exception(tryFailure);
    }
    // The wait grows with each try and also follows the last one: with the defaults, ten failures
    // wait 500, 1000 and so on up to 5000 ms, 27.5 seconds in all before the error is raised.
    const std::chrono::milliseconds wait = options_.retryDelay * attempt;
    if (options_.tokenRetrySleeper) {
      co_await options_.tokenRetrySleeper(wait);
    } else {
      co_await ApiRetry::realSleep(wait);
    }
    if (!self) throw StateError(QStringLiteral("The session holder was disposed"));
  }
  if (!token) {
    failure = std::make_exception_ptr(Error(QStringLiteral("Failed to get access token after %1 retry attempts").arg(attempts)));
    if (!quiet) logError(QStringLiteral("Error getting access token: ") + errorText(failure));
    throw Error(QStringLiteral("Failed to get access token: ") + errorText(failure));
  }
  rememberToken(*token);
  co_return QString(*token);
}

// Forces a new token and wraps a failure in a plain Error, so the signed-out kind is no longer
// recognisable to the caller. Only locals are used after the wait, which is why there is no
// QPointer guard.
QCoro::Task<QString> AuthController::refreshTokenForApiClients() {
  std::exception_ptr failure;
  QString token;
  try {
    token = co_await getAccessToken(true);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("❌ Failed to refresh API access token: ") + errorText(failure));
    throw Error(QStringLiteral("Failed to refresh authentication: ") + errorText(failure));
  }
  co_return token;
}

// ---- clients of the account's own requests

std::shared_ptr<HttpClientWrapper> AuthController::makeClient(QMap<QString, QString> headers,
                                                              std::optional<QString> initialToken) {
  // Both token functions hold this guarded pointer, so a client that outlives the controller gets
  // a StateError instead of calling a dead object.
  QPointer<AuthController> self(this);
  HttpClientWrapper::Options options;
  options.defaultHeaders = std::move(headers);
  options.initialToken = std::move(initialToken);
  options.sleeper = options_.sleeper;
  // Read from options because the parameter has just been moved from. A client given a first token
  // counts as the bootstrap one.
  const bool bootstrap = options.initialToken.has_value();
  // The bootstrap client refreshes on every call of its provider; the account client takes the
  // cached token and forces a new one only when the service refused it.
  TokenFunction provider = [self, bootstrap] { return tokenOfAuthController(self, bootstrap); };
  TokenFunction refresher = [self] { return tokenOfAuthController(self, true); };
  return std::make_shared<HttpClientWrapper>(std::move(provider), std::move(refresher), std::move(options));
}

// Makes a new client for each load, so its headers carry the e-mail of the identity just read. The
// token normally comes from the cache that loadFromCognito has filled.
QCoro::Task<std::shared_ptr<HttpClientWrapper>> AuthController::bootstrapHttpClient() {
  const QString token = co_await getAccessToken();
  co_return makeClient(userEmailHeaders(email_), token);
}

// ---- loading the user

QCoro::Task<> AuthController::refreshUserFromCognito() {
  QPointer<AuthController> self(this);
  // A load asked for while another runs waits for it and then loads again: it may serve a
  // newer sign-in (another user) that the running load did not see.
  if (userLoad_.running()) {
    co_await userLoad_.join([this] { return loadFromCognito(); });
    // The second join uses a member, so the controller must still exist after the first wait.
    if (!self) co_return;
  }
  // The load's result is dropped: loadFromCognito catches its failures and shows them in the
  // state, so callers look at currentUser() afterwards.
  co_await userLoad_.join([this] { return loadFromCognito(); });
}

QCoro::Task<bool> AuthController::loadFromCognito() {
  QPointer<AuthController> self(this);
  std::exception_ptr failure;
  try {
    if (!signIn_) throw StateError(QStringLiteral("No sign-in client is configured"));
    const AuthSession session = co_await signIn_->fetchAuthSession();
    if (!self) co_return false;
    const CognitoTokens tokens = session.userPoolTokens();
    // Cached before the record is loaded, so bootstrapHttpClient can use this token without
    // another session fetch.
    rememberToken(tokens.accessToken);
    const CurrentUser who = co_await signIn_->currentUser();
    if (!self) co_return false;
    const UserAttributes attributes = co_await signIn_->userAttributes();
    if (!self) co_return false;

    // The identity fields are set only after the last fetch and without a suspension between them,
    // so a failed fetch leaves the earlier identity whole.
    cognitoId_ = who.userId;
    const QString mail = attribute(attributes, QStringLiteral("email"));
    email_ = mail.isEmpty() ? who.username : mail;
    givenName_ = nonEmpty(attribute(attributes, QStringLiteral("given_name")));
    familyName_ = nonEmpty(attribute(attributes, QStringLiteral("family_name")));
    // Gives name() something to show: without either name, the user name stands in as the given
    // name.
    if (!givenName_ && !familyName_) givenName_ = who.username;

    // Another person signed in without a sign-out in between: the previous record goes first.
    if (const auto held = currentUser(); held && held->email &&
                                         held->email->compare(*email_, Qt::CaseInsensitive) != 0) {
      // Loading without data makes currentUser() null and resets the holders before the new
      // person's record is requested. Addresses differing only in case, such as "Ann@x" and
      // "ann@x", count as the same person.
      publish(AsyncValue<std::shared_ptr<User>>::loading());
    }
    // Skipped while the same user's record is held, so a reload leaves it visible until the new
    // one arrives.
    if (!currentUser()) publish(AsyncValue<std::shared_ptr<User>>::loading());
    co_await refreshUser();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  // Covers the fetches above, which publish nothing when they fail, as well as refreshUser, which
  // rethrows.
  if (failure) {
    logError(QStringLiteral("Error refreshing user from Cognito: ") + errorText(failure), errorTypeProperty(failure));
    setError(failure);
    co_return false;
  }
  co_return true;
}

QCoro::Task<> AuthController::refreshUser() {
  QPointer<AuthController> self(this);
  if (!email_) throw Error(QStringLiteral("No email available"));
  // A local copy, because a sign-out during the waits below clears email_.
  const QString email = *email_;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<HttpClientWrapper> client = co_await bootstrapHttpClient();
    std::shared_ptr<User> user = co_await User::getByEmail(email, client);
    if (!self) co_return;
    if (!user) {
      // First sign-in: the service's record is made from the sign-in attributes.
      const UserAttributes attributes = co_await signIn_->userAttributes();
      if (!self) co_return;
      // Attribute names are lowered to match the lower-case names in the table below, so
      // "Custom:Country" is found as "custom:country".
      QMap<QString, QString> lower;
      for (const auto& [name, value] : attributes) lower.insert(name.toLower(), value);
      Json fields = Json::object();
      fields["cognitoId"] = cognitoId_ ? Json(cognitoId_->toStdString()) : Json();
      fields["email"] = email_.value_or(QString()).toStdString();
      const std::pair<const char*, const char*> optional[] = {
          {"firstName", "given_name"},       {"lastName", "family_name"}, {"telephone", "phone_number"},
          {"address", "address"},            {"country", "custom:country"}, {"postCode", "custom:postcode"},
          {"taxNumber", "custom:taxnumber"},
      };
      for (const auto& [key, attr] : optional) {
        const QString value = lower.value(QString::fromLatin1(attr));
        // Empty or missing attributes are left out of the request rather than sent as empty texts.
        if (!value.isEmpty()) fields[key] = value.toStdString();
      }
      user = co_await User::create(std::move(fields), client);
      if (!self) co_return;
    }
    Json properties = Json::object();
    properties["user_id"] = user->id.toStdString();
    properties["email"] = user->email.value_or(QStringLiteral("unknown")).toStdString();
    logInfo(QStringLiteral("User data loaded successfully"), properties);
    publish(AsyncValue<std::shared_ptr<User>>::data(user));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error refreshing user: ") + errorText(failure), errorTypeProperty(failure));
    if (self) setError(failure);
    // Rethrown even though the state already shows the error: updateProfile needs it to tell its
    // own caller.
    std::rethrow_exception(failure);
  }
}

QCoro::Task<> AuthController::initializeFromSession() {
  QPointer<AuthController> self(this);
  std::exception_ptr failure;
  try {
    if (!signIn_) throw StateError(QStringLiteral("No sign-in client is configured"));
    const AuthSession session = co_await signIn_->fetchAuthSession();
    // Having no session is a normal start, so the state is left alone and nothing is logged.
    if (!self || !session.signedIn) co_return;
    // Taken before the load so that the activity is recorded only when this call turned "nobody"
    // into a user, not when a record was already there.
    const bool hadUser = currentUser() != nullptr;
    co_await refreshUserFromCognito();
    if (!self) co_return;
    const std::shared_ptr<User> user = currentUser();
    if (!hadUser && user) {
      // Handled apart from the outer failure: the session counts as restored even if the activity
      // could not be saved.
      std::exception_ptr recordFailure;
      try {
        Json activity = Json::object();
        activity["action"] = "USER_LOGGED_IN";
        activity["description"] = "User session restored from existing Cognito session";
        co_await user->createActivity(std::move(activity));
      } catch (...) {
        recordFailure = std::current_exception();
      }
      if (recordFailure) {
        logWarning(QStringLiteral("⚠️ Failed to save session restore activity to Dgraph: ") + errorText(recordFailure));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logError(QStringLiteral("Failed to initialize from existing session: ") + errorText(failure));
}

// ---- events

void AuthController::setupAuthListener() {
  // Without a client nothing is connected, and a later call is needed. Each call adds a
  // connection, so calling this twice would handle every event twice.
  if (!signIn_) return;
  QPointer<AuthController> self(this);
  // Passing this as context ends the connection when the controller is destroyed. The handler is a
  // coroutine, so it is spawned and the emitting client does not wait for it.
  QObject::connect(signIn_.data(), &CognitoAuth::authEvent, this, [self](const QString& name) {
    if (self) spawn(self->handleAuthEvent(name));
  });
}

QCoro::Task<> AuthController::handleAuthEvent(QString name) {
  QPointer<AuthController> self(this);
  if (name == QLatin1String(CognitoAuth::kSignedIn)) {
    logInfo(QStringLiteral("User signed in via Hub event"));
    co_await refreshUserFromCognito();
    if (!self) co_return;
    Json properties = Json::object();
    properties["source"] = "hub_event";
    properties["email"] = email_.value_or(QStringLiteral("unknown")).toStdString();
    logInfo(QStringLiteral("Hub SIGNED_IN: User logged in successfully"), properties);
    // Spawned rather than awaited, so tracking does not hold up the event handling.
    if (loginTrackingCallback_) spawn(loginTrackingCallback_());
  } else if (name == QLatin1String(CognitoAuth::kSignedOut)) {
    logInfo(QStringLiteral("User signed out via Hub event"));
    co_await signOut();
  } else if (name == QLatin1String(CognitoAuth::kSessionExpired)) {
    logWarning(QStringLiteral("Session expired, refreshing API access token"));
    std::exception_ptr failure;
    try {
      co_await refreshTokenForApiClients();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    // Whatever the cause, a token that could not be renewed ends the session here.
    if (failure) {
      logError(QStringLiteral("Error refreshing token: ") + errorText(failure));
      co_await signOut();
    }
  }
}

// ---- sign-out

QCoro::Task<> AuthController::trackLogoutActivity() {
  // Works only while the user is still held, so it must run before the state is cleared. The
  // shared pointer keeps the record alive during the request even if the holder drops it
  // meanwhile.
  const std::shared_ptr<User> user = currentUser();
  if (!user) co_return;
  std::exception_ptr failure;
  try {
    Json activity = Json::object();
    activity["action"] = "USER_LOGGED_OUT";
    activity["description"] = "User logged out";
    co_await user->createActivity(std::move(activity));
    logInfo(QStringLiteral("Logout activity saved through Go API"));
  } catch (...) {
    failure = std::current_exception();
  }
  // Only a warning, so a failed record never stops signOut from clearing the user.
  if (failure) logWarning(QStringLiteral("Failed to save logout activity through Go API: ") + errorText(failure));
}

void AuthController::rememberToken(const QString& token) {
  // An empty cache differs from any token, so the first one after a sign-out is announced too. The
  // cache is updated before the signal, so receivers that read cachedToken() see the new value.
  const bool changed = cachedToken_ != token;
  cachedToken_ = token;
  tokenExpiry_ = JwtUtils::getExpirationTime(token);
  if (changed) emit accessTokenChanged(token);
}

// Leaves shownUserId_ alone: publish needs the old id to notice that the user has gone.
void AuthController::clearIdentity() {
  cachedToken_.reset();
  tokenExpiry_.reset();
  cognitoId_.reset();
  email_.reset();
  givenName_.reset();
  familyName_.reset();
}

// The identity goes first, so holders that start over during publish cannot pick up the old token
// or e-mail. Data with a null user means "nobody", unlike a loading state.
void AuthController::clearUserStateOnly() {
  clearIdentity();
  publish(AsyncValue<std::shared_ptr<User>>::data(nullptr));
}

QCoro::Task<> AuthController::signOut() {
  QPointer<AuthController> self(this);
  // The activity goes out first because it needs the user. On a repeated sign-out there is none,
  // so nothing is recorded twice.
  co_await trackLogoutActivity();
  if (self) clearUserStateOnly();
}

// ---- account operations

QCoro::Task<> AuthController::changePassword(QString currentPassword, QString newPassword) {
  if (!signIn_) throw StateError(QStringLiteral("No sign-in client is configured"));
  // Only an AuthError is kept and translated; any other failure passes to the caller unchanged.
  std::optional<AuthError> refused;
  try {
    co_await signIn_->updatePassword(currentPassword, newPassword);
  } catch (const AuthError& e) {
    refused = e;
  }
  if (refused) {
    logError(QStringLiteral("Error changing password: ") + refused->toString());
    throw PasswordChangeError(QStringLiteral("Failed to change password: ") + refused->message(), refused->serviceType());
  }
}

QCoro::Task<> AuthController::updateProfile(ProfileUpdate update) {
  QPointer<AuthController> self(this);
  const std::shared_ptr<User> user = currentUser();
  if (!user) throw Error(QStringLiteral("User not logged in"));
  Json fields = Json::object();
  fields["firstName"] = update.firstName.toStdString();
  fields["lastName"] = update.lastName.toStdString();
  fields["telephone"] = update.telephone.toStdString();
  json::putString(fields, "address", update.address);
  json::putString(fields, "description", update.description);
  json::putString(fields, "country", update.country);
  json::putString(fields, "postCode", update.postCode);
  json::putString(fields, "taxNumber", update.taxNumber);
  json::putValue(fields, "labourRate", update.labourRate);
  json::putValue(fields, "marginRate", update.marginRate);
  json::putValue(fields, "materialRate", update.materialRate);
  json::putValue(fields, "taxRate", update.taxRate);
  json::putString(fields, "taxName", update.taxName);
  json::putString(fields, "currency", update.currency);
  json::putString(fields, "currencySymbol", update.currencySymbol);
  std::exception_ptr failure;
  try {
    User::UpdateInput input;
    input.setInput = std::move(fields);
    co_await user->update(std::move(input));
    if (!self) co_return;
    // Reloads the record by e-mail, so the state shows what the service stored rather than the
    // values sent.
    co_await refreshUser();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  logError(QStringLiteral("Error updating profile: ") + errorText(failure) + QStringLiteral(", ") + kNoStackTrace);
  const std::shared_ptr<const ApiError> mapped = ApiErrorHandler::handleException(failure);
  // Replaces the raw error that refreshUser may have published, so the state and the caller get
  // the same mapped kind. The user stays signed in.
  if (self) setError(asFailure(*mapped));
  mapped->raise();
}

QCoro::Task<> AuthController::deleteOwnAccount() {
  QPointer<AuthController> self(this);
  std::exception_ptr failure;
  try {
    // Made on first use without a first token, so it starts from the cached one. After a failed
    // deletion it is kept for the next try.
    if (!accountClient_) accountClient_ = makeClient({}, std::nullopt);
    // This copy keeps the client alive through the request, even if the member is reset meanwhile.
    const std::shared_ptr<HttpClientWrapper> client = accountClient_;
    const QString requestUrl = apiUrl({"account"});
    co_await client->del(requestUrl, std::nullopt,
                         QStringLiteral("deleteOwnAccount"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // On failure the user and the sign-in stay as they were; only the error is added to the state.
  if (failure) {
    logError(QStringLiteral("Error deleting account: ") + errorText(failure));
    const std::shared_ptr<const ApiError> mapped = ApiErrorHandler::handleException(failure);
    setError(asFailure(*mapped));
    mapped->raise();
  }
  // The account is gone: the holder is cleared before the sign-in client ends the sign-in, so
  // its sign-out event finds nobody left to record.
  accountClient_->dispose();
  accountClient_.reset();
  clearUserStateOnly();
  // A failure of the client's sign-out is only logged, since the account is already deleted and
  // the caller should see success.
  std::exception_ptr signOutFailure;
  try {
    if (signIn_) co_await signIn_->signOut();
  } catch (...) {
    signOutFailure = std::current_exception();
  }
  if (signOutFailure) logWarning(QStringLiteral("Sign out after account deletion failed: ") + errorText(signOutFailure));
}

// Fetches the session anew instead of using the cache, which holds only the access token and not
// the ID token. Any failure, even being signed out, is logged and answered with false.
QCoro::Task<bool> AuthController::isBrenkAdmin() {
  std::exception_ptr failure;
  bool admin = false;
  try {
    if (!signIn_) throw StateError(QStringLiteral("No sign-in client is configured"));
    const AuthSession session = co_await signIn_->fetchAuthSession();
    const CognitoTokens tokens = session.userPoolTokens();
    admin = tokenListsGroup(tokens.idToken, "brenk_admin") || tokenListsGroup(tokens.accessToken, "brenk_admin");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error checking brenk_admin group: ") + errorText(failure));
    co_return false;
  }
  co_return admin;
}

}  // namespace brenk
