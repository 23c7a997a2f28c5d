/*
 * Checks how library files are presented: the type, status and page facts that lead to a label,
 * colour or badge, and the tile view that turns rows into a menu, a description popup and a grid.
 * The mapping tests run tables of cases through plain functions, with the case name added to most
 * failure messages. The view tests fill the tile model first, then hand over callbacks and drive
 * the view by row number, so the recorded calls show which file each action received. Each test
 * builds its own widgets and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QToolButton>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/screens/files/widgets/library_tile_view.h"
#include "kestrova/screens/files/widgets/pagination_bar.h"
#include "kestrova/services/utils/app_utils.h"

namespace {

using brenk::ProcessingStatus;
using kestrova::FileIconGroup;
using kestrova::SupportedFileType;

// Detection weighs the name, the content type and the storage key together. "sheet" has no
// extension and a generic content type, so the key's SHEET.XLSX makes it Excel, whatever the case
// of the letters. "p" is an image by content type alone, and "old.xls" is settled by its name
// alone. A zip matches no known type and falls back to the grey "File".
TEST(LibraryTiles, TheTypeOfAFileDecidesItsLabelBadgeColourAndIconGroup) {
  const struct {
    const char* name;
    const char* contentType;  // nullptr: none
    const char* key;
    const char* label;
    QColor color;
    FileIconGroup group;
  } cases[] = {
      {"a.pdf", "application/pdf", "k/a.pdf", "PDF", QColor(0xE5, 0x39, 0x35), FileIconGroup::document},
      {"sheet", "application/octet-stream", "k/SHEET.XLSX", "Excel", QColor(0x2E, 0x7D, 0x32), FileIconGroup::spreadsheet},
      {"old.xls", nullptr, "k/old", "Excel (Legacy)", QColor(0x2E, 0x7D, 0x32), FileIconGroup::spreadsheet},
      {"rates.csv", "text/csv", "k/r", "CSV", QColor(0x2E, 0x7D, 0x32), FileIconGroup::spreadsheet},
      {"w.DOCX", nullptr, "k/w", "Word", QColor(0x1E, 0x88, 0xE5), FileIconGroup::genericFile},
      {"p", "image/png", "k/p", "Image", QColor(0x8E, 0x24, 0xAA), FileIconGroup::image},
      {"v.m4a", nullptr, "k/v", "Audio", QColor(0xFB, 0x8C, 0x00), FileIconGroup::audio},
      {"n.md", nullptr, "k/n", "Markdown", QColor(0x00, 0x89, 0x7B), FileIconGroup::document},
      {"mail.msg", nullptr, "k/mail", "Email", QColor(0x39, 0x49, 0xAB), FileIconGroup::mail},
      {"archive.zip", "application/zip", "k/archive.zip", "File", QColor(0x75, 0x75, 0x75), FileIconGroup::genericFile},
  };
  for (const auto& c : cases) {
    // A null content type is passed as nullopt, so detection sees an absent value and not an empty
    // string.
    const SupportedFileType type = kestrova::FileTypeUtils::detect(
        QString::fromLatin1(c.name), c.contentType ? std::optional<QString>(QString::fromLatin1(c.contentType)) : std::nullopt,
        QString::fromLatin1(c.key));
    const kestrova::FileTypePresentation shown = kestrova::fileTypePresentation(type);
    EXPECT_EQ(shown.label, QString::fromLatin1(c.label)) << c.name;
    EXPECT_EQ(shown.color, c.color) << c.name;
    EXPECT_EQ(shown.group, c.group) << c.name;
  }
}

// The result is optional: a status either has a full badge or none at all. ASSERT_TRUE ends the
// test before an empty result could be dereferenced by the lines after it.
TEST(LibraryTiles, EveryProcessingStatusHasItsGridBadgeAndTooltipExceptSucceeded) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  using C = kestrova::FileStatusBadge::Content;
  const struct {
    ProcessingStatus status;
    const char* tooltip;
    C content;
  } cases[] = {
      {ProcessingStatus::notStarted, "Not Started", C::neutral},   {ProcessingStatus::itemExisted, "Already Exists", C::existed},
      {ProcessingStatus::queued, "Queued", C::waiting},            {ProcessingStatus::inPreProcessing, "Pre-Processing", C::spinner},
      {ProcessingStatus::inProgress, "Processing", C::spinner},    {ProcessingStatus::indexing, "Indexing", C::spinner},
      {ProcessingStatus::summarizing, "Summarizing", C::spinner},  {ProcessingStatus::preprocessed, "Pre-Processed", C::spinner},
      {ProcessingStatus::errored, "Failed", C::failure},           {ProcessingStatus::cancelled, "Cancelled", C::stopped},
      {ProcessingStatus::expired, "Expired", C::stopped},          {ProcessingStatus::draft, "Draft", C::neutral},
      {ProcessingStatus::archived, "Archived", C::archive},        {ProcessingStatus::published, "Published", C::success},
      {ProcessingStatus::submitted, "Submitted", C::success},      {ProcessingStatus::approved, "Approved", C::success},
      {ProcessingStatus::underReview, "Under Review", C::spinner}, {ProcessingStatus::rejected, "Rejected", C::failure},
      {ProcessingStatus::todayActive, "Today", C::neutral},        {ProcessingStatus::backlog, "Backlog", C::neutral},
  };
  for (const auto& c : cases) {
    const auto badge = kestrova::fileStatusBadge(c.status, scheme);
    ASSERT_TRUE(badge) << c.tooltip;
    EXPECT_EQ(badge->tooltip, QString::fromLatin1(c.tooltip));
    EXPECT_EQ(badge->content, c.content) << c.tooltip;
  }
  // Success needs no badge, and a file without any status is treated the same way.
  EXPECT_FALSE(kestrova::fileStatusBadge(ProcessingStatus::succeeded, scheme));
  EXPECT_FALSE(kestrova::fileStatusBadge(std::nullopt, scheme));
  // The warning colour comes from the semantic colours for the scheme's brightness, while the
  // failure colour is taken from the scheme itself, so both follow the theme.
  EXPECT_EQ(kestrova::fileStatusBadge(ProcessingStatus::queued, scheme)->color,
            brenk::AppSemanticColors::forBrightness(scheme.brightness).warning);
  EXPECT_EQ(kestrova::fileStatusBadge(ProcessingStatus::errored, scheme)->color, scheme.error);
}

// Builds a file with just the fields these tests need. Without a description the field stays
// nullopt, which is distinct from the blank text used for the second tile below.
brenk::AssessmentFile libraryFile(const char* id, const char* name, std::optional<QString> description = std::nullopt) {
  brenk::AssessmentFile file{QString::fromLatin1(id)};
  file.name = QString::fromLatin1(name);
  file.description = std::move(description);
  return file;
}

// Menu entries follow the callbacks that are set, in the fixed order share, download, delete.
// Delete is assigned before share here and download comes last of all, yet neither changes the
// order of the menu.
TEST(LibraryTiles, TheMenuOffersOnlyTheActionsGivenAndADescriptionOnlyWhenNotBlank) {
  kestrova::LibraryTileView view;
  // The tester is attached before setTiles so that it watches the model being filled. In Fatal
  // mode a broken model rule aborts the run at once.
  QAbstractItemModelTester tester(view.tileModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  view.resize(700, 400);
  view.tileModel()->setTiles({kestrova::LibraryTile::ofFile(libraryFile("1", "a.pdf", QStringLiteral("  **Paid** in full "))),
                              kestrova::LibraryTile::ofFile(libraryFile("2", "b.pdf", QStringLiteral("   ")))});
  EXPECT_TRUE(view.fileMenuValues().isEmpty());
  QStringList ran;
  kestrova::LibraryTileActions actions;
  actions.deleteFile = [&](const brenk::AssessmentFile& f) { ran << "delete " + f.id; };
  actions.shareFile = [&](const brenk::AssessmentFile& f) { ran << "share " + f.id; };
  view.setActions(actions);
  EXPECT_EQ(view.fileMenuValues(), (QStringList{"share", "delete"}));
  actions.downloadFile = [&](const brenk::AssessmentFile& f) { ran << "download " + f.id; };
  view.setActions(actions);
  EXPECT_EQ(view.fileMenuValues(), (QStringList{"share", "download", "delete"}));
  // The first argument is a row, not a file id: row 1 holds file "2", which is why the record
  // starts with "delete 2".
  view.trigger(1, kestrova::TileHit::menu, QStringLiteral("delete"));
  view.trigger(0, kestrova::TileHit::menu, QStringLiteral("share"));
  // No tap action: the tap downloads.
  view.trigger(0, kestrova::TileHit::body);
  EXPECT_EQ(ran, (QStringList{"delete 2", "share 1", "download 1"}));
  // Without a checkbox action the rows offer none.
  for (const auto& [hit, rect] : view.hitAreas(0, QRect(0, 0, 700, 56))) EXPECT_NE(hit, kestrova::TileHit::checkbox);

  view.show();
  // Row 1 has a description of three spaces, which counts as none, so no popup appears. Row 0
  // loses its outer spaces, but the model keeps the Markdown asterisks.
  view.showDescriptionFor(1, QPoint(100, 400));
  EXPECT_FALSE(view.descriptionPopup());
  view.showDescriptionFor(0, QPoint(100, 400));
  ASSERT_TRUE(view.descriptionPopup());
  EXPECT_EQ(view.tileModel()->data(view.tileModel()->index(0), kestrova::LibraryTileModel::DescriptionRole).toString(),
            QStringLiteral("**Paid** in full"));
  // The popup may be smaller than 360 by 320 but must not grow past it, however long the
  // description is.
  EXPECT_LE(view.descriptionPopup()->width(), 360);
  EXPECT_LE(view.descriptionPopup()->height(), 320);
}

// The test takes 8 off the cell in both directions and judges what remains as the tile. A tile 170
// wide, for instance, should be 200 high, as 170 / 200 = 0.85. The tolerance of 0.02 leaves room
// for whole-pixel sizes.
TEST(LibraryTiles, GridTilesAreAtMost180WideAndKeepTheirAspect) {
  kestrova::LibraryTileView view;
  view.setViewModeOf(kestrova::FilesViewMode::grid);
  view.setGridAspect(0.85);
  for (int width : {400, 777, 1200}) {
    view.resize(width + 16, 600);
    const QSize cell = view.gridTileSize();
    EXPECT_LE(cell.width() - 8, 180) << width;
    EXPECT_GE(cell.width() - 8, 100) << width;
    EXPECT_NEAR(double(cell.width() - 8) / (cell.height() - 8), 0.85, 0.02) << width;
  }
}

// Pages count from 0 inside and from 1 on screen. With 100 files a page, page 1 starts at 1 * 100
// + 1 = 101 and ends at 200; page 2 would end at 300 but is capped at the total of 250.
TEST(LibraryTiles, ThePaginationBarSaysWhereThePageIs) {
  const struct {
    int page;
    int pages;
    int total;
    const char* range;
    const char* position;
    bool previous;
    bool next;
  } cases[] = {{0, 3, 250, "Showing 1–100 of 250", "Page 1 of 3", false, true},
               {1, 3, 250, "Showing 101–200 of 250", "Page 2 of 3", true, true},
               {2, 3, 250, "Showing 201–250 of 250", "Page 3 of 3", true, false}};
  for (const auto& c : cases) {
    int previous = 0, next = 0;
    kestrova::PaginationBar bar(c.page, c.pages, c.total, 100, [&] { ++previous; }, [&] { ++next; });
    // The range holds an en dash, which Latin-1 lacks, so this text must be read as UTF-8.
    EXPECT_EQ(bar.rangeText(), QString::fromUtf8(c.range));
    EXPECT_EQ(bar.pageText(), QString::fromLatin1(c.position));
    EXPECT_EQ(bar.previousButton()->isEnabled(), c.previous);
    EXPECT_EQ(bar.nextButton()->isEnabled(), c.next);
    // Both buttons are clicked in every case. Qt ignores click() on a disabled button, so the
    // counter for a missing neighbour page has to stay at 0.
    bar.nextButton()->click();
    bar.previousButton()->click();
    EXPECT_EQ(next, c.next ? 1 : 0);
    EXPECT_EQ(previous, c.previous ? 1 : 0);
  }
}

}  // namespace
