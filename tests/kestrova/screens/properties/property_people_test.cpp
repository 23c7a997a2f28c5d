#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/screens/properties/add_contact_dialog.h"
#include "kestrova/screens/properties/add_property_user_dialog.h"
#include "kestrova/screens/properties/property_contacts_tab.h"
#include "kestrova/screens/properties/property_detail_screen.h"
#include "kestrova/screens/properties/property_team_tab.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/properties/properties_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// Takes the guarded pointer by value, so the coroutine keeps its own copy. A client that is
// already gone raises a StateError instead of being used, and the tokens are asked for at each
// call rather than stored here.
QCoro::Task<QString> sessionToken(QPointer<brenk::CognitoAuth> auth) {
  if (!auth) throw brenk::StateError(QStringLiteral("No sign-in client"));
  const brenk::CognitoTokens tokens = co_await auth->tokens();
  co_return tokens.accessToken;
}

// Property "p-detail": Ann (signed in) and Bob of her company hold roles on it; Cat is a member
// of the company without one.
class PropertyPeopleTest : public testsupport::PropertiesTest {
 protected:
  void SetUp() override {
    PropertiesTest::SetUp();
    // The property's role operations send their own requests with the session's token.
    brenk::setDirectRequestBaseUrl(baseUrl());
    // The source set below can be called as long as it stays registered; the QPointer turns null
    // if the client is destroyed first.
    QPointer<brenk::CognitoAuth> auth = auth_.get();
    brenk::setSessionAccessTokenSource([auth] { return sessionToken(auth); });
    auto& store = standin().store();
    // The company is itself a record in "users", under the id that the members' entity roles name
    // as their entity.
    store.put("users", "c-props", {{"id", "c-props"}, {"firstName", "Kauri Assessors"}, {"userType", "COMPANY"}});
    store.put("properties", "p-detail",
              {{"id", "p-detail"}, {"name", "Kauri Villa"}, {"propertyType", "RESIDENTIAL"}});
    // The first name is lower case on purpose for the checks: initials show "CL", while the full
    // name stays "cat Lund".
    store.put("users", "u-cat", {{"id", "u-cat"}, {"email", "cat@example.test"}, {"firstName", "cat"}, {"lastName", "Lund"}});
    store.put("entity-user-roles", "er-u-cat",
              {{"id", "er-u-cat"}, {"user", {{"id", "u-cat"}}}, {"entity", {{"id", "c-props"}}}, {"role", "USER"},
               {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
  }
  void TearDown() override {
    // Both settings live outside the fixture, so they are cleared before the base tear-down to
    // keep them from reaching the next test.
    brenk::setSessionAccessTokenSource({});
    brenk::setDirectRequestBaseUrl(std::nullopt);
    PropertiesTest::TearDown();
  }
  // Stores an active role on p-detail. The role id drops the "u-" prefix, so "u-bob" gives
  // "r-bob", the id that the request paths below use. A second call for the same person uses the
  // same id.
  void give(const std::string& userId, const std::string& word) {
    const std::string id = "r-" + userId.substr(2);
    standin().store().put("property-user-roles", id,
                          {{"id", id}, {"user", {{"id", userId}}}, {"property", {{"id", "p-detail"}}}, {"role", word},
                           {"userRoleType", "PROPERTY"}, {"status", "ACTIVE"}});
  }
  // The page opened with the record the list holds (its roles not loaded yet).
  PropertyDetailScreen* openPage(int width = 1200) {
    window();
    resizeTo(width);
    signInToDashboard();
    // The record is built from the stored property, which has no role list, and goes straight to
    // the route without opening the list page.
    auto record = std::make_shared<brenk::Property>(
        brenk::Property::fromJson(*standin().store().get("properties", "p-detail")));
    router().go(QStringLiteral("/properties/p-detail"), record);
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage()); }));
    settle();
    return qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage());
  }
  // Shows the Contacts tab and returns it once loaded. A missing tab is recorded as a failure and
  // returned as null.
  ContactsTab* contacts(PropertyDetailScreen* screen) {
    screen->selectTab(1);
    auto* tab = qobject_cast<ContactsTab*>(screen->page(1));
    EXPECT_TRUE(tab && waitUntil([&] { return !tab->isLoading(); }));
    // Shown, the tab loads its people again: the cards it replaced go at the next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return tab;
  }
  // Works as contacts does, for the tab at index 4, including the removal of replaced widgets.
  PropertyTeamTab* team(PropertyDetailScreen* screen) {
    screen->selectTab(4);
    auto* tab = qobject_cast<PropertyTeamTab*>(screen->page(4));
    EXPECT_TRUE(tab && waitUntil([&] { return !tab->isLoading(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return tab;
  }
  // Answers the confirmation that a running operation is waiting for, so the operation has to be
  // started first. Returns false if no such dialog appears.
  bool confirm() {
    auto* dialog = openDialog<ConfirmationDialog>();
    if (!dialog) return false;
    dialog->confirmButton()->click();
    return true;
  }
  std::vector<standin::RecordedRequest> sent(const std::string& method, const std::string& path) {
    return standin().requests(method, path);
  }
  std::string shownToasts() const { return toasts_.join(QStringLiteral(" | ")).toStdString(); }
  static QComboBox* selectorOf(ContactsTab* tab, int card) {
    // The index counts role selectors, not cards or entries in userRoles; value gives null when it
    // is out of range.
    return tab->findChildren<QComboBox*>(QStringLiteral("contactRoleSelector")).value(card);
  }
};

}  // namespace

// Ann owns the property here, which allows her to change Bob's role and to add and remove
// contacts.
TEST_F(PropertyPeopleTest, ContactsShowRolesChangeThemAndAContactAddedByEmailCanBeRemoved) {
  give("u-ann", "OWNER");
  give("u-bob", "VIEWER");
  PropertyDetailScreen* screen = openPage();
  ASSERT_TRUE(screen);
  ContactsTab* tab = contacts(screen);
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->shownNames().size(), 2);
  EXPECT_EQ(tab->findChildren<QLabel*>(QStringLiteral("contactYouChip")).size(), 1);
  EXPECT_EQ(tab->findChildren<QToolButton*>(QStringLiteral("removeContact")).size(), 1);  // not one's own card
  EXPECT_EQ(screen->property()->userRoles.size(), 2);  // the load became the record's list
  settle();
  screenshot(QStringLiteral("property_contacts_1200_light"));

  // Picking the role Bob has sends nothing; another is sent and reloads.
  QComboBox* bob = selectorOf(tab, 0);
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->currentText(), QStringLiteral("Viewer"));
  // The number of loads before the change, to be compared once the new role has been saved.
  const size_t loads = sent("GET", "/go-api/properties/p-detail/user-roles").size();
  // Called directly with the role Bob already has; settle gives a request the chance to go out
  // before its absence is checked.
  brenk::spawn(tab->changeUserRole(screen->property()->userRoles[1], brenk::Role::viewer));
  settle();
  EXPECT_TRUE(sent("PATCH", "/go-api/property-user-roles/r-bob/role").empty());
  // The signal is emitted by hand because Qt sends activated for a user's choice, not when the
  // index is set in code.
  emit bob->activated(2);  // Editor
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Role updated to Editor")); })) << shownToasts();
  ASSERT_EQ(sent("PATCH", "/go-api/property-user-roles/r-bob/role").size(), 1u);
  EXPECT_EQ(sent("PATCH", "/go-api/property-user-roles/r-bob/role")[0].jsonBody().dump(), R"({"role":"EDITOR"})");
  EXPECT_GT(sent("GET", "/go-api/properties/p-detail/user-roles").size(), loads);

  // A new person by e-mail, with a blank phone and the administrator role.
  screen->addContact();
  auto* dialog = openDialog<AddContactDialog>();
  ASSERT_TRUE(dialog);
  // Ann, Bob and Cat are the three members, by way of their entity roles.
  ASSERT_TRUE(waitUntil([&] { return dialog->members().size() == 3 && !dialog->isLoading(); }));  // the company's members
  dialog->setCreateMode(true);
  dialog->emailField()->setText(QStringLiteral(" nia@example.test "));
  // A name of spaces counts as empty, so the add button stays disabled even with an e-mail address
  // filled in.
  dialog->nameField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(dialog->addButton()->isEnabled());
  dialog->nameField()->setText(QStringLiteral("Nia moss Green"));
  EXPECT_TRUE(dialog->addButton()->isEnabled());
  dialog->phoneField()->setText(QStringLiteral("  "));
  dialog->roleBox()->setCurrentText(QStringLiteral("Administrator"));
  settle();
  saveShot(dialog, QStringLiteral("property_add_contact_create_light"));
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Contact added successfully!")); })) << shownToasts();
  const auto posts = sent("POST", "/go-api/properties/p-detail/contacts");
  ASSERT_EQ(posts.size(), 1u);
  // The address is sent without its outer spaces, the blank phone is left out altogether, and the
  // label Administrator becomes ADMIN.
  EXPECT_EQ(posts[0].jsonBody().dump(), R"({"email":"nia@example.test","name":"Nia moss Green","role":"ADMIN"})");
  ASSERT_TRUE(waitUntil([&] { return tab->shownNames().contains(QStringLiteral("Nia moss Green")); }));
  QStringList initials;
  for (QLabel* avatar : tab->findChildren<QLabel*>(QStringLiteral("teamAvatar"))) initials << avatar->text();
  // Initials come from the first two words with their case kept: "Nia moss Green" gives "Nm", not
  // "NG".
  EXPECT_TRUE(initials.contains(QStringLiteral("Nm"))) << initials.join(',').toStdString();

  // Removing the contact added just now sends its DELETE.
  team::UserRolePtr nia;
  for (const auto& r : screen->property()->userRoles) {
    if (r->user && r->user->email == QStringLiteral("nia@example.test")) nia = r;
  }
  ASSERT_TRUE(nia);
  // Started without waiting, because deleteContact pauses at its confirmation; waiting for it here
  // would keep confirm from being reached.
  brenk::spawn(tab->deleteContact(nia));
  ASSERT_TRUE(confirm());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Contact removed successfully")); }));
  EXPECT_EQ(sent("DELETE", "/go-api/property-user-roles/" + nia->id.toStdString()).size(), 1u);
  // The card goes when the contacts are loaded again, which may come after the toast.
  ASSERT_TRUE(waitUntil([&] { return !tab->shownNames().contains(QStringLiteral("Nia moss Green")); }));
}

TEST_F(PropertyPeopleTest, ContactLoadAnswersAndARoleChangeTheServiceRefuses) {
  // The owner is no colleague of Ann's, so her viewer role is all she holds here.
  standin().store().put("users", "u-eve", {{"id", "u-eve"}, {"email", "eve@example.test"}, {"firstName", "Eve"}});
  give("u-ann", "VIEWER");
  give("u-eve", "OWNER");
  PropertyDetailScreen* screen = openPage();
  ASSERT_TRUE(screen);
  ContactsTab* tab = contacts(screen);
  ASSERT_TRUE(tab);
  // Only owners and admins change roles: the service says no and the selector keeps the old role.
  emit selectorOf(tab, 0)->activated(0);
  ASSERT_TRUE(waitUntil([&] {
    // The prefix check comes first because last() needs a list that is not empty.
    return toastStarting(QStringLiteral("Error updating role: ")) &&
           toasts_.last().contains(QStringLiteral("Failed to update property user role: HTTP 403"));
  })) << shownToasts();
  // The selector is looked up again, as the failed change may have rebuilt the cards. Index -1
  // means no selection: OWNER is not among the choices.
  EXPECT_EQ(selectorOf(tab, 0)->currentIndex(), -1);  // an owner shows no offered role

  struct Case {
    const char* body;
    const char* message;
  };
  // An object without the list and a null list both mean no contacts, while an empty body is not
  // valid JSON and counts as a failed load. The failing case comes last so that the retry button
  // is still on show after the loop.
  for (const Case& c : {Case{R"({})", "No contacts added yet"}, Case{R"({"userRoles":null})", "No contacts added yet"},
                        Case{"", "Error loading contacts"}}) {
    standin().overrideRoute("GET", "/go-api/properties/p-detail/user-roles",
                            [body = std::string(c.body)](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = 200;
                              res.set_content(body, "application/json");
                            });
    // Runs the load to its end, so the message can be read at once without polling.
    testsupport::runSync(tab->loadPropertyUsers());
    EXPECT_EQ(tab->shownMessage(), QString::fromLatin1(c.message)) << c.body;
  }
  EXPECT_TRUE(tab->findChild<QPushButton*>(QStringLiteral("contactsRetry")));
  settle();
  screenshot(QStringLiteral("property_contacts_error_1200_light"));
}

// Ann and Bob are already on the property and Cat is not, so Cat is the one member left to pick.
TEST_F(PropertyPeopleTest, AddContactPicksACompanyMemberAndLoadsTheMembersOncePerOpening) {
  give("u-ann", "OWNER");
  give("u-bob", "USER");
  PropertyDetailScreen* screen = openPage(700);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(contacts(screen));
  screen->addContact();
  auto* dialog = openDialog<AddContactDialog>();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(waitUntil([&] { return dialog->members().size() == 3 && !dialog->isLoading(); }))
      << dialog->members().size() << shownToasts() << dialog->companyAreaText().toStdString();
  EXPECT_EQ(dialog->shownInitials(), (QStringList{"AL", "BH", "CL"}));
  // In the order of the initials above: Ann and Bob cannot be picked, Cat can.
  EXPECT_EQ(dialog->pickableRows(), (QList<bool>{false, false, true}));
  EXPECT_EQ(dialog->findChildren<QLabel*>(QStringLiteral("alreadyContactChip")).size(), 2);
  // Choosing a member who is already a contact is ignored and leaves nothing selected.
  dialog->selectMember(0);
  EXPECT_EQ(dialog->selectedMember(), nullptr);
  dialog->selectMember(2);
  EXPECT_TRUE(dialog->addButton()->isEnabled());
  settle();
  saveShot(dialog, QStringLiteral("property_add_contact_select_700_light"));
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Contact added successfully!")); }));
  // A known member is added through user-roles with the user id, whereas a person typed in by
  // e-mail goes to contacts. No role was chosen here, so USER is the dialog's starting value.
  ASSERT_EQ(sent("POST", "/go-api/properties/p-detail/user-roles").size(), 1u);
  EXPECT_EQ(sent("POST", "/go-api/properties/p-detail/user-roles")[0].jsonBody().dump(),
            R"({"userId":"u-cat","role":"USER"})");

  // Someone already on the property cannot be added again by e-mail: the dialog stays as it was.
  screen->addContact();
  dialog = openDialog<AddContactDialog>();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(waitUntil([&] { return dialog->members().size() == 3 && !dialog->isLoading(); }));
  dialog->setCreateMode(true);
  // Differs from Bob's stored address only in upper case, and is still refused.
  dialog->emailField()->setText(QStringLiteral("BOB@example.test"));
  dialog->nameField()->setText(QStringLiteral("Bob"));
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastStarting(QStringLiteral("Error adding contact: ")); }));
  // After a refusal the dialog stays open with its input, so the entry can be corrected.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Bob"));
  // Hides this dialog, so the next openDialog cannot pick it up in place of the new one.
  dialog->reject();

  // A failed member load is tried once per opening; "Retry Loading Users" tries again.
  standin().overrideRoute("GET", "/go-api/companies/c-props/members",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 500;
                            res.set_content(R"({"message":"down"})", "application/json");
                          });
  screen->addContact();
  dialog = openDialog<AddContactDialog>();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(waitUntil([&] { return toastStarting(QStringLiteral("Error loading users: ")) && !dialog->isLoading(); }));
  // The base count for both checks below: switching modes must leave it as it is, and the retry
  // must raise it.
  const size_t afterLoad = sent("GET", "/go-api/companies/c-props/members").size();
  // Going to the form and back shows the member list again, which is the moment a second automatic
  // load could slip in.
  dialog->setCreateMode(true);
  dialog->setCreateMode(false);
  settle();
  EXPECT_EQ(sent("GET", "/go-api/companies/c-props/members").size(), afterLoad);
  // Exactly one error toast is expected, so a repeated load that failed again would show up here
  // too.
  EXPECT_EQ(std::count_if(toasts_.begin(), toasts_.end(),
                          [](const QString& t) { return t.startsWith(QStringLiteral("Error loading users: ")); }),
            1);
  EXPECT_EQ(dialog->companyAreaText(), QStringLiteral("Loading users..."));
  dialog->findChild<QPushButton*>(QStringLiteral("retryLoadingUsers"))->click();
  // The override still answers 500; what counts is that a new request was sent, not that it
  // succeeds.
  ASSERT_TRUE(waitUntil([&] { return sent("GET", "/go-api/companies/c-props/members").size() > afterLoad; }));
}

TEST_F(PropertyPeopleTest, TeamSearchesAddsByEmailAndChangesARoleWithoutAReload) {
  give("u-ann", "ADMIN");
  give("u-bob", "OWNER");
  PropertyDetailScreen* screen = openPage();
  ASSERT_TRUE(screen);
  PropertyTeamTab* tab = team(screen);
  ASSERT_TRUE(tab);
  UserRoleTeamPanel* panel = tab->panel();
  // ADMIN is enough to manage the team; the owner role is not needed.
  EXPECT_TRUE(panel->canManage());
  EXPECT_EQ(panel->removeMenuCount(), 0);  // oneself and the owner
  // The search ignores case and matches the last name: "HART" leaves Bob Hart. It is cleared below
  // so that later counts cover the whole team.
  QTest::keyClicks(panel->searchField(), QStringLiteral("HART"));
  EXPECT_EQ(panel->shownNames(), (QStringList{"Bob Hart"}));
  panel->searchField()->clear();
  settle();
  screenshot(QStringLiteral("property_team_1200_light"));

  panel->addButton()->click();
  auto* dialog = openDialog<AddPropertyUserDialog>();
  ASSERT_TRUE(dialog);
  struct Case {
    QString email;
    QString error;
  };
  // A blank entry, an address no user has, and one already on the property. All three go through
  // the same dialog, so each message has to replace the one before.
  for (const Case& c : {Case{"   ", "Please enter an email address"},
                        Case{"nobody@example.test", "No user found with this email"},
                        Case{"bob@example.test", "This user is already part of the property"}}) {
    dialog->emailField()->setText(c.email);
    testsupport::runSync(dialog->searchUser());
    EXPECT_EQ(dialog->errorText(), c.error) << c.email.toStdString();
    // The add button appears with a found user; after each failed search it must be hidden.
    EXPECT_FALSE(dialog->addButton()->isVisible());
  }
  settle();
  saveShot(dialog, QStringLiteral("property_add_user_error_light"));
  dialog->emailField()->setText(QStringLiteral("cat@example.test"));
  testsupport::runSync(dialog->searchUser());
  ASSERT_TRUE(dialog->showsFoundUser());
  // A found user starts with the USER role; another one is set next to show that the chosen role
  // is what gets sent.
  EXPECT_EQ(dialog->roleBox()->role(), brenk::Role::user);
  dialog->roleBox()->setRole(brenk::Role::manager);
  settle();
  saveShot(dialog, QStringLiteral("property_add_user_found_light"));
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("User added successfully")); })) << shownToasts();
  // The first request recorded is Cat's, so none of the failed searches above posted anything.
  EXPECT_EQ(sent("POST", "/go-api/properties/p-detail/user-roles")[0].jsonBody().dump(),
            R"({"userId":"u-cat","role":"MANAGER"})");
  // The list has to hold the new member before her role can be looked up in it.
  ASSERT_TRUE(waitUntil([&] { return panel->shownNames().size() == 3; }));

  team::UserRolePtr cat;
  for (const auto& r : panel->users()) {
    if (r->user && r->user->id == QStringLiteral("u-cat")) cat = r;
  }
  ASSERT_TRUE(cat);
  // Selects Cat before the change, so that the check below can tell whether the selection outlives
  // it.
  panel->toggleSelection(cat);
  // Counted after the list has loaded with Cat in it, so that load is not mistaken for one caused
  // by the role change.
  const size_t loads = sent("GET", "/go-api/properties/p-detail/user-roles").size();
  testsupport::runSync(panel->updateUserRole(cat, brenk::Role::viewer));
  EXPECT_TRUE(toastShown(QStringLiteral("User role updated successfully")));
  // Unlike the Contacts tab, the Team tab sends no new load after a role change.
  EXPECT_EQ(sent("GET", "/go-api/properties/p-detail/user-roles").size(), loads);
  // The new role is written into the very object held here, which is also why the selection still
  // equals it.
  EXPECT_EQ(cat->role, brenk::Role::viewer);
  EXPECT_EQ(panel->selected(), cat);

  // As with contacts, the removal waits for its confirmation, so it is spawned and then confirmed.
  brenk::spawn(panel->removeUser(cat));
  ASSERT_TRUE(confirm());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("User removed successfully")); }));
  EXPECT_EQ(sent("DELETE", "/go-api/property-user-roles/" + cat->id.toStdString()).size(), 1u);
  EXPECT_EQ(panel->shownNames().size(), 2);
}

// Ann is an EDITOR here, and the three people cover the cases the panel words differently: the
// owner, oneself and anyone else.
TEST_F(PropertyPeopleTest, TeamIsReadOnlyWithoutTheManageRight) {
  give("u-ann", "EDITOR");
  give("u-bob", "OWNER");
  give("u-cat", "USER");
  PropertyDetailScreen* screen = openPage(1200);
  ASSERT_TRUE(screen);
  for (const int width : {1200, 700}) {
    resizeTo(width);
    // Page, tab and panel are fetched anew for each width, as the resize may have replaced them.
    screen = qobject_cast<PropertyDetailScreen*>(window().routerView()->currentPage());
    ASSERT_TRUE(screen);
    PropertyTeamTab* tab = team(screen);
    ASSERT_TRUE(tab);
    UserRoleTeamPanel* panel = tab->panel();
    // The widths lie on either side of 768: 1200 expects the table and 700 the other layout.
    EXPECT_EQ(panel->isShowingTable(), width >= 768);
    EXPECT_FALSE(panel->canManage());
    EXPECT_TRUE(panel->showsReadOnlyChip());
    EXPECT_FALSE(panel->addButton()->isEnabled());
    EXPECT_EQ(panel->removeMenuCount(), 0);
    // Selects a person by user id through the same toggle the panel uses; an id that is not in the
    // list changes nothing.
    const auto pick = [&](const char* userId) {
      for (const auto& r : panel->users()) {
        if (r->user && r->user->id == QLatin1String(userId)) panel->toggleSelection(r);
      }
    };
    // The owner's text is expected for Bob, so his role decides the wording here, not the right
    // that Ann lacks.
    pick("u-bob");
    EXPECT_EQ(panel->roleExplanation(), QStringLiteral("The owner role cannot be modified."));
    pick("u-ann");
    EXPECT_EQ(panel->roleExplanation(), QStringLiteral("View your current role. You cannot modify your own role."));
    pick("u-cat");
    EXPECT_EQ(panel->roleExplanation(), QStringLiteral("View role for cat Lund. Only owners and admins can change roles."));
    // Checked with Cat selected, whose role an owner or admin could change; her rows are locked
    // because Ann may not manage.
    for (QCheckBox* row : panel->roleRows()) EXPECT_FALSE(row->isEnabled());
    settle();
    screenshot(QStringLiteral("property_team_readonly_%1_light").arg(width));
  }
}

// The Team tab is opened before the contact exists, so it already holds an older list when it is
// shown again.
TEST_F(PropertyPeopleTest, TheTeamShownAgainListsAContactAddedOnTheContactsTab) {
  give("u-ann", "OWNER");
  PropertyDetailScreen* screen = openPage();
  ASSERT_TRUE(screen);
  PropertyTeamTab* teamTab = team(screen);
  ASSERT_TRUE(teamTab);
  // Shows that Nia is missing at first, so finding her later proves a fresh load.
  EXPECT_FALSE(teamTab->panel()->shownNames().contains(QStringLiteral("Nia Green")));
  ContactsTab* tab = contacts(screen);
  ASSERT_TRUE(tab);
  screen->addContact();
  auto* dialog = openDialog<AddContactDialog>();
  ASSERT_TRUE(dialog);
  // The form needs no particular member, so it is enough that the dialog has stopped loading.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
  dialog->setCreateMode(true);
  dialog->emailField()->setText(QStringLiteral("nia@example.test"));
  dialog->nameField()->setText(QStringLiteral("Nia Green"));
  dialog->addButton()->click();
  // Waits for the card on the Contacts tab, which shows the service has stored the new person
  // before the Team tab is opened.
  ASSERT_TRUE(waitUntil([&] { return tab->shownNames().contains(QStringLiteral("Nia Green")); })) << shownToasts();
  // Selecting the tab again is what sets off the load; nothing else tells the team about the new
  // contact in this test.
  teamTab = team(screen);
  ASSERT_TRUE(waitUntil([&] { return teamTab->panel()->shownNames().contains(QStringLiteral("Nia Green")); }))
      << teamTab->panel()->shownNames().join(',').toStdString();
}
