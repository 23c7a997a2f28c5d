/*
 * Runs the invitations tab of the settings screen against the standin, whose store holds the
 * invitations and whose request log shows what the tab sent. The fixture seeds two pending
 * memberships before a test opens the screen, so a test that wants other records has to change the
 * store first. Faults injected by path make a decline fail or hold the list open, and the tests
 * then wait for toasts, button states and list sizes instead of fixed delays.
 */
#include <gtest/gtest.h>

#include <QToolButton>

#include "kestrova/screens/settings/tabs/pending_invites_tab.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// Ann, without a company, is invited by Coastline (EDITOR) and by an account without a name.
class InvitesTabTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    putCompany("c2", "Coastline");
    // This record has no name on purpose: the tab then shows "Unknown Company" for the invitation
    // m-anon.
    standin().store().put("users", "c3", brenk::Json{{"id", "c3"}, {"userType", "COMPANY"}});
    putMembership("m-inv", "u-ann", "EDITOR", "PENDING", "c2");
    putMembership("m-anon", "u-ann", "USER", "PENDING", "c3");
  }
  // Waits for exactly two invitations, so it suits only tests that leave both seeded memberships
  // in place. The result can be null, and callers assert on it before use.
  PendingInvitesTab* openInvitesTab() {
    SettingsScreen* screen = openSettings();
    if (!screen) return nullptr;
    auto* tab = qobject_cast<PendingInvitesTab*>(openTab(screen, QStringLiteral("Invites")));
    EXPECT_TRUE(tab && waitUntil([&] { return tab->shownInvites().size() == 2; }));
    settle();
    return tab;
  }
  static QStringList companies(PendingInvitesTab* tab) {
    QStringList out;
    for (auto* l : tab->findChildren<QLabel*>(QStringLiteral("inviteCompany"))) {
      // isVisibleTo() asks whether the label would show if the tab did, so labels hidden inside
      // the tab are left out.
      if (l->isVisibleTo(tab)) out << l->text();
    }
    return out;
  }
  // The position of the last request of this method and path, or -1.
  int lastIndexOf(const std::string& method, const std::string& path) {
    const auto all = standin().requests();
    int at = -1;
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
      if (all[i].method == method && all[i].path == path) at = i;
    }
    return at;
  }
};

TEST_F(InvitesTabTest, DeclineFailureKeepsTheInvitationAndAcceptLoadsTheListThenTheCompany) {
  PendingInvitesTab* tab = openInvitesTab();
  ASSERT_TRUE(tab);
  EXPECT_EQ(companies(tab), (QStringList{"Coastline", "Unknown Company"}));
  EXPECT_TRUE(showsText(tab, QStringLiteral("EDITOR")));
  screenshot(QStringLiteral("invites_1280_light"));

  // Only the decline of m-anon is made to fail; the accept of m-inv further down uses another path
  // and goes through.
  standin().injectStatus("POST", "/go-api/user-roles/m-anon/decline", 500, R"({"message":"down"})", 10);
  QString message;
  tab->respond(QStringLiteral("m-anon"), false);
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Error declining invite: "), &message); }));
  settle();
  EXPECT_EQ(tab->shownInvites().size(), 2);

  // "Refresh" is disabled while the list loads again.
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/user-roles/pending-invites", 1);
  tab->refreshButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !tab->refreshButton()->isEnabled(); }));
  ASSERT_TRUE(waitUntil([&] { return shownChild(tab, QStringLiteral("invitesLoading")) != nullptr; }));
  EXPECT_FALSE(tab->refreshButton()->isEnabled());
  // The button may go grey before the request has arrived, so the test waits until the request is
  // really held before it releases it.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return tab->refreshButton()->isEnabled(); }));

  tab->respond(QStringLiteral("m-inv"), true);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Invite accepted successfully.")); }));
  const auto accepts = requests("POST", "/go-api/user-roles/m-inv/accept");
  ASSERT_EQ(accepts.size(), 1u);
  EXPECT_TRUE(accepts.front().body.empty());
  ASSERT_TRUE(waitUntil([&] { return tab->shownInvites().size() == 1; }));
  // Ann starts without a company, so a finished load is not enough: there must be a value, and
  // that value must hold a company.
  ASSERT_TRUE(waitUntil([&] {
    const auto company = container().read(companyProvider);
    return !company.isLoading() && company.valueOrNull() && *company.valueOrNull();
  }));
  // The list was already fetched on opening and on refresh, both before the accept, so only its
  // last position can show the reload. The single accept asserted above rules out -1 here, which
  // would pass the first comparison unnoticed.
  const int accepted = lastIndexOf("POST", "/go-api/user-roles/m-inv/accept");
  const int listed = lastIndexOf("GET", "/go-api/user-roles/pending-invites");
  const int company = lastIndexOf("GET", "/go-api/companies");
  EXPECT_LT(accepted, listed);
  EXPECT_LT(listed, company);
  settle();
  EXPECT_TRUE(settingsScreen()->tabLabels().contains(QStringLiteral("Users")));
  resizeTo(500);
  screenshot(QStringLiteral("invites_500_light"));
  useDarkTheme();
  screenshot(QStringLiteral("invites_500_dark"));
}

TEST_F(InvitesTabTest, NoInvitationsShowTheEmptyState) {
  standin().store().remove("entity-user-roles", "m-inv");
  standin().store().remove("entity-user-roles", "m-anon");
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  auto* tab = qobject_cast<PendingInvitesTab*>(openTab(screen, QStringLiteral("Invites")));
  // An empty list gives no size to wait for, since zero could also mean that nothing has loaded
  // yet. The enabled button marks the end of the load instead.
  ASSERT_TRUE(waitUntil([&] { return tab->refreshButton()->isEnabled(); }));
  settle();
  EXPECT_TRUE(showsText(tab, QStringLiteral("No pending invites")));
  EXPECT_TRUE(showsText(tab, QStringLiteral("When a company invites you, it will appear here.")));
}

}  // namespace
