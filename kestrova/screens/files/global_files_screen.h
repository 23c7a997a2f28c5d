#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/router/route_table.h"
#include "kestrova/screens/files/custom_folder_content.h"
#include "kestrova/screens/files/widgets/pagination_bar.h"
#include "kestrova/services/providers/user_files_providers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QPushButton;
class QVBoxLayout;

namespace brenk {
class FloatingChatPanel;
}

namespace kestrova {

class Debouncer;
class FilesToolbar;
class LibraryTileView;

// The "/files" page: the user's library. At the root its folders, sorted and a page of 100 at a
// time, or, while a search is typed, the matching files of every folder; an open folder hands the
// body to the folder view. A selection of files and folders is shared at once. While the page is
// on show and the window is not of mobile width it publishes the files assistant for the shell;
// narrow windows get a "Chat" tab instead.
class GlobalFilesScreen : public QWidget {
  Q_OBJECT

 public:
  GlobalFilesScreen(brenk::ProviderContainer& container, const RouteMatch& match, QWidget* parent = nullptr);
  ~GlobalFilesScreen() override;

  const brenk::GlobalChatHost& chatHost() const { return chatHost_; }

  // The state the tests read.
  std::optional<FolderItem> currentFolder() const { return currentFolder_; }
  const QStringList& selectedFileIds() const { return selectedFileIds_; }
  const QStringList& selectedFolderPaths() const { return selectedFolderPaths_; }
  QString selectionText() const;
  QList<brenk::AssessmentFile> resolvedSelection() const;
  LibraryTileView* rootTiles() const { return tiles_; }
  CustomFolderContent* folderContent() const { return folderContent_; }
  PaginationBar* paginationBar() const { return pagination_; }
  FilesToolbar* toolbar() const { return toolbar_; }
  Debouncer& searchDebouncer() const { return *searchDebounce_; }
  bool isNarrowLayout() const { return narrow_; }
  bool isUploading() const { return uploading_; }

  void openFolder(const FolderItem& folder);
  void goBack();
  void onSearchChanged(const QString& text);
  void clearSearch();
  void setFileSelected(const QString& id, bool selected);
  void setFolderSelected(const QString& path, bool selected);
  void clearSelection();
  void createFolder();
  void onUploadPressed();
  void pickAndUploadFiles(QString folder);
  void deleteFile(const brenk::AssessmentFile& file);
  void deleteFolder(const FolderItem& folder);
  void showBatchShareDialog();
  void showShareDialog(const brenk::AssessmentFile& file);

 signals:
  // A share of these files was asked for (one file, or the resolved selection).
  void shareRequested(QList<brenk::AssessmentFile> files, bool canManage);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleChatSync();
  void syncChat();
  void applyLayout();
  void rebuildBody();
  void showRoot();
  void showFolders(const brenk::AsyncValue<PaginatedFolders>& value);
  void showSearch(const brenk::AsyncValue<PaginatedFiles>& value);
  void setRootState(QWidget* state);
  void showPagination(int pageIndex, int totalCount, const brenk::SettableProvider<int>& pageNumber);
  void refreshSelectionBar();
  void setUploading(bool uploading);
  void resetPages();

  brenk::ProviderContainer* container_;
  brenk::GlobalChatHost chatHost_;
  bool chatSyncScheduled_ = false;
  bool narrow_ = false;
  std::optional<FolderItem> currentFolder_;
  bool uploading_ = false;
  bool batchSharing_ = false;  // the share asked for now is of a selection
  QStringList selectedFileIds_;
  QStringList selectedFolderPaths_;
  std::unique_ptr<Debouncer> searchDebounce_;
  QList<brenk::AssessmentFile> allFiles_;
  bool allFilesLoaded_ = false;

  QStackedWidget* pages_;
  QTabBar* tabBar_;
  QPointer<brenk::FloatingChatPanel> chatPanel_;
  FilesToolbar* toolbar_;
  QStackedWidget* body_;
  QWidget* root_;
  QVBoxLayout* rootColumn_;
  QWidget* selectionBar_;
  QLabel* selectionLabel_;
  LibraryTileView* tiles_;
  QStackedWidget* rootStates_;
  QVBoxLayout* pagerSlot_;
  QPointer<PaginationBar> pagination_;
  QPointer<CustomFolderContent> folderContent_;
  brenk::ProviderSubscription rootSubscription_;
  brenk::ProviderSubscription filesSubscription_;
  brenk::ProviderSubscription settingsSubscription_;
  brenk::ProviderSubscription querySubscription_;
  brenk::ProviderSubscription modeSubscription_;
};

}  // namespace kestrova
