#include "kestrova/screens/settings/tabs/security_settings.h"

#include <gtest/gtest.h>

#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/tabs/api_keys_card.h"
#include "kestrova/services/providers/api_keys_provider.h"
#include "brenk_common/utils/password_rules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QToolButton>
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Each row fits one sum: 0.2 for eight units, 0.1 more for twelve, 0.15 each for lowercase and
// uppercase, 0.2 each for a digit and a special character. So "abcdefghiJ1" gives 0.2 + 0.15 +
// 0.15 + 0.2 = 0.7. The row "-_-_-_-_" earns only its length, because neither "-" nor "_" counts
// as special.
TEST(PasswordRules, StrengthLevelsAndPercentages) {
  struct Case {
    QString password;
    double score;
    const char* label;
    const char* percent;
  };
  const Case cases[] = {
      {QString(), 0.0, "Weak", "0%"},
      {QStringLiteral("abcdefgh"), 0.35, "Fair", "35%"},
      {QStringLiteral("abcdefghiJ1"), 0.7, "Strong", "70%"},
      {QStringLiteral("abcdefghijkl"), 0.45, "Fair", "45%"},
      {QStringLiteral("-_-_-_-_"), 0.2, "Weak", "20%"},
      {QStringLiteral("abcD1!gh"), 0.9, "Strong", "89%"},      // eight units, all four kinds
      {QStringLiteral("abcD1!ghijkl"), 1.0, "Strong", "100%"},  // twelve units
      {QStringLiteral("abD1!gh"), 0.7, "Strong", "70%"},        // seven units
      {QStringLiteral("ABCDEFGH"), 0.35, "Fair", "35%"},
      {QStringLiteral("abcdefg1"), 0.55, "Good", "55%"},
  };
  // The score is compared with a tolerance because it is a floating-point sum. The percentage is
  // cut off, not rounded: the 0.9 row lands a hair under 0.9 and so reads "89%". Changing the
  // order of the additions or the rounding can change that text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.toStdString());
    const double score = brenk::passwordStrength(c.password);
    EXPECT_NEAR(score, c.score, 1e-9);
    EXPECT_EQ(brenk::passwordStrengthLabel(brenk::passwordStrengthLevel(score)).toStdString(), c.label);
    EXPECT_EQ(brenk::passwordStrengthPercent(score).toStdString(), c.percent);
  }
}

TEST(PasswordRules, TheFormChecksInTheirOrderAndTheFailureMessages) {
  struct Check {
    const char* current;
    const char* proposed;
    const char* confirmation;
    const char* problem;  // "" none
  };
  // Each row passes the checks before the one it names, which pins the order: current empty, new
  // empty, length, match, difference. "Ab1!xyz" has seven characters and also differs from its
  // confirmation, yet the length is reported.
  const Check checks[] = {
      {"", "", "", "Please enter your current password"},
      {"old", "", "x", "Please enter a new password"},
      {"old", "Ab1!xyz", "other", "Password must be at least 8 characters"},  // length before match
      {"old", "Ab1!wxyz", "", "Passwords do not match"},
      {"Ab1!wxyz", "Ab1!wxyz", "Ab1!wxyz", "New password must be different from current password"},
      {"old", " Ab1!wxyz", " Ab1!wxyz", ""},  // nothing is trimmed
  };
  for (const Check& c : checks) {
    const auto problem = brenk::passwordFormProblem(QString::fromLatin1(c.current), QString::fromLatin1(c.proposed),
                                             QString::fromLatin1(c.confirmation));
    // No problem comes back as an empty optional, which value_or turns into the "" used in the
    // table.
    EXPECT_EQ(problem.value_or(QString()).toStdString(), c.problem) << c.proposed;
  }
  // The first and second rows show that both the readable sentence and the bare exception name
  // lead to the same message. Text that matches no known cause falls back to the general failure.
  const std::pair<const char*, const char*> failures[] = {
      {"Exception: Failed to change password: Incorrect username or password.", "Current password is incorrect"},
      {"NotAuthorizedException", "Current password is incorrect"},
      {"Exception: Failed to change password: Password did not conform with policy: numeric",
       "Password does not meet requirements: must include uppercase, lowercase, number, and special character"},
      {"Exception: Failed to change password: Attempt limit exceeded. LimitExceededException",
       "Too many attempts. Please try again later."},
      {"Exception: network down", "Failed to change password"},
  };
  for (const auto& [text, message] : failures) {
    EXPECT_EQ(brenk::passwordChangeFailureMessage(QString::fromLatin1(text)).toStdString(), message);
  }
}

class SecuritySettingsTest : public testsupport::SettingsTest {
 protected:
  // Returns null when the screen or the tab can't be opened, so callers assert on the result
  // before using it.
  SecuritySettings* openSecurity() {
    SettingsScreen* screen = openSettings();
    if (!screen) return nullptr;
    return qobject_cast<SecuritySettings*>(openTab(screen, QStringLiteral("Security")));
  }
  void fill(SecuritySettings& tab, const QString& current, const QString& proposed, const QString& confirmation) {
    tab.currentPasswordField()->setText(current);
    tab.newPasswordField()->setText(proposed);
    tab.confirmationField()->setText(confirmation);
  }
  // Presses "Update Password" and waits for the change to end.
  void update(SecuritySettings& tab) {
    tab.updateButton()->click();
    // The button being enabled again is the signal that the change has ended. This relies on the
    // tab disabling it while a request runs; otherwise the wait would return at once and the
    // expectations would read the old state. A form check that fails sends nothing, so there the
    // wait is short.
    EXPECT_TRUE(waitUntil([&] { return tab.updateButton()->isEnabled(); }));
    settle();
  }
  // Counts each ChangePassword call that reached the identity service, refused ones included,
  // which tells a local form error from a refusal by the service.
  std::size_t changes() { return poolCalls("ChangePassword").size(); }
};

TEST_F(SecuritySettingsTest, TheStrengthBlockAndTheMatchLineFollowTheTyping) {
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  // isVisible is also false when a parent is hidden, so the positive checks further down prove the
  // tab itself is on screen too.
  EXPECT_FALSE(tab->strengthBlock()->isVisible());
  EXPECT_FALSE(tab->matchLine()->isVisible());
  tab->newPasswordField()->setText(QStringLiteral("-_-_-_-_"));
  EXPECT_TRUE(tab->strengthBlock()->isVisible());
  EXPECT_EQ(tab->strengthLabel()->text(), QStringLiteral("Weak"));
  EXPECT_TRUE(tab->strengthLabel()->styleSheet().contains(
      brenk::cssColor(brenk::semanticColors(brenk::currentTheme()).statusFailed)));
  tab->newPasswordField()->setText(QStringLiteral("abcdefghiJ1"));
  EXPECT_EQ(tab->strengthPercentLabel()->text(), QStringLiteral("70%"));
  // A new password alone doesn't bring up the match line; it appears once the confirmation has
  // text.
  EXPECT_FALSE(tab->matchLine()->isVisible());
  tab->confirmationField()->setText(QStringLiteral("abc"));
  EXPECT_TRUE(tab->matchLine()->isVisible());
  EXPECT_EQ(tab->matchLabel()->text(), QStringLiteral("Passwords do not match"));
  tab->confirmationField()->setText(QStringLiteral("abcdefghiJ1"));
  EXPECT_EQ(tab->matchLabel()->text(), QStringLiteral("Passwords match"));

  // A failing form check says so above the fields and sends nothing.
  update(*tab);
  // The new password and its confirmation already match here, so the empty current password is the
  // one thing left to complain about.
  EXPECT_EQ(tab->errorBanner()->message().value_or(QString()), QStringLiteral("Please enter your current password"));
  EXPECT_EQ(changes(), 0u);
  for (const int width : {1280, 500}) {
    resizeTo(width);
    screenshot(QStringLiteral("security_%1_light").arg(width));
  }
}

TEST_F(SecuritySettingsTest, TheIdentityServicesRefusalsAndAGoodChange) {
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  const QString current = QString::fromLatin1(kPassword);

  // The new password is acceptable, so the wrong current password is the sole reason for the
  // refusal.
  fill(*tab, QStringLiteral("Wrong-horse-1"), QStringLiteral("New-horse-10!"), QStringLiteral("New-horse-10!"));
  update(*tab);
  EXPECT_EQ(tab->errorBanner()->message().value_or(QString()), QStringLiteral("Current password is incorrect"));
  EXPECT_EQ(tab->newPasswordField()->text(), QStringLiteral("New-horse-10!"));  // the fields keep their text

  // "New-horse-ten!" is 14 characters long, matches its confirmation and differs from the current
  // password, so it passes the form checks. It has no digit, and the refusal comes from the
  // service's policy.
  fill(*tab, current, QStringLiteral("New-horse-ten!"), QStringLiteral("New-horse-ten!"));
  update(*tab);
  EXPECT_EQ(tab->errorBanner()->message().value_or(QString()),
            QStringLiteral("Password does not meet requirements: must include uppercase, lowercase, number, and special character"));

  fill(*tab, current, QStringLiteral("New-horse-10!"), QStringLiteral("New-horse-10!"));
  update(*tab);
  EXPECT_FALSE(tab->errorBanner()->message());
  EXPECT_TRUE(toastShown(QStringLiteral("Password changed successfully")));
  EXPECT_TRUE(tab->currentPasswordField()->text().isEmpty());
  EXPECT_TRUE(tab->newPasswordField()->text().isEmpty());
  EXPECT_TRUE(tab->confirmationField()->text().isEmpty());
  EXPECT_FALSE(tab->strengthBlock()->isVisible());
  // Signing in with the new password proves that the service stored it, which cleared fields and a
  // toast alone would not.
  EXPECT_NO_THROW(testsupport::runSync(auth_->signIn(QString::fromLatin1(kAnn), QStringLiteral("New-horse-10!"))));
}

TEST_F(SecuritySettingsTest, AfterFiveWrongCurrentPasswordsFurtherAttemptsAreRefused) {
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  for (int i = 0; i < 5; ++i) {
    fill(*tab, QStringLiteral("Wrong-%1-horse").arg(i), QStringLiteral("New-horse-10!"), QStringLiteral("New-horse-10!"));
    update(*tab);
    EXPECT_EQ(tab->errorBanner()->message().value_or(QString()), QStringLiteral("Current password is incorrect"));
  }
  // The sixth attempt uses the correct current password, so its refusal can only come from the
  // limit and not from a mismatch. It still counts as a call, hence six below.
  fill(*tab, QString::fromLatin1(kPassword), QStringLiteral("New-horse-10!"), QStringLiteral("New-horse-10!"));
  update(*tab);
  EXPECT_EQ(tab->errorBanner()->message().value_or(QString()), QStringLiteral("Too many attempts. Please try again later."));
  EXPECT_EQ(changes(), 6u);
}

TEST_F(SecuritySettingsTest, DeletingTheAccountAsksFirstAndEndsTheSession) {
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  // Presses Delete, waits for the dialog and answers it. The ASSERT macros return from the
  // enclosing function, so the lambda must return void.
  auto answer = [&](bool yes) {
    tab->deleteButton()->click();
    ConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = window().findChild<ConfirmationDialog*>()) && confirm->isVisible(); }));
    EXPECT_TRUE(showsText(confirm, QStringLiteral("Delete account?")));
    (yes ? confirm->confirmButton() : confirm->cancelButton())->click();
    settle();
    // Delivers pending deleteLater calls, so that the next findChild finds the new dialog and not
    // the one just closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  answer(false);
  EXPECT_TRUE(standin().requests("DELETE", "/go-api/account").empty());
  EXPECT_FALSE(tab->isDeleting());

  // Refused every time the client tries.
  standin().injectStatus("DELETE", "/go-api/account", 500, R"({"message":"down"})", -1);
  // The fault's count of -1 keeps it in force through the client's repeated tries, so the deletion
  // fails for good and the failure toast appears.
  answer(true);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Failed to delete account. Please try again.")); }));
  EXPECT_TRUE(session().currentUser() || session().state().hasError());
  EXPECT_NE(router().currentLocation(), QStringLiteral("/login"));
  // The failed deletion must be over before the button is pressed again.
  ASSERT_TRUE(waitUntil([&] { return !tab->isDeleting(); }));

  // The lasting fault has to be lifted or the next deletion would be refused as well. The failed
  // round left an unfixed number of DELETE requests behind, so the success is measured as one more
  // than the count taken here.
  standin().clearFaults();
  const std::size_t before = standin().requests("DELETE", "/go-api/account").size();
  answer(true);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/login"); }));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/account").size(), before + 1);
}

TEST_F(SecuritySettingsTest, DarkPictures) {
  useDarkTheme();
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  // Eight matching characters make both the strength block and the match line appear in the
  // pictures.
  tab->newPasswordField()->setText(QStringLiteral("abcdefg1"));
  tab->confirmationField()->setText(QStringLiteral("abcdefg1"));
  for (const int width : {1280, 500}) {
    resizeTo(width);
    screenshot(QStringLiteral("security_%1_dark").arg(width));
  }
}


class ApiKeysCardTest : public SecuritySettingsTest {
 protected:
  void putKey(const std::string& id, const std::string& name, const std::string& status, bool used = true) {
    brenk::Json key{{"keyId", id},           {"prefix", "kst_" + id},
                    {"name", name},          {"scopes", {"api:full", "custom:x"}},
                    {"createdAt", "2026-01-02T03:04:05.000Z"}, {"expiresAt", "2026-04-02T03:04:05.000Z"},
                    {"status", status},      {"owner", "u-ann"}};
    if (used) key["lastUsedAt"] = "2026-02-03T10:00:00.000Z";
    standin().store().put("api-keys", id, key);
  }
  // Finds a row by its object name and keyId property, or returns null, which lets waits poll it
  // until the row appears.
  QWidget* row(QWidget* root, const QString& id) {
    for (auto* r : root->findChildren<QWidget*>(QStringLiteral("apiKeyRow"))) {
      if (r->property("keyId").toString() == id) return r;
    }
    return nullptr;
  }
  QString statusOf(QWidget* root, const QString& id) {
    QWidget* r = row(root, id);
    auto* label = r ? r->findChild<QLabel*>(QStringLiteral("apiKeyStatus")) : nullptr;
    // A missing row or label gives an empty string, so a wait comparing the status simply goes on.
    return label ? label->text() : QString();
  }
  std::size_t lists() { return standin().requests("GET", "/go-api/api-keys").size(); }
};

TEST_F(ApiKeysCardTest, RowsShowStatusScopesAndDatesAndAReplyWithoutKeysIsEmpty) {
  // The fault covers a single reply, so the refresh further down reads the real store. A body
  // without a key list must show the empty state and not an error.
  standin().injectStatus("GET", "/go-api/api-keys", 200, "{}", 1);
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return showsText(tab, QStringLiteral("No API keys yet. Generate one to get started.")); }));

  putKey("k1", "CI pipeline", "active");
  putKey("k2", "Old worker", "disabled");
  putKey("k3", "Fresh", "active", false);
  runSync(container().notifier(apiKeysProvider).refresh());
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("k3")); }));
  EXPECT_EQ(statusOf(tab, QStringLiteral("k1")), QStringLiteral("Active"));
  // "disabled" is a status the card doesn't recognise: it shows as "Unknown" and offers no revoke
  // button.
  EXPECT_EQ(statusOf(tab, QStringLiteral("k2")), QStringLiteral("Unknown"));
  EXPECT_FALSE(row(tab, QStringLiteral("k2"))->findChild<QToolButton*>(QStringLiteral("apiKeyRevoke")));
  EXPECT_TRUE(row(tab, QStringLiteral("k1"))->findChild<QToolButton*>(QStringLiteral("apiKeyRevoke")));
  EXPECT_TRUE(row(tab, QStringLiteral("k3"))->findChild<QLabel*>(QStringLiteral("apiKeyDates"))->text().contains(QStringLiteral("Never used")));
  QStringList chips;
  for (auto* c : row(tab, QStringLiteral("k1"))->findChildren<QLabel*>(QStringLiteral("apiKeyScope"))) chips << c->text();
  // A known scope gets a readable label, while an unrecognised one such as "custom:x" is shown as
  // it is.
  EXPECT_EQ(chips, (QStringList{"API: Full Access", "custom:x"}));
  EXPECT_TRUE(showsText(tab, QStringLiteral("Key prefix: kst_k1\u2026")));
  for (const int width : {1280, 500}) {
    resizeTo(width);
    // Resizing can move the card out of view, so it is scrolled back for each width before the
    // picture is taken.
    if (auto* scroll = tab->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(tab->apiKeysCard(), 0, 0);
    settle();
    screenshot(QStringLiteral("security_keys_%1_light").arg(width));
  }
}

TEST_F(ApiKeysCardTest, GeneratingSendsTheTickedScopesInOrderWithNinetyDaysAndShowsTheKeyOnce) {
  // Fixes the time from which the expiry is worked out: 1 March plus 90 days passes 31 March (30)
  // and 30 April (60) and ends on 30 May, at the same hour.
  clock_->set(brenk::DateTime::parse(QStringLiteral("2026-03-01T12:00:00Z")));
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  tab->apiKeysCard()->generateButton()->click();
  GenerateApiKeyDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = window().findChild<GenerateApiKeyDialog*>()) != nullptr; }));
  dialog->generateButton()->click();
  EXPECT_EQ(dialog->errorBanner()->message().value_or(QString()), QStringLiteral("Please enter a name for this key."));
  dialog->nameField()->setText(QStringLiteral("  Worker node A "));
  dialog->generateButton()->click();
  EXPECT_EQ(dialog->errorBanner()->message().value_or(QString()), QStringLiteral("Please select at least one scope."));
  // Both refusals, first for the name and then for the scopes, are decided in the dialog before
  // anything is sent.
  EXPECT_TRUE(standin().requests("POST", "/go-api/api-keys").empty());
  screenshot(QStringLiteral("security_generate_light"));

  dialog->scopeBox(QStringLiteral("worker:enroll"))->setChecked(true);
  dialog->scopeBox(QStringLiteral("api:full"))->setChecked(true);
  dialog->generateButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog->shownKey().isEmpty(); }));
  const auto posts = standin().requests("POST", "/go-api/api-keys");
  ASSERT_EQ(posts.size(), 1u);
  // The body is compared as text, so the order of fields and scopes matters too. The name arrives
  // without the blanks typed around it.
  EXPECT_EQ(posts[0].jsonBody().dump(),
            R"({"name":"Worker node A","scopes":["worker:enroll","api:full"],"expiresAt":"2026-05-30T12:00:00.000Z"})");
  EXPECT_TRUE(dialog->shownKey().startsWith(QStringLiteral("kst_")));
  screenshot(QStringLiteral("security_generate_created_light"));
  dialog->copyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("API key copied to clipboard")); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->shownKey());
  EXPECT_EQ(dialog->copyButton()->text(), QStringLiteral("Copied!"));

  const std::size_t before = lists();
  QPushButton* done = dialog->findChild<QPushButton*>(QStringLiteral("apiKeyDone"));
  ASSERT_TRUE(done && done->isVisible());
  done->click();
  // Deferred deletions are delivered inside the wait because the dialog counts as gone only once
  // it is destroyed. Closing it must also reload the list exactly once, so that the new key can
  // appear.
  ASSERT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return lists() == before + 1 && !window().findChild<GenerateApiKeyDialog*>();
  }));
}

TEST_F(ApiKeysCardTest, RevokingConfirmsSendsOneDeleteAndMarksTheRowWithoutAReload) {
  putKey("k1", "CI pipeline", "active");
  putKey("k2", "Second", "active");
  SecuritySettings* tab = openSecurity();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return row(tab, QStringLiteral("k2")); }));
  // Taken after the first load, so any later list request would show up as a difference.
  const std::size_t before = lists();
  auto revoke = [&](const QString& id) {
    row(tab, id)->findChild<QToolButton*>(QStringLiteral("apiKeyRevoke"))->click();
    ConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = window().findChild<ConfirmationDialog*>()) && confirm->isVisible(); }));
    confirm->confirmButton()->click();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  revoke(QStringLiteral("k1"));
  ASSERT_TRUE(waitUntil([&] { return statusOf(tab, QStringLiteral("k1")) == QStringLiteral("Revoked"); }));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/api-keys/k1").size(), 1u);
  EXPECT_TRUE(toastShown(QStringLiteral("API key \"CI pipeline\" revoked")));
  EXPECT_FALSE(row(tab, QStringLiteral("k1"))->findChild<QToolButton*>(QStringLiteral("apiKeyRevoke")));
  // The row changed to "Revoked" without another list request, so the card updates its own state
  // after the DELETE succeeds.
  EXPECT_EQ(lists(), before);

  standin().injectStatus("DELETE", "/go-api/api-keys/k2", 500, R"({"message":"down"})", -1);
  revoke(QStringLiteral("k2"));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Failed to revoke API key. Please try again.")); }));
  // A failed DELETE must leave the row as it was, since the key is still valid on the server.
  EXPECT_EQ(statusOf(tab, QStringLiteral("k2")), QStringLiteral("Active"));
}

}  // namespace
