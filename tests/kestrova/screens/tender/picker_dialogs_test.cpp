#include <gtest/gtest.h>

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_dialog.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_models.h"
#include "kestrova/screens/assessments/tender/widgets/record_picker_dialog.h"
#include "tests/kestrova/services/providers/holder_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

namespace {

using namespace kestrova;
using brenk::Json;

// The pickers against the stand-in's library and records of a signed-in account, in the light
// and the dark theme; with KESTROVA_SCREENSHOT_DIR set their pictures are written there.
class PickerDialogsTest : public testsupport::HolderTest, public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  // The theme is applied before a test builds its dialog. The account has to exist before it can
  // sign in, and its id "u-ann" is the owner of everything the helpers below store.
  void SetUp() override {
    HolderTest::SetUp();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
  }
  // Goes back to the light theme so that a dark run does not leak into later tests of the process.
  void TearDown() override {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    HolderTest::TearDown();
  }
  // The suffix keeps the pictures of the two runs apart, for example "record_picker_light" and
  // "record_picker_dark".
  QString shotName(const char* what) const {
    return QString::fromLatin1(what) + (GetParam() == brenk::Brightness::dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
  }
  static Json ownedBy(const std::string& user) {
    return Json::array({Json{{"user", {{"id", user}}}, {"role", "OWNER"}}});
  }
  // Values that are not given are left out of the JSON altogether, not written as null. `path` is
  // the folder's name; the size belongs to the nested file object, while the path and creation
  // time sit on the outer one.
  void putLibraryFile(const std::string& id, const std::string& name, std::optional<std::string> path,
                      std::optional<long long> size, std::optional<std::string> createdAt) {
    Json file{{"id", id}, {"name", name}, {"userRoles", ownedBy("u-ann")}};
    if (path) file["path"] = *path;
    Json object{{"id", "o-" + id}, {"bucket", "kestrova-files"}, {"key", "library/" + id}};
    if (size) object["size"] = *size;
    file["file"] = object;
    if (createdAt) file["createdAt"] = *createdAt;
    standin().store().put("assessment-files", id, file);
  }
  // Records go into the same collection as library files and are marked by their kind. As above,
  // missing values leave no key behind, so a record without a transcript has no "transcriptJson"
  // at all.
  void putRecord(const std::string& id, std::optional<std::string> transcript, std::optional<std::string> summary,
                 std::optional<long long> size, std::optional<std::string> createdAt) {
    Json record{{"id", id}, {"name", id + ".m4a"}, {"kind", "voice-record"}, {"userRoles", ownedBy("u-ann")}};
    Json object{{"id", "o-" + id}, {"bucket", "kestrova-files"}, {"key", "records/" + id + ".m4a"}};
    if (size) object["size"] = *size;
    record["file"] = object;
    if (transcript) record["transcriptJson"] = *transcript;
    if (summary) record["summary"] = *summary;
    if (createdAt) record["createdAt"] = *createdAt;
    standin().store().put("assessment-files", id, record);
  }
  // visualRect() is in the coordinates of the viewport, so the click must go there and not to the
  // list itself. The row has to be scrolled into view.
  static void clickRow(QListView* list, int row) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // Waits until the list is visible and has a row, then runs events for another 30 ms so that
  // layout and painting can catch up. The comma operator drops the result of that step and returns
  // whether the dialog is still visible. If the wait fails, the rest is skipped. It cannot be used
  // for an empty list, since it needs at least one row.
  bool settledOn(QWidget& dialog, QListView* list) {
    return testsupport::waitUntil([&] { return list->isVisible() && list->model()->rowCount() > 0; }) &&
           (testsupport::processEventsFor(std::chrono::milliseconds(30)), dialog.isVisible());
  }
};

TEST(FilePickerModelsTest, CountLinesAndSubtitles) {
  EXPECT_EQ(folderCountText(0), QStringLiteral("0 files"));
  EXPECT_EQ(folderCountText(1), QStringLiteral("1 file"));
  EXPECT_EQ(folderCountText(12), QStringLiteral("12 files"));
  // A file with nothing set gets the fallback name and no subtitle. The size and the time are then
  // added one after the other to see each form of the subtitle.
  brenk::AssessmentFile file;
  EXPECT_EQ(libraryFileName(file), QStringLiteral("Unnamed file"));
  EXPECT_EQ(libraryFileSubtitle(file), QString());
  file.file = std::make_shared<brenk::S3Object>(
      brenk::S3Object::fromJson(Json{{"id", "o"}, {"bucket", "b"}, {"key", "k.pdf"}, {"size", 12288}}));
  // 12288 bytes are 12 times 1024.
  EXPECT_EQ(libraryFileSubtitle(file), QStringLiteral("12.0 KB"));
  file.createdAt = brenk::DateTime::parse(QStringLiteral("2025-03-07T14:05:00Z"));
  EXPECT_EQ(libraryFileSubtitle(file), QStringLiteral("12.0 KB  \u00b7  Mar 7, 2025 14:05"));
  // With only the time left, the separator dot must go as well.
  file.file->size.reset();
  EXPECT_EQ(libraryFileSubtitle(file), QStringLiteral("Mar 7, 2025 14:05"));
}

// Ticks files out of order, goes back, and ticks again, to show that a selection lasts only as
// long as its folder is open and that the result follows the folder's order.
TEST_P(PickerDialogsTest, FilePickerChoosesFilesOfOneFolderInItsOrder) {
  putLibraryFile("p1", "Ground floor plan.pdf", "Plans", 12288, "2025-03-07T14:05:00Z");
  putLibraryFile("p2", "Rates 2025.xlsx", "Plans", 48000, std::nullopt);
  putLibraryFile("p3", "", "Plans", std::nullopt, std::nullopt);
  putLibraryFile("s1", "Site photo.jpg", "Site visit", 900000, "2025-01-02T09:30:00Z");
  putLibraryFile("loose", "Outside every folder.pdf", std::nullopt, 10, std::nullopt);

  FilePickerDialog dialog(container());
  dialog.show();
  ASSERT_TRUE(settledOn(dialog, dialog.folderList()));
  EXPECT_LE(dialog.width(), 500);
  // Five files give two folders: three files in "Plans", one in "Site visit", and the one without
  // a path belongs to none.
  EXPECT_EQ(dialog.folderList()->model()->rowCount(), 2);
  EXPECT_EQ(dialog.folderList()->model()->index(0, 0).data(kFilePickerSubtitleRole), QStringLiteral("3 files"));
  EXPECT_EQ(dialog.folderList()->model()->index(1, 0).data(kFilePickerSubtitleRole), QStringLiteral("1 file"));
  EXPECT_EQ(dialog.selectButton()->text(), QStringLiteral("Select"));
  EXPECT_FALSE(dialog.selectButton()->isEnabled());
  EXPECT_FALSE(dialog.backButton()->isVisible());
  widgettest::grab(dialog, shotName("file_picker_folders"));

  clickRow(dialog.folderList(), 0);
  ASSERT_TRUE(settledOn(dialog, dialog.fileList()));
  ASSERT_TRUE(dialog.currentFolder());
  EXPECT_EQ(dialog.currentFolder()->path, QStringLiteral("Plans"));
  EXPECT_TRUE(dialog.backButton()->isVisible());
  EXPECT_EQ(dialog.backButton()->toolTip(), QStringLiteral("Back to folders"));
  // This pointer is used again after leaving the folder and coming back, so the list has to keep
  // the same model throughout.
  QAbstractItemModel* files = dialog.fileList()->model();
  ASSERT_EQ(files->rowCount(), 3);
  EXPECT_EQ(files->index(0, 0).data(kFilePickerSubtitleRole), QStringLiteral("12.0 KB  \u00b7  Mar 7, 2025 14:05"));
  EXPECT_EQ(files->index(2, 0).data(Qt::DisplayRole), QStringLiteral("Unnamed file"));
  EXPECT_EQ(files->index(2, 0).data(kFilePickerSubtitleRole), QString());

  clickRow(dialog.fileList(), 2);
  clickRow(dialog.fileList(), 0);
  EXPECT_EQ(dialog.selectButton()->text(), QStringLiteral("Select (2)"));
  EXPECT_TRUE(dialog.selectButton()->isEnabled());
  widgettest::grab(dialog, shotName("file_picker_files"));
  // The first click ticks the row and the second unticks it, which brings the count back to 2.
  clickRow(dialog.fileList(), 1);
  clickRow(dialog.fileList(), 1);
  EXPECT_EQ(dialog.selectButton()->text(), QStringLiteral("Select (2)"));

  // Back and into the same folder: nothing selected.
  QTest::mouseClick(dialog.backButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.currentFolder());
  EXPECT_TRUE(dialog.selectedKeys().isEmpty());
  EXPECT_EQ(dialog.selectButton()->text(), QStringLiteral("Select"));
  clickRow(dialog.folderList(), 0);
  ASSERT_TRUE(settledOn(dialog, dialog.fileList()));
  EXPECT_TRUE(dialog.selectedKeys().isEmpty());
  // The model's own selected flag must be cleared too, as well as the dialog's set of keys.
  EXPECT_FALSE(files->index(0, 0).data(kFilePickerSelectedRole).toBool());

  // The chosen files come in the folder's order, not the order they were ticked in.
  dialog.toggleKey(QStringLiteral("p3"));
  dialog.toggleKey(QStringLiteral("p1"));
  // The spy must exist before the click, because the signal is emitted while the click is handled.
  QSignalSpy finished(&dialog, &QDialog::finished);
  QTest::mouseClick(dialog.selectButton(), Qt::LeftButton);
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.choice());
  // p3 was ticked first but comes second. Each picked file carries the name shown in the list,
  // including the fallback.
  EXPECT_EQ(*dialog.choice(), (QList<FilePickerDialog::PickedFile>{{QStringLiteral("p1"), QStringLiteral("Ground floor plan.pdf")},
                                                                   {QStringLiteral("p3"), QStringLiteral("Unnamed file")}}));
}

// A failed load and an empty library each show a text in place of rows, and both ways of closing
// end as rejected without a choice.
TEST_P(PickerDialogsTest, FilePickerStatesAndClosingWithoutAChoice) {
  standin().injectStatus("GET", "/go-api/user/files", 403, R"({"error":"no"})", 10);
  FilePickerDialog failed(container());
  failed.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !failed.stateText().isEmpty(); }));
  EXPECT_EQ(failed.stateText(), QStringLiteral("Failed to load folders"));
  widgettest::grab(failed, shotName("file_picker_failed"));
  QTest::mouseClick(failed.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(failed.result(), QDialog::Rejected);
  EXPECT_FALSE(failed.choice());
  standin().clearFaults();

  // "Close" gives none too; an empty library says so.
  container().invalidate(userFilesProvider);
  FilePickerDialog empty(container());
  empty.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return empty.stateText() == QStringLiteral("No folders found"); }));
  QTest::mouseClick(empty.closeButton(), Qt::LeftButton);
  EXPECT_EQ(empty.result(), QDialog::Rejected);
  EXPECT_FALSE(empty.choice());
}

// Four records are stored but three are offered: r-raw has a summary and the latest time, yet no
// transcript, so it is left out. The rows are then r-new, r-old and r-nodate.
TEST_P(PickerDialogsTest, RecordPickerOffersOnlyTranscribedRecords) {
  putRecord("r-old", R"({"segments":[]})", std::nullopt, 2048, "2025-02-01T10:00:00Z");
  putRecord("r-new", R"({"segments":[1]})", "Roof inspection notes", 3 * 1024 * 1024, "2025-03-07T14:05:00Z");
  putRecord("r-raw", std::nullopt, "Summary only", 1000, "2025-03-08T08:00:00Z");
  putRecord("r-nodate", R"({"segments":[2]})", std::nullopt, std::nullopt, std::nullopt);

  RecordPickerDialog dialog(container());
  dialog.show();
  ASSERT_TRUE(settledOn(dialog, dialog.recordList()));
  EXPECT_LE(dialog.width(), 450);
  QAbstractItemModel* rows = dialog.recordList()->model();
  ASSERT_EQ(rows->rowCount(), 3);
  // Newest first; a record without a time counts as the oldest.
  EXPECT_EQ(rows->index(0, 0).data(TranscribedRecordListModel::kSizeRole), QStringLiteral("3.0 MB"));
  EXPECT_TRUE(rows->index(0, 0).data(TranscribedRecordListModel::kHasSummaryRole).toBool());
  // 2048 bytes read "2 KB" here, without the decimal that the file picker's subtitle shows.
  EXPECT_EQ(rows->index(1, 0).data(TranscribedRecordListModel::kSizeRole), QStringLiteral("2 KB"));
  EXPECT_FALSE(rows->index(1, 0).data(TranscribedRecordListModel::kHasSummaryRole).toBool());
  // A record without a time shows this text as its title, and one without a size leaves the size
  // blank.
  EXPECT_EQ(rows->index(2, 0).data(Qt::DisplayRole), QStringLiteral("Unknown date"));
  EXPECT_EQ(rows->index(2, 0).data(TranscribedRecordListModel::kSizeRole), QString());
  widgettest::grab(dialog, shotName("record_picker"));

  // A click on a row accepts the dialog at once; there is no separate button to confirm. Row 1 is
  // r-old, and the choice carries its stored id.
  clickRow(dialog.recordList(), 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_TRUE(dialog.choice());
  EXPECT_EQ(dialog.choice()->fileId, QStringLiteral("r-old"));

  // Cancelling is tried on a second dialog because the first has already been accepted.
  RecordPickerDialog cancelled(container());
  cancelled.show();
  ASSERT_TRUE(settledOn(cancelled, cancelled.recordList()));
  QTest::mouseClick(cancelled.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_FALSE(cancelled.choice());
}

// Neither record is offered, so the test waits for the state text; settledOn() would never see a
// row.
TEST_P(PickerDialogsTest, RecordPickerWithoutTranscribedRecords) {
  putRecord("r-raw", std::nullopt, "Summary only", 1000, "2025-03-08T08:00:00Z");
  putRecord("r-blank", "", std::nullopt, 1000, "2025-03-08T08:00:00Z");
  RecordPickerDialog dialog(container());
  dialog.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.stateText().isEmpty(); }));
  EXPECT_EQ(dialog.stateText(), QStringLiteral("No transcribed recordings found"));
  widgettest::grab(dialog, shotName("record_picker_empty"));
}

// Names the runs "light" and "dark" in the test output in place of the default index.
INSTANTIATE_TEST_SUITE_P(Themes, PickerDialogsTest, ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark),
                         [](const auto& info) { return info.param == brenk::Brightness::dark ? "dark" : "light"; });

}  // namespace
