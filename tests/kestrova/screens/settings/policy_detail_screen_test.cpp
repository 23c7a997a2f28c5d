/*
 * Checks the page of a single policy, from its text helpers to uploading, editing, downloading and
 * deleting. The fixture writes the policy and its document contents into the standin, opens the
 * page through the router and replaces the save-file dialog with one that answers from a field.
 * Tests then act on the widgets and compare three things: what the page shows, which requests
 * reached the standin and which actions the page published through its provider. A record changed
 * while the page is open is seen only after the policy provider is refreshed, which the tests do
 * themselves.
 */
#include "kestrova/screens/settings/policy_detail_screen.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/providers/policy_providers.h"
#include "brenk_common/services/file_download.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The save-file dialog's place: answers a path (none: cancelled) and notes what the page had
// told the user by then.
class ChooserForTest : public brenk::SaveFileDialog {
 public:
  std::optional<QString> answer;
  // Runs while the page is still waiting for a path, so whatever it observes happened before a
  // file could be written there.
  std::function<void()> onAsked;
  QString askedName;
  int asked = 0;
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    ++asked;
    askedName = suggestedName;
    if (onAsked) onAsked();
    // The answer is copied, not moved out, so it stays in force for later calls until the test
    // sets another.
    co_return std::optional<QString>(answer);
  }
};

class PolicyDetailScreenTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    openStorage();
    chooser_ = std::make_shared<ChooserForTest>();
    brenk::setSaveFileDialog(chooser_);
  }
  void TearDown() override {
    // The chooser is installed for the whole process, so it is taken out again here; otherwise it
    // would carry over into tests that follow.
    brenk::setSaveFileDialog(nullptr);
    SettingsTest::TearDown();
  }
  // A document of Ann's stored under her policies' folder.
  Json storedDocument(const std::string& id, const std::string& name, const QByteArray& bytes,
                      const std::string& contentType = "application/pdf") {
    const std::string key = "users/u-ann/policies/documents/" + name;
    standin().objects().put("kestrova-files", key, bytes.toStdString());
    return Json{{"id", id}, {"bucket", "kestrova-files"}, {"key", key}, {"contentType", contentType},
                {"size", bytes.size()}};
  }
  // Replaces the whole record p1, so a second call also drops fields that only an earlier call had
  // set, such as "updatedAt".
  void putPolicy(Json documents, Json extra = Json::object()) {
    Json policy{{"id", "p1"},
                {"name", "Home and Contents"},
                {"description", "Cover for 14 Harbour Street"},
                {"user", {{"id", "u-ann"}}},
                {"documents", std::move(documents)},
                {"createdAt", "2024-03-05T09:07:00.000Z"}};
    // The extra fields are written last and therefore win over the defaults above.
    for (auto it = extra.begin(); it != extra.end(); ++it) policy[it.key()] = it.value();
    standin().store().put("policies", "p1", policy);
  }
  // findChild() looks only below the object it is called on, so the page itself is tried second.
  // Null means that another page, or none, is current.
  PolicyDetailScreen* policyScreen() {
    auto* page = window().routerView()->currentPage();
    auto* screen = page ? page->findChild<PolicyDetailScreen*>() : nullptr;
    return screen ? screen : qobject_cast<PolicyDetailScreen*>(page);
  }
  // The settings are opened first and the policy is pushed on top, which leaves a page to return
  // to when a test pops. The wait ends when the load has finished, whether or not it found a
  // policy, so an unknown id can be opened this way too.
  PolicyDetailScreen* openPolicy(const QString& id = QStringLiteral("p1")) {
    signInToDashboard();
    router().go(QStringLiteral("/settings"));
    settle();
    router().push(QStringLiteral("/settings/policies/") + id);
    EXPECT_TRUE(waitUntil([&] { return policyScreen() && !container().read(policyProvider).isLoading(); }));
    settle();
    return policyScreen();
  }
  QStringList documentNames(QWidget* screen) {
    QStringList names;
    for (auto* label : screen->findChildren<QLabel*>(QStringLiteral("policyDocumentName"))) names << label->text();
    return names;
  }
  // The buttons have the same object name in each row, so the row is picked first by its
  // documentId property. Null means that the row is not there, which lets callers use the result
  // as a wait condition.
  QPushButton* rowButton(QWidget* screen, const QString& documentId, const QString& name) {
    for (auto* row : screen->findChildren<QWidget*>(QStringLiteral("policyDocumentRow"))) {
      if (row->property("documentId").toString() == documentId) return row->findChild<QPushButton*>(name);
    }
    return nullptr;
  }
  // Reads the actions from the provider through which the page publishes them, not from widgets
  // inside the page.
  QStringList actionTooltips() {
    QStringList out;
    for (const auto& a : container().read(pageActionsProvider).actions) out << a.tooltip;
    return out;
  }
  std::shared_ptr<ChooserForTest> chooser_;
};

TEST(PolicyDocumentTexts, SizesNamesTimesAndCounts) {
  // The values sit on the unit borders. 1048575 bytes are still below 1 MB, so they are divided by
  // 1024 and the 1023.999 is rounded to "1024.0 KB"; one byte more gives "1.0 MB". The last one is
  // 5347738 / 1048576, just over 5.1. A missing size counts as zero bytes.
  const std::pair<std::optional<qint64>, const char*> sizes[] = {
      {1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {std::nullopt, "0 B"},
      {5 * 1048576 + 104858, "5.1 MB"},
  };
  for (const auto& [size, text] : sizes) EXPECT_EQ(policyDocumentSizeText(size).toStdString(), text);
  brenk::S3Object document;
  document.key = QStringLiteral("users/u/policies/documents/report.final.PDF");
  EXPECT_EQ(policyDocumentFileName(document), QStringLiteral("report.final.PDF"));
  // The extension is what follows the last dot, so "report.final.PDF" gives "PDF". A name without
  // a dot comes back whole.
  EXPECT_EQ(policyDocumentExtension(QStringLiteral("report.final.PDF")), QStringLiteral("PDF"));
  EXPECT_EQ(policyDocumentExtension(QStringLiteral("README")), QStringLiteral("README"));
  // The day comes first, and neither day, month nor hour is padded, while the minutes keep two
  // digits: 09:07 becomes "9:07".
  EXPECT_EQ(policyTimeText(brenk::DateTime::parse(QStringLiteral("2024-03-05T09:07:00Z"))),
            QStringLiteral("5/3/2024 at 9:07"));
  EXPECT_EQ(policyTimeText(brenk::DateTime::parse(QStringLiteral("2024-12-25T23:59:00Z"))),
            QStringLiteral("25/12/2024 at 23:59"));
  EXPECT_EQ(policyDocumentCountLine(0), QStringLiteral("0 documents attached"));
  EXPECT_EQ(policyDocumentCountLine(1), QStringLiteral("1 document attached"));
  EXPECT_EQ(policyDocumentCountLine(2), QStringLiteral("2 documents attached"));
}

TEST_F(PolicyDetailScreenTest, AnUnknownIdShowsNotFoundWithTheWayBackToTheSettings) {
  // A policy does exist, so "not found" is caused by the id and not by an empty store.
  putPolicy(Json::array());
  PolicyDetailScreen* screen = openPolicy(QStringLiteral("someone-elses"));
  ASSERT_TRUE(screen);
  EXPECT_TRUE(showsText(screen, QStringLiteral("Policy not found")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("The policy you're looking for doesn't exist.")));
  // With no policy there is nothing to edit or to upload to, so the page must publish no actions.
  EXPECT_TRUE(actionTooltips().isEmpty());
  buttonWithText(screen, QStringLiteral("Back to Settings"))->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/settings"); }));
}

TEST_F(PolicyDetailScreenTest, TheOverviewAndTheDocumentsShowTheRecordWithTheTwoPageActions) {
  // 1536 bytes are 1536 / 1024 = 1.5 KB, the size text expected below. The second document has a
  // lower-case ending and is expected as "DOCX".
  putPolicy(Json::array({storedDocument("d1", "Schedule.pdf", QByteArray(1536, 'x')),
                         storedDocument("d2", "Wording.docx", QByteArray(20, 'w'), "application/msword")}),
            Json{{"updatedAt", "2024-04-10T15:30:00.000Z"}});
  PolicyDetailScreen* screen = openPolicy();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(showsText(screen, QStringLiteral("Home and Contents")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("5/3/2024 at 9:07")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("10/4/2024 at 15:30")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("2 documents attached")));
  EXPECT_EQ(documentNames(screen), (QStringList{"Schedule.pdf", "Wording.docx"}));
  EXPECT_TRUE(showsText(screen, QStringLiteral("1.5 KB")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("DOCX")));
  // This compares the full list, so a third action or another order would fail as well.
  ASSERT_TRUE(waitUntil([&] { return actionTooltips() == QStringList{"Edit policy", "Upload documents"}; }));
  for (const int width : {1280, 500}) {
    resizeTo(width);
    screenshot(QStringLiteral("policy_%1_light").arg(width));
  }

  // Without an update time there is no "Last Updated" row; without documents the empty box.
  putPolicy(Json::array());
  // The page stays open, and the changed record reaches it only when the provider loads again.
  runSync(container().refresh(policyProvider));
  ASSERT_TRUE(waitUntil([&] { return showsText(screen, QStringLiteral("No documents yet")); }));
  EXPECT_FALSE(showsText(screen, QStringLiteral("Last Updated")));
  EXPECT_TRUE(showsText(screen, QStringLiteral("0 documents attached")));

  // Leaving the page takes its actions with it.
  router().pop();
  ASSERT_TRUE(waitUntil([&] { return container().read(pageActionsProvider).actions.isEmpty(); }));
}

TEST_F(PolicyDetailScreenTest, OfThreeUploadsTheSecondFailsTheFirstStaysAttachedAndTheThirdIsNeverSent) {
  putPolicy(Json::array());
  PolicyDetailScreen* screen = openPolicy();
  ASSERT_TRUE(screen);
  auto file = [](const QString& name, const QByteArray& bytes) {
    return brenk::PickedFile{name, bytes.size(), std::nullopt, bytes};
  };
  // One entry is used per request to the picker: the first upload is cancelled, the second gets
  // three files.
  picker_->answers = {std::nullopt,
                      QList<brenk::PickedFile>{file(QStringLiteral("one.pdf"), "%PDF one"),
                                               file(QStringLiteral("two.docx"), "two"),
                                               file(QStringLiteral("three.pdf"), "%PDF three")}};
  screen->uploadDocuments();  // cancelled: nothing happens
  ASSERT_TRUE(waitUntil([&] { return picker_->requests == 1; }));
  settle();
  EXPECT_FALSE(screen->isUploading());

  // The second attachment is refused; the upload holds the first one's attachment until the
  // page shows the running upload.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/policies/p1/documents", 1);
  standin().injectStatus("POST", "/go-api/policies/p1/documents", 500, R"({"message":"storage full"})", 1);
  screen->uploadDocuments();
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  settle();
  EXPECT_TRUE(screen->isUploading());
  // While the upload runs, the button in the page is gone, but the page action keeps its place and
  // tooltip and carries a view of its own.
  EXPECT_FALSE(buttonWithText(screen, QStringLiteral("Add Document")));
  EXPECT_TRUE(actionTooltips().contains(QStringLiteral("Upload documents")));
  // It is enough that one action brings its own view; the loop does not say which.
  bool ringShown = false;
  for (const auto& action : container().read(pageActionsProvider).actions) ringShown |= bool(action.makeView);
  EXPECT_TRUE(ringShown);
  standin().releaseHeld();
  QString message;
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Failed to upload documents: "), &message); }));
  // The toast wraps the error of the failed step, so both prefixes appear in one message.
  EXPECT_TRUE(message.contains(QStringLiteral("Failed to add document to policy: "))) << message.toStdString();
  // The failure does not undo the first attachment: the page loads the policy again and lists
  // one.pdf.
  ASSERT_TRUE(waitUntil([&] { return documentNames(screen).size() == 1; }));
  EXPECT_FALSE(screen->isUploading());
  EXPECT_TRUE(buttonWithText(screen, QStringLiteral("Add Document")));
  // The refused request is logged too, so the two entries are one.pdf and two.docx. The content of
  // two.docx is just the text "two", so its content type can only come from the file name.
  const auto attached = standin().requests("POST", "/go-api/policies/p1/documents");
  ASSERT_EQ(attached.size(), 2u);  // never the third
  EXPECT_EQ(attached[0].jsonBody()["contentType"], "application/pdf");
  EXPECT_EQ(attached[1].jsonBody()["contentType"], "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  EXPECT_FALSE(toastStartingWith(QStringLiteral("Successfully uploaded")));
}

TEST_F(PolicyDetailScreenTest, EditingSavesTheTrimmedNameAndDescriptionAndABlankNameKeepsTheDialog) {
  putPolicy(Json::array());
  PolicyDetailScreen* screen = openPolicy();
  ASSERT_TRUE(screen);
  QDialog* dialog = screen->openEditDialog();
  ASSERT_TRUE(dialog);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("editPolicyName"));
  auto* description = dialog->findChild<QPlainTextEdit*>(QStringLiteral("editPolicyDescription"));
  EXPECT_EQ(name->text(), QStringLiteral("Home and Contents"));
  // Three spaces are not empty as typed but are empty once trimmed, so this also checks that
  // trimming comes before the test for a missing name.
  name->setText(QStringLiteral("   "));
  dialog->findChild<QPushButton*>(QStringLiteral("editPolicySave"))->click();
  EXPECT_TRUE(toastShown(QStringLiteral("Policy name is required")));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(standin().requests("PATCH", "/go-api/policies/p1").empty());

  // The dialog may be deleted once it closes. QPointer turns null in that case, so the check after
  // the save accepts both a deleted and a hidden dialog without touching freed memory.
  QPointer<QDialog> open = dialog;
  name->setText(QStringLiteral(" Contents only "));
  description->setPlainText(QStringLiteral("  "));
  dialog->findChild<QPushButton*>(QStringLiteral("editPolicySave"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Policy updated successfully")); }));
  EXPECT_TRUE(!open || !open->isVisible());
  const auto patches = standin().requests("PATCH", "/go-api/policies/p1");
  ASSERT_EQ(patches.size(), 1u);
  // Comparing the dumped text shows that the body has these two fields and no others. The blank
  // description is sent as an empty string, not left out, and this is what clears the stored one.
  EXPECT_EQ(patches[0].jsonBody().dump(), R"({"name":"Contents only","description":""})");
  ASSERT_TRUE(waitUntil([&] { return showsText(screen, QStringLiteral("Contents only")); }));
  EXPECT_TRUE(showsText(screen, QStringLiteral("No description provided")));  // an emptied description
}

TEST_F(PolicyDetailScreenTest, ADownloadIsAnnouncedOnlyOnceTheFileIsWrittenAndACancelSaysNothingMore) {
  const QByteArray bytes("%PDF-1.4 the policy schedule");
  putPolicy(Json::array({storedDocument("d1", "Schedule.pdf", bytes)}));
  PolicyDetailScreen* screen = openPolicy();
  ASSERT_TRUE(screen);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("saved.pdf"));
  bool announcedEarly = false;
  // The flag is overwritten at each request for a path, so when it is checked at the end it speaks
  // for the second download, the one that is saved.
  chooser_->onAsked = [&] { announcedEarly = toastShown(QStringLiteral("Schedule.pdf downloaded successfully")); };

  // The cancelled download has to come first: a success toast left from a real save would spoil
  // the check that a cancel announces nothing.
  chooser_->answer = std::nullopt;
  rowButton(screen, QStringLiteral("d1"), QStringLiteral("policyDocumentDownload"))->click();
  ASSERT_TRUE(waitUntil([&] { return chooser_->asked == 1; }));
  settle();
  // The starting toast appears even though the user then cancels; only the closing one depends on
  // a written file.
  EXPECT_TRUE(toastShown(QStringLiteral("Downloading Schedule.pdf...")));
  EXPECT_EQ(chooser_->askedName, QStringLiteral("Schedule.pdf"));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(toastShown(QStringLiteral("Schedule.pdf downloaded successfully")));

  chooser_->answer = path;
  rowButton(screen, QStringLiteral("d1"), QStringLiteral("policyDocumentDownload"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Schedule.pdf downloaded successfully")); }));
  EXPECT_FALSE(announcedEarly);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), bytes);

  // A document whose content is gone ends in the error toast.
  putPolicy(Json::array({Json{{"id", "d2"}, {"bucket", "kestrova-files"}, {"key", "users/u-ann/policies/documents/Gone.pdf"},
                              {"contentType", "application/pdf"}, {"size", 10}}}));
  // The record for Gone.pdf was written by hand, not through storedDocument(), so no object was
  // put under its key.
  runSync(container().refresh(policyProvider));
  ASSERT_TRUE(waitUntil([&] { return rowButton(screen, QStringLiteral("d2"), QStringLiteral("policyDocumentDownload")); }));
  rowButton(screen, QStringLiteral("d2"), QStringLiteral("policyDocumentDownload"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Failed to download document: ")); }));
  // Still the two earlier requests: content that cannot be fetched fails before the user is asked
  // where to save it.
  EXPECT_EQ(chooser_->asked, 2);
}

TEST_F(PolicyDetailScreenTest, DeletingAsksFirstAndOnlyAYesRemovesTheDocument) {
  putPolicy(Json::array({storedDocument("d1", "Schedule.pdf", "a"), storedDocument("d2", "Wording.pdf", "b")}));
  PolicyDetailScreen* screen = openPolicy();
  ASSERT_TRUE(screen);
  // "No" comes first because it leaves d1 in place, so the second pass can press the same row's
  // button again.
  for (const bool yes : {false, true}) {
    rowButton(screen, QStringLiteral("d1"), QStringLiteral("policyDocumentDelete"))->click();
    ConfirmationDialog* confirm = nullptr;
    // The condition also assigns the dialog, so after the wait the pointer refers to the visible
    // one.
    ASSERT_TRUE(waitUntil([&] { return (confirm = window().findChild<ConfirmationDialog*>()) && confirm->isVisible(); }));
    EXPECT_TRUE(showsText(confirm, QStringLiteral("Are you sure you want to delete \"Schedule.pdf\"?")));
    (yes ? confirm->confirmButton() : confirm->cancelButton())->click();
    settle();
    if (!yes) {
      EXPECT_TRUE(standin().requests("DELETE", "/go-api/policies/p1/documents/d1").empty());
    }
    // A dialog closed with deleteLater() would otherwise still be a child of the window, and
    // findChild() in the next pass could return it. Sending the deferred deletes now removes it
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Document deleted successfully")); }));
  // One request over both passes: the "yes" sent it and the "no" did not.
  EXPECT_EQ(standin().requests("DELETE", "/go-api/policies/p1/documents/d1").size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return documentNames(screen) == QStringList{"Wording.pdf"}; }));
}

TEST_F(PolicyDetailScreenTest, DarkPictures) {
  putPolicy(Json::array({storedDocument("d1", "Schedule.pdf", QByteArray(204800, 'x')),
                         storedDocument("d2", "Wording.docx", QByteArray(40960, 'w'), "application/msword")}));
  // The theme is set before the page opens, so the page is built in dark colours from the start.
  useDarkTheme();
  PolicyDetailScreen* screen = openPolicy();
  ASSERT_TRUE(screen);
  for (const int width : {1280, 500}) {
    resizeTo(width);
    screenshot(QStringLiteral("policy_%1_dark").arg(width));
  }
}

}  // namespace
