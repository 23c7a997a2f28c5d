#include <gtest/gtest.h>
#include <httplib.h>

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QCoroTimer>
#include <QRegularExpression>
#include <QTest>
#include <QAbstractItemView>
#include <QApplication>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/tabs/integrations_settings.h"
#include "kestrova/screens/settings/widgets/integration_cards/fergus_help_dialog.h"
#include "kestrova/screens/settings/widgets/integration_cards/fergus_integration_settings.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_card.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_panel_parts.h"
#include "kestrova/screens/settings/widgets/integration_cards/oauth_integration_settings.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/page_snack_bar.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The system browser's place: takes the address and, as the user would, answers the consent page
// with "Allow" or "Deny" through an HTTP client.
class ConsentBrowser : public brenk::BrowserLauncher {
 public:
  std::string choice = "allow";  // "allow", "deny" or "" (leave the page open)
  QList<QUrl> opened;
  std::string callbackTarget;  // the callback address the choice followed
  int callbackStatus = 0;

  // Runs the whole consent visit before returning, so the service has already handled the callback
  // when the panel starts to poll. It reports success even when the page or the link is not found;
  // such a failure shows up as an empty callbackTarget and a callbackStatus of 0.
  bool openUrl(const QUrl& url) override {
    opened << url;
    if (choice.empty()) return true;
    httplib::Client client(url.host().toStdString(), url.port());
    const auto page = client.Get(url.path(QUrl::FullyEncoded).toStdString() + "?" + url.query(QUrl::FullyEncoded).toStdString());
    if (!page) return true;
    // The links on the consent page carry the choice as their id, so "allow" matches id="allow"
    // and captures its href.
    const QRegularExpression link(QStringLiteral("id=\"%1\" href=\"([^\"]+)\"").arg(QString::fromStdString(choice)));
    const auto match = link.match(QString::fromStdString(page->body));
    if (!match.hasMatch()) return true;
    // The href is HTML text, where the & between query parameters is written as &amp;. Followed as
    // it stands, the callback would get wrongly named parameters.
    callbackTarget = match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).toStdString();
    const auto answer = client.Get(callbackTarget);
    callbackStatus = answer ? answer->status : 0;
    return true;
  }
};

// Shared base for the tests below. It owns the fake browser and the clock, to which global
// settings point while a test runs, so those settings must be undone before the fixture is
// destroyed.
class IntegrationsSettingsTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    setExternalBrowser(&browser_);
    OAuthIntegrationSettings::Timings fast;
    // Returns at once, so a poll of many attempts finishes without real waiting. The co_return is
    // what makes the lambda a coroutine.
    fast.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    // The delay is measured on the fake clock: tests move clock_ forward and then call runIfDue()
    // themselves, which makes the moment of a search exact.
    fast.searchDebounce = Debouncer::Options{std::chrono::milliseconds(500), &clock_, false};
    OAuthIntegrationSettings::setTimings(fast);
  }
  void TearDown() override {
    // The window goes first, because its panels may still use the browser, the clock and the
    // timings. The two settings after it are global and would otherwise carry over into the next
    // test.
    window_.reset();
    OAuthIntegrationSettings::setTimings(std::nullopt);
    setExternalBrowser(nullptr);
    SettingsTest::TearDown();
  }

  // Writes the record into the service's store without a request, so it does not count in the
  // tests' request checks. An open tab sees the change only after the next load. Putting an
  // existing id again replaces its record, and an empty name falls back to the integration id.
  void putInstance(const std::string& id, const std::string& integration, bool enabled, bool configured,
                   bool isDefault, Json custom = Json::object(), const std::string& name = "") {
    standin().store().put("integration-instances", id,
                          Json{{"integrationId", integration}, {"instanceId", id},
                               {"displayName", name.empty() ? integration : name}, {"isEnabled", enabled},
                               {"isConfigured", configured}, {"isDefault", isDefault}, {"customSettings", custom},
                               {"owner", "u-ann"}});
  }
  IntegrationsSettings* openIntegrations() {
    auto* screen = openSettings();
    auto* tab = qobject_cast<IntegrationsSettings*>(openTab(screen, QStringLiteral("Integrations")));
    EXPECT_TRUE(tab);
    // The four cards stand for a finished load. The check of tab inside the condition turns a
    // failed cast into a timed-out wait instead of a null access.
    EXPECT_TRUE(waitUntil([&] { return tab && tab->cards().size() == 4; }));
    settle();
    return tab;
  }
  // The panel is read after the expansion because a collapsed card has none. The cast also accepts
  // a base class, which lets the tests that run over several platforms ask for
  // OAuthIntegrationSettings; the result is null for a panel of another class.
  template <typename Panel>
  Panel* expand(IntegrationsSettings* tab, const QString& id) {
    IntegrationCard* card = tab->card(id);
    card->setExpanded(true);
    settle();
    return qobject_cast<Panel*>(card->settingsPanel());
  }
  PageSnackBar* snackBar() { return PageSnackBar::of(&window()); }
  // Counts from the start of the test, so a caller interested in one step takes the count before
  // it and compares the difference.
  size_t requestCount(const std::string& method, const std::string& path) {
    return standin().requests(method, path).size();
  }
  // Waits for a visible dialog, since one that was just closed may still be a child of the window
  // for a moment. Callers use the result directly and expect a dialog to be on its way.
  ConfirmationDialog* openConfirmation() {
    ConfirmationDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = window().findChild<ConfirmationDialog*>()) && dialog->isVisible(); }));
    return dialog;
  }
  IntegrationsState state() { return container().read(integrationsControllerProvider); }

  ConsentBrowser browser_;
  testsupport::FakeClock clock_;
};

TEST_F(IntegrationsSettingsTest, ListsTheFourCardsInOrderWithTheirBadges) {
  putInstance("f1", "fergus", true, true, true);
  putInstance("f2", "fergus", false, true, false);
  putInstance("x1", "xero", true, true, true);
  putInstance("m1", "myob", false, true, true);
  auto* tab = openIntegrations();
  QStringList ids;
  for (auto* card : tab->cards()) ids << card->integrationId();
  EXPECT_EQ(ids, (QStringList{"fergus", "xero", "quickbooks", "myob"}));
  // The fergus badge counts both accounts although f2 is disabled. The one myob instance is
  // disabled too, and that card gets neither badge nor tint, just like quickbooks, which has no
  // instance.
  const struct {
    const char* id;
    const char* badge;
    bool tinted;
  } expected[] = {{"fergus", "2 Active", true}, {"xero", "Active", true}, {"quickbooks", "", false}, {"myob", "", false}};
  for (const auto& row : expected) {
    EXPECT_EQ(tab->card(row.id)->badgeText(), QString::fromLatin1(row.badge)) << row.id;
    EXPECT_EQ(tab->card(row.id)->isTinted(), row.tinted) << row.id;
  }
  EXPECT_TRUE(showsText(tab, QStringLiteral("Accounting software. Export assessments as quotes with line items.")));
  resizeTo(1280);
  screenshot(QStringLiteral("integrations_cards_1280_light"));
  resizeTo(500);
  screenshot(QStringLiteral("integrations_cards_500_light"));
  // The tab made anew in the dark theme.
  useDarkTheme();
  // Leaving for another tab and coming back has the Integrations tab built again, so the old
  // pointer is not used after this point.
  openTab(settingsScreen(), QStringLiteral("About"));
  auto* dark = qobject_cast<IntegrationsSettings*>(openTab(settingsScreen(), QStringLiteral("Integrations")));
  ASSERT_TRUE(waitUntil([&] { return dark && dark->cards().size() == 4; }));
  dark->card(QStringLiteral("xero"))->setExpanded(true);
  settle();
  screenshot(QStringLiteral("integrations_cards_500_dark"));
  resizeTo(1280);
  screenshot(QStringLiteral("integrations_cards_1280_dark"));
}

TEST_F(IntegrationsSettingsTest, AFailedLoadShowsTheErrorViewAndRetryLoadsAgain) {
  // Every attempt of the shared client fails until the faults are cleared.
  standin().injectStatus("GET", "/go-api/integrations", 500, R"({"message":"listing broke"})", -1);
  auto* screen = openSettings();
  auto* tab = qobject_cast<IntegrationsSettings*>(openTab(screen, QStringLiteral("Integrations")));
  ASSERT_TRUE(waitUntil([&] { return showsText(tab, QStringLiteral("Error loading integrations")); }));
  EXPECT_TRUE(tab->cards().isEmpty());
  QAbstractButton* retry = buttonWithText(tab, QStringLiteral("Retry"));
  ASSERT_TRUE(retry);
  // The fault has to be lifted before the click, or the retry would fail like the first load.
  standin().clearFaults();
  retry->click();
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 4; }));
  EXPECT_FALSE(showsText(tab, QStringLiteral("Error loading integrations")));
}

// One row per platform: the connection made through the stand-in's consent page and callback.
struct OAuthCase {
  // Serves as the card id, as part of the request paths and as the name of the test case.
  const char* id;
  const char* nameLine;
  const char* toast;
};

// Joins the fixture with one platform row, so the same round trip runs for each of the three OAuth
// services.
class OAuthRoundTripTest : public IntegrationsSettingsTest, public ::testing::WithParamInterface<OAuthCase> {};

TEST_P(OAuthRoundTripTest, AllowConnectsAndLoadsTheDefaults) {
  const OAuthCase& c = GetParam();
  auto* tab = openIntegrations();
  IntegrationCard* card = tab->card(c.id);
  auto* panel = expand<OAuthIntegrationSettings>(tab, c.id);
  ASSERT_TRUE(panel);
  EXPECT_TRUE(showsText(panel, QStringLiteral("Not Connected")));
  // Becomes null if the panel is destroyed. Comparing addresses alone would not prove that the
  // panel stayed, since a new one could be allocated at the same place.
  QPointer<OAuthIntegrationSettings> kept(panel);
  panel->connectButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QString::fromLatin1(c.toast)); }));
  // The card and the panel stayed in place through the polls.
  EXPECT_EQ(tab->card(c.id), card);
  EXPECT_EQ(card->settingsPanel(), panel);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(showsText(panel, QStringLiteral("Connected")));
  EXPECT_TRUE(showsText(panel, QString::fromLatin1(c.nameLine)));
  // Exactly one toast: the polls may see the connection, but success is announced a single time.
  EXPECT_EQ(std::count_if(toasts_.begin(), toasts_.end(), [&](const Toast& t) { return t.message == QLatin1String(c.toast); }), 1);
  // The lists of accounts and tax rates are fetched after the connection is made, so they need a
  // wait of their own after the toast.
  ASSERT_TRUE(waitUntil([&] { return !panel->accountEntries().isEmpty() && !panel->taxEntries().isEmpty(); }));
  EXPECT_TRUE(panel->accountBox()->isEnabled());
  EXPECT_FALSE(panel->isConnecting());

  const auto starts = standin().requests("POST", std::string("/go-api/integrations/") + c.id + "/oauth/start");
  ASSERT_EQ(starts.size(), 1u);
  // rfind with start position 0 can match only at the beginning, which makes this a "starts with"
  // check.
  EXPECT_EQ(starts[0].headers.find("Authorization")->second.rfind("Bearer ", 0), 0u);
  EXPECT_TRUE(starts[0].body.empty());
  ASSERT_EQ(browser_.opened.size(), 1);
  EXPECT_EQ(browser_.opened[0].host(), QStringLiteral("127.0.0.1"));

  // The callback's state is spent, and a state the service never gave is refused.
  const auto instances = standin().store().findBy("integration-instances", "integrationId", Json(c.id)).size();
  httplib::Client client("127.0.0.1", standin().port());
  // The same address that succeeded once is now answered with 400, so a callback cannot be
  // replayed to connect a second time.
  EXPECT_EQ(client.Get(browser_.callbackTarget)->status, 400);
  EXPECT_EQ(client.Get(std::string("/go-api/integrations/") + c.id + "/oauth/callback?state=made-up&code=x")->status, 400);
  EXPECT_EQ(standin().store().findBy("integration-instances", "integrationId", Json(c.id)).size(), instances);
}

INSTANTIATE_TEST_SUITE_P(Platforms, OAuthRoundTripTest,
                         ::testing::Values(OAuthCase{"xero", "Organization: Harbour Roofing Pty Ltd",
                                                     "Successfully connected to Xero!"},
                                           OAuthCase{"myob", "Company: Harbour Roofing (MYOB file)",
                                                     "Successfully connected to MYOB!"},
                                           OAuthCase{"quickbooks", "Company: Harbour Roofing LLC",
                                                     "Successfully connected to QuickBooks!"}),
                         [](const auto& info) { return std::string(info.param.id); });

// A denial reaches the service but not the panel, which only sees listings without a connection.
// The poll therefore runs through all its attempts and then stops without a message, leaving the
// connect button usable.
TEST_F(IntegrationsSettingsTest, DenyEndsThePollQuietlyAfterItsAttempts) {
  browser_.choice = "deny";
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  panel->connectButton()->click();
  // Even without pauses the poll makes dozens of real requests, hence the longer limit.
  ASSERT_TRUE(waitUntil([&] { return !panel->isConnecting(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(panel->connectButton()->isEnabled());
  EXPECT_TRUE(showsText(panel, QStringLiteral("Not Connected")));
  EXPECT_EQ(browser_.callbackStatus, 200);
  EXPECT_TRUE(toasts_.isEmpty());
  EXPECT_TRUE(snackBar()->message().isEmpty());
  // Opening the tab loads the listing once, so 61 leaves at least sixty loads for the poll.
  EXPECT_GE(requestCount("GET", "/go-api/integrations"), 61u);
}

struct StartFailure {
  const char* name;
  // 0 means that no reply is injected, which leaves the missing session as the cause of the
  // failure.
  int status;
  std::string body;
  bool signedOut;
  // The text without the "Exception: " that the snack bar puts in front of it.
  const char* shown;
};

class StartFailureTest : public IntegrationsSettingsTest, public ::testing::WithParamInterface<StartFailure> {};

// Whatever goes wrong at the start must end the same way: a message in the snack bar, a log
// record, no browser and a connect button that can be used again.
TEST_P(StartFailureTest, EndsInTheSnackBarAndOpensNothing) {
  const StartFailure& f = GetParam();
  // Created before the click so that the record written by the failing connect is captured.
  testsupport::ScopedLogBuffer logs;
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  if (f.status) standin().injectStatus("POST", "/go-api/integrations/xero/oauth/start", f.status, f.body);
  if (f.signedOut) {
    brenk::setSessionAccessTokenSource([]() -> QCoro::Task<QString> {
      throw brenk::StateError(QStringLiteral("no session"));
      // Never reached, but its presence makes the lambda a coroutine. The error is then kept in
      // the task and thrown where the caller awaits it, as with a real token source, instead of at
      // the call itself.
      co_return QString();
    });
  }
  panel->connectButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar()->message().isEmpty(); }));
  // The central handler shows a plain failure by its text form.
  EXPECT_EQ(snackBar()->message(), QStringLiteral("Exception: ") + QString::fromStdString(f.shown));
  EXPECT_TRUE(browser_.opened.isEmpty());
  ASSERT_TRUE(waitUntil([&] { return !panel->isConnecting(); }));
  EXPECT_TRUE(panel->connectButton()->isEnabled());
  bool logged = false;
  // Records without a message count as empty text, so they are passed over instead of raising an
  // error.
  for (const Json& record : logs->bufferedRecords()) logged |= record.value("message", std::string()) == "Failed to connect to Xero";
  EXPECT_TRUE(logged);
  snackBar()->dismissButton()->click();
  EXPECT_TRUE(snackBar()->message().isEmpty());
}

const StartFailure kStartFailures[] = {
    {"noToken", 0, "", true, "Not authenticated"},
    {"status500", 500, "flow broke", false, "Failed to start OAuth flow: flow broke"},
    {"emptyAddress", 200, "{\"authUrl\":\"\"}", false, "Invalid OAuth URL received"},
    {"fileAddress", 200, "{\"authUrl\":\"file:///etc/passwd\"}", false, "Could not launch OAuth URL"},
    {"scriptAddress", 200, "{\"authUrl\":\"javascript:alert(1)\"}", false, "Could not launch OAuth URL"},
    {"plainHttpElsewhere", 200, "{\"authUrl\":\"http://login.example.test/x\"}", false, "Could not launch OAuth URL"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartFailureTest, ::testing::ValuesIn(kStartFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntegrationsSettingsTest, CollapsingTheCardDuringThePollEndsItWithoutAMessage) {
  // The page stays open, so no callback arrives and the poll has nothing to find.
  browser_.choice = "";
  // The polls wait until the card is collapsed.
  bool collapsed = false;
  // Starts from the current timings so that the search delay on the fake clock is kept and the
  // sleeper alone changes.
  OAuthIntegrationSettings::Timings paced = OAuthIntegrationSettings::timings();
  // Holds the poll in its pause until the flag is set. The short real sleeps give the event loop
  // room to run the rest of the test meanwhile.
  paced.sleeper = [&collapsed](std::chrono::milliseconds) -> QCoro::Task<> {
    while (!collapsed) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
  };
  OAuthIntegrationSettings::setTimings(paced);
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  panel->connectButton()->click();
  ASSERT_TRUE(waitUntil([&] { return browser_.opened.size() == 1; }));
  // Counted while the poll is held in its pause, so a later increase can come only from a poll
  // that outlived the card.
  const size_t loads = requestCount("GET", "/go-api/integrations");
  tab->card(QStringLiteral("xero"))->setExpanded(false);
  // Set after the collapse. The other way round, the poll could wake with the card still open and
  // send one more request.
  collapsed = true;
  settle();
  ASSERT_TRUE(waitUntil([&] { return tab->card(QStringLiteral("xero"))->settingsPanel() == nullptr; }));
  // Gives a poll that had wrongly survived several turns of the event loop to show itself before
  // the count is compared.
  for (int i = 0; i < 20; ++i) settle();
  EXPECT_EQ(requestCount("GET", "/go-api/integrations"), loads);
  EXPECT_TRUE(toasts_.isEmpty());
  EXPECT_TRUE(snackBar()->message().isEmpty());
}

TEST_F(IntegrationsSettingsTest, DefaultSettingsSearchPickAndSave) {
  putInstance("x1", "xero", true, true, true,
              Json{{"tenantName", "Harbour Roofing Pty Ltd"}, {"defaultAccountCode", "999"}});
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  ASSERT_TRUE(waitUntil([&] { return panel->accountEntries().size() == 3 && panel->taxEntries().size() == 3; }));
  // A stored code that is not among the entries shows the hint.
  EXPECT_EQ(panel->accountBox()->currentIndex(), -1);
  // The entry text joins the name and the rate with one decimal, so 10 is shown as 10.0% and 12.5
  // as 12.5%.
  EXPECT_EQ(panel->taxEntries()[2].text, QStringLiteral("Sales Tax (12.5%)"));
  EXPECT_EQ(panel->taxEntries()[0].text, QStringLiteral("GST on Income (10.0%)"));

  // Four letters within 500 ms of each other send one search for the whole name.
  const std::string search = "/go-api/integrations/xero/contacts/search";
  QString typed;
  // Every letter restarts the 500 ms. The clock stands at 400 after each one, so nothing is due;
  // the 100 added after the loop bring the pause since the last letter to exactly 500, and the
  // search for "Harb" runs.
  for (QChar letter : QStringLiteral("Harb")) {
    typed += letter;
    panel->searchField()->setText(typed);
    clock_.advanceMilliseconds(400);
    EXPECT_FALSE(panel->searchDebouncer().runIfDue());
  }
  clock_.advanceMilliseconds(100);
  EXPECT_TRUE(panel->searchDebouncer().runIfDue());
  ASSERT_TRUE(waitUntil([&] { return panel->searchResults().size() == 1; }));
  const auto searches = standin().requests("POST", search);
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(Json::parse(searches[0].body), (Json{{"query", "Harb"}}));
  EXPECT_TRUE(searches[0].query.empty());

  // Blanks send nothing and empty the results.
  panel->searchField()->setText(QStringLiteral("   "));
  clock_.advanceMilliseconds(500);
  // The debouncer does fire for blanks, which is why this is true; it is the search itself that
  // sends no request and clears the list.
  EXPECT_TRUE(panel->searchDebouncer().runIfDue());
  settle();
  EXPECT_TRUE(panel->searchResults().isEmpty());
  EXPECT_EQ(standin().requests("POST", search).size(), 1u);

  // Choose a contact and a tax rate, then save: the chosen keys in order, the card stays.
  panel->searchField()->setText(QStringLiteral("Bayside"));
  clock_.advanceMilliseconds(500);
  panel->searchDebouncer().runIfDue();
  ASSERT_TRUE(waitUntil([&] { return panel->searchResults().size() == 1; }));
  // The suggestion is chosen from the completer's list, as a click on it does.
  ASSERT_TRUE(panel->searchField()->completer());
  // The text is what identifies the contact here: the panel turns the chosen name into the id
  // c-1001.
  emit panel->searchField()->completer()->activated(QStringLiteral("Bayside Strata Management"));
  EXPECT_EQ(panel->defaultCustomer(), QStringLiteral("c-1001"));
  panel->taxBox()->setCurrentIndex(1);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
  // sent by hand.
  emit panel->taxBox()->activated(1);
  panel->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Xero integration settings saved successfully!")); }));
  const auto saves = standin().requests("POST", "/go-api/integrations/xero/settings");
  ASSERT_EQ(saves.size(), 1u);
  // The account code 999 is sent back although it is not among the entries: a value the box cannot
  // show must survive a save. The comparison is on the raw text, so the order of the keys counts
  // as well.
  const std::string sent =
      R"({"customSettings":{"defaultContactId":"c-1001","defaultAccountCode":"999","defaultTaxType":"EXEMPTOUTPUT"}})";
  EXPECT_EQ(saves[0].body, sent);
  EXPECT_TRUE(tab->card(QStringLiteral("xero"))->isExpanded());
  EXPECT_EQ(tab->card(QStringLiteral("xero"))->settingsPanel(), panel);
  // The stand-in kept the organisation name beside the defaults.
  const auto stored = standin().store().get("integration-instances", "x1");
  EXPECT_EQ((*stored)["customSettings"].value("tenantName", ""), "Harbour Roofing Pty Ltd");
  EXPECT_EQ((*stored)["customSettings"].value("defaultTaxType", ""), "EXEMPTOUTPUT");
  resizeTo(1280);
  screenshot(QStringLiteral("integrations_xero_connected_1280_light"));
  resizeTo(500);
  screenshot(QStringLiteral("integrations_xero_connected_500_light"));
}

// Uses real mouse and key events on the completer's popup, where the test above emits the signal.
// This covers the path from the widget events to the id that is saved, once per input device.
TEST_F(IntegrationsSettingsTest, ASuggestionChosenByMouseOrKeyboardBecomesTheSavedDefault) {
  putInstance("x1", "xero", true, true, true, Json{{"tenantName", "Harbour Roofing Pty Ltd"}});
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  ASSERT_TRUE(waitUntil([&] { return panel->taxEntries().size() == 3; }));
  // Focus and key events depend on an active window, so the test stops here if the window cannot
  // become active.
  QApplication::setActiveWindow(&window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QLineEdit* field = panel->searchField();
  QAbstractItemView* popup = field->completer()->popup();
  const std::string search = "/go-api/integrations/xero/contacts/search";
  const std::string save = "/go-api/integrations/xero/settings";
  const struct {
    const char* by;
    const char* contact;
  } cases[] = {{"mouse", "c-1001"}, {"keyboard", "c-1004"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    field->clear();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // Taken anew in each round, because the requests of the mouse round are still recorded during
    // the keyboard round.
    const size_t searches = requestCount("POST", search);
    QTest::keyClicks(field, QStringLiteral("Ba"));
    clock_.advanceMilliseconds(500);
    ASSERT_TRUE(panel->searchDebouncer().runIfDue());
    ASSERT_TRUE(waitUntil([&] { return panel->searchResults().size() == 2 && popup->isVisible(); }));
    if (std::string(c.by) == "mouse") {
      // Bayside Strata Management, the first suggestion.
      const QRect row = popup->visualRect(popup->model()->index(0, 0));
      // Item views receive mouse events on their viewport, and visualRect gives coordinates in it,
      // so the click goes there and not to the popup.
      QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, row.center());
    } else {
      // Down to Baker Family Trust, the second, then Return.
      QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, Qt::Key_Return);
    }
    EXPECT_EQ(panel->defaultCustomer(), QString::fromLatin1(c.contact));
    EXPECT_FALSE(popup->isVisible());
    // Moving over the suggestions sent nothing; the chosen name's own search follows the pause
    // and leaves the suggestions closed.
    EXPECT_EQ(requestCount("POST", search), searches + 1);
    clock_.advanceMilliseconds(500);
    EXPECT_TRUE(panel->searchDebouncer().runIfDue());
    // Setting the field to the chosen name counts as a text change and starts one more search.
    // With the full name it finds a single contact, where "Ba" found two.
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", search) == searches + 2 && panel->searchResults().size() == 1; }));
    settle();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(field->text(), panel->searchResults()[0].text);

    const size_t saves = requestCount("POST", save);
    // Both rounds produce the same toast, so one left from the first would end the second wait too
    // early.
    toasts_.clear();
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Xero integration settings saved successfully!")); }));
    const auto sent = standin().requests("POST", save);
    ASSERT_EQ(sent.size(), saves + 1);
    EXPECT_EQ(Json::parse(sent.back().body)["customSettings"].value("defaultContactId", ""), c.contact);
  }
}

// Waiting for the accounts shows that entries were available and that the panel preselected none
// of them. The save still sends customSettings, as an empty object instead of leaving the key out.
TEST_F(IntegrationsSettingsTest, SavingWithNothingChosenSendsAnEmptyObjectWithEachPlatformsTexts) {
  const struct {
    const char* id;
    const char* toast;
  } rows[] = {{"myob", "MYOB integration settings saved successfully!"},
              {"quickbooks", "QuickBooks integration settings saved successfully!"}};
  for (const auto& row : rows) putInstance(std::string(row.id) + "-1", row.id, true, true, true);
  auto* tab = openIntegrations();
  for (const auto& row : rows) {
    auto* panel = expand<OAuthIntegrationSettings>(tab, QString::fromLatin1(row.id));
    ASSERT_TRUE(waitUntil([&] { return !panel->accountEntries().isEmpty(); })) << row.id;
    panel->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return toastShown(QString::fromLatin1(row.toast)); })) << row.id;
    const auto saves = standin().requests("POST", std::string("/go-api/integrations/") + row.id + "/settings");
    ASSERT_EQ(saves.size(), 1u);
    const std::string empty = R"({"customSettings":{}})";
    EXPECT_EQ(saves[0].body, empty);
  }
}

// One list failing must not hold back the other: the tax rates still arrive, and the account box
// stays disabled with its hint. The failure is silent because the user did not ask for this load.
TEST_F(IntegrationsSettingsTest, AnAccountListAnswered500StaysDisabledAndSaysNothing) {
  putInstance("x1", "xero", true, true, true);
  standin().injectStatus("GET", "/go-api/integrations/xero/account-codes", 500, "{}");
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  ASSERT_TRUE(waitUntil([&] { return panel->taxEntries().size() == 3; }));
  settle();
  EXPECT_TRUE(panel->accountEntries().isEmpty());
  EXPECT_FALSE(panel->accountBox()->isEnabled());
  EXPECT_EQ(panel->accountBox()->placeholderText(), QStringLiteral("Select account code..."));
  EXPECT_TRUE(toasts_.isEmpty());
  EXPECT_TRUE(snackBar()->message().isEmpty());
}

TEST_F(IntegrationsSettingsTest, ANewerSearchWinsOverAnOlderReplyThatArrivesLast) {
  putInstance("x1", "xero", true, true, true);
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  // Holds back one matching request, so the search for "Harbour" waits while the one for "Bay"
  // goes through.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/integrations/xero/contacts/search", 1);
  panel->searchField()->setText(QStringLiteral("Harbour"));
  clock_.advanceMilliseconds(500);
  panel->searchDebouncer().runIfDue();
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  panel->searchField()->setText(QStringLiteral("Bay"));
  clock_.advanceMilliseconds(500);
  panel->searchDebouncer().runIfDue();
  ASSERT_TRUE(waitUntil([&] { return panel->searchResults().size() == 1; }));
  standin().releaseHeld();
  // The older reply has arrived and been dropped.
  ASSERT_TRUE(waitUntil([&] { return panel->searchesEnded() == 2; }));
  settle();
  EXPECT_EQ(standin().requests("POST", "/go-api/integrations/xero/contacts/search").size(), 2u);
  ASSERT_EQ(panel->searchResults().size(), 1);
  EXPECT_EQ(panel->searchResults()[0].text, QStringLiteral("Bayside Strata Management"));
}

// Cancelling comes first to show that the question alone sends no DELETE. After the confirmation,
// the same panel turns to its unconnected state.
TEST_F(IntegrationsSettingsTest, DisconnectAsksAndThenEndsTheConnection) {
  putInstance("x1", "xero", true, true, true, Json{{"tenantName", "Harbour"}});
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  panel->disconnectButton()->click();
  openConfirmation()->cancelButton()->click();
  settle();
  EXPECT_EQ(requestCount("DELETE", "/go-api/integrations/xero"), 0u);
  panel->disconnectButton()->click();
  openConfirmation()->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Xero integration disconnected")); }));
  ASSERT_TRUE(waitUntil([&] { return showsText(panel, QStringLiteral("Not Connected")); }));
}

// A failed action is reported in the snack bar, unlike a failed load, which replaces the cards
// with the error view. The panel must remain the same object so that the user keeps their place.
TEST_F(IntegrationsSettingsTest, AFailedDisconnectKeepsTheCardsAndShowsTheSnackBar) {
  putInstance("x1", "xero", true, true, true);
  auto* tab = openIntegrations();
  auto* panel = expand<XeroIntegrationSettings>(tab, QStringLiteral("xero"));
  standin().injectStatus("DELETE", "/go-api/integrations/xero", 500, R"({"message":"nope"})", -1);
  panel->disconnectButton()->click();
  openConfirmation()->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar()->message().isEmpty(); }));
  EXPECT_EQ(tab->cards().size(), 4);
  EXPECT_EQ(tab->card(QStringLiteral("xero"))->settingsPanel(), panel);
  EXPECT_FALSE(showsText(tab, QStringLiteral("Error loading integrations")));
  resizeTo(1280);
  screenshot(QStringLiteral("integrations_snack_bar"));
}

// Adds the opening of the Fergus panel and the reading of sent bodies. openFergus() has to run
// before a test uses tab_.
class FergusPanelTest : public IntegrationsSettingsTest {
 protected:
  FergusIntegrationSettings* openFergus() {
    auto* tab = openIntegrations();
    tab_ = tab;
    auto* panel = expand<FergusIntegrationSettings>(tab, QStringLiteral("fergus"));
    settle();
    return panel;
  }
  // Gives a null value when nothing was sent, so a comparison with the expected body fails cleanly
  // instead of reading an empty list.
  Json lastBody(const std::string& method, const std::string& path) {
    const auto list = standin().requests(method, path);
    return list.empty() ? Json() : Json::parse(list.back().body);
  }
  IntegrationsSettings* tab_ = nullptr;
};

TEST_F(FergusPanelTest, WithNoAccountItAddsOneAndSelectsTheDefault) {
  auto* panel = openFergus();
  // Without any account the panel goes into adding mode by itself, with a chip for the account to
  // be made.
  ASSERT_TRUE(waitUntil([&] { return panel->isAdding(); }));
  EXPECT_EQ(panel->chipLabels(), QStringList{QStringLiteral("New Account")});
  EXPECT_EQ(panel->saveButton()->label(), QStringLiteral("Add Account"));
  // The token comes first, then the name; nothing is sent for either.
  panel->saveButton()->click();
  EXPECT_TRUE(toastShown(QStringLiteral("Please enter a valid API token")));
  panel->tokenField()->setText(QStringLiteral("  tok-1  "));
  panel->saveButton()->click();
  EXPECT_TRUE(toastShown(QStringLiteral("Please enter a display name for this account")));
  EXPECT_EQ(requestCount("POST", "/go-api/integrations/fergus/instances"), 0u);
  EXPECT_EQ(panel->tokenField()->echoMode(), QLineEdit::Password);

  // The token is still the one typed earlier with blanks around it; the body shows it trimmed to
  // "tok-1".
  panel->displayNameField()->setText(QStringLiteral("Main Office"));
  panel->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("New Fergus account added successfully!")); }));
  EXPECT_EQ(lastBody("POST", "/go-api/integrations/fergus/instances"),
            (Json{{"displayName", "Main Office"}, {"auth", {{"integrationId", "fergus"}, {"apiToken", "tok-1"}}}}));
  ASSERT_TRUE(waitUntil([&] { return !panel->isAdding() && panel->selectedId(); }));
  EXPECT_EQ(panel->chipLabels(), QStringList{QStringLiteral("Main Office")});
  // After the add the field holds the mask of ten stars in place of the token that was typed.
  EXPECT_EQ(panel->tokenField()->text(), QStringLiteral("**********"));
}

// The panel returns to the default account after an add, so the new "Branch" appears as a second
// chip but is not the selected one.
TEST_F(FergusPanelTest, AfterAnAddTheDefaultAccountIsSelected) {
  putInstance("f-main", "fergus", true, true, true, Json::object(), "Main Office");
  auto* panel = openFergus();
  ASSERT_TRUE(waitUntil([&] { return panel->selectedId() == QStringLiteral("f-main"); }));
  panel->startAddingNew();
  panel->displayNameField()->setText(QStringLiteral("Branch"));
  panel->tokenField()->setText(QStringLiteral("tok-2"));
  panel->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("New Fergus account added successfully!")); }));
  ASSERT_TRUE(waitUntil([&] { return panel->chipLabels().size() == 2 && !panel->isAdding() && panel->selectedId(); }));
  EXPECT_EQ(panel->selectedId(), QStringLiteral("f-main"));
}

// One row per way a save can go: the state of the stored account and the typed token on one side,
// the toast and the request expected on the other.
struct SaveCase {
  const char* name;
  bool enabled;
  bool configured;
  const char* token;  // typed into the token field ("" keeps what the panel shows)
  const char* toast;
  bool sends;
  // A null value means that "apiToken" is sent as JSON null, which accompanies the saves that rely
  // on the token already stored.
  Json auth;  // the "apiToken" sent
  bool sendsSettings;
};

class FergusSaveTest : public FergusPanelTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FergusSaveTest, TheSaveCaseDecidesTheRequestAndTheToast) {
  const SaveCase& c = GetParam();
  putInstance("f1", "fergus", c.enabled, c.configured, true, Json::object(), "Main Office");
  // A second account that must stay untouched, to show that the save goes to the selected one.
  putInstance("f2", "fergus", true, true, false, Json::object(), "Branch");
  auto* panel = openFergus();
  ASSERT_TRUE(waitUntil([&] { return panel->selectedId() == QStringLiteral("f1"); }));
  if (*c.token) panel->tokenField()->setText(QString::fromLatin1(c.token));
  // Filled in every case, so when customSettings is missing from a request, that comes from the
  // kind of save and not from empty fields.
  panel->mappingField(QStringLiteral("LABOUR"))->setText(QStringLiteral("810"));
  panel->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QString::fromLatin1(c.toast)); }));
  const auto puts = standin().requests("PUT", "/go-api/integrations/fergus/instances/f1");
  ASSERT_EQ(puts.size(), c.sends ? 1u : 0u);
  // The remaining checks read the first request, which does not exist when the save was refused.
  if (!c.sends) return;
  const Json body = Json::parse(puts[0].body);
  EXPECT_EQ(body["auth"]["apiToken"], c.auth);
  EXPECT_EQ(body.contains("customSettings"), c.sendsSettings);
  EXPECT_EQ(body["displayName"], "Main Office");
  EXPECT_TRUE(standin().requests("PUT", "/go-api/integrations/fergus/instances/f2").empty());
  // The mask is display text; sent as a token it could overwrite the real one.
  EXPECT_EQ(puts[0].body.find("**********"), std::string::npos);
}

// Enabling a disabled account with stored credentials sends a null token and no settings. A typed
// " tok-new " is sent trimmed, together with the settings. "***" consists of stars alone and is
// treated like the mask, so the token is null and the settings go along. The last row has the mask
// but no stored credentials to fall back on, so it is refused without a request.
INSTANTIATE_TEST_SUITE_P(
    Cases, FergusSaveTest,
    ::testing::Values(
        SaveCase{"enableWithStoredCredentials", false, true, "", "Integration enabled successfully using saved credentials!",
                 true, nullptr, false},
        SaveCase{"newToken", false, true, " tok-new ", "Settings saved successfully! Your API token is stored securely.",
                 true, "tok-new", true},
        SaveCase{"enabledWithoutNewToken", true, true, "***", "Settings saved successfully!", true, nullptr, true},
        SaveCase{"notConfiguredWithMask", true, false, "**********", "Please enter a valid API token", false, nullptr,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored list has LABOUR twice and the first code, 810, wins over 999. GROUP shows in none of
// the fields, and the save drops both it and the duplicate. Blank fields add no entry, which
// leaves LABOUR and the trimmed EQUIPMENT code.
TEST_F(FergusPanelTest, MappingsLoadAndSaveTrimmed) {
  putInstance("f1", "fergus", true, true, true,
              Json{{"lineItemTypeMappings", Json::array({{{"lineItemType", "LABOUR"}, {"targetCostCode", "810"}},
                                                         {{"lineItemType", "LABOUR"}, {"targetCostCode", "999"}},
                                                         {{"lineItemType", "GROUP"}, {"targetCostCode", "700"}}})}},
              "Main Office");
  auto* panel = openFergus();
  ASSERT_TRUE(waitUntil([&] { return panel->mappingField(QStringLiteral("LABOUR"))->text() == QStringLiteral("810"); }));
  for (const auto& type : fergusMappedTypes()) {
    // Compares the characters; two plain C strings would be compared by address.
    if (QLatin1String(type.type) != QLatin1String("LABOUR")) {
      EXPECT_TRUE(panel->mappingField(type.type)->text().isEmpty());
    }
  }
  panel->mappingField(QStringLiteral("EQUIPMENT"))->setText(QStringLiteral(" 820 "));
  panel->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Settings saved successfully!")); }));
  EXPECT_EQ(lastBody("PUT", "/go-api/integrations/fergus/instances/f1")["customSettings"],
            (Json{{"lineItemTypeMappings",
                   Json::array({{{"lineItemType", "LABOUR"}, {"targetCostCode", "810"}, {"isDefault", false}},
                                {{"lineItemType", "EQUIPMENT"}, {"targetCostCode", "820"}, {"isDefault", false}}})}}));
}

// A refused save must not reload or rebuild the panel, since that would lose what the user typed.
// The three fields keep their values, the token included, and the button is enabled again for
// another try.
TEST_F(FergusPanelTest, ARefusedUpdateKeepsTheCardsThePanelAndTheTypedValues) {
  putInstance("f1", "fergus", true, true, true, Json::object(), "Main Office");
  auto* panel = openFergus();
  ASSERT_TRUE(waitUntil([&] { return panel->selectedId() == QStringLiteral("f1"); }));
  standin().injectStatus("PUT", "/go-api/integrations/fergus/instances/f1", 400, R"({"message":"token refused"})");
  panel->displayNameField()->setText(QStringLiteral("Head Office"));
  panel->tokenField()->setText(QStringLiteral("bad-token"));
  panel->mappingField(QStringLiteral("MATERIAL"))->setText(QStringLiteral("801"));
  panel->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Error saving settings: ")); }));
  settle();
  EXPECT_EQ(tab_->cards().size(), 4);
  EXPECT_EQ(tab_->card(QStringLiteral("fergus"))->settingsPanel(), panel);
  EXPECT_FALSE(showsText(tab_, QStringLiteral("Error loading integrations")));
  EXPECT_EQ(panel->displayNameField()->text(), QStringLiteral("Head Office"));
  EXPECT_EQ(panel->tokenField()->text(), QStringLiteral("bad-token"));
  EXPECT_EQ(panel->mappingField(QStringLiteral("MATERIAL"))->text(), QStringLiteral("801"));
  EXPECT_TRUE(panel->saveButton()->isEnabled());
}

TEST_F(FergusPanelTest, DefaultDisableAndDeleteConfirmAndReselect) {
  putInstance("f1", "fergus", true, true, true, Json::object(), "Main Office");
  putInstance("f2", "fergus", true, true, false, Json::object(), "Branch");
  auto* panel = openFergus();
  ASSERT_TRUE(waitUntil([&] { return panel->selectedId() == QStringLiteral("f1"); }));
  // isVisibleTo asks whether the button would be shown if the panel were, so the result does not
  // depend on the state of the window. The default account has no use for the button that makes it
  // the default.
  EXPECT_FALSE(panel->defaultButton()->isVisibleTo(panel));
  EXPECT_TRUE(panel->deleteButton()->isVisibleTo(panel));
  resizeTo(1280);
  screenshot(QStringLiteral("integrations_fergus_two_accounts_1280_light"));
  resizeTo(500);
  screenshot(QStringLiteral("integrations_fergus_two_accounts_500_light"));
  resizeTo(1280);

  panel->selectAccount(QStringLiteral("f2"));
  settle();
  ASSERT_TRUE(panel->defaultButton()->isVisibleTo(panel));
  panel->defaultButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Default account updated")); }));
  // Read from the service's store, because the toast alone would not prove that the change was
  // kept.
  EXPECT_TRUE((*standin().store().get("integration-instances", "f2"))["isDefault"].get<bool>());

  panel->deleteButton()->click();
  auto* confirm = openConfirmation();
  EXPECT_TRUE(showsText(confirm, QStringLiteral("Delete Fergus Account")));
  confirm->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Branch deleted")); }));
  // Branch had just become the default, so deleting it leaves the panel to select the remaining
  // account. That one is the last, which is why its delete button is hidden below.
  ASSERT_TRUE(waitUntil([&] { return panel->selectedId() == QStringLiteral("f1"); }));
  EXPECT_EQ(panel->chipLabels(), QStringList{QStringLiteral("Main Office")});
  EXPECT_FALSE(panel->deleteButton()->isVisibleTo(panel));

  panel->disableButton()->click();
  confirm = openConfirmation();
  EXPECT_TRUE(showsText(confirm, QStringLiteral("Disable Main Office")));
  confirm->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Main Office disabled")); }));
  // Disabling keeps the account and its selection; the save button now offers to enable it again.
  ASSERT_TRUE(waitUntil([&] { return panel->saveButton()->label() == QStringLiteral("Enable Account"); }));
  EXPECT_TRUE(showsText(panel, QStringLiteral("This account is disabled. Enable it to start using it.")));
}

// For a disabled account the mask does not count as a token, so the test is refused before a
// request is made. Once the account is enabled, the stored credentials are used and the same click
// goes through.
TEST_F(FergusPanelTest, TheConnectionTestAndItsTokenCheck) {
  putInstance("f1", "fergus", false, true, true, Json::object(), "Main Office");
  auto* panel = openFergus();
  ASSERT_TRUE(waitUntil([&] { return panel->selectedId() == QStringLiteral("f1"); }));
  panel->testButton()->click();
  EXPECT_TRUE(toastShown(QStringLiteral("Please enter a valid API token before testing")));
  EXPECT_EQ(requestCount("GET", "/go-api/integrations/fergus/test"), 0u);
  // An enabled account tests without the check, and the request carries no token.
  putInstance("f1", "fergus", true, true, true, Json::object(), "Main Office");
  // The record was changed behind the application's back, so the listing has to be loaded again
  // before the panel knows that the account is enabled.
  runSync(container().notifier(integrationsControllerProvider).loadIntegrations());
  settle();
  panel->testButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Connection successful!")); }));
  const auto tests = standin().requests("GET", "/go-api/integrations/fergus/test");
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_TRUE(tests[0].query.empty());
}

TEST_F(FergusPanelTest, TheHelpDialogListsItsSectionsAndSteps) {
  putInstance("f1", "fergus", true, true, true, Json::object(), "Main Office");
  auto* panel = openFergus();
  panel->helpButton()->click();
  FergusHelpDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = window().findChild<FergusHelpDialog*>()) && dialog->isVisible(); }));
  QStringList titles;
  // The titles come from the dialog's own static list, so the loop checks that each one is really
  // drawn, while the first and last are fixed by the test.
  for (const auto& section : FergusHelpDialog::sections()) titles << section.title;
  EXPECT_EQ(titles.first(), QStringLiteral("Overview"));
  EXPECT_EQ(titles.last(), QStringLiteral("Troubleshooting"));
  for (const QString& title : titles) EXPECT_TRUE(showsText(dialog, title)) << title.toStdString();
  EXPECT_TRUE(showsText(dialog, QStringLiteral("3. Click on \"Fergus API\"")));
  EXPECT_TRUE(showsText(dialog, QStringLiteral("4. Rate Limiting: If you encounter rate limits, wait a few minutes before trying again")));
  EXPECT_LE(dialog->width(), 600);
  // An empty file name makes the save fail without writing, so a picture is kept only when the
  // environment names a folder for it.
  dialog->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR").isEmpty()
                          ? QString()
                          : qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR") + QStringLiteral("/integrations_fergus_help.png"));
  QAbstractButton* close = buttonWithText(dialog, QStringLiteral("Close"));
  ASSERT_TRUE(close);
  close->click();
  // Closing has to destroy the dialog, not just hide it: the search would still find a hidden
  // child of the window.
  EXPECT_TRUE(waitUntil([&] { return !window().findChild<FergusHelpDialog*>(); }));
}

}  // namespace
