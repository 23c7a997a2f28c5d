#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/project/tabs/add_team_user_dialog.h"
#include "vorta/screens/project/tabs/team_tab.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class TeamTabTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    addAccount(kBob, "bob", Json{{"firstName", "Bob"}, {"lastName", "Ng"}});
    addServiceUser("cara", "cara@example.test", Json{{"firstName", "Cara"}});
    standin().store().put("assessment-user-roles", "role-bob",
                          Json{{"id", "role-bob"}, {"user", {{"id", "bob"}}}, {"role", "EDITOR"},
                               {"assessment", {{"id", "p1"}}}, {"status", "ACTIVE"}});
    signIn(kAnn);
    watch(projectProvider);
    // p1() dereferences the provider's value, so no test may start before there is one. A fatal
    // failure in SetUp() keeps the test body from running.
    ASSERT_TRUE(waitUntil([&] { return container().read(projectProvider).hasValue(); }));
  }
  std::shared_ptr<brenk::Assessment> p1() {
    for (const auto& p : *container().read(projectProvider).valueOrNull()) {
      if (p->id == QLatin1String("p1")) return p;
    }
    return nullptr;
  }
  // No layout holds the tab, so its geometry is set by hand. That lets a test resize the tab alone
  // while the window keeps its size. The tab is a child of window_ and goes with it unless a test
  // deletes it earlier.
  TeamTab* open(int width) {
    auto* tab = new TeamTab(container(), p1(), window_.get());
    showWindow(width, 760);
    tab->setGeometry(0, 0, width, 760);
    tab->show();
    QApplication::processEvents();
    return tab;
  }
  // Reads the project held by the tab and not the provider's list, so a check after a role change
  // sees what the tab itself works with. Null when no role record has the id.
  std::shared_ptr<brenk::UserRole> member(TeamTab* tab, const char* id) {
    for (const auto& m : tab->project()->userRoles) {
      if (m->id == QLatin1String(id)) return m;
    }
    return nullptr;
  }
  AddTeamUserDialog* openAdd(TeamTab* tab) {
    tab->showAddUserDialog();
    return find<AddTeamUserDialog>();
  }
};

TEST_F(TeamTabTest, TheTableFrom720AndCardsBelowWithSearchAndScreenshots) {
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    TeamTab* tab = open(900);
    EXPECT_TRUE(tab->isWide());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("team_table")));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("team_row_role-bob")));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("team_read_only"))) << "the owner manages";
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("team_remove_role-bob")));
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("team_remove_role-p1"))) << "nobody removes the owner or themselves";
    tab->toggleSelection(member(tab, "role-bob"));
    vortatest::saveShot(window_.get(), QStringLiteral("project_team_table_%1").arg(vortatest::brightnessName(brightness)));
    // The same tab is narrowed from 900 to 600, so the change from table to cards has to happen on
    // a live widget with a row selected, not just when a tab is built.
    tab->resize(600, 760);
    QApplication::processEvents();
    EXPECT_FALSE(tab->isWide());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("team_card_role-bob")));
    vortatest::saveShot(window_.get(), QStringLiteral("project_team_cards_%1").arg(vortatest::brightnessName(brightness)));
    // The next tab is opened in the same window_, and two tabs side by side would hold widgets
    // with the same object names, which would make the lookups by name ambiguous.
    delete tab;
  }
  vortatest::applyTheme(brenk::Brightness::light);
  open(900);
  // Upper-case input has to match "Bob", so the search ignores case. The owner's row, role-p1,
  // must disappear; "zed" then matches neither member and brings up the empty text.
  find<QLineEdit>(QStringLiteral("team_search_field"))->setText(QStringLiteral("BOB"));
  EXPECT_TRUE(find<QWidget>(QStringLiteral("team_row_role-bob")));
  EXPECT_FALSE(find<QWidget>(QStringLiteral("team_row_role-p1")));
  find<QLineEdit>(QStringLiteral("team_search_field"))->setText(QStringLiteral("zed"));
  EXPECT_EQ(find<QLabel>(QStringLiteral("team_empty_text"))->text(), QStringLiteral("No users match your search"));
}

TEST_F(TeamTabTest, TheAddDialogRefusesMembersUnknownAndBlankAddressesAndAddsWithUserByDefault) {
  TeamTab* tab = open(900);
  AddTeamUserDialog* dialog = openAdd(tab);
  ASSERT_TRUE(dialog);
  const std::size_t lookups = sent("GET", "/go-api/users/by-email");  // the sign-in's own
  // Three spaces count as blank. The error is there as soon as searchUser() returns, and the
  // lookup count stays at the value taken above.
  dialog->emailField()->setText(QStringLiteral("   "));
  dialog->searchUser();
  EXPECT_EQ(dialog->errorText(), QStringLiteral("Please enter an email"));
  EXPECT_EQ(sent("GET", "/go-api/users/by-email"), lookups);
  // One address belongs to an account already on the project, the other to no account. Both need
  // the search to finish before the error can be read, and both must leave the confirm button
  // hidden.
  const struct {
    const char* email;
    const char* error;
  } refused[] = {{kBob, "This user is already on the project"}, {"nobody@example.test", "No user found with this email"}};
  for (const auto& c : refused) {
    dialog->emailField()->setText(QString::fromLatin1(c.email));
    dialog->searchUser();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSearching(); }));
    EXPECT_EQ(dialog->errorText(), QString::fromLatin1(c.error));
    EXPECT_FALSE(dialog->isOfferable());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("add_user_confirm"))->isVisible());
  }
  // The spaces around the address must not spoil the lookup.
  dialog->emailField()->setText(QStringLiteral(" cara@example.test "));
  dialog->searchUser();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isSearching() && dialog->isOfferable(); }));
  vortatest::saveShot(window_.get(), QStringLiteral("project_team_add_light"));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("add_user_confirm")), Qt::LeftButton);
  // front() below needs a recorded body, so the request is awaited before it is read. No role was
  // picked in the dialog, which makes USER in the body the default.
  ASSERT_TRUE(waitUntil([&] { return sent("POST", "/go-api/assessments/p1/user-roles") == 1; }));
  EXPECT_EQ(bodies("POST", "/go-api/assessments/p1/user-roles").front(), (Json{{"user", {{"id", "cara"}}}, {"role", "USER"}}));
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text() == QStringLiteral("User added"); }));
}

TEST_F(TeamTabTest, RoleChangesCountAnySuccessAndFailuresAreLoggedAsTheTabsSnacks) {
  testsupport::ScopedLogBuffer buffer;
  TeamTab* tab = open(900);
  tab->toggleSelection(member(tab, "role-bob"));
  QCheckBox* owner = find<QCheckBox>(QStringLiteral("team_role_OWNER"));
  ASSERT_TRUE(owner);
  // The OWNER box is present but disabled even for the owner, so ownership cannot be handed over
  // from this card.
  EXPECT_FALSE(owner->isEnabled());
  // The service applies the change and answers with an empty body: that is a success.
  standin().injectStatus("PATCH", "/go-api/assessments/p1/user-roles/role-bob", 204, "");
  find<QCheckBox>(QStringLiteral("team_role_ADMIN"))->click();
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text() == QStringLiteral("User role updated"); }));
  // The 204 answer carried no record, so ADMIN cannot have been read from the reply itself.
  EXPECT_EQ(member(tab, "role-bob")->role, brenk::Role::admin);
  standin().injectStatus("PATCH", "/go-api/assessments/p1/user-roles/role-bob", 500, R"({"message":"no"})");
  find<QCheckBox>(QStringLiteral("team_role_VIEWER"))->click();
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text().startsWith(QStringLiteral("Error updating role: ")); }));
  // The refused change to VIEWER must leave the role from the step before, so the tab may not end
  // up showing a role the service did not accept.
  EXPECT_EQ(member(tab, "role-bob")->role, brenk::Role::admin);
  bool logged = false;
  // The buffer was opened at the top of the test, so it may hold other records too; one with the
  // tab's own snack bar source is enough.
  for (const auto& record : buffer->bufferedRecords()) {
    if (record.value("source", std::string()) == "vorta.teamTab.snackbar") logged = true;
  }
  EXPECT_TRUE(logged);

  // Selecting oneself: every row is disabled.
  tab->toggleSelection(member(tab, "role-p1"));
  // role-p1 is the signed-in owner's own record: the right to manage others does not extend to it.
  EXPECT_EQ(find<QLabel>(QStringLiteral("team_role_explanation"))->text(),
            QStringLiteral("View your current role. You cannot modify your own role."));
  for (const char* role : {"ADMIN", "MANAGER", "USER"}) {
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("team_role_") + QString::fromLatin1(role))->isEnabled()) << role;
  }
}

TEST_F(TeamTabTest, RemovalAsksFirstAndClearsTheSelectionOfTheRemovedMember) {
  TeamTab* tab = open(900);
  tab->toggleSelection(member(tab, "role-bob"));
  ASSERT_TRUE(find<QWidget>(QStringLiteral("team_role_card")));
  QTest::mouseClick(find<QToolButton>(QStringLiteral("team_remove_role-bob")), Qt::LeftButton);
  auto* confirm = find<QDialog>(QStringLiteral("confirmation_dialog"));
  ASSERT_TRUE(confirm);
  confirm->reject();
  // Lets whatever the rejection queued run before the count is taken; otherwise a zero could just
  // mean that the request had not gone out yet.
  QApplication::processEvents();
  EXPECT_EQ(sent("DELETE", "/go-api/assessments/p1/user-roles/role-bob"), 0u);
  QTest::mouseClick(find<QToolButton>(QStringLiteral("team_remove_role-bob")), Qt::LeftButton);
  find<QDialog>(QStringLiteral("confirmation_dialog"))->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text() == QStringLiteral("User removed"); }));
  EXPECT_EQ(sent("DELETE", "/go-api/assessments/p1/user-roles/role-bob"), 1u);
  // Bob was selected at the start and stayed so through the rejected attempt. A selection left
  // behind would point at a member the project no longer has, so it is cleared and the role card
  // goes with it.
  EXPECT_FALSE(tab->selected());
  EXPECT_FALSE(find<QWidget>(QStringLiteral("team_role_card")));
}

}  // namespace
