/*
 * Drives the Company tab of the settings screen and checks what the page shows, what was sent to
 * the service and which toasts appeared. One test walks through create, edit and delete in a
 * single session, so its later steps depend on the earlier ones. The other two begin with a
 * company already given to the user, as an admin or as an owner, and cover the read-only view and
 * refused logo uploads. The company role has to be loaded before a test looks at the tab, because
 * it decides which view is built.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "brenk_common/widgets/app_card.h"
#include "kestrova/screens/settings/tabs/company_settings_tab.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

class CompanyTabTest : public testsupport::SettingsTest {
 protected:
  // Returns null when the screen did not open or the tab is of another class, so callers assert
  // the result first. The wait is an EXPECT_ because the fatal ASSERT_ macros need a function that
  // returns void.
  CompanySettingsTab* openCompanyTab() {
    SettingsScreen* screen = openSettings();
    if (!screen) return nullptr;
    auto* tab = qobject_cast<CompanySettingsTab*>(openTab(screen, QStringLiteral("Company")));
    EXPECT_TRUE(waitUntil([&] { return !container().read(companyRoleProvider).isLoading(); }));
    settle();
    return tab;
  }
  // Searches the window again at each call, so a null result after a create means that the dialog
  // is gone, not merely hidden.
  QDialog* createDialog() { return window().findChild<QDialog*>(QStringLiteral("createCompanyDialog")); }
  // The content is filler of the stated length, not a real picture; the tests vary just the name
  // and the size.
  static brenk::PickedFile image(const QString& name, qint64 size) {
    return brenk::PickedFile{name, size, std::nullopt, QByteArray(static_cast<int>(size), 'x')};
  }
};

TEST_F(CompanyTabTest, CreatingWithOnlyANameMakesTheCreatorTheOwner) {
  CompanySettingsTab* tab = openCompanyTab();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(showsText(tab, QStringLiteral("No Company Profile")));
  shownChild<QPushButton>(tab, QStringLiteral("createCompanyButton"))->click();
  QDialog* dialog = createDialog();
  ASSERT_TRUE(dialog);
  // A blank name sends nothing.
  dialog->findChild<QLineEdit*>(QStringLiteral("createCompany_name"))->setText(QStringLiteral("   "));
  dialog->findChild<QPushButton*>(QStringLiteral("createCompanyConfirm"))->click();
  EXPECT_TRUE(toastShown(QStringLiteral("Company name is required")));
  EXPECT_TRUE(requests("POST", "/go-api/companies").empty());

  dialog->findChild<QLineEdit*>(QStringLiteral("createCompany_name"))->setText(QStringLiteral(" Northwind Builders "));
  dialog->findChild<QPushButton*>(QStringLiteral("createCompanyConfirm"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Company profile created successfully")); }));
  const auto posted = requests("POST", "/go-api/companies");
  // One request in total: the blank attempt sent none and the second click sent one. The name
  // typed with blanks around it arrives trimmed in both name fields.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(brenk::Json::parse(posted.front().body).dump(),
            R"({"firstName":"Northwind Builders","legalName":"Northwind Builders","userType":"COMPANY"})");
  settle();
  EXPECT_FALSE(createDialog());
  // The owner's view at once: the role is loaded again after the create.
  ASSERT_TRUE(waitUntil([&] { return tab->isOwner(); }));
  settle();
  EXPECT_TRUE(shownChild(tab, QStringLiteral("companySave")));
  EXPECT_EQ(tab->field(QStringLiteral("name"))->text(), QStringLiteral("Northwind Builders"));
  screenshot(QStringLiteral("company_owner_light"));
  useDarkTheme();
  screenshot(QStringLiteral("company_owner_dark"));
  // A new theme makes the tab's view anew.
  tab = qobject_cast<CompanySettingsTab*>(settingsScreen()->currentTabView());
  ASSERT_TRUE(tab);

  // Saving a blank name sends nothing; a change is saved.
  tab->field(QStringLiteral("name"))->setText(QStringLiteral(" "));
  tab->saveChanges();
  // The path is a pattern because the test never reads the id given to the new company.
  EXPECT_TRUE(requests("PATCH", "/go-api/companies/.*").empty());
  tab->field(QStringLiteral("name"))->setText(QStringLiteral("Northwind"));
  tab->field(QStringLiteral("website"))->setText(QStringLiteral("northwind.test"));
  tab->saveChanges();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Company information updated successfully!")); }));

  // Deleting asks first, then the creation view returns.
  tab->deleteCompany();
  settle();
  auto* confirm = window().findChild<ConfirmationDialog*>();
  ASSERT_TRUE(confirm);
  confirm->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Company deleted successfully")); }));
  settle();
  EXPECT_TRUE(showsText(tab, QStringLiteral("No Company Profile")));
}

TEST_F(CompanyTabTest, AnAdminOnlyReadsTheProfile) {
  giveAnnCompany("ADMIN");
  CompanySettingsTab* tab = openCompanyTab();
  ASSERT_TRUE(tab);
  EXPECT_TRUE(showsText(tab, QStringLiteral("View company information. Only owners can edit.")));
  EXPECT_TRUE(shownChild(tab, QStringLiteral("readOnlyBadge")));
  EXPECT_FALSE(shownChild(tab, QStringLiteral("companySave")));
  EXPECT_FALSE(shownChild(tab, QStringLiteral("companyDelete")));
  EXPECT_TRUE(tab->field(QStringLiteral("name"))->isReadOnly());
  EXPECT_EQ(tab->field(QStringLiteral("name"))->text(), QStringLiteral("Acme Roofing"));
  EXPECT_TRUE(showsText(tab, QStringLiteral("Upload Logo")));
  // Emitting the signal directly reaches the tab's own handler, which must not open the picker for
  // an admin even though the upload text is shown.
  emit tab->logoBox()->tapped();
  settle();
  EXPECT_EQ(picker_->requests, 0);
  screenshot(QStringLiteral("company_admin_light"));
  useDarkTheme();
  screenshot(QStringLiteral("company_admin_dark"));
}

TEST_F(CompanyTabTest, ALogoOfAnotherTypeOrOverTwoMegabytesEndsInTheUploadServicesMessage) {
  giveAnnCompany("OWNER");
  CompanySettingsTab* tab = openCompanyTab();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(tab->isOwner());
  // One answer per tap. The first is a cancelled picker; the png has a permitted type but 3 * 1024
  // * 1024 = 3145728 bytes; the bmp is small but of a refused type. Each failure thus has a single
  // cause.
  picker_->answers = {std::nullopt, QList<brenk::PickedFile>{image(QStringLiteral("logo.png"), 3 * 1024 * 1024)},
                      QList<brenk::PickedFile>{image(QStringLiteral("logo.bmp"), 1000)}};
  emit tab->logoBox()->tapped();
  ASSERT_TRUE(waitUntil([&] { return picker_->requests == 1; }));
  settle();
  EXPECT_TRUE(toasts_.isEmpty());  // a cancelled picker shows nothing

  QString message;
  emit tab->logoBox()->tapped();
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Error uploading logo: "), &message); }));
  EXPECT_TRUE(message.contains(QStringLiteral("File size exceeds 2MB limit"))) << message.toStdString();
  EXPECT_TRUE(toastShown(QStringLiteral("Uploading logo...")));
  // Both failures begin with the same prefix, so without this the next wait could end on the old
  // size message.
  toasts_.clear();
  emit tab->logoBox()->tapped();
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Error uploading logo: "), &message); }));
  EXPECT_TRUE(message.contains(QStringLiteral("jpg, jpeg, png, gif, webp, svg"))) << message.toStdString();
}

}  // namespace
