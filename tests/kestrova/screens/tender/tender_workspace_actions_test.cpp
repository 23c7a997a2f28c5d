#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <deque>

#include "kestrova/screens/memory/memory_neighbours.h"
#include "kestrova/screens/memory/memory_tab.h"
#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/text/safe_text_document.h"
#include "kestrova/screens/assessments/line_items/line_items_tab.h"
#include "kestrova/screens/assessments/team/assessment_team_tab.h"
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"
#include "kestrova/screens/assessments/tender/tender_workspace_actions.h"
#include "kestrova/screens/assessments/tender/widgets/tender_header.h"
#include "kestrova/screens/assessments/tender/widgets/upload_progress_dialog.h"
#include "kestrova/screens/assessments/widgets/files_tab_view.h"
#include "brenk_common/services/file_download.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/tender_workspace_test_support.h"

namespace {

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

// The system file picker: answers each pick with the files set, and counts the picks.
class CountingPicker : public brenk::FilePicker {
 public:
  // Answers without suspending, so the count and the request are already recorded when the call
  // that started the action returns. The answer is copied out, so the same files can be picked
  // again.
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest request) override {
    ++calls;
    last = request;
    co_return std::optional<QList<brenk::PickedFile>>(answer);
  }
  int calls = 0;
  brenk::FilePickRequest last;
  // Left unset, it stands for a picker closed without a choice, which differs from a choice of no
  // files.
  std::optional<QList<brenk::PickedFile>> answer;
};

// The save dialog: the path it answers with, and the name it was offered.
class AnsweringSaveDialog : public brenk::SaveFileDialog {
 public:
  // Keeps the suggested name so a test can compare it with the stored file's name, and answers
  // without suspending, so no real dialog blocks the run.
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    ++calls;
    offered = suggestedName;
    co_return std::optional<QString>(answer);
  }
  int calls = 0;
  QString offered;
  std::optional<QString> answer;
};

// An assistant session whose processing flag the test sets; it records what it is asked.
class RecordingSession : public AssistantSession {
 public:
  bool isProcessing() const override { return processing; }
  QCoro::Task<> sendMessage(QString text) override {
    sent.push_back(text);
    co_return;
  }
  // Only counts the call. It leaves the processing flag alone, so a test that sets the flag keeps
  // a busy session until it clears the flag itself.
  QCoro::Task<> clearSession() override {
    ++clears;
    co_return;
  }
  bool processing = false;
  std::vector<QString> sent;
  int clears = 0;
};

// Takes the size from the text's length, so the content must be a plain C string; a zero byte
// inside it would cut the file short. The bytes travel with the picked file and nothing is read
// from disk.
brenk::PickedFile tenderPicked(const char* name, const char* bytes) {
  return brenk::PickedFile{QString::fromUtf8(name), qint64(qstrlen(bytes)), std::nullopt, QByteArray(bytes)};
}

// The workspace's actions against the stand-in, with the signed-in user owning the assessments
// the tests open; the dialogs the actions open are answered by the tests.
class TenderActionsTest : public testsupport::TenderWorkspaceTest {
 protected:
  // The toast centre is one object for the whole process and the connection has no receiver to end
  // it. The handle is therefore kept for TearDown, or a later toast would write into a fixture
  // that is gone.
  void SetUp() override {
    TenderWorkspaceTest::SetUp();
    toastWatch_ = QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown,
                                   [this](ToastKind, const QString& text) { toasts_.push_back(text); });
  }
  // Stops listening first, then puts back each process-wide hook. The stubs the tests install
  // capture their locals by reference, so one left in place would reach into a finished test. The
  // base class is torn down last.
  void TearDown() override {
    QObject::disconnect(toastWatch_);
    tenderWorkspaceServices() = TenderWorkspaceServices::defaults();
    brenk::FilePickerLock::setPicker(nullptr);
    brenk::setContentLinkOpener({});
    brenk::setSaveFileDialog(nullptr);
    workspaceNeighbours() = savedNeighbours_;
    TenderWorkspaceTest::TearDown();
  }
  // Copied while the fixture is being built, before a test body can install other neighbours, so
  // TearDown can restore what was there.
  WorkspaceNeighbours savedNeighbours_ = workspaceNeighbours();

  // Stores an OWNER role linking the assessment to user u-ann. Call it before open, so that the
  // role is there when the screen loads; an assessment without it opens read-only, as L4 does
  // further down.
  void own(const std::string& assessment) {
    standin().store().put("assessment-user-roles", "own-" + assessment,
                          Json{{"id", "own-" + assessment},
                               {"role", "OWNER"},
                               {"assessment", {{"id", assessment}}},
                               {"user", {{"id", "u-ann"}}}});
  }
  // The spy is created before the screen is shown, so a first load that settles quickly is not
  // missed. The check does not abort, because a function that returns a value cannot use a fatal
  // assertion; after a timeout the test goes on with an unsettled screen.
  std::unique_ptr<TenderAssessmentDetailScreen> open(const std::string& id, int width = 1280) {
    auto screen = std::make_unique<TenderAssessmentDetailScreen>(
        container(), brenk::Assessment(QString::fromStdString(id)), false, [] {});
    screen->resize(width, 800);
    QSignalSpy settled(screen.get(), &TenderAssessmentDetailScreen::firstLoadSettled);
    screen->show();
    EXPECT_TRUE(settled.wait(20000));
    return screen;
  }
  // Reads the state as it is at the moment of the call. Ask again after an action instead of
  // holding on to an earlier result.
  TenderAssessmentState stateOf(const std::string& id) {
    return container().read(tenderAssessmentControllerProvider(QString::fromStdString(id)));
  }
  // Looks through every toast since the list was last cleared, and needs the whole text to match.
  // Use the prefix form below for messages that end in an error's own words.
  bool toasted(const QString& text) const { return std::find(toasts_.begin(), toasts_.end(), text) != toasts_.end(); }
  bool toastedStartingWith(const QString& prefix) const {
    return std::any_of(toasts_.begin(), toasts_.end(), [&](const QString& t) { return t.startsWith(prefix); });
  }
  // Puts each toast in brackets for failure messages, so two toasts read as "[Refreshing...] [Data
  // refreshed] " and it is clear where each one ends.
  std::string allToasts() const {
    std::string all;
    for (const QString& t : toasts_) all += "[" + t.toStdString() + "] ";
    return all;
  }
  // Succeeds at once if the text was shown earlier in the test. Clear toasts_ first when waiting
  // for the same message a second time.
  bool waitForToast(const QString& text) {
    return waitUntil([&] { return toasted(text); }, std::chrono::seconds(20));
  }
  bool waitForToastStartingWith(const QString& prefix) {
    return waitUntil([&] { return toastedStartingWith(prefix); }, std::chrono::seconds(20));
  }
  // Covers every matching request since the recording was last cleared, so a test that counts
  // bodies for one step must clear the requests before that step.
  std::vector<Json> bodiesOf(const std::string& method, const std::string& path) {
    std::vector<Json> bodies;
    for (const auto& r : requests(method, path)) bodies.push_back(r.jsonBody());
    return bodies;
  }

  std::vector<QString> toasts_;
  QMetaObject::Connection toastWatch_;
};

// ---- uploads

TEST_F(TenderActionsTest, APickedUploadShowsItsProgressThenSucceedsAndASecondClickMeanwhileOpensNoPicker) {
  putAssessment("U1", "SUCCEEDED");
  own("U1");
  auto screen = open("U1");
  auto picker = std::make_shared<CountingPicker>();
  // Three files, so the count in the dialog, the count in the toast and the number of requests can
  // be checked against one another.
  picker->answer = QList<brenk::PickedFile>{tenderPicked("a.pdf", "A"), tenderPicked("b.docx", "B"),
                                            tenderPicked("c.txt", "C")};
  brenk::FilePickerLock::setPicker(picker);
  TenderWorkspaceActions* actions = screen->actions();

  // Starts the upload without waiting for its end. The stub picker answers at once, so by the time
  // this returns the picker has been used and the progress dialog is open, and both can be checked
  // while the upload is still running.
  actions->start(actions->uploadFiles());
  ASSERT_EQ(picker->calls, 1);
  EXPECT_EQ(picker->last.type, brenk::FileTypeFilter::custom);
  EXPECT_TRUE(picker->last.allowMultiple);
  EXPECT_TRUE(picker->last.withData);
  ASSERT_TRUE(picker->last.allowedExtensions);
  // Pins the first and last extension and the size of the list, so adding, removing or reordering
  // accepted types may need a change here.
  EXPECT_EQ(picker->last.allowedExtensions->first(), QStringLiteral("pdf"));
  EXPECT_EQ(picker->last.allowedExtensions->last(), QStringLiteral("msg"));
  EXPECT_EQ(picker->last.allowedExtensions->size(), 30);
  const QList<UploadProgressDialog*> shown = actions->openProgressDialogs();
  ASSERT_EQ(shown.size(), 1);
  // Guarded, because the dialog may be deleted once the upload ends. The later check therefore
  // accepts either a deleted dialog or a hidden one.
  QPointer<UploadProgressDialog> dialog = shown[0];
  EXPECT_EQ(dialog->message(), QStringLiteral("Uploading 3 file(s)..."));
  EXPECT_TRUE(dialog->isVisible());
  // The user cannot dismiss it.
  dialog->reject();
  EXPECT_TRUE(dialog->isVisible());

  actions->start(actions->uploadFiles());
  EXPECT_EQ(picker->calls, 1) << "no second picker while the first upload runs";

  ASSERT_TRUE(waitForToast(QStringLiteral("3 file(s) uploaded successfully")));
  EXPECT_TRUE(toasted(QStringLiteral("3 file(s) uploaded successfully")));
  EXPECT_TRUE(!dialog || !dialog->isVisible());
  EXPECT_TRUE(actions->openProgressDialogs().isEmpty());
  EXPECT_FALSE(actions->isUploading());
  // One request for each picked file. The click that was turned away must not have added any.
  EXPECT_EQ(sent("POST", "/go-api/assessments/U1/files"), 3u);

  // Once it ended the next click picks again; a closed picker uploads nothing.
  picker->answer.reset();
  run(actions->uploadFiles());
  EXPECT_EQ(picker->calls, 2);
  EXPECT_FALSE(actions->isUploading());
  EXPECT_TRUE(actions->openProgressDialogs().isEmpty());
}

TEST_F(TenderActionsTest, AFailedUploadClosesItsDialogSaysWhyAndIsReported) {
  putAssessment("U2", "SUCCEEDED");
  own("U2");
  auto screen = open("U2");
  auto picker = std::make_shared<CountingPicker>();
  picker->answer = QList<brenk::PickedFile>{tenderPicked("a.pdf", "A")};
  brenk::FilePickerLock::setPicker(picker);
  standin().injectStatus("POST", "/go-api/assessments/U2/files", 500, R"({"error":"store down"})");
  // Drops the old buffer before making the new one. A plain assignment would build the new buffer
  // first and destroy the old one after it, so their lifetimes would overlap. From here on, only
  // this upload's records are counted.
  logs_.reset();
  logs_ = std::make_unique<testsupport::ScopedLogBuffer>();

  run(screen->actions()->uploadFiles());
  EXPECT_TRUE(toastedStartingWith(QStringLiteral("Upload failed: ")));
  // The success text must not appear beside the failure, which would happen if the toast did not
  // depend on the outcome.
  EXPECT_FALSE(toastedStartingWith(QStringLiteral("1 file(s) uploaded")));
  EXPECT_TRUE(screen->actions()->openProgressDialogs().isEmpty());
  EXPECT_FALSE(screen->actions()->isUploading());
  EXPECT_GE(logged("File upload failed"), 1);
}

TEST_F(TenderActionsTest, TwoDropsEachCloseTheDialogTheyOpened) {
  putAssessment("U3", "SUCCEEDED");
  own("U3");
  auto screen = open("U3");
  TenderWorkspaceActions* actions = screen->actions();
  QTemporaryDir dir;
  // Writes a small file and returns its path as a drop. The QFile closes when the lambda returns,
  // so the text is on disk before an upload opens it.
  const auto write = [&](const char* name, const char* text) {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return DroppedFile{file.fileName(), std::nullopt};
  };
  const DroppedFile plan = write("plan.pdf", "plan");
  const DroppedFile notes = write("notes.txt", "notes");
  const DroppedFile sheet = write("rates.csv", "a,b");

  run(actions->filesDropped({}));
  EXPECT_TRUE(actions->openProgressDialogs().isEmpty()) << "an empty drop uploads nothing";

  // Both drops are in flight together, so each has to remember its own dialog. If they shared a
  // single slot, the first to finish could close the other's dialog or leave its own open.
  actions->start(actions->filesDropped({plan}));
  actions->start(actions->filesDropped({notes, sheet}));
  const QList<UploadProgressDialog*> shown = actions->openProgressDialogs();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_FALSE(actions->isUploading()) << "drops do not hold back a picked upload";
  // The dialogs are listed in the order they were opened, so the first belongs to the drop of one
  // file and the second to the drop of two.
  QPointer<UploadProgressDialog> first = shown[0];
  QPointer<UploadProgressDialog> second = shown[1];
  EXPECT_EQ(first->message(), QStringLiteral("Uploading 1 file(s)..."));
  EXPECT_EQ(second->message(), QStringLiteral("Uploading 2 file(s)..."));

  ASSERT_TRUE(waitForToast(QStringLiteral("1 file(s) uploaded successfully")));
  ASSERT_TRUE(waitForToast(QStringLiteral("2 file(s) uploaded successfully")));
  EXPECT_TRUE(!first || !first->isVisible());
  EXPECT_TRUE(!second || !second->isVisible());
  EXPECT_TRUE(actions->openProgressDialogs().isEmpty());
  // Also looks at the application's own windows, since a dialog could have left the action's list
  // and still be on the screen.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(qobject_cast<UploadProgressDialog*>(widget) && widget->isVisible()) << "a dialog was left open";
  }
  // One request from the first drop and two from the second.
  EXPECT_EQ(sent("POST", "/go-api/assessments/U3/files"), 3u);
}

// ---- adding documents from the library and voice records

TEST_F(TenderActionsTest, LibraryFilesAndARecordAreAddedAndAFailedAddIsOnlyReported) {
  putAssessment("A1", "SUCCEEDED");
  own("A1");
  // These files belong to another assessment, so they exist on the server but are not yet attached
  // to A1.
  putFile("LIB", "lib1");
  putFile("LIB", "lib2");
  putFile("LIB", "rec1");
  auto screen = open("A1");
  TenderWorkspaceActions* actions = screen->actions();
  // Both stubs read these variables by reference, so assigning to them sets the next answer. Unset
  // means the choice was cancelled; an empty list means it was confirmed with nothing selected.
  std::optional<QList<PickedLibraryFile>> library;
  std::optional<RecordItem> record;
  tenderWorkspaceServices().pickLibraryFiles = [&](QWidget*) -> QCoro::Task<std::optional<QList<PickedLibraryFile>>> {
    co_return std::optional<QList<PickedLibraryFile>>(library);
  };
  tenderWorkspaceServices().pickRecord = [&](QWidget*) -> QCoro::Task<std::optional<RecordItem>> {
    co_return std::optional<RecordItem>(record);
  };

  run(actions->appendFromFiles());
  library = QList<PickedLibraryFile>{};
  run(actions->appendFromFiles());
  EXPECT_TRUE(toasts_.empty()) << "a cancelled or empty choice adds nothing";
  EXPECT_EQ(sent("PATCH", "/go-api/assessments/A1"), 0u);

  library = QList<PickedLibraryFile>{{QStringLiteral("lib1"), QStringLiteral("a")}, {QStringLiteral("lib2"), QStringLiteral("b")}};
  run(actions->appendFromFiles());
  EXPECT_TRUE(toasted(QStringLiteral("2 file(s) added")));

  // No record is set yet, so this run stands for a cancelled choice and must add nothing.
  run(actions->appendFromRecords());
  record = RecordItem{};
  // Only the file id is filled in. With no date to show, the toast falls back to "Unknown date".
  record->fileId = QStringLiteral("rec1");
  run(actions->appendFromRecords());
  EXPECT_TRUE(toasted(QStringLiteral("Recording \"Unknown date\" added")));
  // lib1, lib2 and rec1 are now attached: the additions built on each other and neither replaced
  // the list.
  EXPECT_EQ(stateOf("A1").files.size(), 3);

  toasts_.clear();
  logs_.reset();
  logs_ = std::make_unique<testsupport::ScopedLogBuffer>();
  // Fails two updates, one for each of the runs that follow. Both stubs still hold their last
  // valid answers, so both actions get as far as the request.
  standin().injectStatus("PATCH", "/go-api/assessments/A1", 500, R"({"error":"down"})", 2);
  run(actions->appendFromFiles());
  run(actions->appendFromRecords());
  // A failed add shows the user nothing; the log lines checked next are its only trace.
  EXPECT_TRUE(toasts_.empty()) << allToasts();
  EXPECT_GE(logged("Failed to add files from Files"), 1);
  EXPECT_GE(logged("Failed to add recording"), 1);
}

// ---- citations

TEST_F(TenderActionsTest, ACitationJumpsInsideTheWorkspaceOpensOnlyWebAddressesOrSaysWhyNot) {
  putAssessment("C1", "SUCCEEDED");
  own("C1");
  putFile("C1", "f1");
  putLineItem("C1", "li1");
  auto screen = open("C1");
  std::vector<QUrl> opened;
  // Records the address instead of starting a browser, and returns true to report it as opened.
  brenk::setContentLinkOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* label;
    std::optional<QString> fileId;
    std::optional<QString> sourceUrl;
    std::optional<QString> imageId;
    std::optional<QString> lineItemId;
    int tab;                    // the wide tab afterwards
    const char* toast;          // the error toast, or none
    const char* openedAddress;  // what went to the browser, or none
  };
  const std::optional<QString> none;
  // Each row gives a citation's targets and the one outcome expected. The first row has both a
  // file and an address, and the file wins: tab 1 opens and no address is passed on. "https:/x"
  // has a scheme but no host, so it is refused like the other unusable addresses.
  const Case cases[] = {
      {"file and address", QStringLiteral("f1"), QStringLiteral("https://example.com/a"), none, none, 1, nullptr, nullptr},
      {"web address", none, QStringLiteral("https://example.com/sheet?p=2"), none, none, 0, nullptr,
       "https://example.com/sheet?p=2"},
      {"no scheme", none, QStringLiteral("example.com/a"), none, none, 0, "Could not open citation link", nullptr},
      {"other scheme", none, QStringLiteral("ftp://host/x"), none, none, 0, "Could not open citation link", nullptr},
      {"no host", none, QStringLiteral("https:/x"), none, none, 0, "Could not open citation link", nullptr},
      {"image", none, none, QStringLiteral("img1"), none, 0, "Image citation navigation is unavailable", nullptr},
      {"unknown file", QStringLiteral("nope"), none, none, none, 0, "Citation file is unavailable", nullptr},
      {"no target", none, none, none, none, 0, "Citation target is unavailable", nullptr},
      {"line item", none, none, none, QStringLiteral("li1"), 2, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Goes back to tab 0 and empties both lists, so that an expected 0 means this citation did not
    // jump and nothing carries over from the row before.
    screen->switchToTab(0);
    toasts_.clear();
    opened.clear();
    brenk::LineItemCitation citation;
    citation.fileId = c.fileId;
    citation.sourceUrl = c.sourceUrl;
    citation.imageId = c.imageId;
    citation.lineItemId = c.lineItemId;
    screen->actions()->jumpToCitation(citation);
    EXPECT_EQ(screen->wideTabs()->currentIndex(), c.tab);
    if (c.toast) {
      // Exactly one toast, so a refused citation cannot report two reasons.
      ASSERT_EQ(toasts_.size(), 1u);
      EXPECT_EQ(toasts_[0], QString::fromUtf8(c.toast));
    } else {
      EXPECT_TRUE(toasts_.empty());
    }
    if (c.openedAddress) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], QUrl(QString::fromUtf8(c.openedAddress)));
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

// ---- line items

TEST_F(TenderActionsTest, DeletingALineItemAsksAboutItByNameAndSaysDeletedOnlyWhenItIsGone) {
  putAssessment("L1", "SUCCEEDED");
  own("L1");
  putFile("L1", "f1");
  standin().store().put("line-items", "roof", Json{{"id", "roof"}, {"name", "Roof"}, {"assessment", {{"id", "L1"}}}});
  // This item has no name, which makes the question fall back to "this item".
  standin().store().put("line-items", "anon", Json{{"id", "anon"}, {"assessment", {{"id", "L1"}}}});
  auto screen = open("L1");
  std::vector<std::tuple<QString, QString, QString>> asked;
  bool answer = false;
  // Records the wording of each question and returns whatever answer holds when it is asked, so
  // one stub serves both the cancelled and the confirmed runs.
  tenderWorkspaceServices().confirm = [&](QWidget*, QString title, QString message,
                                          QString confirmLabel) -> QCoro::Task<bool> {
    asked.emplace_back(title, message, confirmLabel);
    co_return answer;
  };
  // Built by hand to match the stored record; the action needs only the id and the name from it.
  auto roof = std::make_shared<brenk::LineItem>();
  roof->id = QStringLiteral("roof");
  roof->name = QStringLiteral("Roof");
  auto anon = std::make_shared<brenk::LineItem>();
  anon->id = QStringLiteral("anon");

  run(screen->actions()->deleteLineItem(roof));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(std::get<0>(asked[0]), QStringLiteral("Delete Line Item"));
  EXPECT_EQ(std::get<1>(asked[0]), QStringLiteral("Are you sure you want to delete \"Roof\"?"));
  EXPECT_EQ(std::get<2>(asked[0]), QStringLiteral("Delete"));
  EXPECT_EQ(sent("DELETE", "/go-api/line-items/roof"), 0u) << "cancelled";
  EXPECT_TRUE(toasts_.empty());

  answer = true;
  run(screen->actions()->deleteLineItem(roof));
  EXPECT_TRUE(toasted(QStringLiteral("Line item deleted")));
  // Looks in the store as well, so the success toast is tied to the record really being gone.
  EXPECT_FALSE(standin().store().get("line-items", "roof"));

  toasts_.clear();
  // The server refuses this one, so the item must stay in the store and the toast must give a
  // reason.
  standin().injectStatus("DELETE", "/go-api/line-items/anon", 403, R"({"error":"not yours"})");
  run(screen->actions()->deleteLineItem(anon));
  EXPECT_EQ(std::get<1>(asked.back()), QStringLiteral("Are you sure you want to delete \"this item\"?"));
  EXPECT_FALSE(toasted(QStringLiteral("Line item deleted")));
  ASSERT_EQ(toasts_.size(), 1u);
  EXPECT_TRUE(toasts_[0].startsWith(QStringLiteral("Failed to delete line item: "))) << toasts_[0].toStdString();
  // Longer than the bare prefix, so some reason follows it.
  EXPECT_GT(toasts_[0].size(), QStringLiteral("Failed to delete line item: ").size());
  EXPECT_TRUE(standin().store().get("line-items", "anon"));
}

TEST_F(TenderActionsTest, AddingALineItemOrAChildCreatesItForTheAssessmentThenSaysSo) {
  putAssessment("L2", "SUCCEEDED");
  own("L2");
  putFile("L2", "f1");
  auto screen = open("L2");
  int forms = 0;
  // Stands in for the form being filled in and saved at once: onSave is called before the stub
  // returns. The same item details serve the top-level adds and the child adds.
  tenderWorkspaceServices().showAddLineItem = [&](QWidget*, std::function<void(LineItemPtr)> onSave,
                                                  std::optional<QString>) {
    ++forms;
    auto item = std::make_shared<brenk::LineItem>();
    item->id = QStringLiteral("local-1");
    item->name = QStringLiteral("Gutter");
    item->lineItemType = QStringLiteral("MATERIAL");
    item->quantity = 2;
    item->unitPrice = 10;
    onSave(item);
  };
  // The tab's own "Add line item" button opens the form.
  auto* tab = qobject_cast<lineitems::LineItemsTab*>(screen->lineItemsTab());
  ASSERT_TRUE(tab);
  auto* add = tab->findChild<QPushButton*>(QStringLiteral("line_items_add"));
  ASSERT_TRUE(add);
  add->click();
  EXPECT_EQ(forms, 1);
  ASSERT_TRUE(waitForToast(QStringLiteral("Line item added")));
  // The new item goes out with its assessment and its editor given by id alone, already checked,
  // and with no parent.
  std::vector<Json> created = bodiesOf("POST", "/go-api/line-items");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["assessment"], (Json{{"id", "L2"}}));
  EXPECT_EQ(created[0]["name"], "Gutter");
  EXPECT_EQ(created[0]["isChecked"], true);
  EXPECT_EQ(created[0]["modifiedBy"][0]["user"], (Json{{"id", "u-ann"}}));
  EXPECT_FALSE(created[0].contains("parentLineItem"));
  // At least two, because the first load has already asked for the tree once; a single request
  // would mean the new item never reached the list.
  EXPECT_GE(sent("GET", "/go-api/assessments/L2/line-items-tree"), 2u) << "the list reloads after the create";

  auto parent = std::make_shared<brenk::LineItem>();
  parent->id = QStringLiteral("parent-1");
  // Forgets the earlier create, so the next look at the bodies finds only the child's.
  standin().clearRequests();
  screen->actions()->addChildLineItem(parent);
  ASSERT_TRUE(waitForToast(QStringLiteral("Child line item added")));
  created = bodiesOf("POST", "/go-api/line-items");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["parentLineItem"], (Json{{"id", "parent-1"}}));
  // The parent object that was passed in also gains the child in memory, so the caller's copy
  // shows it directly.
  ASSERT_EQ(parent->childLineItems.size(), 1);
  EXPECT_EQ(parent->childLineItems[0]->name, QStringLiteral("Gutter"));

  // Two failures, one for each add below. The first toast is awaited before the second add starts,
  // so each add uses up its own failure.
  standin().injectStatus("POST", "/go-api/line-items", 500, R"({"error":"down"})", 2);
  screen->actions()->addLineItem();
  ASSERT_TRUE(waitForToastStartingWith(QStringLiteral("Failed to add line item: ")));
  screen->actions()->addChildLineItem(parent);
  ASSERT_TRUE(waitForToastStartingWith(QStringLiteral("Failed to add child line item: ")));
}

TEST_F(TenderActionsTest, EditorsGetTheRealLineItemsAndFilesTabsAndReadersAReadOnlyList) {
  putAssessment("L3", "SUCCEEDED");
  own("L3");
  putFile("L3", "f1");
  // Stored without an owner role, so the same user opens L3 as an editor and L4 as a reader.
  putAssessment("L4", "SUCCEEDED");
  putFile("L4", "f2");
  // Installed before the screens are opened, so that they are built with the real team and memory
  // tabs. The setting is process-wide, and TearDown puts back the saved one.
  installAssessmentTeamNeighbours();
  installMemoryNeighbours();
  auto editor = open("L3");
  auto* editable = qobject_cast<lineitems::LineItemsTab*>(editor->lineItemsTab());
  ASSERT_TRUE(editable);
  EXPECT_TRUE(editable->findChild<QPushButton*>(QStringLiteral("line_items_add")));
  ASSERT_TRUE(editor->filesTab()->content());
  // Placeholder tabs are found by names of this form, so finding none shows that the real tabs
  // took their place.
  EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("pendingTab_Line Items")));
  EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("pendingTab_Files")));
  EXPECT_TRUE(editor->findChild<AssessmentTeamTab*>());
  EXPECT_TRUE(editor->findChild<MemoryTab*>());  // the assessment's own memories

  auto reader = open("L4");
  ASSERT_FALSE(reader->canEdit());
  auto* readOnly = qobject_cast<lineitems::LineItemsTab*>(reader->lineItemsTab());
  ASSERT_TRUE(readOnly);
  EXPECT_FALSE(readOnly->findChild<QPushButton*>(QStringLiteral("line_items_add")));
  // A reader may refresh and export but neither run nor report.
  EXPECT_FALSE(reader->header()->runButton()->isVisibleTo(reader->header()));
  // isVisibleTo asks whether the button would show if the header were shown, so the answer does
  // not depend on whether the window itself is on the screen.
  EXPECT_FALSE(reader->header()->reportButton()->isVisibleTo(reader->header()));
  EXPECT_TRUE(reader->header()->refreshButton()->isVisibleTo(reader->header()));
  ASSERT_TRUE(reader->header()->exportButton()->isVisibleTo(reader->header()));
  std::vector<QString> exported;
  // Keeps the id it was called with, which shows that the click exported the assessment on this
  // screen.
  tenderWorkspaceServices().showExportDialog = [&](QWidget*, brenk::ProviderContainer&, QString id) -> QCoro::Task<> {
    exported.push_back(id);
    co_return;
  };
  reader->header()->exportButton()->click();
  EXPECT_EQ(exported, std::vector<QString>{QStringLiteral("L4")});
}

// ---- the header's actions

TEST_F(TenderActionsTest, TheScopeRunAsksForAPromptStartsTheRunAndOpensAMinimisedChat) {
  putAssessment("S1", "SUCCEEDED");
  own("S1");
  putFile("S1", "f1");
  auto screen = open("S1");
  // Used up from the front, one for each question: cancelled, empty, then a real prompt. A step
  // that asks again must add an answer first, because taking one from an empty deque is undefined.
  std::deque<std::optional<QString>> answers{std::nullopt, QString(), QStringLiteral("Check the gutters")};
  int asked = 0;
  tenderWorkspaceServices().askRunPrompt = [&](brenk::ProviderContainer&, QWidget*) -> QCoro::Task<std::optional<QString>> {
    ++asked;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    co_return answer;
  };
  // Minimised beforehand, so that a panel found open later can only have been opened by the run.
  container().notifier(brenk::floatingChatPanelControllerProvider).setMinimized(true);

  // The header's Run button asks; cancelling starts nothing.
  screen->header()->runButton()->click();
  ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
  EXPECT_EQ(sent("POST", "/go-api/assessment/S1/run"), 0u);
  EXPECT_TRUE(toasts_.empty());

  run(screen->actions()->runScopeGeneration());
  ASSERT_TRUE(toasted(QStringLiteral("Analysis started in chat")));
  EXPECT_FALSE(container().read(brenk::floatingChatPanelControllerProvider).isMinimized);
  run(screen->actions()->runScopeGeneration());
  // Two bodies from three questions, as the cancelled one sent nothing. They stand in the order of
  // the runs.
  const std::vector<Json> runs = bodiesOf("POST", "/go-api/assessment/S1/run");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (Json{{"category", "TENDERASSESSMENT"}})) << "an empty prompt is no custom prompt";
  EXPECT_EQ(runs[1], (Json{{"category", "TENDERASSESSMENT"}, {"customPrompt", "Check the gutters"}}));
  EXPECT_EQ(logged("Tender scope generation: Starting with custom prompt: Check the gutters"), 1);

  standin().injectStatus("POST", "/go-api/assessment/S1/run", 500, R"({"error":"busy"})");
  // The three prepared answers are used up by now, so the failing run needs one of its own.
  answers.push_back(QString());
  run(screen->actions()->runScopeGeneration());
  EXPECT_TRUE(toastedStartingWith(QStringLiteral("Scope generation failed: ")));

  // Before the assessment has loaded there is nothing to run.
  TenderWorkspaceActions unloaded(nullptr, container(), QStringLiteral("not-open"), [](int) {});
  // Nothing was opened under this id, so the action has to stop before it reaches the prompt.
  run(unloaded.runScopeGeneration());
  EXPECT_TRUE(toasted(QStringLiteral("Assessment not loaded")));
  // One click and three runs on the loaded screen; the unloaded workspace did not ask.
  EXPECT_EQ(asked, 4);
}

TEST_F(TenderActionsTest, AReportIsAskedForInTheChatAndAFailedStartIsShown) {
  putAssessment("R1", "SUCCEEDED");
  own("R1");
  putFile("R1", "f1");
  auto screen = open("R1");
  // Unset at first, which stands for closing the options without choosing.
  std::optional<ReportGenerationOptions> choice;
  tenderWorkspaceServices().askReportOptions = [&](QWidget*) -> QCoro::Task<std::optional<ReportGenerationOptions>> {
    co_return std::optional<ReportGenerationOptions>(choice);
  };
  auto session = std::make_shared<RecordingSession>();
  // Kept so that the real session can be put back for the last part of the test.
  auto defaultSession = tenderWorkspaceServices().assistantSession;
  // Also checks that the session is looked up by the assessment's id.
  tenderWorkspaceServices().assistantSession = [&](brenk::ProviderContainer&, const QString& key) {
    EXPECT_EQ(key, QStringLiteral("R1"));
    return std::static_pointer_cast<AssistantSession>(session);
  };

  run(screen->actions()->generateReport());
  EXPECT_TRUE(session->sent.empty()) << "cancelled";

  container().notifier(brenk::floatingChatPanelControllerProvider).setMinimized(true);
  choice = ReportGenerationOptions{true, false, true};
  run(screen->actions()->generateReport());
  ASSERT_EQ(session->sent.size(), 1u);
  // Compared with the options' own prompt text, so a change of wording there needs no change here.
  EXPECT_EQ(session->sent[0], choice->toPrompt());
  EXPECT_FALSE(container().read(brenk::floatingChatPanelControllerProvider).isMinimized);
  EXPECT_TRUE(toasts_.empty());

  // The real session refuses before it has started.
  tenderWorkspaceServices().assistantSession = defaultSession;
  run(screen->actions()->generateReport());
  // One toast carrying both the action's prefix and the session's own words, so the cause of the
  // refusal reaches the user.
  ASSERT_EQ(toasts_.size(), 1u);
  EXPECT_TRUE(toasts_[0].startsWith(QStringLiteral("Failed to start report generation: "))) << allToasts();
  EXPECT_TRUE(toasts_[0].endsWith(QStringLiteral("Session not ready. Call initSession first."))) << allToasts();
}

TEST_F(TenderActionsTest, ClearingTheChatAsksFirstAndLeavesAChatThatGotBusyMeanwhile) {
  putAssessment("K1", "SUCCEEDED");
  own("K1");
  putFile("K1", "f1");
  // Opened at 700 pixels rather than the default 1280, because the chat is cleared from the narrow
  // layout's menu.
  auto screen = open("K1", 700);
  auto session = std::make_shared<RecordingSession>();
  tenderWorkspaceServices().assistantSession = [&](brenk::ProviderContainer&, const QString&) {
    return std::static_pointer_cast<AssistantSession>(session);
  };
  int asked = 0;
  bool busyWhileAsking = false;
  // Says yes each time. With busyWhileAsking set, it also marks the session busy before answering,
  // which imitates an assistant that starts work while the question is on the screen.
  tenderWorkspaceServices().confirmClearChat = [&](QWidget*) -> QCoro::Task<std::optional<bool>> {
    ++asked;
    if (busyWhileAsking) session->processing = true;
    co_return std::optional<bool>(true);
  };

  // The narrow menu offers it; choosing it asks and clears.
  screen->resize(701, 800);
  QList<QString> values;
  for (const auto& entry : screen->header()->mobileMenuEntries()) values.append(entry.value);
  ASSERT_TRUE(values.contains(QStringLiteral("clear_chat")));
  screen->header()->chooseMobileEntry(QStringLiteral("clear_chat"));
  ASSERT_TRUE(waitUntil([&] { return session->clears == 1; }));
  EXPECT_EQ(asked, 1);

  busyWhileAsking = true;
  // The session is idle when this begins, so the question is asked. The yes must still not clear
  // the chat, so the busy flag has to be read again after the answer and not only before it.
  run(screen->actions()->clearChat());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(session->clears, 1) << "the assistant started working while the question was open";

  // The stub session stays busy from the step before, so this run has to stop before it asks.
  run(screen->actions()->clearChat());
  EXPECT_EQ(asked, 2) << "no question while the assistant works";
  EXPECT_EQ(session->clears, 1);
}

TEST_F(TenderActionsTest, RefreshSnapshotsRetryAndDeleteSayHowTheyWent) {
  putAssessment("H1", "SUCCEEDED");
  own("H1");
  // Stored as ERRORED, which makes this the file to retry; f2 is the one deleted.
  putFile("H1", "f1", "ERRORED");
  putFile("H1", "f2");
  auto screen = open("H1");
  TenderWorkspaceActions* actions = screen->actions();
  ASSERT_EQ(stateOf("H1").files.size(), 2);
  // Copies, because the delete and the reloads change the file list while later steps still need
  // both files.
  const brenk::AssessmentFile f1 = *stateOf("H1").files[0];
  const brenk::AssessmentFile f2 = *stateOf("H1").files[1];

  screen->header()->refreshButton()->click();
  ASSERT_TRUE(waitForToast(QStringLiteral("Data refreshed")));
  // The first toast announces the work, so it has to come before the result.
  EXPECT_EQ(toasts_.front(), QStringLiteral("Refreshing..."));

  toasts_.clear();
  run(actions->retryIndex(f1));
  run(actions->deleteFile(f2));
  // Compares the whole list, so a missing, extra or swapped toast fails as well.
  EXPECT_EQ(toasts_, (std::vector<QString>{QStringLiteral("Retrying index for f1.pdf..."), QStringLiteral("f2.pdf deleted")}))
      << allToasts();

  toasts_.clear();
  // Both faults are aimed at f1, since f2 has been deleted by now and could no longer show a
  // refused delete.
  standin().injectStatus("POST", "/go-api/assessment/H1/file/f1/index", 500, R"({"error":"down"})");
  standin().injectStatus("DELETE", "/go-api/assessment/H1/file/f1", 403, R"({"error":"not yours"})");
  run(actions->retryIndex(f1));
  run(actions->deleteFile(f1));
  ASSERT_EQ(toasts_.size(), 2u);
  EXPECT_TRUE(toasts_[0].startsWith(QStringLiteral("Retry failed: "))) << toasts_[0].toStdString();
  EXPECT_TRUE(toasts_[1].startsWith(QStringLiteral("Delete failed: "))) << toasts_[1].toStdString();

  std::vector<QString> snapshotsOf;
  std::function<void()> created;
  // Keeps the callback instead of opening a window, so the test can say later that a snapshot was
  // created.
  tenderWorkspaceServices().showSnapshots = [&](QWidget*, brenk::ProviderContainer&, brenk::Assessment assessment,
                                                std::function<void()>, std::function<void()> onCreated) {
    snapshotsOf.push_back(assessment.id);
    created = std::move(onCreated);
  };
  screen->header()->snapshotsButton()->click();
  ASSERT_EQ(snapshotsOf, std::vector<QString>{QStringLiteral("H1")});
  // The first load and the refresh have already fetched this assessment. Without clearing them,
  // the check below would pass before any reload.
  standin().clearRequests();
  created();
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/H1") >= 1; })) << "a new snapshot reloads";
}

TEST_F(TenderActionsTest, ARefreshWhoseReloadFailsSaysSoAndNeverThatItRefreshed) {
  putAssessment("R1", "SUCCEEDED");
  own("R1");
  auto screen = open("R1");
  // Set after the screen has loaded, so the opening succeeds and only the reload fails.
  standin().injectStatus("GET", "/go-api/assessments/R1", 500, R"({"error":"down"})", -1);
  toasts_.clear();
  screen->header()->refreshButton()->click();
  ASSERT_TRUE(waitForToastStartingWith(QStringLiteral("Refresh failed: "))) << allToasts();
  EXPECT_EQ(toasts_.front(), QStringLiteral("Refreshing..."));
  EXPECT_FALSE(toasted(QStringLiteral("Data refreshed"))) << allToasts();
  // The failure is kept in the assessment's state as well as shown in the toast.
  EXPECT_TRUE(stateOf("R1").error);
}

// ---- downloads

TEST_F(TenderActionsTest, ADownloadSavesExactlyTheStoredBytesUnderTheFilesName) {
  putAssessment("D1", "SUCCEEDED");
  own("D1");
  auto screen = open("D1");
  TenderWorkspaceActions* actions = screen->actions();
  QTemporaryDir dir;
  // The explicit length keeps the zero byte in the middle, where a plain C string would end. It is
  // made up of 9 characters, 3 control bytes, 4 more characters and the literal's closing zero:
  // 17.
  const QByteArray bytes("%PDF-1.4 \x00\x01\x02 end", 17);
  QFile source(dir.filePath(QStringLiteral("plan.pdf")));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(bytes);
  source.close();
  // Stores the file through the real drop upload, so the comparison at the end covers the whole
  // way there and back.
  run(actions->filesDropped({DroppedFile{source.fileName(), std::nullopt}}));
  ASSERT_EQ(stateOf("D1").files.size(), 1);
  const brenk::AssessmentFile stored = *stateOf("D1").files[0];
  ASSERT_TRUE(stored.file);

  auto dialog = std::make_shared<AnsweringSaveDialog>();
  brenk::setSaveFileDialog(dialog);
  // A copy without its stored object, so the original can still be downloaded afterwards.
  brenk::AssessmentFile bare = stored;
  bare.file.reset();
  run(actions->downloadFile(bare));
  EXPECT_EQ(dialog->calls, 0) << "a file without a stored object has nothing to save";

  const QString target = dir.filePath(QStringLiteral("saved.pdf"));
  dialog->answer = target;
  run(actions->downloadFile(stored));
  EXPECT_EQ(dialog->offered, QStringLiteral("plan.pdf"));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Compares all the bytes, the zero included, so a save that treated the content as text would
  // fail here.
  EXPECT_EQ(saved.readAll(), bytes);

  // With the stub dialog taken away, the same download has to end in an error toast and not in
  // silence.
  brenk::setSaveFileDialog(nullptr);
  run(actions->downloadFile(stored));
  EXPECT_TRUE(toastedStartingWith(QStringLiteral("Failed to download: ")));
}

}  // namespace
