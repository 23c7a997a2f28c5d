#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/team/add_assessment_user_dialog.h"
#include "kestrova/screens/assessments/team/assessment_team_tab.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/screens/assessments/team/user_role_team_panel.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// A picture once the rebuilt parts are shown and laid out.
void shot(QWidget& widget, const QString& name) {
  // One pass over the event queue can post further layout and paint events, so a few passes run
  // before the picture is taken.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  widgettest::grab(widget, name);
}

// Ann (company owner, with Bob and Cy in her company) and Eve, an outsider, on assessment "A";
// Fay is known to the service only.
class AssessmentTeamTabTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    // The last test ends with the dark theme in the process-wide manager, so each test sets light
    // itself and does not rely on the order in which they run.
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(1200, 800);
    window_.show();
    signInAnn();
    addServiceUser("u-eve", "eve@example.test", {{"firstName", "Eve"}, {"lastName", "Stone"}});
    addServiceUser("u-fay", "fay@example.test", {{"firstName", "Fay"}});
    standin().store().put("assessments", "A", {{"id", "A"}, {"name", "Harbour House"}});
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
  }
  void TearDown() override {
    // A failed assertion leaves the test early and can leave a dialog open. Closing it here keeps
    // the searches of the next test, which look at all top-level windows, from finding it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(top)) top->close();
    }
    CreationSessionTest::TearDown();
  }
  // The assessment as the service answers it, with its role records.
  brenk::Assessment assessmentWith(const std::vector<std::pair<std::string, std::string>>& people) {
    // Takes pairs of user id and role word. Each user must already be in the store, because the
    // record is dereferenced below without a check.
    Json roles = Json::array();
    for (const auto& [userId, word] : people) {
      // Swaps the "u-" prefix for "r-", so u-eve gets the role record r-eve. The tests rely on
      // this when they check the PATCH and DELETE paths.
      const std::string id = "r-" + userId.substr(2);
      Json role{{"id", id}, {"user", {{"id", userId}}}, {"role", word}, {"userRoleType", "ASSESSMENT"},
                {"status", "ACTIVE"}, {"assessment", {{"id", "A"}}}};
      // The store keeps only the user's id, while the answer built afterwards carries the whole
      // user record. The order matters: replacing "user" first would store the full copy.
      standin().store().put("assessment-user-roles", id, role);
      role["user"] = *standin().store().get("users", userId);
      roles.push_back(role);
    }
    return brenk::Assessment::fromJson(Json{{"id", "A"}, {"name", "Harbour House"}, {"userRoles", roles}});
  }
  // Takes the width because it decides between table and cards. The caller owns the tab and must
  // let it go before the fixture's window is destroyed.
  std::unique_ptr<AssessmentTeamTab> open(const brenk::Assessment& assessment, int width = 1200) {
    window_.resize(width, 800);
    auto tab = std::make_unique<AssessmentTeamTab>(container(), assessment, &window_);
    tab->resize(width, 760);
    tab->show();
    return tab;
  }
  // Clicks the panel's add button and waits until the dialog is visible and has loaded its users.
  // It gives null when no dialog appears, so callers assert on the result before they use it.
  AddAssessmentUserDialog* openAddDialog(UserRoleTeamPanel* panel) {
    panel->addButton()->click();
    AddAssessmentUserDialog* dialog = nullptr;
    waitUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<AddAssessmentUserDialog*>(top); d && d->isVisible()) dialog = d;
      }
      return dialog && dialog->isLoaded();
    });
    return dialog;
  }
  // Accepts the confirmation that an action such as removing a user is waiting for. The action
  // must already have been started, and false means that no dialog came up.
  bool confirm() {
    ConfirmationDialog* dialog = nullptr;
    if (!waitUntil([&] {
          for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<ConfirmationDialog*>(top); d && d->isVisible()) dialog = d;
          }
          return dialog != nullptr;
        })) {
      return false;
    }
    dialog->confirmButton()->click();
    return true;
  }
  // Finds the checkbox by its "role" property and not by its label. The rows belong to the role
  // card, so a pointer should be fetched again after the selection or the role has changed.
  static QCheckBox* roleRow(UserRoleTeamPanel* panel, const QString& word) {
    for (QCheckBox* row : panel->roleRows()) {
      if (row->property("role").toString() == word) return row;
    }
    return nullptr;
  }
  // Returns the panel's own shared role object and not a copy, so a test can see the panel change
  // it. Entries without a user are passed over.
  team::UserRolePtr member(UserRoleTeamPanel* panel, const QString& userId) {
    for (const auto& r : panel->users()) {
      if (r->user && r->user->id == userId) return r;
    }
    return nullptr;
  }
  // Counts exact texts, which shows whether a message came once per user or once for the whole
  // action.
  int count(const QString& toast) const { return int(toasts_.count(toast)); }
  bool toastStarting(const QString& prefix) const {
    return std::any_of(toasts_.begin(), toasts_.end(), [&](const QString& t) { return t.startsWith(prefix); });
  }
  QWidget window_;
  QStringList toasts_;
};

}  // namespace

TEST_F(AssessmentTeamTabTest, AddsTwoCompanyUsersInOneGoAndAnOutsiderFoundByEmail) {
  // Eve is on the assessment but outside Ann's company, so the list has to show both while the
  // dialog later offers company members only.
  auto tab = open(assessmentWith({{"u-ann", "OWNER"}, {"u-eve", "EDITOR"}}));
  UserRoleTeamPanel* panel = tab->panel();
  ASSERT_TRUE(panel->isShowingTable());
  EXPECT_EQ(panel->shownNames(), (QStringList{"Ann Lee", "Eve Stone"}));
  EXPECT_EQ(panel->findChildren<QLabel*>(QStringLiteral("teamYouChip")).size(), 1);
  EXPECT_EQ(panel->removeMenuCount(), 1);  // Eve's; not one's own row
  EXPECT_FALSE(panel->showsReadOnlyChip());
  shot(*tab, QStringLiteral("assessment_team_1200_light"));

  AddAssessmentUserDialog* dialog = openAddDialog(panel);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add User to Assessment"));
  // Ann's company has Ann, Bob and Cy. Ann is already on the assessment, so only the other two are
  // offered.
  EXPECT_EQ(dialog->offeredEmails(), (QStringList{"bob@example.test", "cy@example.test"}));
  EXPECT_EQ(dialog->roleBox()->role(), brenk::Role::admin);
  // The list box is as high as its two rows, not a row and a half.
  auto* offered = dialog->findChild<QScrollArea*>(QStringLiteral("offeredUsers"));
  ASSERT_TRUE(offered);
  EXPECT_GE(offered->height(), offered->widget()->sizeHint().height());
  EXPECT_LE(offered->height(), 260);
  // Users are ticked by id. The button text counts them, and with a single one it goes back to
  // "Add User", as seen further below.
  dialog->toggleUser(QStringLiteral("u-bob"));
  dialog->toggleUser(QStringLiteral("u-cy"));
  EXPECT_EQ(dialog->addButton()->text(), QStringLiteral("Add 2 Users"));
  // Replaces the preset admin role, so the EDITOR in both request bodies proves that the chosen
  // role is used for each ticked user.
  dialog->roleBox()->setRole(brenk::Role::editor);
  shot(*dialog, QStringLiteral("assessment_add_user_chips_light"));
  // Each ticked user shows as a chip tall enough for its e-mail, not squeezed to an empty bar.
  QList<QPushButton*> chips;
  // The list is refilled on each try, so chips from an earlier try that have been hidden or
  // replaced do not add to the count.
  ASSERT_TRUE(waitUntil([&] {
    chips.clear();
    for (QPushButton* chip : dialog->findChildren<QPushButton*>(QStringLiteral("selectedUserChip"))) {
      if (chip->isVisible()) chips << chip;
    }
    return chips.size() == 2;
  }));
  for (QPushButton* chip : chips) {
    SCOPED_TRACE(chip->text().toStdString());
    EXPECT_TRUE(chip->text().startsWith(QStringLiteral("bob@")) || chip->text().startsWith(QStringLiteral("cy@")));
    EXPECT_GE(chip->height(), chip->sizeHint().height());
    EXPECT_GE(chip->height(), chip->fontMetrics().height());
  }
  // The dialog may be deleted once it closes. The QPointer then turns null, so the wait below can
  // accept both a hidden and a destroyed dialog without reading freed memory.
  QPointer<AddAssessmentUserDialog> watched(dialog);
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !watched || !watched->isVisible(); }));
  const auto posts = sent("POST", "/go-api/assessments/A/user-roles");
  // There is one request per user, in the order they were ticked, and also one success toast for
  // each.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].jsonBody().dump(), R"({"user":{"id":"u-bob"},"role":"EDITOR"})");
  EXPECT_EQ(posts[1].jsonBody().dump(), R"({"user":{"id":"u-cy"},"role":"EDITOR"})");
  EXPECT_EQ(count(QStringLiteral("User added successfully")), 2);
  EXPECT_EQ(panel->shownNames(), (QStringList{"Ann Lee", "Eve Stone", "Bob Marsh", "Cy"}));
  // The tab's own assessment has to grow with the panel, from two roles to four, so that whoever
  // reads it later sees the new members.
  EXPECT_EQ(tab->assessment().userRoles.size(), 4);

  // Someone already on the assessment is refused; an outsider found by exact e-mail is offered.
  dialog = openAddDialog(panel);
  ASSERT_TRUE(dialog);
  // Both company members are on the assessment now, so a fresh dialog has no one left to offer
  // until an address is searched.
  EXPECT_TRUE(dialog->offeredEmails().isEmpty());
  EXPECT_EQ(dialog->emptyListText(), QStringLiteral("No company users are available."));
  QTest::keyClicks(dialog->emailField(), QStringLiteral("eve@example.test"));
  EXPECT_EQ(dialog->emptyListText(),
            QStringLiteral("No company users match this email. Click Search to look up an exact email address."));
  // Runs the search to its end before going on, so the error text can be compared at once without
  // waiting.
  testsupport::runSync(dialog->searchUsers());
  EXPECT_EQ(dialog->errorText(), QStringLiteral("This user is already part of the assessment"));
  shot(*dialog, QStringLiteral("assessment_add_user_error_light"));
  dialog->emailField()->clear();
  // The leading blanks test that the address is trimmed before the lookup. The Return key must
  // start the search just like the button.
  QTest::keyClicks(dialog->emailField(), QStringLiteral("  fay@example.test"));
  QTest::keyClick(dialog->emailField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return dialog->offeredEmails() == QStringList{"fay@example.test"}; }));
  dialog->toggleUser(QStringLiteral("u-fay"));
  EXPECT_EQ(dialog->addButton()->text(), QStringLiteral("Add User"));
  watched = dialog;
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !watched || !watched->isVisible(); }));
  ASSERT_EQ(sent("POST", "/go-api/assessments/A/user-roles").size(), 3u);
  // This dialog is a new one and its role was not touched, so the request carries the preset ADMIN
  // and not the EDITOR chosen earlier.
  EXPECT_EQ(sent("POST", "/go-api/assessments/A/user-roles")[2].jsonBody().dump(),
            R"({"user":{"id":"u-fay"},"role":"ADMIN"})");
  EXPECT_TRUE(panel->shownNames().contains(QStringLiteral("Fay")));
}

TEST_F(AssessmentTeamTabTest, AFailedAdditionStopsTheRestAndKeepsThemSelected) {
  auto tab = open(assessmentWith({{"u-ann", "OWNER"}}));
  AddAssessmentUserDialog* dialog = openAddDialog(tab->panel());
  ASSERT_TRUE(dialog);
  // Counts the requests that reach the route. The handler holds a reference to it, so it must live
  // as long as the override can be called.
  int posts = 0;
  standin().overrideRoute("POST", "/go-api/assessments/A/user-roles",
                          [&posts](const standin::Request&, standin::Response& res, const standin::Params&) {
                            // The first request fails and a second would succeed. If the dialog
                            // went on after the failure, the count would become 2 and Cy would be
                            // added.
                            res.status = ++posts == 1 ? 500 : 201;
                            res.set_content(R"({"message":"refused"})", "application/json");
                          });
  dialog->toggleUser(QStringLiteral("u-bob"));
  dialog->toggleUser(QStringLiteral("u-cy"));
  dialog->addButton()->click();
  ASSERT_TRUE(waitUntil([&] { return dialog->errorText().startsWith(QStringLiteral("Error adding users: ")); }));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(posts, 1);
  // Both stay ticked: Bob because he was refused and Cy because his turn never came. With the
  // button enabled again, one click repeats the whole addition.
  EXPECT_EQ(dialog->selectedEmails(), (QStringList{"bob@example.test", "cy@example.test"}));
  EXPECT_TRUE(toastStarting(QStringLiteral("Error adding user: ")));
  EXPECT_TRUE(dialog->addButton()->isEnabled());
}

TEST_F(AssessmentTeamTabTest, RoleChangeRemovalAndTheRowsOfOneselfAndOfAnOwner) {
  // Ann is an admin here, so she may manage others, but neither herself nor the owner. Bob is the
  // owner, which leaves Eve as the only one she can change.
  auto tab = open(assessmentWith({{"u-ann", "ADMIN"}, {"u-eve", "EDITOR"}, {"u-bob", "OWNER"}}));
  UserRoleTeamPanel* panel = tab->panel();
  EXPECT_EQ(panel->removeMenuCount(), 1);  // Eve only: not oneself, not the owner

  // One's own row can be selected and shows its role, but all the role boxes are off, and the text
  // says why.
  panel->toggleSelection(member(panel, "u-ann"));
  EXPECT_EQ(panel->roleExplanation(), QStringLiteral("View your current role. You cannot modify your own role."));
  for (QCheckBox* row : panel->roleRows()) EXPECT_FALSE(row->isEnabled());
  panel->toggleSelection(member(panel, "u-bob"));
  EXPECT_EQ(panel->roleExplanation(), QStringLiteral("The owner role cannot be modified."));
  for (QCheckBox* row : panel->roleRows()) EXPECT_FALSE(row->isEnabled());

  // Keeps the shared role object of Eve. The checks below look at this same object to see that the
  // panel updates it in place and keeps it selected.
  const team::UserRolePtr eve = member(panel, "u-eve");
  panel->toggleSelection(eve);
  EXPECT_EQ(panel->roleExplanation(), QStringLiteral("Configure role for Eve Stone."));
  ASSERT_EQ(panel->roleRows().size(), 7);
  // Ownership cannot be handed out by an admin, so this box stays off even for a member whose role
  // may be changed.
  EXPECT_FALSE(roleRow(panel, "OWNER")->isEnabled());
  EXPECT_TRUE(roleRow(panel, "EDITOR")->isChecked());
  // A click on another role saves at once, with no separate save button, so the wait is for the
  // toast that follows the PATCH.
  roleRow(panel, "VIEWER")->click();
  ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("User role updated successfully")) == 1; }));
  const auto patches = sent("PATCH", "/go-api/assessments/A/user-roles/r-eve");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches[0].jsonBody().dump(), R"({"role":"VIEWER"})");
  EXPECT_EQ(eve->role, brenk::Role::viewer);
  EXPECT_EQ(panel->selected(), eve);
  // The row is looked up again here, since the card may have been rebuilt after the role changed.
  EXPECT_TRUE(roleRow(panel, "VIEWER")->isChecked());
  shot(*tab, QStringLiteral("assessment_team_role_card_1200_light"));

  // The service refuses: the role stays.
  standin().overrideRoute("PATCH", "/go-api/assessments/A/user-roles/r-eve",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 403;
                            res.set_content(R"({"message":"not allowed"})", "application/json");
                          });
  // A checkbox toggles itself on the click, before the service has answered. After the refusal the
  // panel must therefore set the boxes back to VIEWER, and the shared object must still hold the
  // old role.
  roleRow(panel, "EDITOR")->click();
  ASSERT_TRUE(waitUntil([&] { return toastStarting(QStringLiteral("Error updating role: ")); }));
  EXPECT_EQ(eve->role, brenk::Role::viewer);
  EXPECT_TRUE(roleRow(panel, "VIEWER")->isChecked());
  standin().clearOverrides();

  // removeUser waits for a confirmation, so it is started without waiting for it and answered by
  // confirm(). Running it to the end here would block before the dialog could be accepted.
  brenk::spawn(panel->removeUser(eve));
  ASSERT_TRUE(confirm());
  ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("User removed successfully")) == 1; }));
  EXPECT_EQ(sent("DELETE", "/go-api/assessments/A/user-roles/r-eve").size(), 1u);
  // Eve was the selected member. Once she is removed the selection must be dropped too, or the
  // role card would go on showing someone who is no longer in the list.
  EXPECT_EQ(panel->selected(), nullptr);
  EXPECT_EQ(panel->shownNames(), (QStringList{"Ann Lee", "Bob Marsh"}));
}

TEST_F(AssessmentTeamTabTest, ReadOnlyPanelAndSearchAsCardsWhenNarrow) {
  for (const char* theme : {"light", "dark"}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(
        std::nullopt, QByteArray(theme) == "dark" ? brenk::Brightness::dark : brenk::Brightness::light,
        brenk::AppStyle::material));
    // Ann is a mere viewer here, so managing is off as a whole, and the width of 700 brings cards
    // in place of the table. The tab is built anew for each theme after the theme was applied.
    auto tab = open(assessmentWith({{"u-ann", "VIEWER"}, {"u-eve", "OWNER"}, {"u-bob", "USER"}}), 700);
    UserRoleTeamPanel* panel = tab->panel();
    EXPECT_FALSE(panel->isShowingTable());
    EXPECT_FALSE(panel->canManage());
    EXPECT_TRUE(panel->showsReadOnlyChip());
    EXPECT_FALSE(panel->addButton()->isEnabled());
    EXPECT_EQ(panel->removeMenuCount(), 0);
    // Selecting still works without the right to manage. It shows Bob's role with all boxes off
    // and a text that names who may change it.
    panel->toggleSelection(member(panel, "u-bob"));
    EXPECT_EQ(panel->roleExplanation(),
              QStringLiteral("View role for Bob Marsh. Only owners and admins can change roles."));
    for (QCheckBox* row : panel->roleRows()) EXPECT_FALSE(row->isEnabled());
    shot(*tab, QStringLiteral("assessment_team_700_") + QLatin1String(theme));
    panel->toggleSelection(member(panel, "u-bob"));
    EXPECT_TRUE(panel->roleRows().isEmpty());  // tapping the selected one again hides the card

    // The search ignores case and looks at names as well as addresses: "MARSH" finds Bob by his
    // last name, and "EVE@" can only match Eve's e-mail.
    QTest::keyClicks(panel->searchField(), QStringLiteral("MARSH"));
    EXPECT_EQ(panel->shownNames(), (QStringList{"Bob Marsh"}));
    // setText() replaces the earlier search, whereas more typed keys would be added behind it. The
    // panel has to react to both kinds of change.
    panel->searchField()->setText(QStringLiteral("EVE@"));
    EXPECT_EQ(panel->shownNames(), (QStringList{"Eve Stone"}));
    panel->searchField()->setText(QStringLiteral("nobody"));
    EXPECT_EQ(panel->shownEmptyText(), QStringLiteral("No users match your search"));
  }
}
