/*
 * Plays an Amazon Cognito user pool, its identity pool and the hosted sign-in within one process.
 * User records are JSON documents stored under their sub, while live tokens, challenges,
 * authorisation codes and credentials sit in maps of the object. Calls that touch this state take
 * mutex_ at the entry point, and helpers such as findUser, tokensFor and revokeAll rely on the
 * lock being held. A password sign-in goes through initiateAuth, then respondToAuthChallenge, then
 * tokensFor; the hosted one through completeAuthorize and exchangeCode. The two API dispatchers
 * report refusals by throwing IdentityFault.
 */
#include "tools/standin/identity_pool.h"
#include "tools/standin/json_reader.h"

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace standin {

namespace {

// Wall-clock seconds, because the iat and exp claims are Unix times. The short in-process windows
// use the steady clock instead.
int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Only builds the fault; the caller has to throw it.
IdentityFault fault(const std::string& type, const std::string& message, int status = 400) {
  return IdentityFault{status, type, message};
}

// A missing key, a value that is not a string and a non-object all read as empty, so callers can
// compare the result without checking types first.
std::string text(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Since text() gives an empty string for a wrong type as well, a number sent where a string
// belongs is also reported as missing.
std::string requireText(const Json& object, const char* key) {
  std::string value = text(object, key);
  if (value.empty()) throw fault("InvalidParameterException", std::string("Missing required parameter ") + key);
  return value;
}

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 7F would be where char is signed.
std::string lowerIdentityPool(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Throws on the first rule broken, in the order length, lower case, upper case, digit, symbol.
// Length is counted in bytes. With allClasses set, "abcdefgh" passes the length rule and fails on
// upper case; without it, the same text is accepted.
void checkPasswordPolicy(const std::string& password, bool allClasses) {
  if (password.size() < 8) {
    throw fault("InvalidPasswordException", "Password did not conform with policy: Password not long enough");
  }
  if (!allClasses) return;
  // The list ends in a space, so a space counts as a symbol.
  static const std::string specials = "^$*.[]{}()?\"!@#%&/\\,><':;|_~`=+- ";
  const auto has = [&](auto test) { return std::any_of(password.begin(), password.end(), test); };
  if (!has([](unsigned char c) { return c >= 'a' && c <= 'z'; })) {
    throw fault("InvalidPasswordException", "Password did not conform with policy: Password must have lowercase characters");
  }
  if (!has([](unsigned char c) { return c >= 'A' && c <= 'Z'; })) {
    throw fault("InvalidPasswordException", "Password did not conform with policy: Password must have uppercase characters");
  }
  if (!has([](unsigned char c) { return c >= '0' && c <= '9'; })) {
    throw fault("InvalidPasswordException", "Password did not conform with policy: Password must have numeric characters");
  }
  if (!has([](char c) { return specials.find(c) != std::string::npos; })) {
    throw fault("InvalidPasswordException", "Password did not conform with policy: Password must have symbol characters");
  }
}

std::string masked(const std::string& email) {
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0) return "***";
  return email.substr(0, 1) + "***@" + (at + 1 < email.size() ? email.substr(at + 1, 1) : "") + "***";
}

Json delivery(const std::string& email) {
  return Json{{"AttributeName", "email"}, {"DeliveryMedium", "EMAIL"}, {"Destination", masked(email)}};
}

// A missing key reads as empty, the same as a key sent without a value, so the OAuth checks need
// no separate test for presence.
std::string code(const std::map<std::string, std::string>& m, const char* key) {
  auto it = m.find(key);
  return it == m.end() ? std::string() : it->second;
}

// The pattern is compiled once, on first use. It wants the day without a leading zero, so 5 passes
// and 05 does not, while hours, minutes and seconds need two digits.
const std::regex& timestampPattern() {
  static const std::regex pattern(
      R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]? [0-2][0-9]:[0-5][0-9]:[0-6][0-9] UTC [0-9]{4}$)");
  return pattern;
}

}  // namespace

// The signing key is drawn anew for each object, so tokens issued before a restart no longer
// verify afterwards, even where the user records were kept on disk. With an empty dataDir the
// store is given an empty path.
IdentityPool::IdentityPool(IdentitySettings settings, const std::string& dataDir, Logger log)
    : settings_(std::move(settings)), log_(std::move(log)), signingKey_(randomBytes(32)) {
  std::string path;
  if (!dataDir.empty()) {
    // The directory has to exist before the store opens its file in it; create_directories accepts
    // one that is already there.
    std::filesystem::create_directories(dataDir);
    path = (std::filesystem::path(dataDir) / "identity.sqlite3").string();
  }
  users_ = std::make_unique<DocumentStore>(path);
}

std::string IdentityPool::poolName() const {
  // Gives the part after the underscore, so "eu-west-1_AbC" yields "AbC", and an id without one is
  // used whole. Cognito's SRP mixes this short name into the password hash, so creating, matching
  // and signing must all use it.
  const auto underscore = settings_.userPoolId.find('_');
  return underscore == std::string::npos ? settings_.userPoolId : settings_.userPoolId.substr(underscore + 1);
}

// ---- users

std::optional<Json> IdentityPool::findUser(const std::string& email) const {
  // Records hold the address in lower case, so lowering the argument makes the lookup ignore case.
  // Callers hold mutex_.
  auto found = users_->findBy("users", "email", lowerIdentityPool(email));
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Writes the whole record under its sub, so a caller changes a full copy and passes that back;
// changes to a copy that is not saved are lost.
void IdentityPool::saveUser(const Json& user) { users_->put("users", user["sub"].get<std::string>(), user); }

void IdentityPool::addUser(const std::string& email, const std::string& password, const Json& attributes,
                           bool confirmed, const std::vector<std::string>& groups) {
  std::lock_guard lock(mutex_);
  // An address that already exists is left as it is, its password included, so adding the same
  // account twice is harmless.
  if (findUser(email)) return;
  // The sub comes first because it is the user name that goes into the verifier. The password is
  // not stored, only the salt and verifier made from it.
  const std::string sub = newId();
  const SrpVerifier v = SrpVerifier::create(poolName(), sub, password);
  Json user{{"sub", sub},
            {"email", lowerIdentityPool(email)},
            {"salt", v.saltHex},
            {"verifier", v.verifierHex},
            {"confirmed", confirmed},
            {"attributes", attributes},
            {"groups", groups}};
  saveUser(user);
}

bool IdentityPool::hasUser(const std::string& email) const {
  std::lock_guard lock(mutex_);
  return findUser(email).has_value();
}

// Gives an empty string for an unknown user, and also once a code has been used, because
// confirming erases it.
std::string IdentityPool::lastCode(const std::string& email) const {
  std::lock_guard lock(mutex_);
  auto user = findUser(email);
  return user ? text(*user, "code") : std::string();
}

std::optional<Json> IdentityPool::userRecord(const std::string& email) const {
  std::lock_guard lock(mutex_);
  return findUser(email);
}

// Wraps the token in the body shape requireAccessToken expects, so the same expiry, revocation and
// user checks apply, and turns their faults into nullopt.
std::optional<Json> IdentityPool::userForAccessToken(const std::string& token) {
  std::lock_guard lock(mutex_);
  try {
    return requireAccessToken(Json{{"AccessToken", token}});
  } catch (const IdentityFault&) {
    return std::nullopt;
  }
}

// Decides from the token alone: signature, use and expiry, without mutex_ or the user store.
// Reading exp directly is possible because verifyJwt only returns claims with a numeric one.
bool IdentityPool::acceptsAccessToken(const std::string& token) const {
  const auto claims = verifyJwt(token);
  return claims && text(*claims, "token_use") == "access" && (*claims)["exp"].get<int64_t>() > nowSeconds();
}

// The caller supplies exp, without which verifyJwt turns the token down. The jti is not entered in
// accessTokens_, so a token signed here with a new jti passes acceptsAccessToken but not
// requireAccessToken. An explicit token_use is kept, which allows tokens of another kind.
std::string IdentityPool::signAccessToken(Json claims) const {
  if (!claims.contains("token_use")) claims["token_use"] = "access";
  return signJwt(claims);
}

std::string IdentityPool::issueAccessToken(const std::string& email) {
  // Creates the account only if it is missing. The suffix gives the random password a symbol, an
  // upper-case letter, a lower-case letter and a digit. addUser takes mutex_ itself, so this call
  // has to stay ahead of the lock below.
  addUser(email, base64Encode(randomBytes(24), true) + "-Aa9");
  std::lock_guard lock(mutex_);
  const auto user = findUser(email);
  return tokensFor(*user, false)["AccessToken"].get<std::string>();
}

void IdentityPool::removeUser(const std::string& sub) {
  std::lock_guard lock(mutex_);
  revokeAll(sub);
  users_->remove("users", sub);
}

// Unknown and expired keys both give nullopt, and a key counts as expired from the very second
// stored in expires.
std::optional<std::string> IdentityPool::secretKeyFor(const std::string& accessKeyId) const {
  std::lock_guard lock(mutex_);
  auto it = credentials_.find(accessKeyId);
  if (it == credentials_.end() || it->second.expires <= nowSeconds()) return std::nullopt;
  return it->second.secretKey;
}

// Changes the record it is given but does not store it, so the caller must follow with saveUser.
// There is one code slot per user: a new code replaces the earlier one, whatever its purpose.
std::string IdentityPool::issueCode(Json& user, const char* purpose) {
  const std::string bytes = randomBytes(4);
  uint32_t n = 0;
  // Packs the four random bytes into one 32-bit number, the first byte ending up highest.
  for (unsigned char c : bytes) n = (n << 8) | c;
  char digits[8];
  // The zero padding keeps six digits: 5000042 leaves the remainder 42 and is written "000042".
  // With the closing null that takes seven of the eight bytes.
  std::snprintf(digits, sizeof digits, "%06u", n % 1000000);
  user["code"] = digits;
  user["codePurpose"] = purpose;
  user["codeExpires"] = nowSeconds() + 24 * 3600;
  // The log line is where the code can be read, since delivery() merely describes an e-mail to the
  // caller.
  log_(std::string("[identity] ") + purpose + " code for " + user["email"].get<std::string>() + ": " + digits);
  return digits;
}

void IdentityPool::requireClient(const Json& body) const {
  if (text(body, "ClientId") != settings_.clientId) {
    throw fault("ResourceNotFoundException", "User pool client " + text(body, "ClientId") + " does not exist.");
  }
}

// ---- tokens

std::string IdentityPool::signJwt(const Json& claims) const {
  // The HMAC covers the encoded header and claims with the dot between them, so verifyJwt can
  // check the characters it receives without having to rebuild the JSON byte for byte.
  const std::string head = base64Encode(Json{{"alg", "HS256"}, {"typ", "JWT"}, {"kid", "standin"}}.dump(), true);
  const std::string body = base64Encode(claims.dump(), true);
  return head + "." + body + "." + base64Encode(hmacSha256(signingKey_, head + "." + body), true);
}

// Returns claims only when the signature matches and they form an object with a numeric exp.
// Whether that time has passed, and what the token is for, is left to the caller. The signature is
// computed with HMAC-SHA256 whatever the token's header says.
std::optional<Json> IdentityPool::verifyJwt(const std::string& token) const {
  const auto first = token.find('.');
  // For "a.b.c" the dots are at 1 and 3, so "a.b" is the signed part and "c" the signature. With
  // no first dot the search restarts at 0 and finds nothing either.
  const auto second = token.find('.', first == std::string::npos ? 0 : first + 1);
  if (first == std::string::npos || second == std::string::npos) return std::nullopt;
  const std::string signedPart = token.substr(0, second);
  const std::string signature = base64Decode(token.substr(second + 1), true);
  // Checked before the claims are parsed, so unsigned text does not reach the JSON parser.
  if (!constantTimeEquals(signature, hmacSha256(signingKey_, signedPart))) return std::nullopt;
  try {
    Json claims = parseJson(base64Decode(token.substr(first + 1, second - first - 1), true));
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number()) return std::nullopt;
    return claims;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// Issues an access and an id token with the same lifetime, and a refresh token on request. It
// writes to the token maps, so the caller must hold mutex_.
Json IdentityPool::tokensFor(const Json& user, bool withRefresh) {
  const int64_t now = nowSeconds();
  const std::string sub = user["sub"];
  const std::string issuer = "https://cognito-idp." + settings_.region + ".amazonaws.com/" + settings_.userPoolId;
  const Json groups = user.value("groups", Json::array());
  // Kept in a variable because the same value goes into the access token and, further down, into
  // accessTokens_.
  const std::string jti = newId();
  Json access{{"sub", sub},
              {"iss", issuer},
              {"client_id", settings_.clientId},
              {"origin_jti", newId()},
              {"token_use", "access"},
              {"scope", "aws.cognito.signin.user.admin"},
              {"auth_time", now},
              {"exp", now + settings_.tokenSeconds},
              {"iat", now},
              {"jti", jti},
              {"username", sub},
              {"email", user["email"]}};
  Json id{{"sub", sub},
          {"email", user["email"]},
          {"email_verified", user.value("confirmed", false)},
          {"iss", issuer},
          {"cognito:username", sub},
          {"aud", settings_.clientId},
          {"token_use", "id"},
          {"auth_time", now},
          {"exp", now + settings_.tokenSeconds},
          {"iat", now},
          {"jti", newId()}};
  // Like the service, the groups claim is present only for members of a group.
  if (!groups.empty()) {
    access["cognito:groups"] = groups;
    id["cognito:groups"] = groups;
  }
  const Json attributes = user.value("attributes", Json::object());
  for (auto& [name, value] : attributes.items()) {
    // Only names that are not yet in the token are filled in, so a user attribute cannot replace a
    // claim such as sub, aud or exp.
    if (!id.contains(name)) id[name] = value;
  }
  // This entry is what makes the access token count as live; requireAccessToken refuses a token
  // once revokeAll has removed it.
  accessTokens_[jti] = sub;
  Json result{{"AccessToken", signJwt(access)},
              {"ExpiresIn", settings_.tokenSeconds},
              {"TokenType", "Bearer"},
              {"IdToken", signJwt(id)}};
  // A full sign-in asks for a refresh token. The refresh flow does not, so the client goes on
  // using the one it has, with its original expiry.
  if (withRefresh) {
    const std::string refresh = base64Encode(randomBytes(48), true);
    refreshTokens_[refresh] = RefreshToken{sub, now + settings_.refreshTokenSeconds};
    result["RefreshToken"] = refresh;
  }
  return result;
}

// Checks signature and use, then expiry, then revocation, then that the user still exists, and
// throws a separate message for each. Returns the stored record, so the caller sees current data
// rather than what the token carried. Callers hold mutex_.
Json IdentityPool::requireAccessToken(const Json& body) {
  const auto claims = verifyJwt(text(body, "AccessToken"));
  if (!claims || text(*claims, "token_use") != "access") throw fault("NotAuthorizedException", "Invalid Access Token");
  if ((*claims)["exp"].get<int64_t>() <= nowSeconds()) throw fault("NotAuthorizedException", "Access Token has expired");
  if (!accessTokens_.count(text(*claims, "jti"))) throw fault("NotAuthorizedException", "Access Token has been revoked");
  auto user = users_->get("users", text(*claims, "sub"));
  if (!user) throw fault("UserNotFoundException", "User does not exist.");
  return *user;
}

void IdentityPool::revokeAll(const std::string& sub) {
  // erase returns the following iterator, so the loop steps forward itself only past entries it
  // keeps; advancing an erased iterator would be undefined.
  for (auto it = accessTokens_.begin(); it != accessTokens_.end();) it = it->second == sub ? accessTokens_.erase(it) : std::next(it);
  for (auto it = refreshTokens_.begin(); it != refreshTokens_.end();) {
    it = it->second.sub == sub ? refreshTokens_.erase(it) : std::next(it);
  }
}

// ---- user-pool API

Json IdentityPool::userPoolCall(const std::string& operation, const Json& body) {
  if (!body.is_object()) throw fault("SerializationException", "The request body must be a JSON object.");
  // One lock spans the whole operation, so a check such as findUser and the saveUser that follows
  // cannot be interleaved with another call.
  std::lock_guard lock(mutex_);
  if (operation == "SignUp") return signUp(body);
  if (operation == "ConfirmSignUp") return confirmSignUp(body);
  if (operation == "ResendConfirmationCode") return resendConfirmationCode(body);
  if (operation == "ForgotPassword") return forgotPassword(body);
  if (operation == "ConfirmForgotPassword") return confirmForgotPassword(body);
  if (operation == "InitiateAuth") return initiateAuth(body);
  if (operation == "RespondToAuthChallenge") return respondToAuthChallenge(body);
  if (operation == "GetUser") {
    const Json user = requireAccessToken(body);
    Json attributes = Json::array({Json{{"Name", "sub"}, {"Value", user["sub"]}},
                                   Json{{"Name", "email"}, {"Value", user["email"]}},
                                   Json{{"Name", "email_verified"}, {"Value", user.value("confirmed", false) ? "true" : "false"}}});
    const Json own = user.value("attributes", Json::object());
    for (auto& [name, value] : own.items()) {
      // Both are already in the list above, and addUser stores attributes as given, so they could
      // otherwise appear twice.
      if (name != "email" && name != "sub") attributes.push_back(Json{{"Name", name}, {"Value", value}});
    }
    return Json{{"Username", user["sub"]}, {"UserAttributes", attributes}};
  }
  if (operation == "ChangePassword") {
    Json user = requireAccessToken(body);
    const std::string sub = user["sub"].get<std::string>();
    {
      // Wrong current passwords within the window: past the limit every attempt is refused.
      auto& wrong = wrongPasswords_[sub];
      const auto now = std::chrono::steady_clock::now();
      const auto window = std::chrono::seconds(settings_.passwordChangeWindowSeconds);
      // Misses older than the window are dropped before counting. With a limit of 5, five recent
      // misses make the next attempt fail before its password is looked at, even a correct one. A
      // refused attempt is not recorded itself, so it does not prolong the block.
      std::erase_if(wrong, [&](const auto& at) { return now - at > window; });
      if (static_cast<int>(wrong.size()) >= settings_.passwordChangeAttempts) {
        throw fault("LimitExceededException", "Attempt limit exceeded, please try after some time.");
      }
    }
    const SrpVerifier current{text(user, "salt"), text(user, "verifier")};
    if (!current.matches(poolName(), user["sub"], text(body, "PreviousPassword"))) {
      // Only a wrong current password is recorded; a new password that breaks the policy is
      // refused further down without counting.
      wrongPasswords_[sub].push_back(std::chrono::steady_clock::now());
      throw fault("NotAuthorizedException", "Incorrect username or password.");
    }
    const std::string proposed = text(body, "ProposedPassword");
    checkPasswordPolicy(proposed, settings_.passwordNeedsAllClasses);
    // The salt and verifier belong together, so both are replaced in the same save. The sub stays
    // the same, as it is part of what the verifier is made from.
    const SrpVerifier next = SrpVerifier::create(poolName(), user["sub"], proposed);
    user["salt"] = next.saltHex;
    user["verifier"] = next.verifierHex;
    saveUser(user);
    return Json::object();
  }
  if (operation == "GlobalSignOut") {
    // Removes all of the user's access and refresh tokens, including the one this request was made
    // with.
    revokeAll(requireAccessToken(body)["sub"]);
    return Json::object();
  }
  if (operation == "DeleteUser") {
    const Json user = requireAccessToken(body);
    // The same steps as removeUser, written out here because that method takes mutex_ itself and
    // the lock is already held.
    revokeAll(user["sub"]);
    users_->remove("users", user["sub"]);
    return Json::object();
  }
  throw fault("UnknownOperationException", "Unknown operation " + operation);
}

// Every check comes before saveUser, so a refused sign-up stores nothing. The new record is
// unconfirmed, and respondToAuthChallenge gives it no tokens until confirmSignUp has run.
Json IdentityPool::signUp(const Json& body) {
  requireClient(body);
  const std::string email = lowerIdentityPool(requireText(body, "Username"));
  static const std::regex emailPattern(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
  if (!std::regex_match(email, emailPattern)) throw fault("InvalidParameterException", "Username should be an email.");
  const std::string password = text(body, "Password");
  checkPasswordPolicy(password, settings_.passwordNeedsAllClasses);
  if (findUser(email)) throw fault("UsernameExistsException", "An account with the given email already exists.");
  Json attributes = Json::object();
  if (body.contains("UserAttributes") && body["UserAttributes"].is_array()) {
    for (const Json& a : body["UserAttributes"]) {
      const std::string name = text(a, "Name");
      // An entry without a Name, or with one that is not a string, reads as empty and is refused
      // here too. sub is refused because the pool assigns it.
      if (name.empty() || name == "sub") throw fault("InvalidParameterException", "Invalid user attribute name.");
      attributes[name] = text(a, "Value");
    }
  }
  // The address lives in the record's own email field, taken from Username, so a second copy among
  // the attributes could disagree with it.
  attributes.erase("email");
  const std::string sub = newId();
  const SrpVerifier v = SrpVerifier::create(poolName(), sub, password);
  Json user{{"sub", sub},          {"email", email},           {"salt", v.saltHex},         {"verifier", v.verifierHex},
            {"confirmed", false}, {"attributes", attributes}, {"groups", Json::array()}};
  // Must run before saveUser, because it only writes the code into this local record.
  issueCode(user, "sign-up");
  saveUser(user);
  return Json{{"UserConfirmed", false}, {"UserSub", sub}, {"CodeDeliveryDetails", delivery(email)}};
}

Json IdentityPool::confirmSignUp(const Json& body) {
  requireClient(body);
  auto user = findUser(requireText(body, "Username"));
  if (!user) throw fault("UserNotFoundException", "Username/client id combination not found.");
  if (user->value("confirmed", false)) {
    throw fault("NotAuthorizedException", "User cannot be confirmed. Current status is CONFIRMED");
  }
  // The purpose test keeps a password-reset code from confirming an account. It also covers a
  // record without a code: there the stored code and a missing ConfirmationCode would both read as
  // empty and compare equal.
  if (text(*user, "codePurpose") != "sign-up" || !constantTimeEquals(text(*user, "code"), text(body, "ConfirmationCode"))) {
    throw fault("CodeMismatchException", "Invalid verification code provided, please try again.");
  }
  // A record without codeExpires falls back to 0 and so counts as expired.
  if (user->value("codeExpires", int64_t{0}) <= nowSeconds()) {
    throw fault("ExpiredCodeException", "Invalid code provided, please request a code again.");
  }
  (*user)["confirmed"] = true;
  // Erasing the code and its purpose makes the code usable once. The leftover codeExpires has no
  // effect without a purpose.
  user->erase("code");
  user->erase("codePurpose");
  saveUser(*user);
  return Json::object();
}

Json IdentityPool::resendConfirmationCode(const Json& body) {
  requireClient(body);
  auto user = findUser(requireText(body, "Username"));
  if (!user) throw fault("UserNotFoundException", "Username/client id combination not found.");
  if (user->value("confirmed", false)) throw fault("InvalidParameterException", "User is already confirmed.");
  // Replaces the earlier code and starts a new 24-hour period, so a code sent before this one
  // stops working.
  issueCode(*user, "sign-up");
  saveUser(*user);
  return Json{{"CodeDeliveryDetails", delivery(user->at("email"))}};
}

Json IdentityPool::forgotPassword(const Json& body) {
  requireClient(body);
  auto user = findUser(requireText(body, "Username"));
  if (!user) throw fault("UserNotFoundException", "Username/client id combination not found.");
  if (!user->value("confirmed", false)) {
    throw fault("InvalidParameterException",
                "Cannot reset password for the user as there is no registered/verified email or phone_number");
  }
  // The purpose text must stay equal to the one confirmForgotPassword compares with, or no reset
  // code would be accepted.
  issueCode(*user, "password reset");
  saveUser(*user);
  return Json{{"CodeDeliveryDetails", delivery(user->at("email"))}};
}

Json IdentityPool::confirmForgotPassword(const Json& body) {
  requireClient(body);
  auto user = findUser(requireText(body, "Username"));
  if (!user) throw fault("UserNotFoundException", "Username/client id combination not found.");
  if (text(*user, "codePurpose") != "password reset" ||
      !constantTimeEquals(text(*user, "code"), text(body, "ConfirmationCode"))) {
    throw fault("CodeMismatchException", "Invalid verification code provided, please try again.");
  }
  if (user->value("codeExpires", int64_t{0}) <= nowSeconds()) {
    throw fault("ExpiredCodeException", "Invalid code provided, please request a code again.");
  }
  const std::string password = text(body, "Password");
  // Runs after the code has been checked but before it is erased, so a password that breaks the
  // policy leaves the code usable for another try.
  checkPasswordPolicy(password, settings_.passwordNeedsAllClasses);
  const SrpVerifier v = SrpVerifier::create(poolName(), user->at("sub"), password);
  (*user)["salt"] = v.saltHex;
  (*user)["verifier"] = v.verifierHex;
  user->erase("code");
  user->erase("codePurpose");
  saveUser(*user);
  return Json::object();
}

// Starts an SRP sign-in, which returns a challenge for respondToAuthChallenge, or exchanges a
// refresh token for new tokens at once. Any other flow is refused.
Json IdentityPool::initiateAuth(const Json& body) {
  requireClient(body);
  const std::string flow = text(body, "AuthFlow");
  const Json params = body.value("AuthParameters", Json::object());
  if (flow == "USER_SRP_AUTH") {
    auto user = findUser(requireText(params, "USERNAME"));
    if (!user) throw fault("UserNotFoundException", "User does not exist.");
    const SrpVerifier verifier{text(*user, "salt"), text(*user, "verifier")};
    std::unique_ptr<SrpChallenge> srp;
    try {
      // An SRP_A the challenge cannot work with surfaces as invalid_argument, which is turned into
      // a fault so that the client gets an API error.
      srp = std::make_unique<SrpChallenge>(verifier, requireText(params, "SRP_A"));
    } catch (const std::invalid_argument&) {
      throw fault("InvalidParameterException", "SRP_A is not valid.");
    }
    // Forget challenges nobody answered within five minutes.
    const auto now = std::chrono::steady_clock::now();
    // The sweep runs whenever a new SRP sign-in starts, so no timer is needed, and the steady
    // clock keeps changes of the system time from affecting it.
    for (auto it = challenges_.begin(); it != challenges_.end();) {
      it = now - it->second.created > std::chrono::minutes(5) ? challenges_.erase(it) : std::next(it);
    }
    // The random block identifies the sign-in: it is the key in challenges_, and the client sends
    // it back and signs over it.
    const std::string secretBlock = base64Encode(randomBytes(64));
    // The client is told to go on with the sub in place of the e-mail address it signed in with,
    // because the stored verifier was made with the sub.
    const std::string sub = user->at("sub");
    Json answer{{"ChallengeName", "PASSWORD_VERIFIER"},
                {"ChallengeParameters",
                 {{"SALT", text(*user, "salt")},
                  {"SECRET_BLOCK", secretBlock},
                  {"SRP_B", srp->serverBHex()},
                  {"USERNAME", sub},
                  {"USER_ID_FOR_SRP", sub}}}};
    // Moving srp empties the local pointer, so the answer above has to read serverBHex() first.
    challenges_[secretBlock] = Challenge{sub, std::move(srp), now};
    return answer;
  }
  if (flow == "REFRESH_TOKEN_AUTH" || flow == "REFRESH_TOKEN") {
    auto it = refreshTokens_.find(text(params, "REFRESH_TOKEN"));
    if (it == refreshTokens_.end()) throw fault("NotAuthorizedException", "Invalid Refresh Token");
    if (it->second.expires <= nowSeconds()) {
      refreshTokens_.erase(it);
      throw fault("NotAuthorizedException", "Refresh Token has expired");
    }
    // The record is read again, so the new tokens carry the user's present groups and attributes.
    auto user = users_->get("users", it->second.sub);
    if (!user) throw fault("NotAuthorizedException", "Invalid Refresh Token");
    return Json{{"ChallengeParameters", Json::object()}, {"AuthenticationResult", tokensFor(*user, false)}};
  }
  throw fault("InvalidParameterException", flow + " flow not enabled for this client");
}

Json IdentityPool::respondToAuthChallenge(const Json& body) {
  requireClient(body);
  if (text(body, "ChallengeName") != "PASSWORD_VERIFIER") {
    throw fault("InvalidParameterException", "Unsupported challenge " + text(body, "ChallengeName"));
  }
  const Json responses = body.value("ChallengeResponses", Json::object());
  const std::string secretBlock = requireText(responses, "PASSWORD_CLAIM_SECRET_BLOCK");
  auto it = challenges_.find(secretBlock);
  if (it == challenges_.end()) throw fault("NotAuthorizedException", "Incorrect username or password.");
  // Moved out first because erase destroys the entry. As this comes before the checks below, a
  // wrong signature or a malformed timestamp also uses up the challenge, and the client must begin
  // again with initiateAuth.
  Challenge challenge = std::move(it->second);
  challenges_.erase(it);  // one answer per challenge
  const std::string timestamp = requireText(responses, "TIMESTAMP");
  if (!std::regex_match(timestamp, timestampPattern())) {
    throw fault("InvalidParameterException", "TIMESTAMP format is not valid.");
  }
  // This must be the sub handed out in the challenge; the e-mail address is refused here.
  if (requireText(responses, "USERNAME") != challenge.sub) {
    throw fault("NotAuthorizedException", "Incorrect username or password.");
  }
  // The signature covers the decoded bytes of the secret block and the timestamp exactly as sent,
  // so neither may be reformatted on the way.
  const std::string expected =
      challenge.srp->expectedSignature(poolName(), challenge.sub, base64Decode(secretBlock), timestamp);
  if (!constantTimeEquals(expected, text(responses, "PASSWORD_CLAIM_SIGNATURE"))) {
    throw fault("NotAuthorizedException", "Incorrect username or password.");
  }
  auto user = users_->get("users", challenge.sub);
  if (!user) throw fault("UserNotFoundException", "User does not exist.");
  // Tested only after the password proof has succeeded, so a caller with a wrong password gets the
  // general refusal and does not learn the account's state.
  if (!user->value("confirmed", false)) throw fault("UserNotConfirmedException", "User is not confirmed.");
  return Json{{"ChallengeParameters", Json::object()}, {"AuthenticationResult", tokensFor(*user, true)}};
}

// ---- identity API

Json IdentityPool::userFromLogins(const Json& body) const {
  // The key under which a client files its id token in Logins. It is the issuer from tokensFor
  // without the scheme, so the two have to change together.
  const std::string provider = "cognito-idp." + settings_.region + ".amazonaws.com/" + settings_.userPoolId;
  const Json logins = body.value("Logins", Json::object());
  if (!logins.is_object() || logins.empty()) {
    throw fault("NotAuthorizedException", "Unauthenticated access is not supported for this identity pool.");
  }
  // A missing entry reads as an empty token and fails verification. An access token is turned down
  // as well, since its token_use differs and it has no aud claim.
  auto claims = verifyJwt(text(logins, provider.c_str()));
  if (!claims || text(*claims, "token_use") != "id" || text(*claims, "aud") != settings_.clientId ||
      (*claims)["exp"].get<int64_t>() <= nowSeconds()) {
    throw fault("NotAuthorizedException", "Invalid login token.");
  }
  auto user = users_->get("users", text(*claims, "sub"));
  if (!user) throw fault("NotAuthorizedException", "Invalid login token.");
  return *user;
}

Json IdentityPool::identityCall(const std::string& operation, const Json& body) {
  if (!body.is_object()) throw fault("SerializationException", "The request body must be a JSON object.");
  std::lock_guard lock(mutex_);
  if (operation == "GetId") {
    if (text(body, "IdentityPoolId") != settings_.identityPoolId) {
      throw fault("ResourceNotFoundException", "IdentityPool '" + text(body, "IdentityPoolId") + "' not found.");
    }
    Json user = userFromLogins(body);
    // The identity id is made on the first GetId and saved, so later calls return the same one.
    // GetCredentialsForIdentity compares with it, which is why GetId has to be called first.
    if (text(user, "identityId").empty()) {
      user["identityId"] = settings_.region + ":" + newId();
      saveUser(user);
    }
    return Json{{"IdentityId", user["identityId"]}};
  }
  if (operation == "GetCredentialsForIdentity") {
    const Json user = userFromLogins(body);
    // Requiring a non-empty id matters for a user who has none yet: the stored value reads as
    // empty, and an empty request would otherwise match it.
    const std::string identityId = requireText(body, "IdentityId");
    if (text(user, "identityId") != identityId) throw fault("NotAuthorizedException", "Invalid identity.");
    std::string keyId = "ASIA";
    // Eight random bytes give 16 hex digits, which with the prefix make the 20 characters of an
    // AWS temporary key id. toupper brings the digits into that form's upper case.
    for (char c : toHex(randomBytes(8))) keyId += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string secret = base64Encode(randomBytes(30));
    const int64_t expires = nowSeconds() + settings_.tokenSeconds;
    // Kept so that secretKeyFor can find the secret again by key id until it expires.
    credentials_[keyId] = Credentials{secret, identityId, expires};
    return Json{{"IdentityId", identityId},
                {"Credentials",
                 {{"AccessKeyId", keyId},
                  {"SecretKey", secret},
                  {"SessionToken", base64Encode(randomBytes(96))},
                  {"Expiration", expires}}}};
  }
  throw fault("UnknownOperationException", "Unknown operation " + operation);
}

// ---- hosted sign-in

bool IdentityPool::redirectAllowed(const std::string& uri) const {
  // Accepts plain http to the local machine on any port, or none, since a desktop client picks a
  // free port at run time. Group 3 is the path, which must equal one of callbackPaths exactly. A
  // query or fragment is refused, because completeAuthorize adds its own "?".
  static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost)(:[0-9]{1,5})?(/[^?#]*)$)");
  std::smatch m;
  if (!std::regex_match(uri, m, loopback)) return false;
  return std::find(settings_.callbackPaths.begin(), settings_.callbackPaths.end(), m[3].str()) !=
         settings_.callbackPaths.end();
}

// Returns the problem as text for the page to show, since an error can be redirected only once
// redirect_uri has passed. Other mistakes in the request are left to completeAuthorize. It reads
// nothing but settings_, so it takes no lock.
std::optional<std::string> IdentityPool::checkAuthorizeRequest(const std::map<std::string, std::string>& q) const {
  if (code(q, "client_id") != settings_.clientId) return "unknown client_id";
  if (!redirectAllowed(code(q, "redirect_uri"))) return "redirect_uri is not registered for this client";
  return std::nullopt;
}

// Expects a query that checkAuthorizeRequest has accepted, as it does not test the redirect
// address itself. Success and failure both come back as a redirect, and state is returned in
// either case so the client can match the answer to its request.
std::string IdentityPool::completeAuthorize(const std::map<std::string, std::string>& q) {
  const std::string redirect = code(q, "redirect_uri");
  httplib::Params reply;
  if (!code(q, "state").empty()) reply.emplace("state", code(q, "state"));
  std::lock_guard lock(mutex_);
  // The account comes from the settings; nothing in the query selects it.
  auto user = findUser(settings_.hostedUiEmail);
  if (code(q, "response_type") != "code") {
    reply.emplace("error", "unsupported_response_type");
  } else if (code(q, "code_challenge_method") != "S256" || code(q, "code_challenge").size() < 43) {
    reply.emplace("error", "invalid_request");
    reply.emplace("error_description", "PKCE with S256 is required");
  } else if (!user || !user->value("confirmed", false)) {
    reply.emplace("error", "access_denied");
    reply.emplace("error_description", "no account to sign in");
  } else {
    const std::string authCode = base64Encode(randomBytes(32), true);
    // The code is tied to the user, the redirect address and the PKCE challenge for exchangeCode
    // to compare, and lasts 300 seconds.
    authCodes_[authCode] = AuthCode{user->at("sub"), redirect, code(q, "code_challenge"), nowSeconds() + 300};
    reply.emplace("code", authCode);
  }
  return redirect + "?" + httplib::detail::params_to_query_str(reply);
}

// Reports problems as a 400 status with an OAuth error body instead of throwing, so the route can
// send the pair as it is.
std::pair<int, Json> IdentityPool::exchangeCode(const std::map<std::string, std::string>& form) {
  auto refuse = [](const char* error) { return std::make_pair(400, Json{{"error", error}}); };
  if (code(form, "grant_type") != "authorization_code") return refuse("unsupported_grant_type");
  if (code(form, "client_id") != settings_.clientId) return refuse("invalid_client");
  std::lock_guard lock(mutex_);
  auto it = authCodes_.find(code(form, "code"));
  if (it == authCodes_.end()) return refuse("invalid_grant");
  // Copied because erase invalidates the iterator. The code is removed before the checks below, so
  // a failed exchange uses it up too.
  const AuthCode grant = it->second;
  authCodes_.erase(it);  // single use
  const std::string verifier = code(form, "code_verifier");
  // The redirect address must be the one the code was issued for, and the hash of the verifier
  // must equal the challenge sent at the start, which shows that the same client began the
  // sign-in.
  if (grant.expires <= nowSeconds() || grant.redirectUri != code(form, "redirect_uri") || verifier.size() < 43 ||
      !constantTimeEquals(base64Encode(sha256(verifier), true), grant.challenge)) {
    return refuse("invalid_grant");
  }
  // The account may have been deleted after the code was issued.
  auto user = users_->get("users", grant.sub);
  if (!user) return refuse("invalid_grant");
  const Json tokens = tokensFor(*user, true);
  // The token endpoint uses OAuth's lower-case field names, so the API-style names from tokensFor
  // are mapped here.
  return {200, Json{{"id_token", tokens["IdToken"]},
                    {"access_token", tokens["AccessToken"]},
                    {"refresh_token", tokens["RefreshToken"]},
                    {"expires_in", tokens["ExpiresIn"]},
                    {"token_type", "Bearer"}}};
}

}  // namespace standin
