#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "tests/vorta/screens/settings/settings_test_support.h"
#include "vorta/screens/settings/tabs/user_settings.h"

namespace {

using vorta::UserSettings;

class VortaUsersTest : public testsupport::SettingsViewTest {
 protected:
  void SetUp() override {
    SettingsViewTest::SetUp();
    addAccount(kBob, "bob", brenk::Json{{"firstName", "Bob"}, {"lastName", "Stone"}});
    addServiceUser("cat", "cat@example.test", brenk::Json{{"firstName", "Cat"}, {"lastName", "Hill"}});
  }
  // Returns once loading has ended, so callers can read the members straight away. The wait is an
  // EXPECT because ASSERT needs a function returning void; after a timeout the test goes on with a
  // view that is still loading.
  UserSettings* open(int width = 1200) {
    UserSettings* tab = mount(new UserSettings(container()), width);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !tab->isLoading(); }));
    return tab;
  }
  // Searches the view's current list on each call, so a check made after a change sees the new
  // state. Null means the id is not listed, which is how the removal test shows that Bob is gone.
  std::shared_ptr<brenk::UserRole> member(UserSettings* tab, const QString& id) {
    for (const auto& m : tab->members()) {
      if (m->id == id) return m;
    }
    return nullptr;
  }
};

TEST_F(VortaUsersTest, TheManageRightBelongsToOwnersAndAdminsNotManagers) {
  putCompany("OWNER");
  putMember("role-bob", "bob", "USER");
  signInAnn();
  for (const auto& [role, manages] : {std::pair{"OWNER", true}, std::pair{"ADMIN", true}, std::pair{"MANAGER", false}}) {
    // Overwrites Ann's record under the same id, so she holds one role per round. She signed in
    // only once, as OWNER, so the newly opened view has to pick up the change by itself.
    putMember("role-ann", "ann", role);
    UserSettings* tab = open();
    EXPECT_EQ(tab->canManageUsers(), manages) << role;
    EXPECT_EQ(tab->addButton()->isEnabled(), manages) << role;
    // Only a manager sees the members' menus (never on their own row).
    EXPECT_EQ(tab->listView()->findChildren<QToolButton*>(QStringLiteral("member_menu")).size(), manages ? 1 : 0) << role;
  }
}

TEST_F(VortaUsersTest, ListsMembersWithAUserRoleChangeAndRemoval) {
  putCompany("OWNER");
  putMember("role-bob", "bob", "USER");
  putMember("role-nobody", "", "VIEWER");
  signInAnn();
  UserSettings* tab = open();
  // Three records are stored: Ann's, Bob's and one without a user. members() keeps all three,
  // while filteredUsers() drops the one that names nobody and leaves two.
  EXPECT_EQ(tab->members().size(), 3);
  const auto listed = tab->filteredUsers();
  ASSERT_EQ(listed.size(), 2);
  for (const auto& m : listed) EXPECT_NE(m->id, QStringLiteral("role-nobody"));
  const auto statuses = tab->listView()->findChildren<QLabel*>(QStringLiteral("member_status"));
  ASSERT_EQ(statuses.size(), 2);
  for (QLabel* s : statuses) EXPECT_EQ(s->text(), QStringLiteral("Active"));

  tab->toggleSelection(member(tab, QStringLiteral("role-bob")));
  ASSERT_TRUE(tab->roleCard());
  tab->roleCard()->findChild<QCheckBox*>(QStringLiteral("role_EDITOR"))->click();
  ASSERT_TRUE(waitForToast(QStringLiteral("User role updated successfully")));
  EXPECT_EQ(bodies("PATCH", "/go-api/user-roles/role-bob/role").at(0), (brenk::Json{{"role", "EDITOR"}}));
  EXPECT_EQ(member(tab, QStringLiteral("role-bob"))->role, brenk::Role::editor);

  tab->removeUser(member(tab, QStringLiteral("role-bob")));
  // removeUser() has to return with its question open instead of blocking, since the dialog is
  // sought and answered from here.
  auto* dialog = window_->findChild<QDialog*>(QStringLiteral("confirmation_dialog"));
  ASSERT_TRUE(dialog);
  dialog->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  ASSERT_TRUE(waitForToast(QStringLiteral("User removed successfully")));
  EXPECT_EQ(sent("DELETE", "/go-api/user-roles/role-bob"), 1u);
  EXPECT_EQ(sent("GET", "/go-api/companies/acme/members"), 2u);
  EXPECT_FALSE(tab->selected());
  EXPECT_FALSE(member(tab, QStringLiteral("role-bob")));
}

TEST_F(VortaUsersTest, InvitesWithTheRoleUserAndRefusesTheCompanyItself) {
  putCompany("OWNER", brenk::Json{{"email", "office@acme.test"}});
  signInAnn();
  UserSettings* tab = open();
  // isVisibleTo(dialog) asks whether the button would show together with the dialog, so the wait
  // ends when the search reveals the button, whether or not the dialog itself is on screen.
  auto invite = [&](const QString& email) {
    tab->showAddUserDialog();
    QDialog* dialog = tab->addDialog();
    dialog->findChild<QLineEdit*>(QStringLiteral("add_user_email"))->setText(email);
    dialog->findChild<QToolButton*>(QStringLiteral("add_user_search"))->click();
    auto* add = dialog->findChild<QPushButton*>(QStringLiteral("add_user_submit"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return add->isVisibleTo(dialog); }));
    add->click();
  };
  invite(QStringLiteral("cat@example.test"));
  ASSERT_TRUE(waitForToast(QStringLiteral("User added successfully"))) << toast().toStdString();
  const auto body = bodies("POST", "/go-api/user-roles/invite").at(0);
  EXPECT_EQ(body.value("entityId", ""), "acme");
  EXPECT_EQ(body.value("targetEmail", ""), "cat@example.test");
  EXPECT_EQ(body.value("role", ""), "USER");
  // The members were loaded again.
  EXPECT_EQ(sent("GET", "/go-api/companies/acme/members"), 2u);

  invite(QStringLiteral("office@acme.test"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return toast().startsWith(QStringLiteral("Error adding user: ")); }));
  EXPECT_TRUE(toast().contains(QStringLiteral("This user already has access to this entity")));
  // The search does offer the company's own address, so the refusal comes on submitting. The count
  // stays at the one request for Cat, which shows that the second invitation was never sent.
  EXPECT_EQ(sent("POST", "/go-api/user-roles/invite"), 1u);
}

}  // namespace
