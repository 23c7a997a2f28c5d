/*
 * Shows one folder's files a page at a time and turns clicks and drops into uploads, deletions and
 * share requests. Page values reach showPage through a provider subscription; it fills the tiles
 * on stack index 0 or puts a message, spinner or empty state on index 1. Uploads and deletions
 * leave the tiles alone: they run as coroutines and raise userFilesVersionProvider to announce the
 * change. The page number is kept in customFilesPageProvider, where setFolder and the pager change
 * it. The coroutines hold the panel by QPointer, since it can be destroyed while they wait.
 */
#include "kestrova/screens/files/custom_folder_content.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/files/files_navigation.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/screens/files/widgets/files_view_parts.h"
#include "kestrova/screens/files/widgets/library_tile_view.h"
#include "kestrova/screens/files/widgets/pagination_bar.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

CustomFolderContent::CustomFolderContent(brenk::ProviderContainer& container, QString folderPath, FilesViewMode mode,
                                         QWidget* parent)
    : QWidget(parent), container_(&container), folderPath_(std::move(folderPath)), mode_(mode) {
  setObjectName(QStringLiteral("customFolderContent"));
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);
  content_ = new QWidget(stack_);
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  selectionBar_ = new QWidget(content_);
  auto* barOuter = new QVBoxLayout(selectionBar_);
  barOuter->setContentsMargins(16, 8, 16, 4);
  auto* card = new brenk::AppCard(selectionBar_);
  card->setObjectName(QStringLiteral("folderSelectionBar"));
  card->setPadding(QMargins(12, 8, 12, 8));
  auto* row = new QHBoxLayout;
  selectionLabel_ = new QLabel(card);
  selectionLabel_->setObjectName(QStringLiteral("folderSelectionText"));
  row->addWidget(selectionLabel_, 1);
  auto* clear = new QPushButton(QStringLiteral("Clear"), card);
  clear->setObjectName(QStringLiteral("folderSelectionClear"));
  clear->setFlat(true);
  connect(clear, &QPushButton::clicked, this, [this] {
    selected_.clear();
    refreshSelection();
  });
  row->addWidget(clear);
  row->addSpacing(8);
  auto* share = pageButton(QStringLiteral("Share"), "filled", FilesGlyph::share, card);
  share->setObjectName(QStringLiteral("folderSelectionShare"));
  connect(share, &QPushButton::clicked, this, [this] { shareSelection(); });
  row->addWidget(share);
  card->contentLayout()->addLayout(row);
  barOuter->addWidget(card);
  contentColumn->addWidget(selectionBar_);
  tiles_ = new LibraryTileView(content_);
  tiles_->setObjectName(QStringLiteral("folderFileTiles"));
  tiles_->setGridAspect(0.85);
  contentColumn->addWidget(tiles_, 1);
  pagerSlot_ = new QVBoxLayout;
  contentColumn->addLayout(pagerSlot_);
  stack_->addWidget(content_);
  overlay_ = new UploadOverlay(this);

  LibraryTileActions actions;
  actions.tapFile = [this](const brenk::AssessmentFile& file) { openLibraryFilePreview(*container_, file); };
  actions.downloadFile = [this](const brenk::AssessmentFile& file) { downloadLibraryFile(this, file); };
  actions.shareFile = [this](const brenk::AssessmentFile& file) { emit shareRequested({file}, false); };
  actions.deleteFile = [this](const brenk::AssessmentFile& file) { deleteFile(file); };
  actions.selectFile = [this](const QString& id, bool selected) {
    selected_.removeAll(id);
    if (selected) selected_ << id;
    refreshSelection();
  };
  tiles_->setActions(std::move(actions));
  // Comes last because it uses tiles_ and subscribes showPage, which fills the widgets made above.
  setFolder(folderPath_, mode_);
}

void CustomFolderContent::setFolder(QString folderPath, FilesViewMode mode) {
  // On the constructor's call the path equals folderPath_, so the inactive subscription is what
  // makes this true. Later, the same path with another mode changes the tiles' layout and keeps
  // page and subscription. The comparison has to precede the move, which overwrites folderPath_.
  const bool changed = folderPath != folderPath_ || !subscription_.isActive();
  folderPath_ = std::move(folderPath);
  mode_ = mode;
  tiles_->setViewModeOf(mode);
  if (!changed) return;
  // The page index is a single value not tied to a folder; without this reset, a user at index 2
  // of one folder would start the next folder at index 2.
  container_->set(customFilesPageProvider, 0);
  subscription_ = container_->listen(
      sortedPaginatedFolderFilesProvider(folderPath_), this,
      [this](const brenk::AsyncValue<PaginatedFiles>& page) { showPage(page); }, true);
}

// content_ stays at index 0 throughout, while anything above it belongs to the previous value and
// is removed first. Error and loading return before page_ is replaced, so page_ still holds the
// last loaded page. An error is tested before a value and wins if both are present.
void CustomFolderContent::showPage(const brenk::AsyncValue<PaginatedFiles>& value) {
  while (stack_->count() > 1) {
    QWidget* old = stack_->widget(1);
    stack_->removeWidget(old);
    // removeWidget leaves the widget alive, so it is deleted here, but only once control is back
    // in the event loop: a click inside that same widget may have led to this call.
    old->deleteLater();
  }
  if (value.hasError()) {
    stack_->addWidget(makeFilesMessage(QStringLiteral("Failed to load files: ") + value.errorText(),
                                       [holders = container_] { holders->invalidate(userFilesProvider); }, stack_));
    stack_->setCurrentIndex(1);
    return;
  }
  if (!value.hasValue()) {
    stack_->addWidget(makeFilesSpinner(stack_));
    stack_->setCurrentIndex(1);
    return;
  }
  page_ = value.value();
  if (page_.totalCount == 0) {
    stack_->addWidget(makeFilesEmptyState(FilesGlyph::folderOpen, QStringLiteral("No files yet"),
                                          QStringLiteral("Drag and drop files here or click upload."),
                                          QStringLiteral("Upload Files"), FilesGlyph::upload, false,
                                          [this] { pickAndUpload(); }, stack_));
    stack_->setCurrentIndex(1);
    return;
  }
  QList<LibraryTile> tiles;
  for (const brenk::AssessmentFile& file : page_.items) tiles << LibraryTile::ofFile(file);
  tiles_->tileModel()->setTiles(std::move(tiles));
  // Deleting the bar also takes it out of pagerSlot_ and nulls the QPointer, so paginationBar()
  // returns null when one page is enough.
  if (pagination_) delete pagination_.data();
  // Rounds up: if the page size were 20, 41 files would give (41 + 19) / 20 = 3 pages, and 40
  // files 2.
  const int pages = (page_.totalCount + kFilesPageSize - 1) / kFilesPageSize;
  if (pages > 1) {
    brenk::ProviderContainer* holders = container_;
    pagination_ = new PaginationBar(
        page_.pageIndex, pages, page_.totalCount, kFilesPageSize,
        [holders] { holders->set(customFilesPageProvider, holders->read(customFilesPageProvider) - 1); },
        [holders] { holders->set(customFilesPageProvider, holders->read(customFilesPageProvider) + 1); }, content_);
    pagerSlot_->addWidget(pagination_);
  }
  refreshSelection();
  stack_->setCurrentIndex(0);
}

// Returns files in page order, not in the order they were selected. Ids chosen on another page
// stay in selected_ but are left out, as page_ holds the current page alone.
QList<brenk::AssessmentFile> CustomFolderContent::selectedOnPage() const {
  QList<brenk::AssessmentFile> out;
  for (const brenk::AssessmentFile& file : page_.items) {
    if (selected_.contains(file.id)) out << file;
  }
  return out;
}

QString CustomFolderContent::selectionText() const {
  const qsizetype n = selectedOnPage().size();
  return QStringLiteral("%1 file%2 selected").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

void CustomFolderContent::refreshSelection() {
  tiles_->tileModel()->setSelection(selected_, {});
  selectionBar_->setVisible(!selected_.isEmpty());
  selectionLabel_->setText(selectionText());
}

void CustomFolderContent::shareSelection() {
  const QList<brenk::AssessmentFile> files = selectedOnPage();
  // The bar shows while selected_ holds any id, so Share can be clicked when none of those ids is
  // on the current page.
  if (files.isEmpty()) {
    showWarningToast(this, QStringLiteral("Select at least one file to share."));
    return;
  }
  emit shareRequested(files, true);
}

void CustomFolderContent::setUploading(bool uploading) {
  uploading_ = uploading;
  overlay_->setActive(uploading);
  for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("filesEmptyButton"))) button->setEnabled(!uploading);
}

void CustomFolderContent::pickAndUpload() {
  // The lambda captures nothing and takes its state as a parameter: parameters are kept in the
  // coroutine's frame, while captures would die with the lambda object at the end of this
  // statement.
  brenk::spawn([](QPointer<CustomFolderContent> self) -> QCoro::Task<> {
    std::optional<QList<brenk::PickedFile>> picked =
        co_await brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::any, std::nullopt, true, true);
    if (!self || !picked || picked->isEmpty()) co_return;
    self->uploadDropped(*picked, QStringLiteral("CustomFolderContent: error uploading"));
  }(QPointer<CustomFolderContent>(this)));
}

void CustomFolderContent::uploadDropped(QList<brenk::PickedFile> files, const QString& logPrefix) {
  if (files.isEmpty()) return;
  setUploading(true);
  // folderPath_ is copied in at the start, so a setFolder call during the upload does not redirect
  // the files to the new folder.
  brenk::spawn([](QPointer<CustomFolderContent> self, brenk::ProviderContainer* holders, QList<brenk::PickedFile> files,
                  QString folder, QString logPrefix) -> QCoro::Task<> {
    UploadBatchOutcome outcome;
    bool batchFailed = false;
    try {
      outcome = co_await uploadLibraryFiles(*holders, files, folder, logPrefix);
    } catch (...) {
      // Swallowed so that the steps below still run and the overlay comes off; the flag then
      // suppresses the report, as outcome was never filled.
      batchFailed = true;
    }
    // Raised before self is tested, and after a failed batch too, so listeners hear of files that
    // may have arrived even if the panel is gone.
    raiseChangeCounter(*holders, userFilesVersionProvider);
    if (!self) co_return;
    self->setUploading(false);
    if (!batchFailed && self->isVisible()) reportUploadOutcome(self, outcome);
  }(QPointer<CustomFolderContent>(this), container_, std::move(files), folderPath_, logPrefix));
}

void CustomFolderContent::deleteFile(const brenk::AssessmentFile& file) {
  brenk::spawn([](QPointer<CustomFolderContent> self, brenk::ProviderContainer* holders, brenk::AssessmentFile file) -> QCoro::Task<> {
    const QString name = libraryDisplayName(file);
    QCoro::Task<bool> asking = DialogUtils::confirm(self, QStringLiteral("Delete File"),
                                                    QStringLiteral("Are you sure you want to delete \"%1\"?").arg(name),
                                                    QStringLiteral("Delete"), brenk::IconGlyph::deleteIcon);
    const bool confirmed = co_await std::move(asking);
    // A confirmed deletion is still dropped if the panel was hidden or destroyed while the dialog
    // was open; no request has been sent yet.
    if (!confirmed || !self || !self->isVisible()) co_return;
    try {
      const QString token = co_await currentAccessToken(*holders);
      const int status = co_await deleteUserFileDirect(file.id, token);
      if (!self) co_return;
      // deletionActed decides from the status whether the deletion counts, and only then is the
      // counter raised. Other statuses come back as plain values, not exceptions, so they need
      // their own toast.
      if (deletionActed(status)) {
        raiseChangeCounter(*holders, userFilesVersionProvider);
        if (self->isVisible()) showInfoToast(self, QStringLiteral("File deleted."));
      } else if (self->isVisible()) {
        showErrorToast(self, QStringLiteral("Failed to delete file: Exception: Server returned %1").arg(status));
      }
    } catch (const std::exception& error) {
      if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Failed to delete file: ") + brenk::errorText(error));
    }
  }(QPointer<CustomFolderContent>(this), container_, file));
}

void CustomFolderContent::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers a drop only where the drag was accepted, so without this dropEvent would not run
  // for local files.
  if (hasDroppedLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void CustomFolderContent::dropEvent(QDropEvent* event) {
  QList<brenk::PickedFile> files = readDroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  uploadDropped(std::move(files), QStringLiteral("CustomFolderContent: error uploading dragged file"));
}

}  // namespace kestrova
