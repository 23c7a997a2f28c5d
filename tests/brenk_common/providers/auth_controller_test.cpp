#include "brenk_common/providers/auth_controller.h"

#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/providers/frontend_log_relay_provider.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/jwt_utils.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Returns the keys in the object's own iteration order, which lets a test compare the order of
// fields as well as their presence.
std::vector<std::string> keysOfAuthController(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Turns a failure into its text so that it can be compared in one line. A call that returns
// normally gives "no failure", so a missing exception shows up as a mismatch. Only exceptions
// derived from std::exception are caught.
template <typename F>
std::string failureOfAuthController(F&& call) {
  try {
    call();
  } catch (const std::exception&) {
    return errorText(std::current_exception()).toStdString();
  }
  return "no failure";
}

// Adds nothing to the shared fixture; it names the suite and serves as the base for the variant
// with other server options.
class AuthControllerTest : public testsupport::SessionTest {};

}  // namespace

TEST_F(AuthControllerTest, FirstSignInCreatesTheUserFromTheSignInAttributesThenFindsIt) {
  // Only the pool knows Ann at this point, so the lookup by email finds nobody and a creation has
  // to follow. The empty address is there to show that empty attributes are not sent.
  addPoolUser(kAnn, {{"given_name", "Ann"},
                     {"family_name", "Lee"},
                     {"phone_number", "+61400000000"},
                     {"address", ""},
                     {"custom:country", "AU"},
                     {"custom:postcode", "2000"}});
  const auto user = signIn(kAnn);
  ASSERT_TRUE(user);

  const auto lookups = requests("GET", "/go-api/users/by-email");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].queryParam("email"), kAnn);
  const auto creates = requests("POST", "/go-api/users");
  ASSERT_EQ(creates.size(), 1u);
  const Json body = creates[0].jsonBody();
  // The attribute map in its order (the empty address left out), then the completions.
  EXPECT_EQ(keysOfAuthController(body),
            (std::vector<std::string>{"cognitoId", "email", "firstName", "lastName", "telephone", "country", "postCode",
                                      "userType", "taxRate", "taxName", "currency", "currencySymbol"}));
  EXPECT_EQ(body["cognitoId"], session().cognitoId()->toStdString());
  EXPECT_EQ(body["userType"], "CONTRACTOR");
  // Tax name and rate are not among the sign-in attributes; they are completed from the country
  // AU.
  EXPECT_EQ(body["taxName"], "GST");
  EXPECT_EQ(body["taxRate"], 10.0);
  const std::string bearer = "Bearer " + session().cachedToken()->toStdString();
  EXPECT_EQ(creates[0].header("Authorization"), bearer);
  EXPECT_EQ(creates[0].header("X-User-Email"), kAnn);

  EXPECT_EQ(user->firstName, QStringLiteral("Ann"));
  EXPECT_EQ(session().name(), QStringLiteral("Ann Lee"));
  EXPECT_EQ(*session().email(), QString::fromLatin1(kAnn));

  signOut();
  EXPECT_FALSE(session().cachedToken());
  EXPECT_FALSE(session().email());
  // The second sign-in is counted from zero: one lookup and no creation, which with the equal id
  // shows that the stored user was found.
  standin().clearRequests();
  const auto again = signIn(kAnn);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, user->id);
  EXPECT_EQ(requests("GET", "/go-api/users/by-email").size(), 1u);
  EXPECT_TRUE(requests("POST", "/go-api/users").empty());
}

TEST_F(AuthControllerTest, UserWithoutNamesIsCalledByTheSignInUserName) {
  addPoolUser(kAnn, Json::object());
  // Bob has a family name but no given name. That is enough to stop the fall-back to the user
  // name: his given name stays unset and his full name is the family name alone.
  addPoolUser(kBob, {{"family_name", "Stone"}});
  signIn(kAnn);
  EXPECT_EQ(session().givenName(), *session().cognitoId());  // the pool's user name is its id
  signOut();
  signIn(kBob);
  EXPECT_FALSE(session().givenName());
  EXPECT_EQ(session().name(), QStringLiteral("Stone"));
}

// Pins the renewal limit from both sides: with 660 seconds left the token is handed out as it is,
// with 540 it is replaced.
TEST_F(AuthControllerTest, CachedTokenIsKeptWithElevenMinutesLeftAndRenewedWithNine) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  signIn(kAnn);
  const QString first = *session().cachedToken();
  const DateTime expiry = *session().tokenExpiry();
  // Counts the refresh calls alone, since InitiateAuth carries other flows too. The comparison
  // adds 1 for a match and 0 otherwise.
  const auto refreshes = [&] {
    int n = 0;
    for (const auto& r : poolCalls("InitiateAuth")) n += r.jsonBody()["AuthFlow"] == "REFRESH_TOKEN_AUTH";
    return n;
  };

  // Only the clock moves, the token stays the same, so the time left is the one thing that differs
  // between the two halves.
  clock_->set(expiry.addSeconds(-11 * 60));
  EXPECT_EQ(runSync(session().getAccessToken()), first);
  EXPECT_EQ(refreshes(), 0);  // the sign-in client was not asked (it would have refreshed)

  clock_->set(expiry.addSeconds(-9 * 60));
  const QString second = runSync(session().getAccessToken());
  EXPECT_EQ(refreshes(), 1);
  EXPECT_NE(second, first);
  EXPECT_EQ(*session().cachedToken(), second);
  // The stored expiry must come from the new token itself; keeping the old one would make every
  // later call renew again.
  EXPECT_EQ(session().tokenExpiry(), JwtUtils::getExpirationTime(second));
}

// Being signed out is not something a retry can mend, so the error must come through with its own
// kind and without a single wait.
TEST_F(AuthControllerTest, SignedOutFailsAtOnceWithoutWaiting) {
  options_.retryDelay = std::chrono::seconds(2);
  auto waits = std::make_shared<std::vector<std::chrono::milliseconds>>();
  // Stands in for the real wait: it notes the length asked for and returns at once, so an empty
  // list proves that no retry was begun.
  options_.tokenRetrySleeper = [waits](std::chrono::milliseconds wait) -> QCoro::Task<> {
    waits->push_back(wait);
    co_return;
  };
  try {
    runSync(session().getAccessToken());
    // Without this line a call that does not throw would let the test pass unnoticed.
    ADD_FAILURE() << "no failure";
  } catch (const AuthError& e) {
    EXPECT_EQ(e.kind(), AuthErrorKind::SignedOut);
  }
  EXPECT_TRUE(waits->empty());
}

TEST_F(AuthControllerTest, ForcedRefreshIsAskedOnlyOnTheFirstTry) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  signIn(kAnn);
  const QString cached = *session().cachedToken();
  // The sign-in itself calls the pool, so its calls are dropped before the refresh attempts are
  // counted.
  standin().clearRequests();
  standin().injectStatus("POST", "/cognito-idp", 500, "{\"__type\":\"InternalErrorException\",\"message\":\"down\"}");
  // The forced try fails; the second is an ordinary fetch, which hands out the still-good token.
  EXPECT_EQ(runSync(session().getAccessToken(true)), cached);
  // One call in all means that the second try did not force a refresh again. Had it done so, there
  // would be two calls and a new token.
  EXPECT_EQ(poolCalls("InitiateAuth").size(), 1u);
}

TEST_F(AuthControllerTest, TenFailedTriesGiveUp) {
  auto waits = std::make_shared<std::vector<std::chrono::milliseconds>>();
  options_.tokenRetrySleeper = [waits](std::chrono::milliseconds wait) -> QCoro::Task<> {
    waits->push_back(wait);
    co_return;
  };
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  signIn(kAnn);
  // Eleven minutes would be enough for the controller's cached token, yet the tries after the
  // forced one do not go back to it: all ten are expected at the pool.
  clock_->set(session().tokenExpiry()->addSeconds(-11 * 60));  // every session fetch now refreshes
  standin().clearRequests();
  // The count of -1 keeps the fault in force for all the tries instead of using it up on the
  // first.
  standin().injectStatus("POST", "/cognito-idp", 500, "{\"__type\":\"InternalErrorException\",\"message\":\"down\"}",
                         -1);
  EXPECT_EQ(failureOfAuthController([&] { runSync(session().getAccessToken(true)); }),
            "Exception: Failed to get access token: Exception: Failed to get access token after 10 retry attempts");
  EXPECT_EQ(poolCalls("InitiateAuth").size(), 10u);
  // After each failed try: the delay times the try's number.
  std::vector<std::chrono::milliseconds> expected;
  // The waits grow in a straight line: one delay after the first try, two after the second, up to
  // ten after the tenth. The last failed try is followed by a wait as well, so ten entries are
  // expected and not nine.
  for (int attempt = 1; attempt <= 10; ++attempt) expected.push_back(options_.retryDelay * attempt);
  EXPECT_EQ(*waits, expected);
}

// Runs the server with refresh tokens that have no lifetime, so a sign-in works but its first
// renewal is refused.
class ExpiredRefreshTokenTest : public AuthControllerTest {
 protected:
  standin::StandinServer::Options standinOptions() const override {
    // Starts from the base options so that only the token lifetime differs from the other tests.
    auto options = AuthControllerTest::standinOptions();
    options.identity.refreshTokenSeconds = 0;  // expired as soon as it is issued
    return options;
  }
};

TEST_F(ExpiredRefreshTokenTest, AnExpiredRefreshTokenSignsTheUserOut) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  signIn(kAnn);
  // One minute left is below the renewal limit, so the controller has to use the refresh token
  // instead of its cached access token.
  clock_->set(session().tokenExpiry()->addSeconds(-60));
  try {
    runSync(session().getAccessToken());
    ADD_FAILURE() << "no failure";
  } catch (const AuthError& e) {
    EXPECT_EQ(e.kind(), AuthErrorKind::SignedOut);
  }
  // The holder may be cleared only after the error has reached the caller, hence the wait. The
  // loading check keeps a passing state without a user from being taken for the final one.
  EXPECT_TRUE(waitUntil([&] { return !session().currentUser() && !session().state().isLoading(); }));
  EXPECT_FALSE(session().cachedToken());
  EXPECT_FALSE(session().email());
}

// The provider, the shared client and a model call that builds on it must all fail with the same
// text, before anything goes out.
TEST_F(AuthControllerTest, HttpClientBeforeSignInFailsWithoutSending) {
  const std::string expected = "Exception: Cannot create HTTP client: User not authenticated";
  EXPECT_EQ(failureOfAuthController([&] { runSync(container().future(httpClientProvider)); }), expected);
  EXPECT_EQ(failureOfAuthController([&] { runSync(sharedHttpClient()); }), expected);
  EXPECT_EQ(failureOfAuthController([&] { runSync(User::getByEmail(QString::fromLatin1(kAnn))); }), expected);
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(AuthControllerTest, OperationsBeforeStartUpFailWithTheContainerError) {
  const std::string expected =
      "Bad state: Global provider container not initialized. Call initializeGlobalProviderContainer() first.";
  // Nothing in this test has used container() or session() before this call, so the model
  // operation meets a process without a global container.
  EXPECT_EQ(failureOfAuthController([&] { runSync(DefaultConfigs::getByCountry(QStringLiteral("AU"))); }), expected);
  EXPECT_TRUE(standin().requests().empty());
}

// The shared client is one object that is updated for each user, so code that keeps the pointer
// across a sign-out gets the next user's email and token with it.
TEST_F(AuthControllerTest, SharedClientFollowsTheSignedInUser) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addPoolUser(kBob, {{"given_name", "Bob"}});
  signIn(kAnn);
  const auto client = runSync(sharedHttpClient());
  EXPECT_EQ(client->defaultHeaders().value(QStringLiteral("X-User-Email")), QString::fromLatin1(kAnn));
  EXPECT_EQ(client->currentToken(), session().cachedToken());
  // A rebuild with the same token keeps the client and its token.
  container().invalidate(httpClientControllerProvider);
  // Compares the addresses: an equal but newly made client would fail here.
  EXPECT_EQ(runSync(sharedHttpClient()).get(), client.get());

  signOut();
  // While nobody is signed in the client is refused, although the same object is handed out again
  // after the next sign-in.
  EXPECT_THROW(runSync(sharedHttpClient()), Error);
  signIn(kBob);
  const auto again = runSync(sharedHttpClient());
  EXPECT_EQ(again.get(), client.get());  // one client for the run
  EXPECT_EQ(again->defaultHeaders().value(QStringLiteral("X-User-Email")), QString::fromLatin1(kBob));
  EXPECT_EQ(again->currentToken(), session().cachedToken());
}

TEST_F(AuthControllerTest, SessionRestoredAtStartUp) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addServiceUser("u-ann", kAnn);
  // Signing in through the platform layer leaves a pool session behind without telling the
  // controller, which is the situation after a restart.
  runSync(auth_->signIn(QString::fromLatin1(kAnn), QString::fromLatin1(kPassword)));  // before the holder exists
  runSync(session().initializeFromSession());
  ASSERT_TRUE(session().currentUser());
  EXPECT_EQ(session().currentUser()->id, QStringLiteral("u-ann"));
  const auto activities = requests("POST", "/go-api/account/activities");
  // A restored session is recorded under the same action as a sign-in; only the description tells
  // the two apart.
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].jsonBody()["action"], "USER_LOGGED_IN");
  EXPECT_EQ(activities[0].jsonBody()["description"], "User session restored from existing Cognito session");

  // Restoring while the holder already shows the user records nothing.
  runSync(session().initializeFromSession());
  // Requests were not cleared in between, so the total staying at one shows that the second
  // restore added nothing.
  EXPECT_EQ(requests("POST", "/go-api/account/activities").size(), 1u);
}

TEST_F(AuthControllerTest, SignOutRecordsTheLogoutAndClearsTheHolder) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addServiceUser("u-ann", kAnn);
  signIn(kAnn);
  // Drops what the sign-in sent, so the single activity below can only be the logout.
  standin().clearRequests();
  signOut();
  const auto activities = requests("POST", "/go-api/account/activities");
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].jsonBody(), (Json{{"action", "USER_LOGGED_OUT"}, {"description", "User logged out"}}));
  // With nobody held, nothing is recorded and the holder is still cleared.
  standin().clearRequests();
  // Calls the controller once more with nobody held: it must neither fail nor send a second
  // logout.
  runSync(session().signOut());
  EXPECT_TRUE(requests("POST", "/go-api/account/activities").empty());
  EXPECT_FALSE(session().cognitoId());
}

TEST_F(AuthControllerTest, LoadStartedDuringAnotherWaitsAndServesTheNewerSignIn) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addPoolUser(kBob, {{"given_name", "Bob"}});
  addServiceUser("u-ann", kAnn);
  addServiceUser("u-bob", kBob);
  runSync(auth_->signIn(QString::fromLatin1(kAnn), QString::fromLatin1(kPassword)));
  // Slows one lookup by 300 ms, which leaves time for Bob's sign-in while Ann's load is still
  // waiting. The count of 1 leaves his own lookup at normal speed.
  standin().injectFault(standin::FaultKind::Delay, "GET", "/go-api/users/by-email", 1, std::chrono::milliseconds(300));
  // The task is kept instead of awaited. It starts running at this call and is finished further
  // down, after Bob has signed in.
  auto restore = session().initializeFromSession();  // loads Ann, slowly
  // Bob signs in on this machine while Ann's load runs.
  runSync(auth_->signIn(QString::fromLatin1(kBob), QString::fromLatin1(kPassword)));
  runSync(std::move(restore));
  // Ann's answer may arrive first and be shown for a moment, so the test waits for Bob's id
  // together with the end of loading instead of checking once.
  EXPECT_TRUE(waitUntil([&] {
    const auto user = session().currentUser();
    return user && user->id == QStringLiteral("u-bob") && !session().state().isLoading();
  }));
  EXPECT_EQ(*session().email(), QString::fromLatin1(kBob));
}

TEST_F(AuthControllerTest, ProfileUpdateSendsTheThreeTextsWithTheCountryCompletion) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  // 12.5 differs from the 10.0 that AU would bring, so the request shows whose rate was used.
  addServiceUser("u-ann", kAnn, {{"country", "AU"}, {"taxRate", 12.5}});
  signIn(kAnn);
  standin().clearRequests();
  ProfileUpdate update;
  update.firstName = QStringLiteral("Annie");
  update.lastName = QStringLiteral("Lee");
  update.telephone = QStringLiteral("0400 000 000");
  runSync(session().updateProfile(update));
  const auto patches = requests("PATCH", "/go-api/users/u-ann");
  ASSERT_EQ(patches.size(), 1u);
  // The whole body is compared, so an extra field, such as the unchanged country, would fail the
  // test. The four tax and currency values are added because the user has a country.
  EXPECT_EQ(patches[0].jsonBody(), (Json{{"firstName", "Annie"},
                                         {"lastName", "Lee"},
                                         {"telephone", "0400 000 000"},
                                         {"taxRate", 12.5},  // the user's own
                                         {"taxName", "GST"},
                                         {"currency", "AUD"},
                                         {"currencySymbol", "$"}}));
  // The holder shows the reloaded record.
  EXPECT_EQ(session().currentUser()->firstName, QStringLiteral("Annie"));
  // Counted since the clear above: the update reloads the user with exactly one lookup.
  EXPECT_EQ(requests("GET", "/go-api/users/by-email").size(), 1u);
}

TEST_F(AuthControllerTest, ProfileUpdateWithoutAUserFailsAndSendsNothing) {
  // The missing user is noticed before any request is made, which the empty request list confirms.
  EXPECT_EQ(failureOfAuthController([&] { runSync(session().updateProfile(ProfileUpdate{})); }),
            "Exception: User not logged in");
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(AuthControllerTest, UpdateSendsTheRemoveListBesideTheSetValues) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addServiceUser("u-ann", kAnn, {{"website", "https://ann.test"}, {"industry", "Roofing"}});
  const auto user = signIn(kAnn);
  User::UpdateInput input;
  input.setInput = Json{{"telephone", "123"}};
  // The values set to true mark fields to remove. They are sent as a list of names under "remove",
  // not as the object given here.
  input.removeInput = Json{{"website", true}, {"industry", true}};
  const Json answer = runSync(user->update(input));
  const auto patch = requests("PATCH", "/go-api/users/u-ann").back().jsonBody();
  EXPECT_EQ(patch, (Json{{"telephone", "123"}, {"remove", {"website", "industry"}}}));  // no country: no completion
  EXPECT_FALSE(answer.contains("website"));
  // The update also changes the object it was called on, so the caller need not load the user
  // again.
  EXPECT_EQ(user->telephone, QStringLiteral("123"));

  User::UpdateInput plain;
  plain.setInput = Json{{"telephone", "456"}};
  // An object without entries must leave "remove" out altogether; an empty list in the request
  // would not pass.
  plain.removeInput = Json::object();
  runSync(user->update(plain));
  EXPECT_FALSE(requests("PATCH", "/go-api/users/u-ann").back().jsonBody().contains("remove"));
}

TEST_F(AuthControllerTest, FailedAccountDeletionKeepsTheSignInAndItsClient) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addServiceUser("u-ann", kAnn);
  signIn(kAnn);
  // The three faults match the three tries that one call makes, so the first call uses them all up
  // and the second meets a working server.
  standin().injectStatus("DELETE", "/go-api/account", 500, "{\"error\":\"down\"}", 3);
  try {
    runSync(session().deleteOwnAccount());
    ADD_FAILURE() << "no failure";
  } catch (const ServerError& e) {
    EXPECT_EQ(e.statusCode(), 500);
  }
  const auto deletes = requests("DELETE", "/go-api/account");
  ASSERT_EQ(deletes.size(), 3u);
  // Deletion goes through a client of its own that does not send the email header, unlike the
  // shared client.
  for (const auto& r : deletes) EXPECT_FALSE(r.hasHeader("X-User-Email"));
  EXPECT_TRUE(session().state().hasError());
  EXPECT_TRUE(session().email());
  EXPECT_TRUE(session().cachedToken());
  // The client survives the failure so that the user can try again. The email, the token and the
  // platform session have to survive too, or the next attempt would have no one to act for.
  const auto client = session().accountClient();
  ASSERT_TRUE(client);
  EXPECT_TRUE(runSync(auth_->fetchAuthSession()).signedIn);

  // The next attempt reuses the client, deletes the account and signs out.
  runSync(session().deleteOwnAccount());
  // Three failed tries plus one that succeeds, as requests were not cleared between the two calls.
  EXPECT_EQ(requests("DELETE", "/go-api/account").size(), 4u);
  EXPECT_FALSE(session().accountClient());
  EXPECT_FALSE(session().currentUser());
  EXPECT_FALSE(session().state().hasError());
  EXPECT_FALSE(session().email());
  EXPECT_FALSE(runSync(auth_->fetchAuthSession()).signedIn);
  // The account must be gone in both places: the service's user record and the pool's own user.
  EXPECT_FALSE(standin().store().get("users", "u-ann"));
  EXPECT_FALSE(standin().identity().hasUser(kAnn));
}

TEST_F(AuthControllerTest, AdministratorGroupIsReadFromEitherToken) {
  // The group is given to Ann alone; Bob signs in afterwards and must not inherit her answer.
  addPoolUser(kAnn, {{"given_name", "Ann"}}, {"brenk_admin"});
  addPoolUser(kBob, {{"given_name", "Bob"}});
  EXPECT_FALSE(runSync(session().isBrenkAdmin()));  // nobody signed in
  signIn(kAnn);
  EXPECT_TRUE(runSync(session().isBrenkAdmin()));
  signOut();
  signIn(kBob);
  EXPECT_FALSE(runSync(session().isBrenkAdmin()));
}

TEST_F(AuthControllerTest, WrongCurrentPasswordIsReported) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  signIn(kAnn);
  // The pool's own message is kept behind the controller's prefix, so the user learns what was
  // wrong.
  EXPECT_EQ(failureOfAuthController(
                [&] { runSync(session().changePassword(QStringLiteral("wrong"), QStringLiteral("New-horse-10"))); }),
            "Exception: Failed to change password: Incorrect username or password.");
  runSync(session().changePassword(QString::fromLatin1(kPassword), QStringLiteral("New-horse-10")));
  // Both attempts reached the pool, so the current password is judged there and not on this side.
  EXPECT_EQ(poolCalls("ChangePassword").size(), 2u);
}

namespace {

// A holder kept for the run that shows the signed-in user's own record, as domain holders do.
const FutureProvider<QString> ownRecordProvider(
    QStringLiteral("ownRecordProvider"),
    [](Ref& ref) -> QCoro::Task<QString> {
      // Watching the client is what ties this holder to the signed-in user. The email below is
      // read without being watched, so it would not cause a rebuild by itself.
      const auto client = co_await ref.watchFuture(httpClientProvider);
      const QString email = ref.container().notifier(authControllerProvider).email().value_or(QString());
      const auto user = co_await User::getByEmail(email, client);
      co_return user ? user->firstName.value_or(QString()) : QString();
    },
    Lifetime::KeepAlive);

}  // namespace

// A holder that lives for the whole run outlasts a change of user. Its value has to be dropped on
// sign-out, so that the next user's screen does not show it even for a moment.
TEST_F(AuthControllerTest, NextUserSeesNoneOfThePreviousUsersDataInAKeptHolder) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addPoolUser(kBob, {{"given_name", "Bob"}});
  addServiceUser("u-ann", kAnn, {{"firstName", "Ann"}});
  addServiceUser("u-bob", kBob, {{"firstName", "Bob"}});
  signIn(kAnn);
  QObject screen;
  QStringList shown;
  auto watching = container().listen(ownRecordProvider, &screen, [&](const AsyncValue<QString>& v) {
    if (const QString* name = v.valueOrNull()) shown << *name;
  });
  EXPECT_EQ(runSync(container().future(ownRecordProvider)), QStringLiteral("Ann"));
  EXPECT_TRUE(container().isUserScoped(ownRecordProvider));
  watching.release();  // the screen closes; the holder stays for the run
  // Lets a disposal that is due after the release take place, so the check that follows means the
  // holder was really kept.
  testsupport::nextTurn();
  ASSERT_TRUE(container().isAlive(ownRecordProvider));

  signOut();
  signIn(kBob);
  // Ann's name was rightly shown before; from here on the list holds only what the second listener
  // sees.
  shown.clear();
  auto again = container().listen(ownRecordProvider, &screen, [&](const AsyncValue<QString>& v) {
    if (const QString* name = v.valueOrNull()) shown << *name;
  }, true);
  // Either no value yet or Bob's value is fine, only Ann's is not. The first condition guards the
  // second, which reads through a pointer that is null while there is no value.
  EXPECT_FALSE(container().read(ownRecordProvider).hasValue() &&
               *container().read(ownRecordProvider).valueOrNull() == QStringLiteral("Ann"));
  EXPECT_EQ(runSync(container().future(ownRecordProvider)), QStringLiteral("Bob"));
  // Covers the values passed through on the way, which a look at the final one would miss.
  EXPECT_FALSE(shown.contains(QStringLiteral("Ann")));
}

TEST_F(AuthControllerTest, LogRelaySendsOnlyWhileSignedIn) {
  // Declared before the relay is subscribed, so the buffer outlives the object that sends from it.
  testsupport::ScopedLogBuffer buffer;
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  addServiceUser("u-ann", kAnn);
  {
    // The inner scope ends the subscription before the container it belongs to is reset.
    auto relay = container().subscribe(frontendLogRelayProvider);
    EXPECT_FALSE(buffer->hasRelaySender());
    signIn(kAnn);
    // The sender is attached some time after the sign-in has returned, so this waits. After the
    // sign-out it must be gone without any waiting.
    EXPECT_TRUE(waitUntil([&] { return buffer->hasRelaySender(); }));
    logInfo(QStringLiteral("[Test] while signed in"));
    // Flushing by hand puts the record on its way now, so the request can be checked without
    // depending on the buffer's own timing.
    runSync(buffer->flush());
    const auto posts = requests("POST", "/go-api/logs/frontend");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back().header("Authorization"), "Bearer " + session().cachedToken()->toStdString());
    EXPECT_EQ(posts.back().header("X-User-Email"), kAnn);
    signOut();
    EXPECT_FALSE(buffer->hasRelaySender());
  }
  // The relay goes with the container, before the buffer it sends from.
  testing_hooks::resetGlobalProviderContainer();
  // The container has just been reset, so the fixture's pointer must not go on referring to it.
  container_ = nullptr;
}
