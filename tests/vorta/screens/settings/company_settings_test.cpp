#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "tests/vorta/screens/settings/settings_test_support.h"
#include "vorta/screens/settings/tabs/company_settings.h"

namespace {

using vorta::CompanySettings;

class VortaCompanyTest : public testsupport::SettingsViewTest {
 protected:
  CompanySettings* open(int width = 1200) {
    CompanySettings* tab = mount(new CompanySettings(container()), width);
    // With a company the tab shows its form, without one the create button. Waiting for either
    // lets the same helper serve both kinds of test.
    EXPECT_TRUE(testsupport::waitUntil([&] { return tab->field(QStringLiteral("name")) || tab->findChild<QPushButton*>(QStringLiteral("create_company_button")); }));
    return tab;
  }
  // Looked up afresh on each call, since each click on delete needs its own dialog; null when
  // there is none.
  QDialog* confirmation() { return window_->findChild<QDialog*>(QStringLiteral("confirmation_dialog")); }
};

TEST_F(VortaCompanyTest, OwnerSavesOnlyWhatIsGivenAndTheFormRefillsOnANewStamp) {
  putCompany("OWNER");
  signInAnn();
  CompanySettings* tab = open();
  ASSERT_TRUE(tab->isOwner());
  ASSERT_TRUE(tab->saveButton());
  EXPECT_EQ(tab->field(QStringLiteral("name"))->text(), QStringLiteral("Acme Builders"));

  // A blank name is refused.
  tab->field(QStringLiteral("name"))->setText(QStringLiteral("   "));
  tab->saveButton()->click();
  EXPECT_EQ(toast(), QStringLiteral("Company name is required"));
  // The refusal happens in the form, so nothing reaches the server. The name was three spaces, so
  // a plain test for an empty string would not have caught it.
  EXPECT_EQ(sent("PATCH", "/go-api/companies/acme"), 0u);

  // A cleared optional field is not sent; typing survives a rebuild across 768.
  tab->field(QStringLiteral("name"))->setText(QStringLiteral("Acme Group"));
  tab->field(QStringLiteral("industry"))->clear();
  resizeTo(700);
  // The field is looked up again rather than kept in a variable, because the rebuild may have
  // replaced the line edit.
  EXPECT_EQ(tab->field(QStringLiteral("name"))->text(), QStringLiteral("Acme Group"));
  // Changes just the stamp, directly in the store, while the form holds unsaved text. The tab
  // learns of it only through the answer to its save.
  standin().store().put("users", "acme", [&] {
    auto doc = *standin().store().get("users", "acme");
    doc["updatedAt"] = "2026-02-02T00:00:00Z";
    return doc;
  }());
  tab->saveButton()->click();
  ASSERT_TRUE(waitForToast(QStringLiteral("Company information updated successfully!")));
  const auto body = bodies("PATCH", "/go-api/companies/acme").at(0);
  // The company's name travels under the key firstName. The default passed to value() turns a
  // missing key into a failed comparison instead of an exception.
  EXPECT_EQ(body.value("firstName", ""), "Acme Group");
  // Left out rather than sent empty, so the stored "Construction" survives the save and can come
  // back into the form.
  EXPECT_FALSE(body.contains("industry"));
  // The answer carries another stamp: the form shows the stored industry again.
  ASSERT_TRUE(testsupport::waitUntil([&] { return tab->field(QStringLiteral("industry")) &&
                                                  tab->field(QStringLiteral("industry"))->text() == QStringLiteral("Construction"); }));
}

TEST_F(VortaCompanyTest, AnAdminSeesItReadOnly) {
  putCompany("ADMIN");
  signInAnn();
  CompanySettings* tab = open();
  EXPECT_FALSE(tab->isOwner());
  EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("read_only_badge")));
  // Save and delete are absent for an admin, not merely disabled, so both getters return null,
  // while the fields stay visible but can't be edited.
  EXPECT_FALSE(tab->saveButton());
  EXPECT_FALSE(tab->deleteButton());
  EXPECT_TRUE(tab->field(QStringLiteral("name"))->isReadOnly());
  EXPECT_TRUE(tab->descriptionField()->isReadOnly());
}

// Three passes through the same dialog: rejected, confirmed but refused by the server, and
// confirmed with success. The middle one must leave the tab usable, since the last pass clicks the
// same delete button.
TEST_F(VortaCompanyTest, DeleteOnlyOnAnExplicitYesAndErrorsSayWhatFailed) {
  putCompany("OWNER");
  signInAnn();
  CompanySettings* tab = open();
  tab->deleteButton()->click();
  ASSERT_TRUE(confirmation());
  confirmation()->reject();
  // Gives queued work a chance to run, so that a request sent by mistake would show up in the
  // count.
  QApplication::processEvents();
  EXPECT_EQ(sent("DELETE", "/go-api/companies/acme"), 0u);

  // Covers one request: the next delete succeeds without the fault being cleared.
  standin().injectStatus("DELETE", "/go-api/companies/acme", 403);
  tab->deleteButton()->click();
  confirmation()->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return toast().startsWith(QStringLiteral("Error deleting company: ")); }));

  tab->deleteButton()->click();
  confirmation()->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  ASSERT_TRUE(waitForToast(QStringLiteral("Company deleted successfully")));
  // With the company gone the tab falls back to offering to create one.
  ASSERT_TRUE(testsupport::waitUntil([&] { return tab->findChild<QPushButton*>(QStringLiteral("create_company_button")); }));
}

// No company is stored, so the tab opens in its create state.
TEST_F(VortaCompanyTest, CreateNeedsANameAndTakesItAsTheLegalName) {
  signInAnn();
  CompanySettings* tab = open();
  tab->showCreateCompanyDialog();
  QDialog* dialog = tab->createDialog();
  ASSERT_TRUE(dialog);
  dialog->findChild<QLineEdit*>(QStringLiteral("create_name"))->setText(QStringLiteral("  "));
  dialog->findChild<QPushButton*>(QStringLiteral("create_company_submit"))->click();
  EXPECT_EQ(toast(), QStringLiteral("Company name is required"));
  EXPECT_EQ(sent("POST", "/go-api/companies"), 0u);
  // The dialog stays open after the refusal, and the same one is filled in again below.
  EXPECT_TRUE(dialog->isVisible());

  dialog->findChild<QLineEdit*>(QStringLiteral("create_name"))->setText(QStringLiteral(" Nova Homes "));
  dialog->findChild<QPushButton*>(QStringLiteral("create_company_submit"))->click();
  ASSERT_TRUE(waitForToast(QStringLiteral("Company profile created successfully")));
  const auto body = bodies("POST", "/go-api/companies").at(0);
  // The typed " Nova Homes " is trimmed before it is sent, and the same trimmed text serves as the
  // legal name.
  EXPECT_EQ(body.value("firstName", ""), "Nova Homes");
  EXPECT_EQ(body.value("legalName", ""), "Nova Homes");
  // An optional field that was not filled in is omitted from the request.
  EXPECT_FALSE(body.contains("industry"));
}

}  // namespace
