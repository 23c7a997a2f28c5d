#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/providers/tender_assessment_state.h"
#include "kestrova/services/providers/user_files_providers.h"

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kestrova {

class LibraryFileListModel;
class LibraryFolderListModel;

// "Select Files": the folders of the user's files library, then one folder's files with a tick
// each. Only reads: it follows the library's holders (a reload updates the rows) and gives the
// chosen files in the folder's order. A choice never spans folders.
class FilePickerDialog : public QDialog {
  Q_OBJECT

 public:
  using PickedFile = PickedLibraryFile;

  explicit FilePickerDialog(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  ~FilePickerDialog() override;

  // The widget's own show() stays reachable beside the static one.
  using QDialog::show;
  // Opens the dialog modally over the context; the chosen files, or none when it is closed in
  // any other way than "Select".
  static QCoro::Task<std::optional<QList<PickedFile>>> show(QWidget* context);

  void openFolder(const FolderItem& folder);
  void goBack();
  void toggleKey(const QString& fileId);
  // The open folder's files now held whose ids are selected, in the folder's order.
  QList<PickedFile> confirmedSelection() const;

  const std::optional<FolderItem>& currentFolder() const { return currentFolder_; }
  const QSet<QString>& selectedKeys() const { return selectedKeys_; }
  const std::optional<QList<PickedFile>>& choice() const { return choice_; }
  QListView* folderList() const { return folderList_; }
  QListView* fileList() const { return fileList_; }
  QPushButton* selectButton() const { return select_; }
  QPushButton* cancelButton() const { return cancel_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* closeButton() const { return close_; }
  // The text shown in place of the list (an error or an empty folder), or "" while a list shows.
  QString stateText() const;

 private:
  void showFolders();
  void showFiles();
  void refreshHeader();

  brenk::ProviderContainer& container_;
  std::optional<FolderItem> currentFolder_;
  QSet<QString> selectedKeys_;
  std::optional<QList<PickedFile>> choice_;
  brenk::ProviderSubscription foldersHold_;
  brenk::ProviderSubscription filesHold_;

  QToolButton* back_ = nullptr;
  QToolButton* close_ = nullptr;
  QLabel* folderPath_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  QLabel* error_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyIcon_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QListView* folderList_ = nullptr;
  QListView* fileList_ = nullptr;
  LibraryFolderListModel* folders_ = nullptr;
  LibraryFileListModel* files_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* select_ = nullptr;
};

}  // namespace kestrova
