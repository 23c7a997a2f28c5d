#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/api/api_error.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/providers/change_order_providers.h"
#include "vorta/providers/company_providers.h"
#include "vorta/providers/project_files_providers.h"
#include "vorta/services/project_files_api.h"
#include "vorta/services/attachment_file_service.h"
#include "vorta/utils/file_type_utils.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

class ProjectStateProvidersTest : public testsupport::VortaHolderTest {
 protected:
  // The base set-up has to come first because it adds the account that signIn(kAnn) uses. The
  // project is stored before the sign-in, so it is already there when a provider loads for Ann.
  void SetUp() override {
    VortaHolderTest::SetUp();
    putProject("p1");
    signIn(kAnn);
  }
};

// The expected order ignores case: "docs/Budget.csv", "invoice.pdf", "Roof.jpg", "zoning.pdf". A
// plain byte comparison would put "Roof.jpg" first, since capital letters sort before small ones.
TEST_F(ProjectStateProvidersTest, ProjectFilesAreSortedByNameAcrossFilesImagesAndTaskAttachments) {
  auto& store = standin().store();
  store.put("assessment-files", "f1", Json{{"id", "f1"}, {"name", "zoning.pdf"}, {"assessment", {{"id", "p1"}}}});
  // This record has no name, only a stored object, so the entry has to fall back on the object's
  // key.
  store.put("assessment-files", "f2",
            Json{{"id", "f2"}, {"file", {{"id", "o2"}, {"bucket", "b"}, {"key", "docs/Budget.csv"}}},
                 {"assessment", {{"id", "p1"}}}});
  store.put("assessment-images", "i1", Json{{"id", "i1"}, {"name", "Roof.jpg"}, {"assessment", {{"id", "p1"}}}});
  // The attachment sits inside the issue rather than in a file collection. Its source text is
  // built from the issue's name, which gives "Task: Tiles".
  putIssue("p1", "t1", {{"name", "Tiles"}, {"attachments", {{{"id", "a1"}, {"name", "invoice.pdf"}}}}});
  const auto files = projectFilesProvider(QStringLiteral("p1"));
  watch(files);
  QStringList shown;
  for (const auto& e : dataOf(files)) shown << e.name() + QStringLiteral(" | ") + e.source;
  EXPECT_EQ(shown, (QStringList{"docs/Budget.csv | Project", "invoice.pdf | Task: Tiles", "Roof.jpg | Project",
                                "zoning.pdf | Project"}));
  // A file without a name sorts by its whole key, while its preview is named by the key's last part.
  const auto budget = dataOf(files).front().file;
  EXPECT_EQ(FilePreviewItem::fromAssessmentFile(*budget).name, QStringLiteral("Budget.csv"));
}

// A missing list and a null list both count as empty. The second reply has one file and null
// images, so exactly one entry comes out.
TEST(ProjectFiles, RepliesWithoutListsGiveWhatIsThere) {
  EXPECT_TRUE(projectFileEntries(Json::object()).isEmpty());
  const auto entries = projectFileEntries(Json{{"files", {{{"id", "f1"}, {"name", "a.pdf"}}}}, {"images", nullptr}});
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries.front().source, QStringLiteral("Project"));
}

TEST_F(ProjectStateProvidersTest, AnAppliedChangeOrderReloadsTheList) {
  // The two line items have different statuses, so the count of added ones (1) can be told apart
  // from the number of items in the detail (2).
  standin().store().put("customer-quotes", "q1",
                        Json{{"id", "q1"}, {"assessment", {{"id", "p1"}}},
                             {"changeOrder", {{"title", "Extra flashing"}, {"revision", 2},
                                              {"lineItems", Json::array({Json{{"status", "ADDED"}}, Json{{"status", "CHANGED"}}})}}}});
  const auto orders = changeOrdersProvider(QStringLiteral("p1"));
  watch(orders);
  const auto listed = dataOf(orders);
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed.front().title, QStringLiteral("Extra flashing"));
  EXPECT_EQ(listed.front().delta.added, 1);
  const auto detail = changeOrderDetailProvider(QStringLiteral("q1"));
  watch(detail);
  EXPECT_EQ(dataOf(detail).lineItems.size(), 2);

  bool sawLoading = false;
  // Listening starts after the first load has settled, so a loading value seen here belongs to the
  // reload that the apply causes.
  auto seen = container().listen(orders, &container(), [&](const auto& value) { sawLoading |= value.isLoading(); });
  run(container().notifier(orders).applyChangeOrder(QStringLiteral("q1")));
  EXPECT_EQ(requests("POST", "/go-api/customer-quotes/q1/apply-change-order").front().body, "{}");
  EXPECT_TRUE(sawLoading);
  // One request is the first load and the second is the reload after the apply.
  EXPECT_EQ(sent("GET", "/go-api/pm/projects/p1/change-orders"), 2u);
  EXPECT_FALSE(container().read(orders).isLoading());

  // A failed apply reaches the caller without a reload.
  standin().injectStatus("POST", "/go-api/customer-quotes/q1/apply-change-order", 403, R"({"error":"no"})");
  EXPECT_FALSE(failure(container().notifier(orders).applyChangeOrder(QStringLiteral("q1"))).isEmpty());
  EXPECT_EQ(sent("GET", "/go-api/pm/projects/p1/change-orders"), 2u);
}

// Ann is the signed-in user and also holds a stored role in the company. She could therefore reach
// the list by two ways, but is expected once, ahead of Sam.
TEST_F(ProjectStateProvidersTest, CompanyMembersNeverListTheSignedInUserTwice) {
  auto& store = standin().store();
  store.put("users", "co", Json{{"id", "co"}, {"firstName", "Harbour"}, {"userType", "COMPANY"}});
  store.put("users", "sam", Json{{"id", "sam"}, {"firstName", "Sam"}});
  // Each pass links one user to the company "co" with an active role, under the ids "r-ann" and
  // "r-sam".
  for (const char* member : {"ann", "sam"}) {
    store.put("entity-user-roles", std::string("r-") + member,
              Json{{"id", std::string("r-") + member}, {"user", {{"id", member}}}, {"role", "OWNER"},
                   {"status", "ACTIVE"}, {"userRoleType", "ENTITY"}, {"entity", {{"id", "co"}}}});
  }
  watch(companyUsersProvider);
  QStringList ids;
  for (const auto& user : dataOf(companyUsersProvider)) ids << user->id;
  EXPECT_EQ(ids, (QStringList{"ann", "sam"}));
  const auto company = dataOf(companyProvider);
  ASSERT_TRUE(company);
  EXPECT_EQ(company->id, QStringLiteral("co"));
}

// No role links Ann to a company here, so the provider settles on an empty value. The delete then
// has to fail before a request goes out, which the last check counts.
TEST_F(ProjectStateProvidersTest, DeletingWithoutACompanyFailsWithTheCompanysCode) {
  watch(companyProvider);
  ASSERT_FALSE(dataOf(companyProvider));
  const std::exception_ptr error = caught(container().notifier(companyProvider).deleteCompany());
  ASSERT_TRUE(error);
  try {
    // Rethrowing gives access to the error's own type. Anything other than an ApiError leaves this
    // block uncaught and fails the test.
    std::rethrow_exception(error);
  } catch (const ApiError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Failed to delete company: No company to delete"));
    EXPECT_EQ(e.code(), std::optional<QString>("COMPANY_DELETE_ERROR"));
  }
  EXPECT_EQ(sentMatching("DELETE", "/go-api/companies.*"), 0u);
}

// A recognised MIME type wins over the name whatever its case: "IMAGE/PNG" with "scan.pdf" is an
// image. When the type does not settle it, the extension decides: "application/octet-stream" with
// "report.PDF" is a pdf, and "text/plain; charset=utf-8" with "a.docx" is a document, although a
// bare "text/plain" is markdown.
TEST(FileTypeDetection, ByMimeTypeThenByExtension) {
  const struct {
    // Missing and empty are separate inputs: the row with QString() shows that an empty type falls
    // through to the extension just as a missing one does.
    std::optional<QString> mime;
    std::optional<QString> name;
    VortaFileType kind;
  } cases[] = {
      {QStringLiteral("IMAGE/PNG"), QStringLiteral("scan.pdf"), VortaFileType::image},
      {QStringLiteral("application/octet-stream"), QStringLiteral("report.PDF"), VortaFileType::pdf},
      {std::nullopt, QStringLiteral("notes"), VortaFileType::unsupported},
      {std::nullopt, QStringLiteral("archive.tar.gz"), VortaFileType::unsupported},
      {QStringLiteral("video/mp4"), std::nullopt, VortaFileType::audio},
      {QStringLiteral("text/plain"), std::nullopt, VortaFileType::markdown},
      {QStringLiteral("text/plain; charset=utf-8"), QStringLiteral("a.docx"), VortaFileType::document},
      {std::nullopt, QStringLiteral("scan.tif"), VortaFileType::unsupported},
      {QString(), QStringLiteral("Budget.XLSX"), VortaFileType::spreadsheet},
      {std::nullopt, std::nullopt, VortaFileType::unsupported},
  };
  for (const auto& c : cases) {
    // Comparing the kinds as text makes a failure print their names instead of enum numbers.
    EXPECT_EQ(toString(VortaFileTypeUtils::detect(c.mime, c.name)), toString(c.kind))
        << c.mime.value_or("-").toStdString() << " " << c.name.value_or("-").toStdString();
  }
}

// The save-file dialog's answer, and what it was asked.
class AnsweringSaveDialog : public SaveFileDialog {
 public:
  // An empty `answer` stands for a dialog closed without a choice. The suggested name is recorded
  // before the reply, so it can be checked after either outcome.
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    asked = suggestedName;
    co_return std::optional<QString>(answer);
  }
  std::optional<QString> answer;
  QString asked;
};

TEST_F(ProjectStateProvidersTest, AStoredObjectIsSavedWhereTheUserChoseAndAClosedDialogSavesNothing) {
  openStorage();
  standin().objects().put("kestrova-files", "plans/plan.pdf", "plan bytes");
  auto dialog = std::make_shared<AnsweringSaveDialog>();
  setSaveFileDialog(dialog);
  QTemporaryDir dir;
  auto object = std::make_shared<S3Object>(QStringLiteral("o1"));
  object->bucket = QStringLiteral("kestrova-files");
  object->key = QStringLiteral("plans/plan.pdf");
  // The chosen path lies in a temporary directory that is removed with `dir`, so the saved file
  // does not outlive the test.
  dialog->answer = dir.filePath(QStringLiteral("plan.pdf"));
  const auto saved = run(saveS3ObjectWithDialog(object, QStringLiteral("plans/plan.pdf")));
  EXPECT_EQ(saved, dialog->answer);
  // The name passed in was "plans/plan.pdf", but the dialog is offered just its last part.
  EXPECT_EQ(dialog->asked, QStringLiteral("plan.pdf"));
  QFile file(*dialog->answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("plan bytes"));
  // The same object is saved again with the dialog closed: the result is empty and no file
  // appears.
  dialog->answer = std::nullopt;
  EXPECT_FALSE(run(saveS3ObjectWithDialog(object, QStringLiteral("other.pdf"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.pdf"))));
  setSaveFileDialog(nullptr);
}

// The platform picker's answer, and what it was asked.
class ScriptedPicker : public FilePicker {
 public:
  // Each call overwrites `asked`, so a test has to look at a request before it makes the next one.
  QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(FilePickRequest request) override {
    asked = request;
    co_return std::optional<QList<PickedFile>>(answer);
  }
  std::optional<QList<PickedFile>> answer;
  FilePickRequest asked;
};

TEST(AttachmentPickers, AnyFileWithItsBytesAndNothingOnCancel) {
  auto picker = std::make_shared<ScriptedPicker>();
  FilePickerLock::setPicker(picker);
  PickedFile one;
  one.name = QStringLiteral("a.txt");
  PickedFile two;
  two.name = QStringLiteral("b.txt");
  picker->answer = QList<PickedFile>{one, two};
  // The picker answers with two files even though one was asked for, and the single pick takes the
  // first.
  const auto first = testsupport::runSync(pickAttachmentFile());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, QStringLiteral("a.txt"));
  EXPECT_FALSE(picker->asked.allowMultiple);
  EXPECT_TRUE(picker->asked.withData);
  EXPECT_EQ(picker->asked.type, FileTypeFilter::any);
  EXPECT_EQ(testsupport::runSync(pickAttachmentFiles()).size(), 2);
  EXPECT_TRUE(picker->asked.allowMultiple);
  // A cancel reaches the two callers differently: the single pick gives an empty optional, the
  // multiple pick an empty list.
  picker->answer = std::nullopt;
  EXPECT_FALSE(testsupport::runSync(pickAttachmentFile()));
  EXPECT_TRUE(testsupport::runSync(pickAttachmentFiles()).isEmpty());
  FilePickerLock::setPicker(nullptr);
}

}  // namespace
