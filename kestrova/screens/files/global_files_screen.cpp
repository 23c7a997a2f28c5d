/*
 * Shows the user's stored files as folders, search results or one open folder, with a chat tab on
 * narrow windows. Shared providers hold the query, page numbers and view mode, and listeners
 * redraw the page when these change. An open folder, kept in currentFolder_, covers the root view,
 * whose content depends on the query. Uploads and deletions run as spawned coroutines that hold
 * the page by a guarded pointer, because it can be destroyed while they wait, and they raise
 * userFilesVersionProvider to have the library reloaded.
 */
#include "kestrova/screens/files/global_files_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/files/custom_folder_content.h"
#include "kestrova/screens/files/files_navigation.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/files/files_sharing.h"
#include "kestrova/screens/files/folder_dialogs.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/screens/files/widgets/files_toolbar.h"
#include "kestrova/screens/files/widgets/files_view_parts.h"
#include "kestrova/screens/files/widgets/library_tile_view.h"
#include "kestrova/screens/files/widgets/pagination_bar.h"
#include "kestrova/services/chat/files_chat_adapter.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/shared/debouncer.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

GlobalFilesScreen::GlobalFilesScreen(brenk::ProviderContainer& container, const RouteMatch&, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      chatHost_(container, brenk::ChatPanelMode::primary, /*shellHosted=*/true),
      searchDebounce_(std::make_unique<Debouncer>(Debouncer::Options{std::chrono::milliseconds(300)})) {
  setObjectName(QStringLiteral("globalFilesScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_, 1);
  tabBar_ = new QTabBar(this);
  tabBar_->setObjectName(QStringLiteral("filesTabs"));
  tabBar_->setExpanding(true);
  tabBar_->addTab(QStringLiteral("Files"));
  tabBar_->addTab(QStringLiteral("Chat"));
  // Connected after both tabs exist, because adding the first tab already changes the current
  // index and the files page has not been built yet. The chat panel is created on the first visit
  // to its tab and kept from then on.
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
    if (index == 1 && !chatPanel_) {
      brenk::FloatingChatPanel::Options options;
      options.sessionKey = QStringLiteral("user-files");
      options.adapter = filesChatAdapter();
      options.availableSize = pages_->size();
      options.mode = brenk::ChatPanelMode::primary;
      options.embedded = true;
      chatPanel_ = new brenk::FloatingChatPanel(*container_, options, pages_);
      chatPanel_->setObjectName(QStringLiteral("filesChatPanel"));
      pages_->addWidget(chatPanel_);
    }
    pages_->setCurrentIndex(index == 1 && chatPanel_ ? pages_->indexOf(chatPanel_) : 0);
  });
  column->addWidget(tabBar_);

  // This must be the first widget put into pages_, since the tab handler shows the files by the
  // fixed index 0.
  auto* files = new QWidget(pages_);
  files->setObjectName(QStringLiteral("globalFilesBody"));
  auto* filesColumn = new QVBoxLayout(files);
  filesColumn->setContentsMargins(0, 0, 0, 0);
  filesColumn->setSpacing(0);
  // The toolbar starts with the query the provider still holds. The destructor does not clear that
  // query, so a page opened again can begin in search results and has to show their text.
  toolbar_ = new FilesToolbar(container, container.read(globalFilesSearchQueryProvider), files);
  filesColumn->addWidget(toolbar_);
  filesColumn->addWidget(pageDivider(Qt::Horizontal, files));
  body_ = new QStackedWidget(files);
  filesColumn->addWidget(body_, 1);
  pages_->addWidget(files);

  root_ = new QWidget(body_);
  rootColumn_ = new QVBoxLayout(root_);
  rootColumn_->setContentsMargins(0, 0, 0, 0);
  rootColumn_->setSpacing(0);
  selectionBar_ = new QWidget(root_);
  auto* barOuter = new QVBoxLayout(selectionBar_);
  barOuter->setContentsMargins(16, 8, 16, 4);
  auto* card = new brenk::AppCard(selectionBar_);
  card->setObjectName(QStringLiteral("filesSelectionBar"));
  card->setPadding(QMargins(12, 8, 12, 8));
  auto* barRow = new QHBoxLayout;
  selectionLabel_ = new QLabel(card);
  selectionLabel_->setObjectName(QStringLiteral("filesSelectionText"));
  selectionLabel_->setWordWrap(true);
  barRow->addWidget(selectionLabel_, 1);
  auto* clear = new QPushButton(QStringLiteral("Clear"), card);
  clear->setObjectName(QStringLiteral("filesSelectionClear"));
  clear->setFlat(true);
  connect(clear, &QPushButton::clicked, this, &GlobalFilesScreen::clearSelection);
  barRow->addWidget(clear);
  auto* share = pageButton(QStringLiteral("Share"), "filled", FilesGlyph::share, card);
  share->setObjectName(QStringLiteral("filesSelectionShare"));
  connect(share, &QPushButton::clicked, this, &GlobalFilesScreen::showBatchShareDialog);
  barRow->addWidget(share);
  card->contentLayout()->addLayout(barRow);
  barOuter->addWidget(card);
  rootColumn_->addWidget(selectionBar_);
  rootStates_ = new QStackedWidget(root_);
  // The tile view stays at index 0 of rootStates_. Spinners, messages and empty states go to index
  // 1, and refreshSelectionBar takes index 0 to mean that tiles are on show.
  tiles_ = new LibraryTileView(rootStates_);
  tiles_->setObjectName(QStringLiteral("rootTiles"));
  rootStates_->addWidget(tiles_);
  rootColumn_->addWidget(rootStates_, 1);
  pagerSlot_ = new QVBoxLayout;
  rootColumn_->addLayout(pagerSlot_);
  body_->addWidget(root_);
  new UploadOverlay(body_);

  // The callbacks capture the page directly, which works because tiles_ is a widget below it and
  // is destroyed along with it.
  LibraryTileActions actions;
  actions.openFolder = [this](const FolderItem& folder) { openFolder(folder); };
  actions.deleteFolder = [this](const FolderItem& folder) { deleteFolder(folder); };
  actions.selectFolder = [this](const QString& path, bool selected) { setFolderSelected(path, selected); };
  actions.tapFile = [this](const brenk::AssessmentFile& file) { openLibraryFilePreview(*container_, file); };
  actions.downloadFile = [this](const brenk::AssessmentFile& file) { downloadLibraryFile(this, file); };
  actions.shareFile = [this](const brenk::AssessmentFile& file) { showShareDialog(file); };
  actions.deleteFile = [this](const brenk::AssessmentFile& file) { deleteFile(file); };
  actions.selectFile = [this](const QString& id, bool selected) { setFileSelected(id, selected); };
  tiles_->setActions(std::move(actions));
  // Every share opens its dialog; a change there reloads the library.
  connect(this, &GlobalFilesScreen::shareRequested, this, [this](QList<brenk::AssessmentFile> files, bool canManage) {
    // The files are copied into shared pointers because the dialog goes on after this signal call
    // has returned, while the list passed in does not.
    SharedFiles shared;
    for (const brenk::AssessmentFile& file : files) shared << std::make_shared<brenk::AssessmentFile>(file);
    brenk::ProviderContainer* holders = container_;
    // Captures the container and not the page, so raising the counter does not depend on the page
    // still being there.
    const auto changed = [holders] { raiseChangeCounter(*holders, userFilesVersionProvider); };
    // One file that comes from a batch action still gets the batch dialog and its wording. The
    // flag can be read here because the emit is a direct call and the sender resets it afterwards;
    // through a queued connection it would already be false.
    if (shared.size() == 1 && !batchSharing_) {
      brenk::spawn(showAssessmentFileShareDialog(this, *container_, canManage, shared.first(), changed));
    } else {
      brenk::spawn(showAssessmentFileBatchShareDialog(this, *container_, canManage, shared, changed));
    }
  });

  // The icons are drawn in the colour of the current theme, so they have to be made again when the
  // theme changes.
  const auto restyle = [this] {
    const auto& colors = brenk::currentTheme().colorScheme;
    tabBar_->setTabIcon(0, brenk::iconFontIcon(brenk::IconGlyph::folder, colors.onSurface, 18));
    tabBar_->setTabIcon(1, brenk::iconFontIcon(FilesGlyph::chat, colors.onSurface, 18));
  };
  restyle();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, restyle);

  connect(toolbar_, &FilesToolbar::backPressed, this, &GlobalFilesScreen::goBack);
  connect(toolbar_, &FilesToolbar::searchEdited, this, &GlobalFilesScreen::onSearchChanged);
  connect(toolbar_, &FilesToolbar::clearPressed, this, &GlobalFilesScreen::clearSearch);
  connect(toolbar_, &FilesToolbar::newFolderPressed, this, &GlobalFilesScreen::createFolder);
  connect(toolbar_, &FilesToolbar::uploadPressed, this, &GlobalFilesScreen::onUploadPressed);
  connect(toolbar_, &FilesToolbar::deleteFolderPressed, this, [this] {
    if (currentFolder_) deleteFolder(*currentFolder_);
  });

  // The listeners follow the widgets because their callbacks use tiles_, selectionBar_,
  // rootStates_ and toolbar_. A list that failed or has not arrived leaves allFiles_ empty and
  // allFilesLoaded_ false, which hides the selection bar: without the files, a selected folder
  // cannot be resolved to its contents.
  filesSubscription_ = container.listen(
      userFilesProvider, this,
      [this](const brenk::AsyncValue<QList<brenk::AssessmentFile>>& value) {
        allFilesLoaded_ = value.hasValue() && !value.hasError();
        allFiles_ = allFilesLoaded_ ? value.value() : QList<brenk::AssessmentFile>();
        refreshSelectionBar();
      },
      true);
  // A new query can change which provider feeds the root, so it goes through showRoot. A new view
  // mode needs no more than an update of the views that exist.
  querySubscription_ = container.listen(globalFilesSearchQueryProvider, this, [this](const QString&) { showRoot(); });
  modeSubscription_ = container.listen(filesViewModeProvider, this, [this](FilesViewMode) { rebuildBody(); });
  showRoot();
  applyLayout();
}

GlobalFilesScreen::~GlobalFilesScreen() {
  // The open folder is also kept in a shared provider, which would go on naming it after the page
  // is gone. Cancelling the debouncer drops an edit that is still waiting.
  chatHost_.deactivate();
  searchDebounce_->cancel();
  container_->set(currentFilesFolderProvider, std::nullopt);
}

// ---- layout and chat

void GlobalFilesScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleChatSync();
}

void GlobalFilesScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimised window hides the page too; it stays the page on show.
  if (event->spontaneous()) return;
  chatHost_.deactivate();
}

void GlobalFilesScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
  scheduleChatSync();
}

void GlobalFilesScreen::applyLayout() {
  // The width is that of the window and not of this widget, so whatever stands beside the page
  // does not affect the choice of layout.
  narrow_ = isMobileWidth(window()->width());
  tabBar_->setVisible(narrow_);
  // The wide layout hides the tab bar, so a page left on Chat is switched back to Files; without
  // the bar the user could not do it.
  if (!narrow_ && tabBar_->currentIndex() != 0) tabBar_->setCurrentIndex(0);
  // Compact tiles have their own limit, tested apart from isMobileWidth: 599 is compact and 600 is
  // not. An open folder has a tile view of its own and needs the same value.
  tiles_->setCompact(window()->width() < 600);
  if (folderContent_) folderContent_->tiles()->setCompact(window()->width() < 600);
}

// Publishes after the frame, once per turn however many changes it saw.
void GlobalFilesScreen::scheduleChatSync() {
  if (chatSyncScheduled_) return;
  chatSyncScheduled_ = true;
  QPointer<GlobalFilesScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // Cleared before the sync, so a change that happens during it can schedule another one.
    self->chatSyncScheduled_ = false;
    self->syncChat();
  });
}

void GlobalFilesScreen::syncChat() {
  // A sync queued just before the page was hidden runs after hideEvent has deactivated the host.
  // Without this test it would bring the chat back for a hidden page.
  if (!isVisible()) return;
  chatHost_.sync(filesChatAdapter(), isMobileWidth(window()->width()));
}

// ---- root view, search results and the folder view

void GlobalFilesScreen::rebuildBody() {
  const FilesViewMode mode = container_->read(filesViewModeProvider);
  tiles_->setViewModeOf(mode);
  // A folder view that already exists is given the new path and mode and is not rebuilt, so this
  // can be called after any change of folder or mode. When no folder is open, the view is taken
  // off the stack and deleted later, which lets a handler still running inside it finish.
  if (currentFolder_) {
    if (!folderContent_) {
      folderContent_ = new CustomFolderContent(*container_, currentFolder_->path, mode, body_);
      connect(folderContent_, &CustomFolderContent::shareRequested, this,
              [this](QList<brenk::AssessmentFile> files, bool batch) {
                bool canManage = true;
                // One file the user may not manage makes the whole selection read-only: true,
                // false, true gives false.
                for (const brenk::AssessmentFile& file : files) canManage = canManage && canManageAssessmentFile(file, *container_);
                // Set for the duration of the emit. Left on, it would turn the next share of a
                // single file into a batch.
                batchSharing_ = batch;
                emit shareRequested(files, canManage);
                batchSharing_ = false;
              });
      body_->addWidget(folderContent_);
    } else {
      folderContent_->setFolder(currentFolder_->path, mode);
    }
    folderContent_->tiles()->setCompact(window()->width() < 600);
    body_->setCurrentWidget(folderContent_);
  } else {
    if (folderContent_) {
      body_->removeWidget(folderContent_);
      folderContent_->deleteLater();
      folderContent_ = nullptr;
    }
    body_->setCurrentWidget(root_);
  }
  toolbar_->setFolder(currentFolder_ ? std::optional<QString>(currentFolder_->path) : std::nullopt);
}

void GlobalFilesScreen::showRoot() {
  // With a query the root lists matching files, without one it lists folders. Both kinds use the
  // same tile view, so the subtitles and the grid's proportions are set for the kind about to
  // arrive, and rootSubscription_ is overwritten so that one slot feeds the root.
  const bool searching = !container_->read(globalFilesSearchQueryProvider).isEmpty();
  tiles_->tileModel()->setFileSubtitles(searching);
  tiles_->setGridAspect(searching ? 0.78 : 0.85);
  if (searching) {
    rootSubscription_ = container_->listen(
        sortedPaginatedUserFilesProvider, this,
        [this](const brenk::AsyncValue<PaginatedFiles>& value) { showSearch(value); }, true);
  } else {
    rootSubscription_ = container_->listen(
        sortedPaginatedFoldersProvider, this,
        [this](const brenk::AsyncValue<PaginatedFolders>& value) { showFolders(value); }, true);
  }
  // An open folder stays in front while the root behind it changes, because rebuildBody looks at
  // currentFolder_ and not at the query.
  rebuildBody();
}

void GlobalFilesScreen::setRootState(QWidget* state) {
  // The permanent tile view is the one widget left after this loop. Taking a widget off the stack
  // does not delete it, and the deletion waits for the event loop because a button inside the old
  // state may be what led here.
  while (rootStates_->count() > 1) {
    QWidget* old = rootStates_->widget(1);
    rootStates_->removeWidget(old);
    old->deleteLater();
  }
  if (pagination_) delete pagination_.data();
  // No state means the tiles. The index has to change before refreshSelectionBar, which shows the
  // bar at index 0 and hides it otherwise.
  if (!state) {
    rootStates_->setCurrentIndex(0);
    refreshSelectionBar();
    return;
  }
  rootStates_->addWidget(state);
  rootStates_->setCurrentIndex(1);
  // Nothing selectable is visible under a spinner or a message, so the bar is hidden. The
  // selection itself is kept for when the tiles return.
  selectionBar_->setVisible(false);
}

void GlobalFilesScreen::showFolders(const brenk::AsyncValue<PaginatedFolders>& value) {
  brenk::ProviderContainer* holders = container_;
  const auto retry = [holders] { holders->invalidate(userFilesProvider); };
  // The error is tested before the value, so a failed reload shows its message even if an earlier
  // value is still held. Retry invalidates the full file list, not the paginated provider this
  // value came from.
  if (value.hasError()) return setRootState(makeFilesMessage(QStringLiteral("Failed to load folders: ") + value.errorText(), retry, rootStates_));
  if (!value.hasValue()) return setRootState(makeFilesSpinner(rootStates_));
  const PaginatedFolders page = value.value();
  // The total is tested and not the items of this page, so the empty state means that there are no
  // folders at all.
  if (page.totalCount == 0) {
    return setRootState(makeFilesEmptyState(brenk::IconGlyph::folder, QStringLiteral("No folders yet"),
                                            QStringLiteral("Create a folder to organize your files."),
                                            QStringLiteral("Create Folder"), FilesGlyph::createFolder, true,
                                            [this] { createFolder(); }, rootStates_));
  }
  QList<LibraryTile> tiles;
  for (const FolderItem& folder : page.items) tiles << LibraryTile::ofFolder(folder);
  tiles_->tileModel()->setTiles(std::move(tiles));
  // showPagination has to come after this call, which removes the bar of the previous page; in the
  // other order the new bar would be lost.
  setRootState(nullptr);
  showPagination(page.pageIndex, page.totalCount, folderPageProvider);
}

void GlobalFilesScreen::showSearch(const brenk::AsyncValue<PaginatedFiles>& value) {
  brenk::ProviderContainer* holders = container_;
  const auto retry = [holders] { holders->invalidate(userFilesProvider); };
  if (value.hasError()) return setRootState(makeFilesMessage(QStringLiteral("Failed to load files: ") + value.errorText(), retry, rootStates_));
  if (!value.hasValue()) return setRootState(makeFilesSpinner(rootStates_));
  const PaginatedFiles page = value.value();
  if (page.totalCount == 0) {
    const QString query = container_->read(globalFilesSearchQueryProvider);
    return setRootState(makeFilesEmptyState(FilesGlyph::searchOff, QStringLiteral("No matching files"),
                                            QStringLiteral("No files matched \"%1\".").arg(query), QString(), 0, false,
                                            {}, rootStates_));
  }
  QList<LibraryTile> tiles;
  for (const brenk::AssessmentFile& file : page.items) tiles << LibraryTile::ofFile(file);
  tiles_->tileModel()->setTiles(std::move(tiles));
  setRootState(nullptr);
  // Search results count their pages in customFilesPageProvider, apart from the folders' number,
  // which is why resetPages sets both to 0.
  showPagination(page.pageIndex, page.totalCount, customFilesPageProvider);
}

// The bar under the list, only with more than one page; Previous and Next move `pageNumber`.
void GlobalFilesScreen::showPagination(int pageIndex, int totalCount, const brenk::SettableProvider<int>& pageNumber) {
  // Rounds up: if the page size were 20, 41 items would give (41 + 19) / 20 = 3 pages and 40 items
  // would give 2.
  const int pages = (totalCount + kFilesPageSize - 1) / kFilesPageSize;
  if (pages <= 1) return;
  brenk::ProviderContainer* holders = container_;
  // The bar's callbacks keep this address after the call returns, so pageNumber must be a provider
  // that outlives the bar, not a temporary. They read the current number at each press and do not
  // rely on the pageIndex passed in here.
  const brenk::SettableProvider<int>* number = &pageNumber;
  pagination_ = new PaginationBar(
      pageIndex, pages, totalCount, kFilesPageSize, [holders, number] { holders->set(*number, holders->read(*number) - 1); },
      [holders, number] { holders->set(*number, holders->read(*number) + 1); }, root_);
  pagerSlot_->addWidget(pagination_);
}

void GlobalFilesScreen::openFolder(const FolderItem& folder) {
  // The same number pages the search results, so it is reset before the folder changes; index 2 of
  // a search would otherwise carry over. The provider receives the normalized path, while
  // currentFolder_ keeps the folder as it was given.
  container_->set(customFilesPageProvider, 0);
  container_->set(currentFilesFolderProvider, std::optional<QString>(normalizeFolderPath(folder.path)));
  currentFolder_ = folder;
  rebuildBody();
}

void GlobalFilesScreen::goBack() {
  container_->set(customFilesPageProvider, 0);
  container_->set(currentFilesFolderProvider, std::nullopt);
  // rebuildBody chooses the view by currentFolder_, so it has to be empty before that call.
  currentFolder_.reset();
  rebuildBody();
}

void GlobalFilesScreen::resetPages() {
  container_->set(folderPageProvider, 0);
  container_->set(customFilesPageProvider, 0);
}

void GlobalFilesScreen::onSearchChanged(const QString& text) {
  QPointer<GlobalFilesScreen> self(this);
  // The page can be closed or hidden when the delay ends, and the edit is then dropped. Setting
  // the query reaches showRoot through its listener. The page numbers return to 0 because page 4
  // of the old results may not exist in the new ones.
  searchDebounce_->schedule([self, text] {
    if (!self || !self->isVisible()) return;
    self->container_->set(globalFilesSearchQueryProvider, text.trimmed());
    self->resetPages();
  });
}

void GlobalFilesScreen::clearSearch() {
  // A waiting edit is cancelled first, or it would put the old text back after the query is
  // emptied. The field's signals are blocked while it is cleared, so that clearing does not count
  // as an edit and schedule another search.
  searchDebounce_->cancel();
  toolbar_->searchField()->blockSignals(true);
  toolbar_->searchField()->clear();
  toolbar_->searchField()->blockSignals(false);
  container_->set(globalFilesSearchQueryProvider, QString());
  resetPages();
  toolbar_->setFolder(currentFolder_ ? std::optional<QString>(currentFolder_->path) : std::nullopt);
}

// ---- selection

void GlobalFilesScreen::setFileSelected(const QString& id, bool selected) {
  // Removing first keeps an id in the list once, however often it is reported as selected. The
  // count in selectionText relies on that.
  selectedFileIds_.removeAll(id);
  if (selected) selectedFileIds_ << id;
  refreshSelectionBar();
}

void GlobalFilesScreen::setFolderSelected(const QString& path, bool selected) {
  // Paths are stored in normalized form, so two spellings of one folder that normalize alike count
  // once. A path that normalizes to nothing cannot be selected.
  const QString normalized = normalizeFolderPath(path);
  if (normalized.isEmpty()) return;
  selectedFolderPaths_.removeAll(normalized);
  if (selected) selectedFolderPaths_ << normalized;
  refreshSelectionBar();
}

void GlobalFilesScreen::clearSelection() {
  selectedFileIds_.clear();
  selectedFolderPaths_.clear();
  refreshSelectionBar();
}

QList<brenk::AssessmentFile> GlobalFilesScreen::resolvedSelection() const {
  return resolveSelectedFiles(allFiles_, selectedFileIds_, selectedFolderPaths_);
}

QString GlobalFilesScreen::selectionText() const {
  // The first number counts the picks and the second the files they resolve to. Two files and one
  // folder are 3 picks, however many files the folder holds.
  return selectionSummaryText(int(selectedFileIds_.size() + selectedFolderPaths_.size()), int(resolvedSelection().size()));
}

void GlobalFilesScreen::refreshSelectionBar() {
  tiles_->tileModel()->setSelection(selectedFileIds_, selectedFolderPaths_);
  const bool any = !selectedFileIds_.isEmpty() || !selectedFolderPaths_.isEmpty();
  // The bar needs a selection, a loaded file list and the tiles on show. The tile model gets the
  // selection in any case, so the marks are right when the bar comes back.
  selectionBar_->setVisible(any && allFilesLoaded_ && rootStates_->currentIndex() == 0);
  selectionLabel_->setText(selectionText());
}

void GlobalFilesScreen::showBatchShareDialog() {
  const QList<brenk::AssessmentFile> files = resolvedSelection();
  // A selection can be present and still resolve to no file, for example when the chosen files
  // have been deleted since.
  if (files.isEmpty()) {
    showWarningToast(this, QStringLiteral("Select at least one file or folder to share."));
    return;
  }
  bool canManage = true;
  for (const brenk::AssessmentFile& file : files) canManage = canManage && canManageAssessmentFile(file, *container_);
  batchSharing_ = true;
  emit shareRequested(files, canManage);
  batchSharing_ = false;
}

void GlobalFilesScreen::showShareDialog(const brenk::AssessmentFile& file) {
  // batchSharing_ is left false, which together with a list of one leads to the dialog for a
  // single file.
  emit shareRequested({file}, canManageAssessmentFile(file, *container_));
}

// ---- file operations

void GlobalFilesScreen::setUploading(bool uploading) {
  uploading_ = uploading;
  toolbar_->setUploading(uploading);
}

void GlobalFilesScreen::createFolder() {
  // The lambda captures nothing and takes what it needs as parameters. A coroutine keeps its
  // parameters in its own frame, while captures live in the lambda object, which is gone after
  // this statement although the coroutine is still waiting. The other spawned lambdas in this
  // class keep to the same rule.
  brenk::spawn([](QPointer<GlobalFilesScreen> self) -> QCoro::Task<> {
    const std::optional<QString> name = co_await askNewFolderName(self);
    if (!self || !name || name->isEmpty() || !self->isVisible()) co_return;
    // No request is sent here. The name is opened as a folder with nothing in it, and an upload
    // started from there carries the path to the service.
    self->openFolder(FolderItem{*name, 0, std::nullopt});
  }(QPointer<GlobalFilesScreen>(this)));
}

void GlobalFilesScreen::onUploadPressed() {
  if (currentFolder_) return pickAndUploadFiles(currentFolder_->path);
  QStringList paths;
  const brenk::AsyncValue<QList<FolderItem>> folders = container_->read(foldersProvider);
  // Folders that are still loading or failed to load cost no more than the suggestions; a
  // destination can still be typed.
  if (folders.hasValue() && !folders.hasError()) {
    for (const FolderItem& folder : folders.value()) paths << folder.path;
  }
  brenk::spawn([](QPointer<GlobalFilesScreen> self, QStringList paths) -> QCoro::Task<> {
    const std::optional<QString> folder = co_await askUploadFolder(self, paths);
    // A cancelled dialog gives no value. Blank text needs no test, because the upload dialog does
    // not close on it.
    if (!self || !folder || !self->isVisible()) co_return;
    self->pickAndUploadFiles(folder->trimmed());
  }(QPointer<GlobalFilesScreen>(this), paths));
}

void GlobalFilesScreen::pickAndUploadFiles(QString folder) {
  brenk::spawn([](QPointer<GlobalFilesScreen> self, brenk::ProviderContainer* holders, QString folder) -> QCoro::Task<> {
    std::optional<QList<brenk::PickedFile>> picked =
        co_await brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::any, std::nullopt, true, true);
    if (!self || !picked || picked->isEmpty()) co_return;
    self->setUploading(true);
    UploadBatchOutcome outcome;
    // Failures of single files are counted inside uploadLibraryFiles. What arrives here comes from
    // outside its loop, such as getting the HTTP client, and the uploading state has to end on
    // that path too or the toolbar would stay in it.
    try {
      outcome = co_await uploadLibraryFiles(*holders, *picked, folder, QStringLiteral("[GlobalFiles] Error uploading"));
    } catch (...) {
      if (self) self->setUploading(false);
      throw;
    }
    // Raised before the page is checked, so the library learns of the new files even if this page
    // was closed during the upload. The container is held by a plain pointer and has to outlive
    // the coroutine.
    raiseChangeCounter(*holders, userFilesVersionProvider);
    if (!self) co_return;
    self->setUploading(false);
    if (self->isVisible()) reportUploadOutcome(self, outcome);
  }(QPointer<GlobalFilesScreen>(this), container_, std::move(folder)));
}

void GlobalFilesScreen::deleteFile(const brenk::AssessmentFile& file) {
  brenk::spawn([](QPointer<GlobalFilesScreen> self, brenk::ProviderContainer* holders, brenk::AssessmentFile file) -> QCoro::Task<> {
    QCoro::Task<bool> asking = DialogUtils::confirm(
        self, QStringLiteral("Delete File"),
        QStringLiteral("Are you sure you want to delete \"%1\"?").arg(libraryDisplayName(file)), QStringLiteral("Delete"),
        brenk::IconGlyph::deleteIcon);
    const bool confirmed = co_await std::move(asking);
    // Declining, or leaving the page while the question is open, deletes nothing. Past this point
    // the deletion goes ahead even if the page is closed, and just the toasts depend on it.
    if (!confirmed || !self || !self->isVisible()) co_return;
    try {
      const QString token = co_await currentAccessToken(*holders);
      // Status 0 stands for no reply. An exception from the request is logged and leaves it at 0,
      // which deletionActed rejects, so it ends like a refusal by the service. The outer handler
      // covers other failures, such as getting the token.
      int status = 0;
      try {
        status = co_await deleteUserFileDirect(file.id, token);
      } catch (const std::exception& error) {
        brenk::logError(QStringLiteral("[GlobalFiles] Failed to delete file %1: %2").arg(file.id, brenk::errorText(error)));
      }
      if (!deletionActed(status)) {
        if (self && self->isVisible()) {
          showErrorToast(self, QStringLiteral("Failed to delete file: Exception: Server failed to delete file"));
        }
        co_return;
      }
      raiseChangeCounter(*holders, userFilesVersionProvider);
      if (self && self->isVisible()) showInfoToast(self, QStringLiteral("File deleted."));
    } catch (const std::exception& error) {
      if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Failed to delete file: ") + brenk::errorText(error));
    }
  }(QPointer<GlobalFilesScreen>(this), container_, file));
}

void GlobalFilesScreen::deleteFolder(const FolderItem& folder) {
  brenk::spawn([](QPointer<GlobalFilesScreen> self, brenk::ProviderContainer* holders, FolderItem folder) -> QCoro::Task<> {
    QCoro::Task<bool> asking = DialogUtils::confirm(
        self, QStringLiteral("Delete Folder"),
        QStringLiteral("Are you sure you want to delete \"%1\" and all its contents? This cannot be undone.").arg(folder.path),
        QStringLiteral("Delete"), brenk::IconGlyph::deleteIcon);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || !self->isVisible()) co_return;
    try {
      // The contents are asked from the service at the time of deletion and not taken from
      // allFiles_, which may be older or not loaded.
      const QList<brenk::AssessmentFile> files = co_await fetchFolderFiles(*holders, folder.path);
      const QString token = co_await currentAccessToken(*holders);
      int failed = 0;
      // The files are deleted one after the other, and a failure does not stop the rest. With
      // replies of 204, 204, 500, none and 204, failed ends at 2 and the toast says 2 of 5. A
      // folder without files skips the loop and is reported as deleted.
      for (const brenk::AssessmentFile& file : files) {
        int status = 0;
        try {
          status = co_await deleteUserFileDirect(file.id, token);
        } catch (const std::exception& error) {
          brenk::logError(QStringLiteral("[GlobalFiles] Failed to delete file %1: %2").arg(file.id, brenk::errorText(error)));
        }
        if (!deletionActed(status)) ++failed;
      }
      if (!self) co_return;
      // Deleting from the root leaves the view where it is. If the deleted folder is the one on
      // show, it has to be closed, or the page would stay inside it.
      if (self->currentFolder_ && self->currentFolder_->path == folder.path) self->goBack();
      raiseChangeCounter(*holders, userFilesVersionProvider);
      // The folder page on show may have disappeared along with its last folder, so the list
      // starts again from the first page.
      holders->set(folderPageProvider, 0);
      if (!self->isVisible()) co_return;
      if (failed > 0) {
        showErrorToast(self, QStringLiteral("Failed to delete folder: %1 of %2 files could not be deleted").arg(failed).arg(files.size()));
      } else {
        showInfoToast(self, QStringLiteral("Folder \"%1\" deleted.").arg(folder.path));
      }
    } catch (const std::exception& error) {
      if (self && self->isVisible()) showErrorToast(self, QStringLiteral("Failed to delete folder: ") + brenk::errorText(error));
    }
  }(QPointer<GlobalFilesScreen>(this), container_, folder));
}

}  // namespace kestrova
