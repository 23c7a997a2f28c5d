#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/next_signal.h"
#include "brenk_common/widgets/progress_ring.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/attachment_providers.h"
#include "vorta/providers/comment_providers.h"
#include "vorta/screens/issue_detail/attachment_section.h"
#include "vorta/screens/issue_detail/comment_thread.h"
#include "vorta/widgets/file_kind_glyph.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// ---- Comments

struct CommentSenderCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* label;
  Json names;  // the service's record of the signed-in user
  // The sender expected in the posted comment.
  const char* sender;
};

// Shared by the parameterised sending tests and the failure test, which needs no parameter.
class CommentThreadBase : public vortatest::TaskViewTest {
 protected:
  // Call it after putIssue and signIn, since the thread starts loading here. It uses EXPECT
  // because gtest's ASSERT macros cannot be used in a function that returns a value. The final
  // processEvents lets the tiles catch up with the loaded data.
  CommentThread* open() {
    showWindow(700, 600);
    auto* thread = new CommentThread(container(), QStringLiteral("t"), window_.get());
    thread->setGeometry(0, 0, 640, 420);
    thread->show();
    EXPECT_TRUE(waitUntil([&] { return !container().read(commentProvider(QStringLiteral("t"))).isLoading(); }));
    QApplication::processEvents();
    return thread;
  }
  std::vector<Json> posts() { return bodies("POST", "/go-api/pm/issues/t/comments"); }
};

class CommentThreadTest : public CommentThreadBase, public ::testing::WithParamInterface<CommentSenderCase> {};

TEST_P(CommentThreadTest, SendingSignsWithTheUsersNameAndAddsTheCommentAtTheEnd) {
  // Builds the user record from the case's names alone, so names from the stored record cannot
  // leak into the result. The cognitoId is read from the existing record before the new one is put
  // in its place, which means "ann" must already be in the store.
  Json user = GetParam().names;
  user["id"] = "ann";
  user["email"] = kAnn;
  user["cognitoId"] = standin().store().get("users", "ann")->at("cognitoId");
  standin().store().put("users", "ann", user);
  putIssue("p1", "t", {{"messages", {{{"id", "c0"}, {"content", "Earlier"}, {"sender", "priya"}}}}});
  signIn(kAnn);
  CommentThread* thread = open();
  ASSERT_EQ(thread->tiles().size(), 1);
  // The initial is the sender's first letter in upper case: "priya" gives "P".
  EXPECT_EQ(thread->tiles().front()->initial(), QStringLiteral("P"));

  // Spaces and a line break count as blank, so the send ends before it starts.
  thread->input()->setPlainText(QStringLiteral("  \n  "));
  thread->send();
  EXPECT_FALSE(thread->isSending()) << "blank text sends nothing";

  thread->input()->setPlainText(QStringLiteral("  Looks good "));
  QTest::mouseClick(thread->sendButton(), Qt::LeftButton);
  // Both conditions matter: the new tile shows that the comment arrived, and the end of sending
  // comes before the check that the input was cleared.
  ASSERT_TRUE(waitUntil([&] { return thread->tiles().size() == 2 && !thread->isSending(); }));
  ASSERT_EQ(posts().size(), 1u);
  // The text is trimmed before posting, so "  Looks good " goes out as "Looks good".
  EXPECT_EQ(posts()[0], (Json{{"content", "Looks good"}, {"sender", GetParam().sender}}));
  EXPECT_EQ(thread->tiles().back()->contentLabel()->text(), QStringLiteral("Looks good"));
  EXPECT_EQ(thread->tiles().back()->ageLabel()->text(), QStringLiteral("just now"));
  EXPECT_TRUE(thread->input()->toPlainText().isEmpty());
}

// Both names are joined with a space, a first name alone gets no trailing space, and a record
// without names falls back to the user's email.
INSTANTIATE_TEST_SUITE_P(Senders, CommentThreadTest,
                         ::testing::Values(CommentSenderCase{"FullName", Json{{"firstName", "Demo"}, {"lastName", "Assessor"}}, "Demo Assessor"},
                                           CommentSenderCase{"FirstNameOnly", Json{{"firstName", "Demo"}}, "Demo"},
                                           CommentSenderCase{"NoName", Json::object(), "ann@example.test"}),
                         [](const auto& info) { return std::string(info.param.label); });

class CommentFailureTest : public CommentThreadBase {};

TEST_F(CommentFailureTest, AFailedSendSaysSoAndKeepsTheTextAsPlainText) {
  // An empty sender has no first letter, so the tile shows "?". The markup and line break in the
  // content must come through as typed.
  putIssue("p1", "t", {{"messages", {{{"id", "c0"}, {"content", "<b>bold?</b>\nsecond line"}, {"sender", ""}}}}});
  signIn(kAnn);
  CommentThread* thread = open();
  ASSERT_EQ(thread->tiles().size(), 1);
  CommentTile* tile = thread->tiles().front();
  EXPECT_EQ(tile->initial(), QStringLiteral("?"));
  EXPECT_EQ(tile->contentLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(tile->contentLabel()->text(), QStringLiteral("<b>bold?</b>\nsecond line"));
  vortatest::saveShot(thread, QStringLiteral("comment_thread_light"));

  standin().injectStatus("POST", "/go-api/pm/issues/t/comments", 500, R"({"message":"down"})", -1);
  thread->input()->setPlainText(QStringLiteral("Try again"));
  thread->send();
  // Holds as soon as send() returns, before any event has run, and the send button is hidden for
  // that time.
  EXPECT_TRUE(thread->isSending());
  EXPECT_FALSE(thread->sendButton()->isVisible());
  ASSERT_TRUE(waitUntil([&] { return !thread->isSending(); }));
  EXPECT_TRUE(SnackBarHost::of(thread)->text().startsWith(QStringLiteral("Failed to send: ")));
  // The failed text stays in the input for another try, and no tile is added for it.
  EXPECT_EQ(thread->input()->toPlainText(), QStringLiteral("Try again"));
  EXPECT_EQ(thread->tiles().size(), 1);
  standin().clearFaults();

  // The cross deletes at once.
  QTest::mouseClick(tile->findChild<QToolButton*>(QStringLiteral("comment_delete_c0")), Qt::LeftButton);
  // No confirmation dialog is answered here; the click alone removes the comment. The tile pointer
  // must not be used after this wait.
  ASSERT_TRUE(waitUntil([&] { return thread->tiles().isEmpty(); }));
  EXPECT_EQ(sent("DELETE", "/go-api/pm/issues/t/comments/c0"), 1u);
}

// ---- Attachments

// The platform picker's answer.
class AttachmentTestPicker : public brenk::FilePicker {
 public:
  // Answers without waiting. The count goes up first, so a test can tell that the picker was asked
  // even when the answer is a cancel.
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
    ++asked;
    const std::optional<QList<brenk::PickedFile>> given = answer;
    co_return given;
  }
  // Left empty, it stands for a cancelled picker.
  std::optional<QList<brenk::PickedFile>> answer;
  int asked = 0;
};

// A save dialog that stays open until the test lets it answer.
class AttachmentHeldSaveDialog : public brenk::SaveFileDialog {
 public:
  // Records the suggested name, then suspends until the gate fires, and only then reads the
  // answer. A test can therefore set or change the answer while the dialog is open.
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    asked = suggestedName;
    // Only a timeout that comes after this point is noticed, so tests wait for asked to be filled
    // before they start the gate.
    co_await brenk::nextSignal(&gate, &QTimer::timeout);
    const std::optional<QString> chosen = answer;
    co_return chosen;
  }
  QTimer gate;
  std::optional<QString> answer;
  // Also serves as the sign that the dialog has opened, so it must be cleared before a second run.
  QString asked;
};

// Builds an attachment whose stored object has an id derived from its own: "a1" gives "a1-object".
// Without a content type the field is left out altogether rather than set to null.
Json attachmentRecord(const char* id, const char* name, const char* key, std::optional<const char*> contentType) {
  Json object{{"id", std::string(id) + "-object"}, {"bucket", "kestrova-files"}, {"key", key}};
  if (contentType) object["contentType"] = *contentType;
  return Json{{"id", id}, {"name", name}, {"file", object}};
}

class AttachmentSectionTest : public vortatest::TaskViewTest {
 protected:
  // The doubles are installed before any section is opened. The gate is single-shot, because a
  // repeating timer started with 0 would keep firing after the first answer.
  void SetUp() override {
    TaskViewTest::SetUp();
    picker_ = std::make_shared<AttachmentTestPicker>();
    brenk::FilePickerLock::setPicker(picker_);
    dialog_ = std::make_shared<AttachmentHeldSaveDialog>();
    dialog_->gate.setSingleShot(true);
    brenk::setSaveFileDialog(dialog_);
  }
  // The picker and dialog are set through static or free functions and would otherwise outlast
  // this fixture, so they are reset before the base tears down.
  void TearDown() override {
    brenk::FilePickerLock::setPicker(nullptr);
    brenk::setSaveFileDialog(nullptr);
    TaskViewTest::TearDown();
  }
  AttachmentSection* open() {
    showWindow(700, 600);
    auto* section = new AttachmentSection(container(), {}, QStringLiteral("t"), window_.get());
    section->setGeometry(0, 0, 640, 320);
    section->show();
    EXPECT_TRUE(waitUntil([&] { return !container().read(attachmentProvider(QStringLiteral("t"))).isLoading(); }));
    QApplication::processEvents();
    return section;
  }
  QString barText() { return SnackBarHost::of(window_.get())->text(); }

  // The fixture shares ownership of both doubles, so tests can set answers and read what was asked
  // after installing them.
  std::shared_ptr<AttachmentTestPicker> picker_;
  std::shared_ptr<AttachmentHeldSaveDialog> dialog_;
};

TEST_F(AttachmentSectionTest, AttachingStoresTheBytesByContentAndListsTheFileAtTheEnd) {
  openStorage();
  // Neither the name "Budget" nor a content type gives the kind away, so the icon can only come
  // from the key's .xlsx ending.
  putIssue("p1", "t", {{"attachments", {attachmentRecord("a1", "Budget", "files/budget.xlsx", std::nullopt)}}});
  signIn(kAnn);
  AttachmentSection* section = open();
  ASSERT_EQ(section->tiles().size(), 1);
  EXPECT_EQ(section->tiles().front()->iconGlyph(), fileKindGlyph(VortaFileType::spreadsheet))
      << "a key ending in .xlsx shows the table icon";
  EXPECT_NE(fileKindGlyph(VortaFileType::spreadsheet), fileKindGlyph(VortaFileType::unsupported));

  section->pickAndUpload();
  // Checking isUploading alone could pass before the picker was even asked, hence the count.
  ASSERT_TRUE(waitUntil([&] { return picker_->asked == 1 && !section->isUploading(); }));
  EXPECT_EQ(sent("POST", "/go-api/pm/issues/t/attachments"), 0u) << "a cancelled picker sends nothing";

  brenk::PickedFile file;
  file.name = QStringLiteral("report.pdf");
  // These 15 bytes are the size expected in the posted record. The bytes must be set before the
  // next line, which reads their length.
  file.bytes = QByteArray("%PDF-1.4 report");
  file.size = file.bytes->size();
  picker_->answer = QList<brenk::PickedFile>{file};
  section->pickAndUpload();
  ASSERT_TRUE(waitUntil([&] { return section->tiles().size() == 2 && !section->isUploading(); }));
  // The expected key is worked out from the bytes alone, so the file's name plays no part in it.
  const QString key = brenk::BaseUploadService::contentAddressedKey(brenk::BaseUploadService::computeSha256Hex(*file.bytes));
  EXPECT_TRUE(key.startsWith(QStringLiteral("content/sha256/")));
  // No content type was set on the picked file, yet application/pdf is posted with it.
  EXPECT_EQ(bodies("POST", "/go-api/pm/issues/t/attachments").back(),
            (Json{{"name", "report.pdf"}, {"bucket", "kestrova-files"}, {"key", key.toStdString()},
                  {"contentType", "application/pdf"}, {"size", 15}}));
  // The new id is not known in advance, so it is read from the provider's last entry; this also
  // checks that tiles and data share the same order.
  EXPECT_EQ(section->tiles().back()->objectName(), QStringLiteral("attachment_") +
                                                       dataOf(attachmentProvider(QStringLiteral("t"))).back()->id);
  vortatest::saveShot(section, QStringLiteral("attachment_section_light"));
}

TEST_F(AttachmentSectionTest, ADownloadTellsSavingThenSavedAndACancelledDialogNothingMore) {
  openStorage();
  standin().objects().put("kestrova-files", "files/report.pdf", "report bytes");
  // The second attachment has no file entry, which is what disables its download button.
  putIssue("p1", "t",
           {{"attachments", {attachmentRecord("a1", "report.pdf", "files/report.pdf", "application/pdf"),
                             Json{{"id", "a2"}, {"name", "lost.txt"}}}}});
  signIn(kAnn);
  AttachmentSection* section = open();
  ASSERT_EQ(section->tiles().size(), 2);
  AttachmentTile* report = section->tiles().front();
  EXPECT_FALSE(section->tiles().back()->downloadButton()->isEnabled()) << "no stored object: no download";

  QTemporaryDir dir;
  // The answer is ready from the start, but the dialog withholds it until the gate is started,
  // leaving time to check the bar and spinner.
  dialog_->answer = dir.filePath(QStringLiteral("report.pdf"));
  report->download();
  ASSERT_TRUE(waitUntil([&] { return dialog_->asked == QStringLiteral("report.pdf"); }));
  EXPECT_EQ(barText(), QStringLiteral("Saving report.pdf..."));
  brenk::ProgressRing* spinner = SnackBarHost::of(window_.get())->spinner();
  ASSERT_TRUE(spinner) << "the saving bar turns a spinner before its text";
  EXPECT_EQ(spinner->size(), QSize(16, 16));
  EXPECT_TRUE(spinner->isVisible() && spinner->isTurning());
  vortatest::saveShot(window_.get(), QStringLiteral("attachment_saving_light"));
  EXPECT_TRUE(report->isDownloading());
  report->download();  // a second click while it runs is ignored
  // A zero interval fires on the next turn of the event loop, which runs inside the wait below.
  dialog_->gate.start(0);
  ASSERT_TRUE(waitUntil([&] { return !report->isDownloading(); }));
  EXPECT_EQ(barText(), QStringLiteral("Saved report.pdf"));
  EXPECT_FALSE(SnackBarHost::of(window_.get())->spinner()) << "a finished save shows no spinner";
  EXPECT_TRUE(QFile::exists(*dialog_->answer));

  // An empty answer stands for a dismissed dialog.
  dialog_->answer.reset();
  // Without this the wait below would pass at once on the name left from the first download.
  dialog_->asked.clear();
  report->download();
  ASSERT_TRUE(waitUntil([&] { return !dialog_->asked.isEmpty(); }));
  EXPECT_EQ(barText(), QStringLiteral("Saving report.pdf..."));
  dialog_->gate.start(0);
  ASSERT_TRUE(waitUntil([&] { return !report->isDownloading(); }));
  // The saving text is taken down too, so the bar ends up empty rather than stuck on "Saving
  // report.pdf...".
  EXPECT_EQ(barText(), QString()) << "a cancelled dialog shows nothing more";
}

}  // namespace
