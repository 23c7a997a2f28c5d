/*
 * Drives the library screen as a user would: sorting, paging, searching, sharing, uploading,
 * dropping, deleting and downloading, and then its layouts. Files are put into the store of
 * standin() with a folder path, and openFiles() signs in and waits for the screen. Tests then act
 * through widgets or by setting providers on the container, and wait until the tiles show the
 * result. Folders have no records of their own in these tests; they follow from the paths of the
 * files. A change made straight in the store stays unseen until raiseUserFiles() or a reload.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "kestrova/screens/files/custom_folder_content.h"
#include "kestrova/screens/files/folder_dialogs.h"
#include "kestrova/screens/files/widgets/files_toolbar.h"
#include "kestrova/screens/files/widgets/pagination_bar.h"
#include "kestrova/widgets/share/share_dialog.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/files/files_test_support.h"
#include "tests/support/pdf_samples.h"

namespace {

using kestrova::FilesSortField;
using kestrova::SortDirection;
using testsupport::FilesTest;

class GlobalFilesScreenTest : public FilesTest {
 protected:
  // Answers the open confirmation (true: its confirm button).
  bool answerConfirmation(bool yes) {
    kestrova::ConfirmationDialog* dialog = nullptr;
    // The dialog appears some time after the click that asks for it, so the top-level windows are
    // polled. When none shows up the method returns false.
    if (!waitUntil([&] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<kestrova::ConfirmationDialog*>(w); d && d->isVisible()) dialog = d;
          }
          return dialog != nullptr;
        })) {
      return false;
    }
    (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    settle();
    return true;
  }
  // Waits for a visible top-level dialog of type D and returns it, or null when the wait runs out,
  // so callers must check the result. The outcome of waitUntil can be ignored because found says
  // the same.
  template <typename D>
  D* openDialog() {
    D* found = nullptr;
    waitUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) found = d;
      }
      return found != nullptr;
    });
    return found;
  }
  // Position of the first tile with this name, or -1 when there is none. It serves as a row number
  // because tileNames has one entry per row.
  int rowNamed(kestrova::LibraryTileView* view, const QString& name) { return int(tileNames(view).indexOf(name)); }
};

// The data gives the sort fields different orders: Alpha has 1 file, beta 2 and gamma 3, while by
// date gamma is the oldest and Alpha the newest.
TEST_F(GlobalFilesScreenTest, TheRootListsFoldersInTheOrderOfEverySortFieldAndDirection) {
  putFile("b1", "b1.pdf", "beta", "2025-01-01T10:00:00Z");
  putFile("b2", "b2.pdf", "beta", "2025-01-09T10:00:00Z");
  putFile("a1", "a1.pdf", "Alpha", "2025-02-01T10:00:00Z");
  for (const char* id : {"g1", "g2", "g3"}) putFile(id, std::string(id) + ".pdf", "gamma", "2024-12-01T10:00:00Z");
  // A file without a path belongs to no folder, so the root shows three tiles and not four.
  putFile("loose", "loose.pdf", nullptr);
  auto* screen = openFiles();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 3));
  const struct {
    FilesSortField field;
    SortDirection direction;
    QStringList order;
  } cases[] = {
      {FilesSortField::name, SortDirection::ascending, {"Alpha", "beta", "gamma"}},
      {FilesSortField::name, SortDirection::descending, {"gamma", "beta", "Alpha"}},
      {FilesSortField::date, SortDirection::ascending, {"gamma", "beta", "Alpha"}},
      {FilesSortField::date, SortDirection::descending, {"Alpha", "beta", "gamma"}},
      {FilesSortField::size, SortDirection::ascending, {"Alpha", "beta", "gamma"}},
      {FilesSortField::size, SortDirection::descending, {"gamma", "beta", "Alpha"}},
      {FilesSortField::type, SortDirection::ascending, {"Alpha", "beta", "gamma"}},
  };
  // The providers are set directly and the open screen has to follow. Sorting by type gives the
  // name order here, since all the tiles are folders.
  for (const auto& c : cases) {
    container().set(kestrova::filesSortFieldProvider, c.field);
    container().set(kestrova::filesSortDirectionProvider, c.direction);
    EXPECT_TRUE(waitUntil([&] { return tileNames(screen->rootTiles()) == c.order; }))
        << int(c.field) << int(c.direction) << tileNames(screen->rootTiles()).join(',').toStdString();
  }
  // The direction button turns the direction and names the one shown.
  QToolButton* direction = screen->toolbar()->sortDirection();
  // Relies on the last row of the table, which left the direction at ascending.
  EXPECT_EQ(direction->toolTip(), QStringLiteral("Sort ascending"));
  // Page 3 doesn't exist here; it is set just to see that a change of direction goes back to page
  // 0.
  container().set(kestrova::folderPageProvider, 3);
  direction->click();
  EXPECT_EQ(container().read(kestrova::filesSortDirectionProvider), SortDirection::descending);
  EXPECT_EQ(direction->toolTip(), QStringLiteral("Sort descending"));
  EXPECT_EQ(container().read(kestrova::folderPageProvider), 0);
}

TEST_F(GlobalFilesScreenTest, MoreThanAHundredFoldersArePagedWithPreviousAndNext) {
  for (int i = 0; i < 101; ++i) {
    // Pads to three digits so that the order of the names is the order of the numbers. Unpadded,
    // "folder 100" would sort before "folder 11" and would not be the one left for page 2.
    const std::string n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
    putFile("f" + n, "f" + n + ".pdf", "folder " + n);
  }
  // Sorting is fixed before the screen opens, so the first page is already in name order.
  container().set(kestrova::filesSortFieldProvider, FilesSortField::name);
  container().set(kestrova::filesSortDirectionProvider, SortDirection::ascending);
  auto* screen = openFiles();
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 100));
  ASSERT_TRUE(screen->paginationBar());
  EXPECT_EQ(screen->paginationBar()->rangeText(), QStringLiteral("Showing 1–100 of 101"));
  EXPECT_EQ(screen->paginationBar()->pageText(), QStringLiteral("Page 1 of 2"));
  EXPECT_FALSE(screen->paginationBar()->previousButton()->isEnabled());
  screen->paginationBar()->nextButton()->click();
  // 101 folders at 100 a page leave one for the second page.
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 1));
  EXPECT_EQ(tileNames(screen->rootTiles()), QStringList{"folder 100"});
  EXPECT_EQ(screen->paginationBar()->pageText(), QStringLiteral("Page 2 of 2"));
  EXPECT_FALSE(screen->paginationBar()->nextButton()->isEnabled());
  screen->paginationBar()->previousButton()->click();
  EXPECT_TRUE(waitForTiles(screen->rootTiles(), 100));
  // Exactly one page: no bar.
  standin().store().remove("assessment-files", "f100");
  // The removal went straight to the store, so the screen has to be told to load again.
  raiseUserFiles();
  ASSERT_TRUE(waitUntil([&] { return !screen->paginationBar(); }));
  EXPECT_EQ(screen->rootTiles()->tileModel()->rowCount(), 100);
}

TEST_F(GlobalFilesScreenTest, TheRootSearchListsFilesOfEveryFolderWithTheirPlaceAndSaysWhenNothingMatches) {
  putFile("inv", "Invoice-A.pdf", "Clients/2024");
  putFile("loose", "loose notes.md", nullptr, "2025-03-01T10:00:00Z", "text/markdown", "# hi");
  putFile("other", "other.pdf", "Misc");
  auto* screen = openFiles();
  // The two tiles are Clients/2024 and Misc; the loose file turns up in a search but not among the
  // folders.
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 2));
  search(screen, QStringLiteral("inv 2024"));
  // The words match separately: "inv" is found in the file name and "2024" in the folder, though
  // "inv 2024" appears nowhere as one string.
  ASSERT_TRUE(waitUntil([&] { return tileNames(screen->rootTiles()) == QStringList{"Invoice-A.pdf"}; }));
  auto* model = screen->rootTiles()->tileModel();
  // A hit shows its folder and its name. A file without a folder shows the name alone, as the next
  // search checks.
  EXPECT_EQ(model->data(model->index(0), kestrova::LibraryTileModel::SubtitleRole).toString(),
            QStringLiteral("Clients/2024/Invoice-A.pdf"));
  search(screen, QStringLiteral("LOOSE"));
  // Capitals in the query make no difference: "LOOSE" finds "loose notes.md".
  ASSERT_TRUE(waitUntil([&] { return tileNames(screen->rootTiles()) == QStringList{"loose notes.md"}; }));
  EXPECT_EQ(model->data(model->index(0), kestrova::LibraryTileModel::SubtitleRole).toString(), QStringLiteral("loose notes.md"));
  search(screen, QStringLiteral("zzz"));
  ASSERT_TRUE(waitUntil([&] { return showsText(&window(), QStringLiteral("No matching files")); }));
  EXPECT_TRUE(showsText(&window(), QStringLiteral("No files matched \"zzz\".")));
  EXPECT_TRUE(screen->toolbar()->clearButton()->isVisible());
  // Blanks only: the root again, while the bar keeps its searching look.
  search(screen, QStringLiteral("   "));
  // Two folder tiles again, so a query of blanks is not treated as a search that found nothing.
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 2));
  EXPECT_TRUE(screen->toolbar()->clearButton()->isVisible());
  screen->toolbar()->clearButton()->click();
  // The button empties both the field and the stored query; if one were left, the field and the
  // list would disagree.
  EXPECT_TRUE(screen->toolbar()->searchField()->text().isEmpty());
  EXPECT_EQ(container().read(kestrova::globalFilesSearchQueryProvider), QString());
}

TEST_F(GlobalFilesScreenTest, AnEmptyLibraryOffersAFolderAndAFailedLoadShowsItsErrorWithRetry) {
  auto* screen = openFiles();
  ASSERT_TRUE(waitUntil([&] { return showsText(&window(), QStringLiteral("No folders yet")); }));
  EXPECT_TRUE(showsText(&window(), QStringLiteral("Create a folder to organize your files.")));
  EXPECT_TRUE(buttonWithText(&window(), QStringLiteral("Create Folder")));

  // The fault is set after the empty library has been shown, so the reload has to replace one
  // message with the other.
  standin().injectStatus("GET", "/go-api/user/files", 500, R"({"message":"storage offline"})", -1);
  raiseUserFiles();
  QString message;
  // Polls the visible message label and keeps its text. Just the beginning is compared, because
  // the rest carries the details of the error.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* l : window().findChildren<QLabel*>(QStringLiteral("filesMessage"))) {
      if (l->isVisibleTo(&window())) message = l->text();
    }
    return message.startsWith(QStringLiteral("Failed to load folders: "));
  }));
  EXPECT_FALSE(showsText(&window(), QStringLiteral("No folders yet")));
  standin().clearFaults();
  // Added before the retry, so that the retry proves itself by showing a folder that was not there
  // before.
  putFile("a", "a.pdf", "Invoices");
  auto* retry = shownChild<QPushButton>(&window(), QStringLiteral("filesRetry"));
  ASSERT_TRUE(retry);
  retry->click();
  EXPECT_TRUE(waitUntil([&] { return tileNames(screen->rootTiles()) == QStringList{"Invoices"}; }));
}

// The four paths differ in small ways: "Invoices" and "Invoices/" are one folder in two spellings,
// "Invoices/2024" lies inside it, and "Invoices2024" merely starts with the same letters.
TEST_F(GlobalFilesScreenTest, SelectedFoldersCoverTheirSubFoldersAndAnEmptySelectionIsNotShared) {
  putFile("1", "a.pdf", "Invoices");
  putFile("2", "b.pdf", "Invoices/2024");
  putFile("3", "c.pdf", "Invoices2024");
  putFile("4", "d.pdf", "Invoices/");
  auto* screen = openFiles();
  container().set(kestrova::filesSortFieldProvider, FilesSortField::name);
  container().set(kestrova::filesSortDirectionProvider, SortDirection::ascending);
  ASSERT_TRUE(waitUntil([&] { return tileNames(screen->rootTiles()) == QStringList({"Invoices", "Invoices/", "Invoices/2024", "Invoices2024"}); }));
  QList<brenk::AssessmentFile> shared;
  // Records what the Share button hands over. The files are Ann's own, so canManage must be true.
  QObject::connect(screen, &kestrova::GlobalFilesScreen::shareRequested, screen,
                   [&](QList<brenk::AssessmentFile> files, bool canManage) {
                     shared = files;
                     EXPECT_TRUE(canManage);
                   });
  auto* tiles = screen->rootTiles();
  tiles->trigger(rowNamed(tiles, QStringLiteral("Invoices/")), kestrova::TileHit::checkbox);
  settle();
  // Both spellings share the normalised path: both tiles are ticked.
  EXPECT_TRUE(tiles->tileModel()->isSelected(tiles->tileModel()->tile(0)));
  EXPECT_TRUE(tiles->tileModel()->isSelected(tiles->tileModel()->tile(1)));
  auto* bar = shownChild<QLabel>(&window(), QStringLiteral("filesSelectionText"));
  ASSERT_TRUE(bar);
  // One folder is selected and covers files 1, 4 and 2. File 3 is left out: the slash after the
  // folder name decides, not the common beginning.
  EXPECT_EQ(bar->text(), QStringLiteral("1 selected · 3 current files will be shared"));
  // File 3 is new to the selection, while file 1 is already covered by the folder. So the
  // selection grows from 1 to 3, but the files to share from 3 to 4.
  screen->setFileSelected(QStringLiteral("3"), true);
  screen->setFileSelected(QStringLiteral("1"), true);
  EXPECT_EQ(bar->text(), QStringLiteral("3 selected · 4 current files will be shared"));
  buttonWithText(&window(), QStringLiteral("Share"))->click();
  QStringList ids;
  for (const auto& f : shared) ids << f.id;
  // The size shows that file 1 is not listed twice; the set below compares the ids without regard
  // to their order.
  EXPECT_EQ(ids.size(), 4);
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{"1", "2", "3", "4"}));
  // The batch dialog opens over the library, named for the files it shares.
  kestrova::ShareDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // Searches all widgets and not just top-level windows, so the dialog is also found when it is
    // a child of the main window.
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* d = qobject_cast<kestrova::ShareDialog*>(w); d && d->isVisible()) dialog = d;
    }
    return dialog != nullptr;
  }));
  EXPECT_EQ(dialog->headerLabel()->text(), QStringLiteral("Share \"4 files\""));
  if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
    settle();
    dialog->grab().save(QDir(dir).filePath(QStringLiteral("files-batch-share-dialog.png")));
  }
  // Closes the dialog without sharing, so the selection bar can be used again.
  dialog->reject();
  settle();

  buttonWithText(&window(), QStringLiteral("Clear"))->click();
  // The label is hidden and not deleted: the bar pointer taken above is used again below.
  EXPECT_FALSE(shownChild<QLabel>(&window(), QStringLiteral("filesSelectionText")));
  shared.clear();
  // A folder without files can be selected and counts as 1, but it contributes 0 files.
  screen->setFolderSelected(QStringLiteral("Empty"), true);
  EXPECT_EQ(bar->text(), QStringLiteral("1 selected · 0 current files will be shared"));
  buttonWithText(&window(), QStringLiteral("Share"))->click();
  // The list was cleared before this click, so it stays empty only if no files were handed over.
  // The user gets a toast instead.
  EXPECT_TRUE(shared.isEmpty());
  EXPECT_TRUE(toastShown(QStringLiteral("Select at least one file or folder to share.")));
}

// A folder made here exists just on the screen until a file is put in it, which is why it opens at
// once and is gone after going back.
TEST_F(GlobalFilesScreenTest, ANewFolderOpensAtOnceTakesAPickedBatchAndVanishesWhenLeftEmpty) {
  putFile("1", "a.pdf", "Invoices");
  auto* screen = openFiles();
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 1));
  screen->toolbar()->newFolderButton()->click();
  auto* named = openDialog<kestrova::NewFolderDialog>();
  ASSERT_TRUE(named);
  named->field()->setText(QStringLiteral(" Clients/ Acme "));
  named->submit();
  ASSERT_TRUE(waitUntil([&] { return screen->folderContent() && screen->folderContent()->isVisible(); }));
  // The path is normalised part by part, so " Clients/ Acme " becomes "Clients/Acme". The
  // breadcrumb keeps the inner blank as typed and loses the outer ones.
  EXPECT_EQ(container().read(kestrova::currentFilesFolderProvider), std::optional<QString>(QStringLiteral("Clients/Acme")));
  EXPECT_EQ(screen->toolbar()->breadcrumbText(), QStringLiteral("/ Files / Clients/ Acme"));
  EXPECT_TRUE(waitUntil([&] { return showsText(&window(), QStringLiteral("No files yet")); }));
  // Left empty, it leaves no trace.
  screen->toolbar()->backButton()->click();
  settle();
  EXPECT_EQ(container().read(kestrova::currentFilesFolderProvider), std::nullopt);
  // Going back shows the one folder that has a file in it.
  EXPECT_EQ(tileNames(screen->rootTiles()), QStringList{"Invoices"});

  // At the root the destination dialog suggests the folders as typed, then the picker's batch goes there.
  picker_->answers << QList<brenk::PickedFile>{{"one.txt", 3, std::nullopt, QByteArray("one")},
                                              {"two.txt", 3, std::nullopt, QByteArray("two")},
                                              {"three.txt", 5, std::nullopt, QByteArray("three")}};
  // One of the three registrations is refused, so the batch ends with two successes and one
  // failure.
  standin().injectStatus("POST", "/go-api/user/files", 400, R"({"message":"refused"})", 1);
  screen->toolbar()->uploadButton()->click();
  auto* destination = openDialog<kestrova::UploadFolderDialog>();
  ASSERT_TRUE(destination);
  // The suggestions come from the existing folders. "zz" matches none of them, and "inv" finds
  // "Invoices" in spite of the capital.
  EXPECT_EQ(destination->shownSuggestions(), QStringList{"Invoices"});
  destination->field()->setText(QStringLiteral("zz"));
  EXPECT_TRUE(destination->shownSuggestions().isEmpty());
  destination->field()->setText(QStringLiteral("inv"));
  // Picking a suggestion replaces the typed text with the folder's full name, and that is what
  // submit() then uses.
  destination->chooseSuggestion(0);
  EXPECT_EQ(destination->field()->text(), QStringLiteral("Invoices"));
  destination->submit();
  // When this fails, the lambda is called on the spot and prints the toasts that did appear.
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Some files failed to upload: ")); }))
      << [&] { QStringList t; for (const auto& x : toasts_) t << x.message; return t.join(" | ").toStdString(); }();
  EXPECT_TRUE(toastShown(QStringLiteral("Uploaded 2 files successfully.")));
  const auto registrations = standin().requests("POST", "/go-api/user/files");
  // The refused request is counted too: one failure doesn't stop the rest of the batch.
  ASSERT_EQ(registrations.size(), 3u);
  for (const auto& r : registrations) EXPECT_EQ(r.jsonBody()["folder"], "Invoices");
  EXPECT_FALSE(screen->isUploading());
  // Opens the folder on each poll until it lists 3 files: the one it had and the two that were
  // accepted.
  EXPECT_TRUE(waitUntil([&] {
    screen->openFolder(kestrova::FolderItem{QStringLiteral("Invoices"), 0, std::nullopt});
    return screen->folderContent() && screen->folderContent()->tiles()->tileModel()->rowCount() == 3;
  }));
}

TEST_F(GlobalFilesScreenTest, TheFolderViewTakesDroppedLocalFilesOnlyAndCountsUnreadableOnesAsFailed) {
  putFile("1", "a.pdf", "Drops");
  auto* screen = openFiles();
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 1));
  screen->openFolder(kestrova::FolderItem{QStringLiteral("Drops"), 1, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return screen->folderContent() && screen->folderContent()->tiles()->tileModel()->rowCount() == 1; }));
  QTemporaryDir dir;
  // Two real files on disk; missing.txt is named in the drop below but not created.
  for (const char* name : {"x.txt", "y.csv"}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
  }
  QMimeData data;
  // Four addresses with three outcomes: the two local files are uploaded, the remote one is left
  // out, and the missing one counts as failed.
  data.setUrls({QUrl::fromLocalFile(dir.filePath("x.txt")), QUrl(QStringLiteral("https://example.test/remote.pdf")),
                QUrl::fromLocalFile(dir.filePath("y.csv")), QUrl::fromLocalFile(dir.filePath("missing.txt"))});
  QWidget* target = screen->folderContent();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the event before it returns, so its accepted state can be read on the next
  // line.
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // This toast is due to missing.txt; the success toast counts the other two.
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Some files failed to upload: ")); }));
  EXPECT_TRUE(toastShown(QStringLiteral("Uploaded 2 files successfully.")));
  QStringList names;
  for (const auto& r : standin().requests("POST", "/go-api/user/files")) {
    names << QString::fromStdString(r.jsonBody()["name"].get<std::string>());
    EXPECT_EQ(r.jsonBody()["folder"], "Drops");
  }
  // Registered in the order of the drop. Neither the remote address nor the missing file reached
  // the server as a registration.
  EXPECT_EQ(names, (QStringList{"x.txt", "y.csv"}));
  // Other data is not taken.
  QMimeData text;
  text.setText(QStringLiteral("just text"));
  QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Cleared first, so that an accepted event afterwards could only be the widget's doing.
  other.setAccepted(false);
  QApplication::sendEvent(target, &other);
  EXPECT_FALSE(other.isAccepted());
}

TEST_F(GlobalFilesScreenTest, FilesAndFoldersAreDeletedAndAPartlyFailedFolderDeletionSaysSo) {
  putFile("1", "a.pdf", "Old");
  putFile("2", "b.pdf", "Old");
  putFile("3", "c.pdf", "Keep");
  auto* screen = openFiles();
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 2));
  screen->openFolder(kestrova::FolderItem{QStringLiteral("Keep"), 1, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return screen->folderContent() && screen->folderContent()->tiles()->tileModel()->rowCount() == 1; }));
  // The menu that the owner of a file gets in the folder view.
  EXPECT_EQ(screen->folderContent()->tiles()->fileMenuValues(), (QStringList{"share", "download", "delete"}));
  screen->folderContent()->tiles()->trigger(0, kestrova::TileHit::menu, QStringLiteral("delete"));
  ASSERT_TRUE(answerConfirmation(true));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("File deleted.")); }));
  ASSERT_EQ(standin().requests("DELETE", "/go-api/user/files/3").size(), 1u);
  // Besides the request, the record itself must be gone from the store.
  EXPECT_FALSE(standin().store().get("assessment-files", "3"));

  screen->goBack();
  // Keep held a single file, so it disappears together with it and leaves Old as the one folder.
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 1));
  screen->openFolder(kestrova::FolderItem{QStringLiteral("Old"), 2, std::nullopt});
  settle();
  // Empties the log, so the counts below cover the deletion of the folder and not the earlier
  // steps.
  standin().clearRequests();
  // One failed deletion for file 2. File 1 goes through, so the folder is left half deleted.
  standin().injectStatus("DELETE", "/go-api/user/files/2", 500, {}, 1);
  screen->toolbar()->deleteFolderButton()->click();
  ASSERT_TRUE(answerConfirmation(true));
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Failed to delete folder: ")); }));
  // The toast counts the failures against the whole: 1 of 2. The success toast must not appear as
  // well.
  EXPECT_TRUE(toastShown(QStringLiteral("Failed to delete folder: 1 of 2 files could not be deleted")));
  EXPECT_FALSE(toastShown(QStringLiteral("Folder \"Old\" deleted.")));
  const auto listed = standin().requests("GET", "/go-api/user/files");
  ASSERT_GE(listed.size(), 1u);
  // The first listing in the emptied log asks for the files of this folder by its path.
  EXPECT_EQ(listed.front().queryParam("path"), "Old");
  const auto deletions = requestsTo("DELETE", "/go-api/user/files/");
  // One request for each file, in the order 1 and 2, since the folder has no record that could be
  // deleted in one go.
  ASSERT_EQ(deletions.size(), 2u);
  EXPECT_EQ(deletions[0].path, "/go-api/user/files/1");
  EXPECT_EQ(deletions[1].path, "/go-api/user/files/2");
  EXPECT_FALSE(deletions[0].header("Authorization").empty());
  // The screen leaves the folder and returns to page 0 even though a file is still in it.
  EXPECT_FALSE(screen->currentFolder());
  EXPECT_EQ(container().read(kestrova::folderPageProvider), 0);
}

TEST_F(GlobalFilesScreenTest, ADownloadWritesTheStoredBytesToTheChosenPath) {
  const std::string bytes = "%PDF-1.4 the invoice";
  putFile("1", "invoice.pdf", nullptr, "2025-03-01T10:00:00Z", "application/pdf", bytes);
  auto* screen = openFiles();
  // The file has no folder, so the root doesn't list it and a search is needed to get a tile for
  // it.
  search(screen, QStringLiteral("invoice"));
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 1));
  screen->rootTiles()->trigger(0, kestrova::TileHit::menu, QStringLiteral("download"));
  // FilesSaveDialog answers with its folder and the suggested name, which gives this path.
  const QString path = saveDir_.filePath(QStringLiteral("invoice.pdf"));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Compares the whole content, so a shortened or converted download would fail.
  EXPECT_EQ(saved.readAll(), QByteArray::fromStdString(bytes));
  EXPECT_EQ(saver_->suggested, QStringList{"invoice.pdf"});
}

// Checks both sides of each boundary: mobile up to 599, stacked from 600 to 1099, desktop from
// 1100.
TEST_F(GlobalFilesScreenTest, TheToolbarAndTheNarrowLayoutFollowTheirWidths) {
  EXPECT_EQ(kestrova::FilesToolbar::formFor(599), kestrova::FilesToolbar::Form::mobile);
  EXPECT_EQ(kestrova::FilesToolbar::formFor(600), kestrova::FilesToolbar::Form::stacked);
  EXPECT_EQ(kestrova::FilesToolbar::formFor(1099), kestrova::FilesToolbar::Form::stacked);
  EXPECT_EQ(kestrova::FilesToolbar::formFor(1100), kestrova::FilesToolbar::Form::desktop);
  auto* screen = openFiles();
  // The narrow layout has its own boundary at 768, apart from those of the toolbar. The tabs
  // belong to the narrow layout.
  resizeTo(767);
  EXPECT_TRUE(screen->isNarrowLayout());
  EXPECT_TRUE(shownChild<QTabBar>(&window(), QStringLiteral("filesTabs")));
  resizeTo(768);
  EXPECT_FALSE(screen->isNarrowLayout());
  EXPECT_FALSE(shownChild<QTabBar>(&window(), QStringLiteral("filesTabs")));
}

// The library as its user sees it, light and dark, wide, stacked and narrow (pictures written when
// KESTROVA_SCREENSHOT_DIR names a folder).
TEST_F(GlobalFilesScreenTest, TheLibraryLooksRightAtEveryWidthInBothThemes) {
  const QByteArray a4 = testsupport::samplePlanPdf(testsupport::millimetresToPoints(210, 297));
  // One status for each of the six files by index, so the pictures show the different states side
  // by side.
  const char* statuses[] = {"SUCCEEDED", "QUEUED", "INDEXING", "ERRORED", "NOT_STARTED", "SUCCEEDED"};
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    putFile("p" + n, "Invoice 10" + n + ".pdf", "Invoices", "2025-03-0" + std::to_string(i + 1) + "T10:00:00Z",
            "application/pdf", a4.toStdString(), statuses[i]);
  }
  putFile("c1", "Rates.csv", "Clients/Acme", "2025-02-01T10:00:00Z", "text/csv", "a,b\n1,2\n");
  putFile("m1", "Meeting notes.md", "Clients/Acme", "2025-02-02T10:00:00Z", "text/markdown", "# Notes");
  putFile("l1", "Loose invoice.pdf", nullptr, "2025-01-01T10:00:00Z", "application/pdf", a4.toStdString());
  auto* screen = openFiles();
  // Two folders, Invoices and Clients/Acme; the loose invoice shows up in the searches below.
  ASSERT_TRUE(waitForTiles(screen->rootTiles(), 2));
  // Light has to come first: that round uploads one more file, and the counts for the dark round
  // include it.
  for (const bool dark : {false, true}) {
    if (dark) useDarkTheme();
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    container().set(kestrova::filesViewModeProvider, kestrova::FilesViewMode::list);
    resizeTo(1200);
    screenshot(QStringLiteral("files-root-list-1200-") + theme);
    container().set(kestrova::filesViewModeProvider, kestrova::FilesViewMode::grid);
    settle();
    screenshot(QStringLiteral("files-root-grid-1200-") + theme);
    resizeTo(900);
    EXPECT_EQ(screen->toolbar()->form(), kestrova::FilesToolbar::Form::stacked);
    screenshot(QStringLiteral("files-stacked-900-") + theme);
    resizeTo(500);
    EXPECT_EQ(screen->toolbar()->form(), kestrova::FilesToolbar::Form::mobile);
    screenshot(QStringLiteral("files-mobile-500-") + theme);
    resizeTo(1200);
    container().set(kestrova::filesViewModeProvider, kestrova::FilesViewMode::list);
    search(screen, QStringLiteral("invoice"));
    // Light finds six numbered invoices and the loose one, 7 in all. Dark also finds held.txt,
    // because its folder is named Invoices.
    ASSERT_TRUE(waitForTiles(screen->rootTiles(), dark ? 8 : 7));  // the path matches the upload too
    screenshot(QStringLiteral("files-search-") + theme);
    screen->clearSearch();
    ASSERT_TRUE(waitForTiles(screen->rootTiles(), 2));
    screen->openFolder(kestrova::FolderItem{QStringLiteral("Invoices"), 6, std::nullopt});
    const int expected = dark ? 7 : 6;  // the light round uploads one more
    ASSERT_TRUE(waitUntil([&] { return screen->folderContent() && screen->folderContent()->tiles()->tileModel()->rowCount() == expected; }));
    container().set(kestrova::filesViewModeProvider, kestrova::FilesViewMode::grid);
    auto* tiles = screen->folderContent()->tiles();
    // Waits until each PDF row has its picture, so that the screenshot isn't taken half loaded.
    // Other files are skipped, as held.txt would otherwise keep the dark round waiting until the
    // limit.
    ASSERT_TRUE(waitUntil([&] {
      settle();
      for (int row = 0; row < tiles->tileModel()->rowCount(); ++row) {
        const bool pdf = tiles->tileModel()->tile(row).file.name.value_or(QString()).endsWith(QLatin1String(".pdf"));
        if (pdf && tiles->shownPicture(row).isNull()) return false;
      }
      return true;
    }, std::chrono::seconds(30)));
    tiles->trigger(0, kestrova::TileHit::checkbox);
    tiles->trigger(2, kestrova::TileHit::checkbox);
    settle();
    EXPECT_EQ(screen->folderContent()->selectionText(), QStringLiteral("2 files selected"));
    screenshot(QStringLiteral("files-folder-grid-thumbnails-") + theme);
    if (!dark) {
      picker_->answers << QList<brenk::PickedFile>{{"held.txt", 4, std::nullopt, QByteArray("held")}};
      // Holds the registration back, so the uploading state lasts until the test lets it go and
      // can be pictured.
      standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/user/files");
      screen->folderContent()->pickAndUpload();
      // Both conditions together say that the view knows of the upload and that the request has
      // reached the hold.
      ASSERT_TRUE(waitUntil([&] { return screen->folderContent()->isUploading() && standin().heldCount() == 1; }));
      screenshot(QStringLiteral("files-folder-uploading-") + theme);
      standin().releaseHeld();
      ASSERT_TRUE(waitUntil([&] { return !screen->folderContent()->isUploading(); }));
      // Removes the hold, which would otherwise still apply to later uploads.
      standin().clearFaults();
    }
    // Returns to the root, where the next round expects to start.
    screen->goBack();
    settle();
  }
}

// With the assistant minimised to its round icon at the bottom right, the list scrolled to its
// end still shows its last row clear of the icon, so the row's actions can be reached; the view
// takes its room back once the icon goes.
TEST_F(GlobalFilesScreenTest, TheLastRowsActionsAreClearOfTheMinimisedAssistantAtTheListsEnd) {
  for (int i = 0; i < 30; ++i) {
    // Numbers from 10 to 39, so each name has two digits. Thirty rows are meant to be more than
    // the view can show at once.
    const std::string n = std::to_string(10 + i);
    putFile("f" + n, "Invoice " + n + ".pdf", "Invoices");
  }
  auto* screen = openFiles();
  resizeTo(1280);
  container().set(kestrova::filesViewModeProvider, kestrova::FilesViewMode::list);
  // Minimised before the folder opens, so the list is built with the icon already in the window.
  container().notifier(brenk::floatingChatPanelControllerProvider).setMinimized(true);
  screen->openFolder(kestrova::FolderItem{QStringLiteral("Invoices"), 30, std::nullopt});
  ASSERT_TRUE(waitUntil([&] {
    return screen->folderContent() && screen->folderContent()->tiles()->tileModel()->rowCount() == 30;
  }));
  auto* tiles = screen->folderContent()->tiles();
  auto* panel = window().findChild<brenk::FloatingChatPanel*>();
  ASSERT_TRUE(panel);
  QWidget* icon = panel->minimizedIcon();
  ASSERT_TRUE(waitUntil([&] { return icon && icon->isVisible(); }));
  settle();
  // All rectangles are converted to window coordinates; those of the icon, the list and its
  // viewport could not be compared otherwise.
  const QRect iconInWindow(icon->mapTo(&window(), QPoint(0, 0)), icon->size());

  // The icon covers the bottom right of the list, where the rows' actions are.
  const int last = tiles->tileModel()->rowCount() - 1;
  // Finds the menu area of a row and converts it from viewport to window coordinates. The row's
  // place depends on the scroll position, so this is called after scrolling. Without a menu area
  // the result is empty, which the assert below catches.
  const auto actionsOf = [&](int row) {
    QRect area;
    for (const auto& [hit, rect] : tiles->hitAreas(row, tiles->visualRect(tiles->tileModel()->index(row)))) {
      if (hit == kestrova::TileHit::menu) area = rect;
    }
    return QRect(tiles->viewport()->mapTo(&window(), area.topLeft()), area.size());
  };
  const QRect listInWindow(tiles->mapTo(&window(), QPoint(0, 0)), tiles->size());
  // If the icon didn't lie over the list, the check for an overlap with the menu would pass
  // without proving anything.
  ASSERT_TRUE(listInWindow.intersects(iconInWindow)) << "the icon does not lie over the list";

  tiles->scrollToBottom();
  settle();
  screenshot(QStringLiteral("files-folder-end-minimised-assistant"));
  const QRect menu = actionsOf(last);
  ASSERT_FALSE(menu.isEmpty());
  EXPECT_FALSE(menu.intersects(iconInWindow)) << "the last row's menu lies under the assistant's icon";
  const QRect viewportInWindow(tiles->viewport()->mapTo(&window(), QPoint(0, 0)), tiles->viewport()->size());
  // Needed beside the overlap check: a menu scrolled out of view would not touch the icon either.
  EXPECT_TRUE(viewportInWindow.contains(menu)) << "the last row's menu is not in view";

  // Expanded again: the list reaches down to its own bottom.
  const int keptBottom = listInWindow.bottom() - viewportInWindow.bottom();
  container().notifier(brenk::floatingChatPanelControllerProvider).setMinimized(false);
  settle();
  const QRect openViewport(tiles->viewport()->mapTo(&window(), QPoint(0, 0)), tiles->viewport()->size());
  // The strip must become smaller but need not reach zero. The list's rectangle from before is
  // used again, so this counts on the list itself not having moved.
  EXPECT_LT(listInWindow.bottom() - openViewport.bottom(), keptBottom);
}

}  // namespace
