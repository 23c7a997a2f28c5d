#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "kestrova/screens/settings/tabs/user_settings_tab.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// Ann is an ADMIN of Acme Roofing, owned by Olga, with Adam (another admin) and Dan (invited,
// pending) as members. Sam shares Ann's e-mail domain; Dina does not; neither is a member.
class UsersTabTest : public testsupport::SettingsTest {
 protected:
  // Sam and Dina are stored as people without a membership, which lets the add dialog find them
  // while the member list leaves them out.
  void SetUp() override {
    SettingsTest::SetUp();
    giveAnnCompany("ADMIN");
    putPerson("u-olga", "olga@example.test", "Olga", "Berg");
    putPerson("u-adam", "adam@example.test", "Adam", "Cole");
    putPerson("u-dan", "dan@elsewhere.test", "Dan", "Ortiz");
    putPerson("u-sam", "sam@example.test", "Sam", "Hill");
    putPerson("u-dina", "dina@faraway.test", "Dina", "Moss");
    putMembership("m-olga", "u-olga", "OWNER");
    putMembership("m-adam", "u-adam", "ADMIN");
    putMembership("m-dan", "u-dan", "USER", "PENDING");
  }
  // Returns null if the screen or the tab does not open. The failure is recorded with EXPECT
  // because ASSERT cannot be used in a function that returns a value, so each test has to assert
  // the pointer before using it.
  UserSettingsTab* openUsersTab() {
    SettingsScreen* screen = openSettings();
    if (!screen) return nullptr;
    auto* tab = qobject_cast<UserSettingsTab*>(openTab(screen, QStringLiteral("Users")));
    // Four members are Ann herself, Olga, Adam and Dan. Waiting for the count as well as for the
    // end of loading avoids reading the list before it is filled.
    EXPECT_TRUE(tab && waitUntil([&] { return !tab->isLoading() && tab->members().size() == 4; }));
    settle();
    return tab;
  }
  // Gives the member ids of the rows that offer a menu. From each menu button it climbs the
  // parents to the nearest widget with a `memberId` property. `isVisibleTo(tab)` skips buttons
  // hidden within the tab, whatever the state of the windows around it. The ids are sorted, so the
  // result does not depend on the order of the widgets.
  static QStringList rowsWithMenu(UserSettingsTab* tab) {
    QStringList out;
    for (auto* menu : tab->findChildren<QToolButton*>(QStringLiteral("memberMenu"))) {
      if (!menu->isVisibleTo(tab)) continue;
      for (auto* parent = menu->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->property("memberId").isValid()) {
          out << parent->property("memberId").toString();
          break;
        }
      }
    }
    out.sort();
    return out;
  }
  // Settles first so that the text belongs to the latest selection. A line that is not shown gives
  // an empty string.
  QString roleLine(UserSettingsTab* tab) {
    settle();
    auto* line = shownChild<QLabel>(tab, QStringLiteral("roleManagementLine"));
    return line ? line->text() : QString();
  }
};

TEST_F(UsersTabTest, AnAdminChangesAnotherAdminsRoleAndRemovesAPendingMember) {
  UserSettingsTab* tab = openUsersTab();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(tab->canManageUsers());
  EXPECT_EQ(rowsWithMenu(tab), (QStringList{"m-adam", "m-dan"}));  // not her own row, not the owner's
  EXPECT_TRUE(showsText(tab, QStringLiteral("Pending")));
  screenshot(QStringLiteral("users_1280_light"));

  // Toggling a different row moves the selection there, so the line describes each newly chosen
  // member without the previous one being deselected.
  tab->toggleSelection(QStringLiteral("m-ann"));
  EXPECT_EQ(roleLine(tab), QStringLiteral("View your current role. You cannot modify your own role."));
  tab->toggleSelection(QStringLiteral("m-olga"));
  EXPECT_EQ(roleLine(tab), QStringLiteral("The owner role cannot be modified."));
  tab->toggleSelection(QStringLiteral("m-adam"));
  EXPECT_EQ(roleLine(tab), QStringLiteral("Configure roles for Adam Cole."));
  // Even an admin cannot hand out ownership: the owner box stays disabled while the other roles
  // can be chosen.
  EXPECT_FALSE(tab->roleBox(QStringLiteral("OWNER"))->isEnabled());
  for (const char* word : {"ADMIN", "USER", "MANAGER", "EDITOR", "VIEWER", "GUEST"}) {
    EXPECT_TRUE(tab->roleBox(QString::fromLatin1(word))->isEnabled()) << word;
  }
  // The click on the box is the whole action; there is no separate save step.
  tab->roleBox(QStringLiteral("EDITOR"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("User role updated successfully")); }));
  const auto patches = requests("PATCH", "/go-api/user-roles/m-adam/role");
  ASSERT_EQ(patches.size(), 1u);
  // Comparing the whole body as text also fails on an additional field, not just on a wrong role.
  EXPECT_EQ(brenk::Json::parse(patches.front().body).dump(), R"({"role":"EDITOR"})");
  settle();
  EXPECT_TRUE(tab->roleBox(QStringLiteral("EDITOR"))->isChecked());
  EXPECT_EQ(standin().store().get("entity-user-roles", "m-adam")->value("role", ""), "EDITOR");

  resizeTo(500);
  // The tab is looked up again after the resize, and the earlier pointer is not used any more.
  tab = qobject_cast<UserSettingsTab*>(settingsScreen()->currentTabView());
  screenshot(QStringLiteral("users_500_light"));
  // Removal asks first. The request is sent after the confirm button is clicked, so the dialog has
  // to be found in the window and answered.
  tab->removeMember(QStringLiteral("m-dan"));
  settle();
  auto* confirm = window().findChild<ConfirmationDialog*>();
  ASSERT_TRUE(confirm);
  confirm->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("User removed successfully")); }));
  EXPECT_EQ(requests("DELETE", "/go-api/user-roles/m-dan").size(), 1u);
  settle();
  EXPECT_EQ(tab->members().size(), 3);
  EXPECT_FALSE(shownChild(tab, QStringLiteral("roleManagementCard")));
  useDarkTheme();
  screenshot(QStringLiteral("users_500_dark"));
}

TEST_F(UsersTabTest, AManagerOnlyReads) {
  // Stored under the same id as Ann's admin membership and before the tab opens, so the tab loads
  // her as a manager. The member count stays at four.
  putMembership("m-ann", "u-ann", "MANAGER");
  UserSettingsTab* tab = openUsersTab();
  ASSERT_TRUE(tab);
  EXPECT_FALSE(tab->canManageUsers());
  EXPECT_TRUE(shownChild(tab, QStringLiteral("readOnlyBadge")));
  EXPECT_FALSE(shownChild<QPushButton>(tab, QStringLiteral("addUserButton"))->isEnabled());
  EXPECT_TRUE(rowsWithMenu(tab).isEmpty());
  tab->toggleSelection(QStringLiteral("m-adam"));
  EXPECT_TRUE(roleLine(tab).startsWith(QStringLiteral("View roles for "))) << roleLine(tab).toStdString();
  for (const auto& info : availableMemberRoles()) EXPECT_FALSE(tab->roleBox(info.word)->isEnabled());
  // A search in capitals finds by name or e-mail in any case; a second tap deselects.
  tab->setSearchText(QStringLiteral("ELSEWHERE"));
  ASSERT_EQ(tab->filteredMembers().size(), 1);
  EXPECT_EQ(tab->filteredMembers().front()->id, QStringLiteral("m-dan"));
  // Adam's row is filtered out by now, yet he is still selected, so this toggle deselects him. Had
  // the search dropped the selection, the toggle would have selected him again and the card would
  // show.
  tab->toggleSelection(QStringLiteral("m-adam"));
  settle();
  EXPECT_FALSE(shownChild(tab, QStringLiteral("roleManagementCard")));
}

TEST_F(UsersTabTest, TheAddDialogFindsUsersByEmailAndInvitesThem) {
  UserSettingsTab* tab = openUsersTab();
  ASSERT_TRUE(tab);
  AddUserDialog* dialog = tab->openAddUserDialog();
  ASSERT_TRUE(dialog);
  struct Case {
    const char* email;
    const char* error;  // "" : found
  };
  // Sam comes last because the dialog must still hold him as the found user when `addFoundUser` is
  // called after the loop. The DAN case shows two things at once: the address is matched in any
  // case, and a pending member already counts as having access.
  const Case cases[] = {
      {"   ", "Please enter an email address"},
      {"nobody@example.test", "No user found with this email"},
      {"ann@example.test", "This user already has access to this organisation"},
      {"DAN@elsewhere.test", "This user already has access to this organisation"},
      {"sam@example.test", ""},
  };
  for (const Case& c : cases) {
    // Counted before the search, so that the blank address can be shown to add no request to those
    // of earlier cases.
    const size_t lookups = requests("GET", "/go-api/users/by-email").size();
    dialog->emailField()->setText(QString::fromLatin1(c.email));
    dialog->search();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSearching(); }));
    settle();
    EXPECT_EQ(dialog->errorText(), QString::fromLatin1(c.error)) << c.email;
    // An empty expected error stands for success, so the found user and the add button must be
    // there exactly when there is no error text.
    EXPECT_EQ(dialog->foundUser() != nullptr, !*c.error) << c.email;
    EXPECT_EQ(dialog->addButton()->isVisible(), !*c.error) << c.email;
    if (QString::fromLatin1(c.email).trimmed().isEmpty()) {
      EXPECT_EQ(requests("GET", "/go-api/users/by-email").size(), lookups);  // nothing sent
    }
  }
  screenshot(QStringLiteral("users_add_dialog"));
  // The same domain joins at once; another domain is asked.
  QPointer<AddUserDialog> open = dialog;
  dialog->addFoundUser();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("User added successfully")); }))
      << (toasts_.isEmpty() ? std::string() : toasts_.back().message.toStdString());
  settle();
  // The dialog may have been hidden or deleted by now. The QPointer turns null on deletion, so
  // both outcomes pass and a deleted dialog is not touched.
  EXPECT_FALSE(open && open->isVisible());
  // Reads the member list at the time of the call, so it can be used again after the second
  // invitation. "absent" keeps a missing member apart from one with any real status, and entries
  // without a user are passed over.
  auto statusOf = [&](const char* userId) {
    for (const auto& m : tab->members()) {
      if (m->user && m->user->id == QLatin1String(userId)) return memberStatusText(m->status);
    }
    return QStringLiteral("absent");
  };
  EXPECT_EQ(statusOf("u-sam"), QStringLiteral("Active"));
  const auto invite = brenk::Json::parse(requests("POST", "/go-api/user-roles/invite").front().body);
  // The comparison is of text, so the order of the fields counts too.
  EXPECT_EQ(invite.dump(), R"({"entityId":"c1","targetEmail":"sam@example.test","role":"USER"})");

  dialog = tab->openAddUserDialog();
  dialog->emailField()->setText(QStringLiteral("dina@faraway.test"));
  dialog->search();
  ASSERT_TRUE(waitUntil([&] { return dialog->foundUser() != nullptr; }));
  // Sam's toast had the same words; if it were left in the list, the wait below could end before
  // Dina's invitation is answered.
  toasts_.clear();
  dialog->addFoundUser();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("User added successfully")); }));
  EXPECT_EQ(statusOf("u-dina"), QStringLiteral("Pending"));
}

}  // namespace
