/*
 * Tests three places where files are shown: the tile view with its PDF thumbnails, the preview
 * route, and the files panel of an assessment. Each test puts records and bytes into standin(),
 * signs in, drives the real widgets, and then checks both what is shown and which requests
 * arrived. Loading is asynchronous, so a check follows a wait for the state it needs. The search
 * wait is different: it runs on the fake clock of FilesTest and moves when the test advances that
 * clock.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "kestrova/core/router_view.h"
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"
#include "kestrova/screens/files/assessment_files_content.h"
#include "kestrova/screens/files/file_preview_screen.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/services/files/pdf_thumbnail_store.h"
#include "kestrova/services/shared/debouncer.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/files/files_test_support.h"
#include "tests/support/pdf_samples.h"

namespace {

using testsupport::FilesTest;

// Adds to FilesTest a way to confirm a dialog, to read a record back from the store, and to set up
// an assessment that Ann owns.
class FilePreviewAndPanelTest : public FilesTest {
 protected:
  // Confirms the open dialog. Returns false when none becomes visible in time, so callers assert
  // on it instead of clicking through a null pointer.
  bool answerConfirmation() {
    kestrova::ConfirmationDialog* dialog = nullptr;
    if (!waitUntil([&] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<kestrova::ConfirmationDialog*>(w); d && d->isVisible()) dialog = d;
          }
          return dialog != nullptr;
        })) {
      return false;
    }
    dialog->confirmButton()->click();
    settle();
    return true;
  }
  // Reads the store on each call and so sees what requests have written since, such as a new
  // thumbnail. The id must exist, because the result is dereferenced unchecked.
  brenk::AssessmentFile recordOf(const std::string& id) {
    return brenk::AssessmentFile::fromJson(*standin().store().get("assessment-files", id));
  }
  QWidget* page() { return window().routerView()->currentPage(); }
  void putAssessment() {
    standin().store().put("assessments", "a1", brenk::Json{{"id", "a1"}, {"name", "Kitchen"}, {"category", "DAMAGEASSESSMENT"}});
    // Ownership is a record of its own that links user u-ann to assessment a1.
    standin().store().put("assessment-user-roles", "ar1",
                          brenk::Json{{"id", "ar1"}, {"user", {{"id", "u-ann"}}}, {"assessment", {{"id", "a1"}}},
                                      {"role", "OWNER"}, {"userRoleType", "ASSESSMENT"}, {"status", "ACTIVE"}});
  }
  // Encodes a real 8 by 8 picture in memory. The buffer writes into bytes, so bytes holds the
  // finished PNG once save returns.
  static std::string pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
  }
};

TEST_F(FilePreviewAndPanelTest, APdfWithoutThumbnailIsRenderedOnceAndStoredThenShownFromTheStore) {
  const QByteArray a4 = testsupport::samplePlanPdf(testsupport::millimetresToPoints(210, 297));
  putFile("pdf1", "plan.pdf", "Plans", "2025-03-01T10:00:00Z", "application/pdf", a4.toStdString());
  // Declared as a PDF but not readable as one, to see how a failed rendering ends.
  putFile("bad", "broken.pdf", "Plans", "2025-03-01T10:00:00Z", "application/pdf", "not a pdf at all");
  signInToDashboard();
  kestrova::LibraryTileView view;
  view.setViewModeOf(kestrova::FilesViewMode::grid);
  view.resize(600, 500);
  const brenk::AssessmentFile pdf = recordOf("pdf1");
  // The same file fills two tiles, so two requests for one thumbnail run side by side. The single
  // PATCH expected below shows that they share the work.
  view.tileModel()->setTiles({kestrova::LibraryTile::ofFile(pdf), kestrova::LibraryTile::ofFile(pdf),
                              kestrova::LibraryTile::ofFile(recordOf("bad"))});
  view.show();
  // Tile 2 has no picture to wait for, so the end of its loading is awaited instead. Rendering
  // gets a longer limit of 20 seconds.
  ASSERT_TRUE(waitUntil([&] { return !view.shownPicture(0).isNull() && !view.isLoadingPicture(2); }, std::chrono::seconds(20)));
  EXPECT_FALSE(view.shownPicture(1).isNull());
  EXPECT_TRUE(view.shownPicture(2).isNull());
  // Both conditions are needed: the list of files being persisted is also empty before storing
  // starts, and the PATCH may arrive before storing has ended.
  ASSERT_TRUE(waitUntil([&] { return kestrova::PdfThumbnailStore::persistingFileIds().isEmpty() &&
                                     !standin().requests("PATCH", "/go-api/assessment-files/pdf1/thumbnail").empty(); }));
  // Gives a second PATCH the chance to arrive before the requests are counted.
  settle();
  EXPECT_EQ(standin().requests("PATCH", "/go-api/assessment-files/pdf1/thumbnail").size(), 1u);
  EXPECT_TRUE(standin().requests("PATCH", "/go-api/assessment-files/bad/thumbnail").empty());
  // Page 1 at 48 DPI, stored once under its content address.
  const brenk::AssessmentFile stored = recordOf("pdf1");
  ASSERT_TRUE(stored.thumbnail);
  const auto bytes = standin().objects().get("kestrova-files", stored.thumbnail->key.toStdString());
  ASSERT_TRUE(bytes);
  const QImage page = QImage::fromData(QByteArray::fromStdString(*bytes));
  // A4 is 210 by 297 mm: 210 / 25.4 * 48 is 396.9 and 297 / 25.4 * 48 is 561.3, which gives 397 by
  // 561 pixels.
  EXPECT_EQ(page.size(), QSize(397, 561));
  EXPECT_TRUE(stored.thumbnail->key.startsWith(QStringLiteral("content/sha256/")));
  // Looks at the PUTs whose path contains the content key, so the uploaded bytes are counted apart
  // from the PATCH that links them to the record.
  size_t pngPuts = 0;
  for (const auto& r : standin().requests()) {
    if (r.method == "PUT" && r.path.find(stored.thumbnail->key.toStdString()) != std::string::npos) ++pngPuts;
  }
  EXPECT_EQ(pngPuts, 1u);

  // After the list reloads, the record's stored thumbnail shows with nothing rendered or stored again.
  standin().clearRequests();
  // A new view has no picture of its own yet, and the request log was just cleared, so a PATCH
  // found below could come from this view alone.
  kestrova::LibraryTileView reloaded;
  reloaded.setViewModeOf(kestrova::FilesViewMode::grid);
  reloaded.resize(600, 500);
  reloaded.tileModel()->setTiles({kestrova::LibraryTile::ofFile(stored)});
  reloaded.show();
  ASSERT_TRUE(waitUntil([&] { return !reloaded.shownPicture(0).isNull(); }));
  EXPECT_EQ(reloaded.shownPicture(0).size(), QSize(397, 561));
  settle();
  EXPECT_TRUE(standin().requests("PATCH", "/go-api/assessment-files/pdf1/thumbnail").empty());
}

TEST_F(FilePreviewAndPanelTest, ThePreviewShowsEachItemInTheViewerOfItsTypeAndRefusesOtherExtras) {
  putFile("pdf", "plan.pdf", "Docs", "2025-03-01T10:00:00Z", "application/pdf",
          testsupport::samplePlanPdf(testsupport::millimetresToPoints(210, 297)).toStdString());
  putFile("png", "photo.png", "Docs", "2025-03-01T10:00:00Z", "image/png", pngBytes());
  putFile("md", "notes.md", "Docs", "2025-03-01T10:00:00Z", "text/markdown", "# Notes\n\nhello\n");
  // With no bytes putFile adds no file object, and the name is empty too. That is the row with the
  // fallback title and the disabled download button.
  putFile("none", "", "Docs", "2025-03-01T10:00:00Z", "", "");
  signInToDashboard();
  const struct {
    const char* id;
    kestrova::SupportedFileType type;
    const char* title;
    bool download;
  } cases[] = {{"pdf", kestrova::SupportedFileType::pdf, "plan.pdf", true},
               {"png", kestrova::SupportedFileType::image, "photo.png", true},
               {"md", kestrova::SupportedFileType::markdown, "notes.md", true},
               {"none", kestrova::SupportedFileType::unsupported, "File preview", false}};
  for (const auto& c : cases) {
    router().push(QStringLiteral("/file-preview"), std::any(kestrova::FileViewerItem::fromAssessmentFile(recordOf(c.id))));
    kestrova::FilePreviewScreen* preview = nullptr;
    // findChild looks at descendants and not at the object itself, so the page is also tried
    // directly. Until the route has changed there may be no page at all.
    ASSERT_TRUE(waitUntil([&] {
      preview = page() ? page()->findChild<kestrova::FilePreviewScreen*>() : nullptr;
      if (!preview) preview = qobject_cast<kestrova::FilePreviewScreen*>(page());
      return preview && preview->isVisible();
    })) << c.id;
    EXPECT_EQ(preview->viewer()->fileType(), c.type) << c.id;
    EXPECT_EQ(preview->titleText(), QString::fromLatin1(c.title));
    EXPECT_EQ(preview->downloadButton()->isEnabled(), c.download) << c.id;
    // Leaves the preview before the next row, so the next search can't find the screen of the
    // previous item.
    router().pop();
    settle();
  }
  // A map carrying the item and the assessment.
  kestrova::RouteExtraMap extra;
  extra[QStringLiteral("item")] = kestrova::FileViewerItem::fromAssessmentFile(recordOf("png"));
  extra[QStringLiteral("assessmentId")] = QStringLiteral("a1");
  router().push(QStringLiteral("/file-preview"), std::any(extra));
  // Here it is enough that a viewer appears: the map form must be unpacked just as the bare item
  // is.
  EXPECT_TRUE(waitUntil([&] { return page() && page()->findChild<kestrova::FileViewer*>(); }));
  router().pop();
  settle();
  // Four extras without a usable item: a number, a map whose item has the wrong type, an empty
  // map, and no value. Each must lead to the message page.
  for (std::any unusable : {std::any(42), std::any(kestrova::RouteExtraMap{{QStringLiteral("item"), std::any(7)}}),
                            std::any(kestrova::RouteExtraMap{}), std::any()}) {
    router().push(QStringLiteral("/file-preview"), unusable);
    EXPECT_TRUE(waitUntil([&] { return showsText(page(), QStringLiteral("File preview not available")); }));
    router().pop();
    settle();
  }
}

// One panel goes through its whole life here, and each step builds on the rows the previous one
// left: 5 after the upload, 3 after the document is removed, and 2 once the photo is gone and the
// search matches.
TEST_F(FilePreviewAndPanelTest, ThePanelRoutesUploadsByExtensionRemovesDocumentsDeletesPhotosAndDebouncesItsSearch) {
  putAssessment();
  signInToDashboard();
  brenk::Assessment assessment{QStringLiteral("a1")};
  assessment.name = QStringLiteral("Kitchen");
  kestrova::AssessmentFilesContent panel(container(), assessment);
  panel.resize(800, 600);
  panel.show();
  ASSERT_TRUE(waitUntil([&] { return showsText(&panel, QStringLiteral("No files or images")); }));

  // The extension picks the route: "scan.PNG" counts as an image in spite of its capitals,
  // "drawing.svg" does too, and "README" without an extension becomes a document. Hence two image
  // posts and one file post.
  picker_->answers << QList<brenk::PickedFile>{{"scan.PNG", 10, std::nullopt, QByteArray::fromStdString(pngBytes())},
                                              {"README", 5, std::nullopt, QByteArray("hello")},
                                              {"drawing.svg", 5, std::nullopt, QByteArray("<svg/>")}};
  panel.uploadButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Uploaded 3 files successfully.")); }));
  const auto images = standin().requests("POST", "/go-api/assessment-images");
  ASSERT_EQ(images.size(), 2u);
  // The first image request belongs to scan.PNG, the first file picked.
  const brenk::Json body = images.front().jsonBody();
  EXPECT_EQ(body["assessment"]["id"], "a1");
  EXPECT_EQ(body["name"], "scan.PNG");
  EXPECT_EQ(body["isChecked"], false);
  EXPECT_EQ(body["status"], "NOT_STARTED");
  EXPECT_TRUE(body["image"].contains("id"));
  const auto documents = standin().requests("POST", "/go-api/assessments/a1/files");
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents.front().jsonBody()["name"], "README");
  EXPECT_EQ(documents.front().jsonBody()["isChecked"], false);
  ASSERT_TRUE(waitUntil([&] { return panel.tiles()->tileModel()->rowCount() == 5; }));  // two headers, three rows
  EXPECT_EQ(panel.tiles()->tileModel()->data(panel.tiles()->tileModel()->index(0), Qt::DisplayRole).toString(), QStringLiteral("Images"));

  // Removing the document keeps it in the library; deleting a photo deletes it.
  int documentRow = -1, imageRow = -1;
  // Rows are searched by kind and name, as headers take up rows as well. A row still at -1 fails
  // the asserts below before it can be used as an index.
  for (int row = 0; row < panel.tiles()->tileModel()->rowCount(); ++row) {
    const auto& tile = panel.tiles()->tileModel()->tile(row);
    if (tile.kind == kestrova::LibraryTile::Kind::file) documentRow = row;
    if (tile.kind == kestrova::LibraryTile::Kind::image && tile.image.name == QStringLiteral("scan.PNG")) imageRow = row;
  }
  ASSERT_GE(documentRow, 0);
  ASSERT_GE(imageRow, 0);
  // The ids are kept because row numbers shift once a tile is gone.
  const QString documentId = panel.tiles()->tileModel()->tile(documentRow).file.id;
  const QString imageId = panel.tiles()->tileModel()->tile(imageRow).image.id;
  panel.tiles()->trigger(documentRow, kestrova::TileHit::menu, QStringLiteral("delete"));
  ASSERT_TRUE(answerConfirmation());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("File removed from assessment.")); }));
  EXPECT_EQ(standin().requests("DELETE", ("/go-api/assessment/a1/file/" + documentId).toStdString()).size(), 1u);
  // From 5 rows to 3: the document was alone in its group, so its header goes with it.
  ASSERT_TRUE(waitUntil([&] { return panel.tiles()->tileModel()->rowCount() == 3; }));
  imageRow = -1;
  for (int row = 0; row < panel.tiles()->tileModel()->rowCount(); ++row) {
    // Looks the photo up again by id, since its old row number may now belong to another tile.
    if (panel.tiles()->tileModel()->tile(row).image.id == imageId) imageRow = row;
  }
  panel.tiles()->trigger(imageRow, kestrova::TileHit::deleteButton);
  ASSERT_TRUE(answerConfirmation());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Image deleted.")); }));
  EXPECT_EQ(standin().requests("DELETE", ("/go-api/assessment-images/" + imageId).toStdString()).size(), 1u);

  // Three quick keystrokes: one stored search 300 ms after the last.
  const auto stored = [&] { return container().read(kestrova::assessmentFilesSearchQueryProvider(QStringLiteral("a1"))); };
  // The keystrokes come at 0, 200 and 400 ms, and each restarts the wait. At 699 ms the search is
  // not yet due, at 700 ms it is. Without the restart the first one would have been due at 300 ms.
  panel.searchField()->setText(QStringLiteral("d"));
  clock_->advanceMilliseconds(200);
  panel.searchField()->setText(QStringLiteral("dr"));
  clock_->advanceMilliseconds(200);
  panel.searchField()->setText(QStringLiteral("dra"));
  clock_->advanceMilliseconds(299);
  EXPECT_FALSE(panel.searchDebouncer().runIfDue());
  EXPECT_EQ(stored(), QString());
  clock_->advanceMilliseconds(1);
  EXPECT_TRUE(panel.searchDebouncer().runIfDue());
  EXPECT_EQ(stored(), QStringLiteral("dra"));
  // Two rows are one header and drawing.svg, the photo that is left and matches "dra".
  ASSERT_TRUE(waitUntil([&] { return panel.tiles()->tileModel()->rowCount() == 2; }));
  panel.searchField()->setText(QStringLiteral("nothing like it"));
  clock_->advanceMilliseconds(300);
  panel.searchDebouncer().runIfDue();
  // A search without a match shows the same text as an assessment without files.
  EXPECT_TRUE(waitUntil([&] { return showsText(&panel, QStringLiteral("No files or images")); }));
}

}  // namespace
