#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/standin/document_store.h"
#include "tools/standin/srp_verifier.h"

namespace standin {

// Identifiers of the stand-in's user pool, app client and identity pool; the defaults are the
// program's build settings, so a program run against the stand-in needs no other values.
struct IdentitySettings {
  std::string region = "ap-southeast-2";
  std::string userPoolId = "ap-southeast-2_kestrova";
  std::string clientId = "kestrova-desktop";
  std::string identityPoolId = "ap-southeast-2:kestrova-identity";
  // Redirect paths the hosted sign-in accepts on a loopback address (any port).
  std::vector<std::string> callbackPaths = {"/auth/callback", "/"};
  // The account the hosted sign-in page signs in.
  std::string hostedUiEmail = "demo@kestrova.test";
  int tokenSeconds = 3600;
  int refreshTokenSeconds = 30 * 24 * 3600;
  // The password policy: at least 8 characters and, when set, a lower-case and an upper-case
  // letter, a digit and a special character.
  bool passwordNeedsAllClasses = true;
  // Wrong current passwords a password change tolerates within the window before it refuses
  // every further attempt with LimitExceededException until the window has passed.
  int passwordChangeAttempts = 5;
  int passwordChangeWindowSeconds = 15 * 60;
};

// A refusal in the service's terms: HTTP status, exception name and message.
struct IdentityFault {
  int status;
  std::string type;
  std::string message;
};

// Users, sign-in challenges, tokens and identities of the stand-in's identity service.
// Users are kept with a salt and an SRP verifier, never a password. Tokens are JWTs signed
// with HMAC-SHA256 under a key made at start. Thread-safe. Operations raise IdentityFault.
class IdentityPool {
 public:
  using Logger = std::function<void(const std::string&)>;
  // `dataDir` empty: users in memory only.
  IdentityPool(IdentitySettings settings, const std::string& dataDir, Logger log);

  const IdentitySettings& settings() const { return settings_; }
  std::string poolName() const;

  // The user-pool JSON API: `operation` is the part of X-Amz-Target after the dot.
  Json userPoolCall(const std::string& operation, const Json& body);
  // The identity JSON API.
  Json identityCall(const std::string& operation, const Json& body);

  // Hosted sign-in. Checks an authorisation request's query; gives the fault for a request
  // that must not be redirected (unknown client or redirect address).
  std::optional<std::string> checkAuthorizeRequest(const std::map<std::string, std::string>& query) const;
  // Signs the hosted-sign-in account in for a checked request: the redirect address with
  // "code" and "state" (or "error" and "state").
  std::string completeAuthorize(const std::map<std::string, std::string>& query);
  // The token endpoint: gives HTTP status and JSON answer.
  std::pair<int, Json> exchangeCode(const std::map<std::string, std::string>& form);

  // For seeding and tests.
  void addUser(const std::string& email, const std::string& password, const Json& attributes = Json::object(),
               bool confirmed = true, const std::vector<std::string>& groups = {});
  bool hasUser(const std::string& email) const;
  // The last sign-up or reset code sent to the user, or empty.
  std::string lastCode(const std::string& email) const;
  // The stored record of a user (salt, verifier, attributes, ...), or none.
  std::optional<Json> userRecord(const std::string& email) const;
  // The pool user an access token was issued to ("sub", "email", "attributes", ...), or none
  // when the token is not one of ours, not an access token, expired or revoked. The service's
  // REST routes take the caller from this, never from a header.
  std::optional<Json> userForAccessToken(const std::string& token);
  // Whether the text is an access token this pool signed and that has not expired: the check
  // every service route makes of its caller.
  bool acceptsAccessToken(const std::string& token) const;
  // Signs an access token with the given claims ("token_use" is "access" unless they say
  // otherwise): tests make tokens of a chosen subject or expiry with it.
  std::string signAccessToken(Json claims) const;
  // A live access token of the user, as a sign-in gives it (the user is added first when
  // missing, with a random password).
  std::string issueAccessToken(const std::string& email);
  // Removes the user and revokes every token issued to them.
  void removeUser(const std::string& sub);
  // The secret of issued storage credentials, or none (unknown or expired).
  std::optional<std::string> secretKeyFor(const std::string& accessKeyId) const;

 private:
  struct Challenge {
    std::string sub;
    std::unique_ptr<SrpChallenge> srp;
    std::chrono::steady_clock::time_point created;
  };
  struct RefreshToken {
    std::string sub;
    int64_t expires;
  };
  struct AuthCode {
    std::string sub;
    std::string redirectUri;
    std::string challenge;
    int64_t expires;
  };
  struct Credentials {
    std::string secretKey;
    std::string identityId;
    int64_t expires;
  };

  // Callers hold mutex_.
  std::optional<Json> findUser(const std::string& email) const;
  void saveUser(const Json& user);
  void requireClient(const Json& body) const;
  Json requireAccessToken(const Json& body);
  std::string issueCode(Json& user, const char* field);
  Json tokensFor(const Json& user, bool withRefresh);
  std::string signJwt(const Json& claims) const;
  std::optional<Json> verifyJwt(const std::string& token) const;
  Json userFromLogins(const Json& body) const;
  void revokeAll(const std::string& sub);
  bool redirectAllowed(const std::string& uri) const;

  Json signUp(const Json& body);
  Json confirmSignUp(const Json& body);
  Json resendConfirmationCode(const Json& body);
  Json forgotPassword(const Json& body);
  Json confirmForgotPassword(const Json& body);
  Json initiateAuth(const Json& body);
  Json respondToAuthChallenge(const Json& body);

  IdentitySettings settings_;
  Logger log_;
  std::unique_ptr<DocumentStore> users_;
  std::string signingKey_;
  mutable std::mutex mutex_;
  std::map<std::string, Challenge> challenges_;      // by secret block
  std::map<std::string, std::string> accessTokens_;  // live jti -> sub
  std::map<std::string, RefreshToken> refreshTokens_;
  std::map<std::string, AuthCode> authCodes_;
  std::map<std::string, Credentials> credentials_;   // by access key id
  std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> wrongPasswords_;  // by sub
};

}  // namespace standin
