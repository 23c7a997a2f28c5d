#include "kestrova/screens/assessments/export/fergus_export_options.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "brenk_common/utils/spawn.h"
#include "kestrova/screens/assessments/export/fergus_create_dialog.h"
#include "tests/kestrova/screens/assessments/export/export_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Sets the flag once the task has ended, which lets a test poll for the end of a spawned
// coroutine. The flag is shared because the coroutine may outlive the caller if the wait times
// out.
QCoro::Task<> fergusRunToEnd(QCoro::Task<> task, std::shared_ptr<bool> done) {
  co_await std::move(task);
  *done = true;
}

class FergusExportOptionsTest : public testsupport::ExportTest {
 protected:
  // The accounts must be seeded before the panel is built for one of them. The panel reports once
  // on its own at the start; waiting for that report makes it the first entry in the list, ahead
  // of those a test causes.
  void SetUp() override {
    ExportTest::SetUp();
    seedIntegrations();
    host_ = new QWidget(&window());
    host_->resize(520, 420);
    host_->show();
    panel_ = new FergusExportOptions(container(), QStringLiteral("demo-fergus-branch"),
                                     [this](ExportOptions options) { reports_ << options; }, host_);
    panel_->resize(500, 300);
    panel_->show();
    EXPECT_TRUE(waitUntil([&] { return reports_.size() == 1; }));
  }
  // The order matters. Open dialogs are rejected and the events settled first, so that creations
  // waiting on them can finish while the panel exists. The host, which owns the panel, goes next,
  // and the window last: destroying the window first would delete the host with it, and the delete
  // here would be a second one.
  void TearDown() override {
    for (auto* d : window().findChildren<QDialog*>()) {
      if (d->isVisible()) d->reject();
    }
    settle();
    delete host_;
    ExportTest::TearDown();
  }
  // Opens a picker and waits for its first page; gives its sheet.
  template <typename T>
  DropdownSheet* openPicker(SearchableDropdown<T>* picker, int rows) {
    picker->showDropdown();
    // The sheet can be there before its rows are, so the wait also covers the loading state and
    // the expected number of rows.
    EXPECT_TRUE(waitUntil([&] {
      return picker->sheet() && !picker->controller().loading() && int(picker->sheet()->rows().size()) == rows;
    }));
    return picker->sheet();
  }
  // Chooses a row by its index from zero: 2 rows and index 1 take the second of two. Waiting for
  // the sheet to be gone ensures that the next opening gets a new one. A failed ASSERT leaves only
  // this helper, not the calling test.
  template <typename T>
  void pick(SearchableDropdown<T>* picker, int rows, int index) {
    DropdownSheet* sheet = openPicker(picker, rows);
    ASSERT_TRUE(sheet);
    sheet->choose(index);
    ASSERT_TRUE(waitUntil([&] { return picker->sheet() == nullptr; }));
  }
  // Runs a creation, fills its dialog and confirms it; waits for the creation to end.
  void create(QCoro::Task<> (FergusExportOptions::*which)(), const QMap<QString, QString>& texts) {
    // The creation stops at its dialog until that is confirmed, so it is spawned and followed
    // through the flag. Once the flag is set, its checks, requests and toasts are done too.
    auto done = std::make_shared<bool>(false);
    brenk::spawn(fergusRunToEnd((panel_->*which)(), done));
    FergusCreateDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = panel_->createDialog()) != nullptr; }));
    for (auto it = texts.begin(); it != texts.end(); ++it) dialog->setText(it.key(), it.value());
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return *done; }));
  }

  // Child of the window and parent of the panel; deleting it removes the panel as well.
  QWidget* host_ = nullptr;
  FergusExportOptions* panel_ = nullptr;
  // Each entry is the whole choice at that moment, not just the change.
  QList<ExportOptions> reports_;
};

TEST_F(FergusExportOptionsTest, PickersPageThroughTheAccountsListsAndReportTheChoice) {
  // The report made at the start is empty, and until a customer is chosen both the job picker and
  // the button for a new job are disabled.
  EXPECT_TRUE(reports_.front().isEmpty());
  EXPECT_FALSE(panel_->jobPicker()->isFieldEnabled());
  EXPECT_EQ(panel_->jobPicker()->shownText(), QStringLiteral("Select a customer first"));
  EXPECT_FALSE(panel_->createJobButton()->isEnabled());

  DropdownSheet* sheet = openPicker(panel_->customerPicker(), 2);
  ASSERT_TRUE(sheet);
  auto listed = standin().requests("GET", "/go-api/integrations/fergus/customers");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_NE(listed.back().query.find("instanceId=demo-fergus-branch"), std::string::npos);
  // Without a search text the parameter is left out altogether, not sent empty.
  EXPECT_EQ(listed.back().query.find("search"), std::string::npos);
  panel_->customerPicker()->controller().searchSubmitted(QStringLiteral("harb"));
  // The row count falling from 2 to 1 tells the filtered page from the one already shown.
  ASSERT_TRUE(waitUntil([&] { return !panel_->customerPicker()->controller().loading() && sheet->rows().size() == 1; }));
  EXPECT_NE(standin().requests("GET", "/go-api/integrations/fergus/customers").back().query.find("search=harb"),
            std::string::npos);
  // Clearing the search brings back the full list, so that index 0 below is the first of both
  // customers.
  panel_->customerPicker()->controller().searchSubmitted(QString());
  ASSERT_TRUE(waitUntil([&] { return !panel_->customerPicker()->controller().loading() && sheet->rows().size() == 2; }));
  EXPECT_EQ(standin().requests("GET", "/go-api/integrations/fergus/customers").back().query.find("search"),
            std::string::npos);
  sheet->choose(0);
  ASSERT_TRUE(waitUntil([&] { return panel_->customerPicker()->sheet() == nullptr; }));
  // Ids are numbers in the records but text in the reports: customer 2001 appears as "2001".
  EXPECT_EQ(reports_.last(), (ExportOptions{{"customerId", "2001"}}));
  EXPECT_TRUE(panel_->jobPicker()->isFieldEnabled());
  EXPECT_EQ(panel_->jobPicker()->shownText(), QStringLiteral("Select a job"));
  EXPECT_TRUE(panel_->createJobButton()->isEnabled());

  pick(panel_->sitePicker(), 2, 0);
  pick(panel_->jobPicker(), 1, 0);
  EXPECT_EQ(reports_.last(), (ExportOptions{{"customerId", "2001"}, {"siteId", "3001"}, {"jobId", "4001"}}));
  EXPECT_EQ(panel_->jobPicker()->shownText(), QStringLiteral("J-4001 - Roof repairs (ACTIVE)"));
  // Jobs are fetched under the chosen customer's path, here customers/2001/jobs, and for the
  // account the panel was built with.
  EXPECT_NE(standin().requests("GET", "/go-api/integrations/fergus/customers/2001/jobs").back().query.find(
                "instanceId=demo-fergus-branch"),
            std::string::npos);

  // Another customer drops the site and the job.
  pick(panel_->customerPicker(), 2, 1);
  EXPECT_EQ(reports_.last(), (ExportOptions{{"customerId", "2002"}}));
  EXPECT_EQ(panel_->sitePicker()->shownText(), QStringLiteral("Select a site"));
  EXPECT_EQ(panel_->jobPicker()->shownText(), QStringLiteral("Select a job"));
}

TEST_F(FergusExportOptionsTest, RowsNameTheRecords) {
  // With no contact name and an empty address, the site's own name leads and the second text falls
  // back to the id.
  brenk::FergusSite bare;
  bare.id = 3002;
  bare.name = QStringLiteral("Bayside Towers");
  bare.address = QString();
  EXPECT_EQ(FergusExportOptions::siteRowTexts(bare),
            std::make_pair(QStringLiteral("Bayside Towers (ID: 3002)"), QStringLiteral("ID: 3002")));
  // With a contact name the person leads, and the site's name moves to the second text, joined to
  // the address by a bullet.
  brenk::FergusSite full = bare;
  full.contactName = QStringLiteral("Nina Baker");
  full.address = QStringLiteral("1 Bay Rd");
  EXPECT_EQ(FergusExportOptions::siteRowTexts(full),
            std::make_pair(QStringLiteral("Nina Baker (ID: 3002)"), QStringLiteral("Bayside Towers \u2022 1 Bay Rd")));
  brenk::FergusCustomer customer;
  customer.id = 7;
  customer.customerFullName = QStringLiteral("Acme");
  customer.phone = QStringLiteral("02 1234");
  EXPECT_EQ(FergusExportOptions::customerRowTexts(customer).second, QStringLiteral("02 1234 \u2022 ID: 7"));
}

TEST_F(FergusExportOptionsTest, CreationsCheckTheirFieldsInOrderWithBlanksAsEmpty) {
  using Creation = QCoro::Task<> (FergusExportOptions::*)();
  const Creation customer = &FergusExportOptions::showCreateCustomerDialog;
  const Creation site = &FergusExportOptions::showCreateSiteDialog;
  // A blank record name ends the creation silently, even when a company is given. Next comes the
  // contact: an e-mail with a first name of two spaces is not enough. For a site the address is
  // checked last, so the row with an address but no contact gets the contact message, and only the
  // row with a company reaches the address message.
  const struct {
    Creation which;
    QMap<QString, QString> texts;
    const char* toast;  // "" for none
  } rows[] = {
      {customer, {}, ""},
      {customer, {{"customerName", "   "}, {"company", "Acme"}}, ""},
      {customer, {{"customerName", "Acme"}}, "Please provide contact information (name or company)"},
      {customer, {{"customerName", "Acme"}, {"firstName", "  "}, {"email", "a@b.test"}},
       "Please provide contact information (name or company)"},
      {site, {{"siteName", " "}, {"company", "Acme"}, {"address", "1 Rd"}}, ""},
      {site, {{"siteName", "Depot"}, {"address", "1 Rd"}}, "Please provide contact information (name or company)"},
      {site, {{"siteName", "Depot"}, {"company", "Acme"}, {"address", "   "}}, "Please provide site address"},
  };
  for (const auto& row : rows) {
    toasts_.clear();
    create(row.which, row.texts);
    // Rows without a toast have nothing to wait for, so pending events are run off before the list
    // is found empty.
    settle();
    // Comparing the whole list also catches extra toasts, such as the "Creating customer..." shown
    // when a request is made.
    EXPECT_EQ(toasts_, row.toast[0] ? QStringList{QString::fromUtf8(row.toast)} : QStringList()) << row.toast;
  }
  EXPECT_TRUE(standin().requests("POST", "/go-api/integrations/fergus/customers").empty());
  EXPECT_TRUE(standin().requests("POST", "/go-api/integrations/fergus/sites").empty());

  // A job needs a title, a description and a site, checked in that order.
  pick(panel_->customerPicker(), 2, 0);
  const Creation job = &FergusExportOptions::showCreateJobDialog;
  // Each row gets one check further. The last has both texts filled in, so only the site is
  // lacking: a customer was picked above, but no site.
  const struct {
    QMap<QString, QString> texts;
    const char* toast;
  } jobs[] = {{{{"jobTitle", "  "}, {"jobDescription", "Fix"}}, "Job title is required"},
              {{{"jobTitle", "Fix"}, {"jobDescription", " \n "}}, "Job description is required"},
              {{{"jobTitle", "Fix"}, {"jobDescription", "Gutters"}}, "Please select a site before creating a job"}};
  for (const auto& row : jobs) {
    toasts_.clear();
    create(job, row.texts);
    EXPECT_EQ(toasts_, QStringList{QString::fromUtf8(row.toast)});
  }
  EXPECT_TRUE(standin().requests("POST", "/go-api/integrations/fergus/jobs").empty());
}

TEST_F(FergusExportOptionsTest, CreatedRecordsBecomeTheChoice) {
  // A site can be picked before any customer; index 1 is site 3002.
  pick(panel_->sitePicker(), 2, 1);
  toasts_.clear();
  create(&FergusExportOptions::showCreateCustomerDialog,
         {{"customerName", " Acme Roofing "}, {"company", " Acme "}, {"email", "  "}, {"phone", "02 9000"}});
  const auto customers = standin().requests("POST", "/go-api/integrations/fergus/customers");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_NE(customers.front().query.find("instanceId=demo-fergus-branch"), std::string::npos);
  // The exact body shows the clean-up: " Acme Roofing " loses its outer spaces, and the blank
  // e-mail gives no contact item, which leaves the phone alone in the list.
  EXPECT_EQ(Json::parse(customers.front().body),
            (Json{{"customerFullName", "Acme Roofing"},
                  {"mainContact", {{"company", "Acme"}, {"contactItems", {{{"type", "phone"}, {"value", "02 9000"}}}}}}}));
  EXPECT_EQ(toasts_, (QStringList{"Creating customer...", "Customer \"Acme Roofing\" created successfully"}));
  // The new customer, 2003, becomes the choice at once, and the site picked before it stays.
  EXPECT_EQ(reports_.last(), (ExportOptions{{"customerId", "2003"}, {"siteId", "3002"}}));

  create(&FergusExportOptions::showCreateJobDialog, {{"jobTitle", " Gutter repair "}, {"jobDescription", "North face"}});
  const auto jobs = standin().requests("POST", "/go-api/integrations/fergus/jobs");
  ASSERT_EQ(jobs.size(), 1u);
  // The request carries the current choice along with the texts, with ids as numbers, unlike in
  // the reports.
  const Json body = Json::parse(jobs.front().body);
  EXPECT_EQ(body["title"], "Gutter repair");
  EXPECT_EQ(body["customerId"], 2003);
  EXPECT_EQ(body["siteId"], 3002);
  EXPECT_TRUE(toasted(QStringLiteral("Job \"J-4002\" created successfully")));
  EXPECT_EQ(reports_.last(), (ExportOptions{{"customerId", "2003"}, {"siteId", "3002"}, {"jobId", "4002"}}));

  // Makes the server refuse the site, to see what a failed creation leaves behind.
  standin().injectStatus("POST", "/go-api/integrations/fergus/sites", 403, R"({"detail": "No access"})");
  toasts_.clear();
  // A last name alone is enough as contact, so this creation passes the checks and reaches the
  // server.
  create(&FergusExportOptions::showCreateSiteDialog, {{"siteName", "Depot"}, {"lastName", "Lee"}, {"address", "1 Rd"}});
  ASSERT_FALSE(toasts_.isEmpty());
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Failed to create site: "))) << toasts_.last().toStdString();
  // After the failure the earlier site is still the chosen one.
  EXPECT_EQ(panel_->site()->id, 3002);
}

}  // namespace
