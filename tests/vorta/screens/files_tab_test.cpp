#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QFile>

#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/save_file_dialog.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/screens/create_project_dialog.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/files_tab.h"
#include "vorta/utils/file_size_text.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Units change exactly at powers of 1024: 1023 stays in bytes, 1024 becomes 1.0 KB, and 1258291 /
// 1048576 is just under 1.2, shown as 1.2 MB. Zero, negative and missing sizes all give no text
// rather than "0 B". In a failure message a missing size prints as -1.
TEST(FileSizeText, StepsBy1024WithOneDecimal) {
  const std::pair<std::optional<qint64>, std::optional<QString>> cases[] = {
      {1023, QStringLiteral("1023 B")},       {1024, QStringLiteral("1.0 KB")},         {1536, QStringLiteral("1.5 KB")},
      {1258291, QStringLiteral("1.2 MB")},    {1048576, QStringLiteral("1.0 MB")},      {1073741824, QStringLiteral("1.0 GB")},
      {0, std::nullopt},                      {-5, std::nullopt},                       {std::nullopt, std::nullopt},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(fileSizeText(bytes), text) << bytes.value_or(-1);
}

// Stored-object records as the service lists them.
Json storedObject(const std::string& key, std::optional<std::string> contentType, std::optional<qint64> size) {
  Json object{{"id", "obj-" + key}, {"bucket", "kestrova-files"}, {"key", key}};
  if (contentType) object["contentType"] = *contentType;
  if (size) object["size"] = *size;
  return object;
}

// Stands in for the save dialog: it returns whatever path the test put in `answer`, or no path
// while that is unset. Each suggested name is recorded in `asked`, so a test can also prove that
// the dialog was not opened.
class SaveAnswer : public brenk::SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    asked.append(suggestedName);
    co_return std::optional<QString>(answer);
  }
  std::optional<QString> answer;
  QStringList asked;
};

// Stands in for the file picker. While `answer` is unset it reports no selection, which the upload
// test uses as a cancelled pick; setting a list makes the next pick succeed.
class OnePicked : public brenk::FilePicker {
 public:
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
    co_return std::optional<QList<brenk::PickedFile>>(answer);
  }
  std::optional<QList<brenk::PickedFile>> answer;
};

class FilesTabTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    openStorage();
    auto& store = standin().store();
    // The three project files cover different degrees of completeness: a name with type and size,
    // a stored key without a name or type and with size 0, and a name with no stored object at
    // all.
    store.put("assessment-files", "f-plan",
              Json{{"id", "f-plan"}, {"name", "Plan.pdf"}, {"file", storedObject("docs/plan.pdf", "application/pdf", 1258291)},
                   {"assessment", {{"id", "p1"}}}});
    store.put("assessment-files", "f-keyonly",
              Json{{"id", "f-keyonly"}, {"file", storedObject("docs/site/zz-survey.docx", std::nullopt, 0)}, {"assessment", {{"id", "p1"}}}});
    store.put("assessment-files", "f-nothing", Json{{"id", "f-nothing"}, {"name", "Lost.txt"}, {"assessment", {{"id", "p1"}}}});
    // Only this object gets bytes. quote.txt below has a record but no content, which is what
    // makes its save fail later.
    standin().objects().put("kestrova-files", "docs/plan.pdf", "plan bytes");
    putIssue("p1", "t-roof", {{"name", "Roof"}, {"attachments", Json::array({Json{{"id", "a-quote"}, {"name", "quote.txt"},
                                                                                   {"file", storedObject("att/quote.txt", "text/plain", 12)}}})}});
    // The gutter issue is a child of the roof issue and has no attachments, so it serves both as a
    // descendant in the roof scope and as an empty scope of its own.
    putIssue("p1", "t-gutter", {{"name", "Gutter"}, {"parentLineItem", {{"id", "t-roof"}}}});
    signIn(kAnn);
    showWindow(1000, 760);
    // Replaces real navigation with a capture of the last route and its preview item.
    // `pushedPath_` stays empty until something is opened, so an empty path proves that a click
    // did nothing.
    navigation_.push = [this](const QString& path, const QVariant& extra) {
      pushedPath_ = path;
      pushed_ = extra.value<FilePreviewItem>();
    };
  }
  // Both fakes sit in static slots that outlive the fixture, so they are cleared here to keep one
  // test's answers from reaching the next. Clearing is unconditional because some tests set only
  // one or neither.
  void TearDown() override {
    brenk::setSaveFileDialog(nullptr);
    brenk::FilePickerLock::setPicker(nullptr);
    TaskViewTest::TearDown();
  }
  // An empty scope opens the whole project; an issue id limits the tab to that issue and its
  // descendants. The window is the parent and so owns the tab. The geometry is set by hand because
  // no layout sizes it.
  FilesTab* openTab(const QString& scope = {}) {
    auto* tab = new FilesTab(container(), navigation_, QStringLiteral("p1"), scope, window_.get());
    tab->setGeometry(window_->rect());
    tab->show();
    return tab;
  }
  // Matches the complete displayed name, which for a file without a name is its whole storage key,
  // folders included. Gives nullptr when no row matches.
  FileRow* rowNamed(FilesTab* tab, const QString& name) {
    for (FileRow* row : tab->rows()) {
      if (row->entry().name() == name) return row;
    }
    return nullptr;
  }
  // Returns an empty string when the window has no snack bar host, so callers can poll it before
  // any message has appeared.
  QString snack() {
    SnackBarHost* host = SnackBarHost::of(window_.get());
    return host ? host->text() : QString();
  }

  brenk::ScreenNavigation navigation_;
  QString pushedPath_;
  FilePreviewItem pushed_;
};

TEST_F(FilesTabTest, ProjectModeListsFilesAndAttachmentsByNameWithTheirOwnerAndMeta) {
  FilesTab* tab = openTab();
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  // Uploading needs a target issue, and the project-wide list has none to offer, so the button is
  // absent here but present in scoped mode.
  EXPECT_FALSE(tab->uploadButton());
  QStringList names;
  for (FileRow* row : tab->rows()) names << row->entry().name();
  // The order ignores case: by character code, "Lost.txt" and "Plan.pdf" would come before
  // "docs/site/zz-survey.docx". The key stands in for the missing name in sorting as well.
  EXPECT_EQ(names, (QStringList{"docs/site/zz-survey.docx", "Lost.txt", "Plan.pdf", "quote.txt"}));

  FileRow* plan = rowNamed(tab, QStringLiteral("Plan.pdf"));
  EXPECT_EQ(plan->metaText(), QStringLiteral("application/pdf \u00B7 1.2 MB"));
  EXPECT_EQ(plan->findChild<QLabel*>(QStringLiteral("file_owner_chip"))->text(), QStringLiteral("Project"));
  EXPECT_EQ(rowNamed(tab, QStringLiteral("quote.txt"))->findChild<QLabel*>(QStringLiteral("file_owner_chip"))->text(),
            QStringLiteral("Task: Roof"));

  FileRow* lost = rowNamed(tab, QStringLiteral("Lost.txt"));
  EXPECT_FALSE(lost->findChild<QLabel*>(QStringLiteral("file_meta")));
  EXPECT_FALSE(lost->downloadButton());
  QTest::mouseClick(lost->card(), Qt::LeftButton);
  EXPECT_TRUE(pushedPath_.isEmpty()) << "a file without a stored object does not open";

  FileRow* keyOnly = rowNamed(tab, QStringLiteral("docs/site/zz-survey.docx"));
  EXPECT_FALSE(keyOnly->findChild<QLabel*>(QStringLiteral("file_meta"))) << "no type and no positive size";
  QTest::mouseClick(keyOnly->card(), Qt::LeftButton);
  EXPECT_EQ(pushedPath_, QStringLiteral("/file-preview"));
  EXPECT_EQ(pushed_.name, QStringLiteral("zz-survey.docx")) << "the preview is titled with the key's last segment";
}

TEST_F(FilesTabTest, ARowSavesItsFileAndSaysWhetherItWorked) {
  auto dialog = std::make_shared<SaveAnswer>();
  brenk::setSaveFileDialog(dialog);
  QTemporaryDir dir;
  dialog->answer = dir.filePath(QStringLiteral("Plan.pdf"));
  FilesTab* tab = openTab();
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  FileRow* plan = rowNamed(tab, QStringLiteral("Plan.pdf"));
  QTest::mouseClick(plan->downloadButton(), Qt::LeftButton);
  // Checked straight after the click, before any waiting: the row must be marked busy and its
  // button disabled at once, so a second click cannot start another save.
  EXPECT_TRUE(plan->busy());
  EXPECT_FALSE(plan->downloadButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !plan->busy(); }));
  EXPECT_EQ(snack(), QStringLiteral("Saved Plan.pdf"));
  EXPECT_TRUE(plan->downloadButton()->isEnabled());

  FileRow* quote = rowNamed(tab, QStringLiteral("quote.txt"));  // its bytes were never stored
  quote->save();
  ASSERT_TRUE(waitUntil([&] { return !quote->busy(); }));
  EXPECT_TRUE(snack().startsWith(QStringLiteral("Save failed: "))) << snack().toStdString();
  // The failed save adds no entry, so the missing bytes are noticed before the dialog would ask
  // for a path.
  EXPECT_EQ(dialog->asked, QStringList{QStringLiteral("Plan.pdf")});
}

// A file attached in the New Project dialog is stored and then registered by its place in
// storage; the tab lists it with its type and size, opens it and saves its bytes.
TEST_F(FilesTabTest, AFileAttachedInTheNewProjectDialogOpensAndSaves) {
  brenk::PickedFile picked;
  picked.name = QStringLiteral("survey.pdf");
  picked.bytes = QByteArray("%PDF-1.4 survey");
  picked.size = picked.bytes->size();
  const auto http = run(container().future(brenk::httpClientProvider));
  // The upload runs to completion before the tab is built, so the file must already be in the
  // first list the tab loads.
  run(uploadProjectAttachment(http, QStringLiteral("p1"), picked));

  auto dialog = std::make_shared<SaveAnswer>();
  brenk::setSaveFileDialog(dialog);
  QTemporaryDir dir;
  dialog->answer = dir.filePath(QStringLiteral("survey.pdf"));
  FilesTab* tab = openTab();
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  FileRow* survey = rowNamed(tab, QStringLiteral("survey.pdf"));
  ASSERT_TRUE(survey);
  // The picked file carries no content type, so application/pdf is worked out on the way from
  // upload to list. The 15 bytes are the length of "%PDF-1.4 survey".
  EXPECT_EQ(survey->metaText(), QStringLiteral("application/pdf \u00B7 15 B"));
  ASSERT_TRUE(survey->downloadButton());
  QTest::mouseClick(survey->downloadButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !survey->busy(); }));
  EXPECT_EQ(snack(), QStringLiteral("Saved survey.pdf"));
  QFile saved(*dialog->answer);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 survey"));

  QTest::mouseClick(survey->card(), Qt::LeftButton);
  EXPECT_EQ(pushedPath_, QStringLiteral("/file-preview"));
  EXPECT_EQ(pushed_.name, QStringLiteral("survey.pdf"));
}

TEST_F(FilesTabTest, ScopedModeListsTheScopeAndItsDescendantsAndUploadsToTheScopeIssue) {
  auto picker = std::make_shared<OnePicked>();
  brenk::FilePickerLock::setPicker(picker);
  FilesTab* tab = openTab(QStringLiteral("t-roof"));
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  ASSERT_TRUE(tab->uploadButton());
  EXPECT_EQ(tab->uploadButton()->objectName(), QStringLiteral("upload_project_file_p1"));
  EXPECT_EQ(tab->uploadButton()->text(), QStringLiteral("Upload"));
  // Only quote.txt on the roof issue qualifies: the gutter issue has no attachments, and files
  // that belong to the project itself are left out of a scoped list.
  ASSERT_EQ(tab->rows().size(), 1);

  tab->uploadScoped();  // cancelled: nothing happens
  brenk::PickedFile picked;
  picked.name = QStringLiteral("gutter photo.png");
  // The explicit length counts 11 bytes: the 0x89 byte, "PNG", a space and "gutter". The hex
  // escape ends at P because P is not a hex digit.
  picked.bytes = QByteArray("\x89PNG gutter", 11);
  picked.size = picked.bytes->size();
  picker->answer = QList<brenk::PickedFile>{picked};
  QTest::mouseClick(tab->uploadButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return snack() == QLatin1String("Uploaded gutter photo.png"); }));
  // The message and the refreshed list are awaited separately, since the second row shows only
  // once the list has been loaded again.
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list") && tab->rows().size() == 2; }));
  FileRow* added = rowNamed(tab, QStringLiteral("gutter photo.png"));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->findChild<QLabel*>(QStringLiteral("file_owner_chip"))->text(), QStringLiteral("Task: Roof"));
  // Exactly one request also proves that the cancelled pick above sent nothing.
  EXPECT_EQ(requests("POST", "/go-api/pm/issues/t-roof/attachments").size(), 1u);
  // The index request is polled for instead of checked once, so it may arrive after the list has
  // refreshed.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& r : standin().requests()) {
      if (r.method == "POST" && r.path.find("/index") != std::string::npos) return true;
    }
    return false;
  }));
}

TEST_F(FilesTabTest, TheTabIsInstalledForBothModesAndScreenshots) {
  installFilesTab();
  ProjectTabContext context;
  context.container = &container();
  context.navigation = navigation_;
  context.projectId = QStringLiteral("p1");
  auto* tab = qobject_cast<FilesTab*>(projectTabFactory(QStringLiteral("tab_files"))(context, window_.get()));
  ASSERT_TRUE(tab);
  tab->setGeometry(window_->rect());
  tab->show();
  ASSERT_TRUE(waitUntil([&] { return tab->bodyState() == QLatin1String("list"); }));
  vortatest::saveShot(tab, QStringLiteral("files_tab_light"));
  // Scoping to the child gives an empty body even though its parent has an attachment: the scope
  // reaches down to descendants, not up.
  context.scopeIssueId = QStringLiteral("t-gutter");
  auto* scoped = qobject_cast<FilesTab*>(projectTabFactory(QStringLiteral("tab_files"))(context, window_.get()));
  ASSERT_TRUE(scoped && scoped->uploadButton());
  ASSERT_TRUE(waitUntil([&] { return scoped->bodyState() == QLatin1String("empty"); }));
  delete scoped;
  // The factory registry is shared by the whole process, so the entry is removed again. From then
  // on the same lookup yields a placeholder widget, which the next check recognises by its
  // property.
  setProjectTabFactory(QStringLiteral("tab_files"), nullptr);
  EXPECT_TRUE(projectTabFactory(QStringLiteral("tab_files"))(context, window_.get())->property("placeholderScreen").toBool());
  if (!qEnvironmentVariableIsEmpty("KESTROVA_SCREENSHOT_DIR")) {
    vortatest::applyTheme(brenk::Brightness::dark);
    FilesTab* dark = openTab();
    ASSERT_TRUE(waitUntil([&] { return dark->bodyState() == QLatin1String("list"); }));
    vortatest::saveShot(dark, QStringLiteral("files_tab_dark"));
  }
}

}  // namespace
