#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"
#include "kestrova/screens/files/widgets/pagination_bar.h"
#include "kestrova/services/providers/user_files_providers.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kestrova {

class LibraryTileView;
class UploadOverlay;

// The files of one custom folder of the library, a page at a time in the library's layout, with
// a selection to share, uploads by picker or by dropping local files, and per file the preview,
// download, share and delete.
class CustomFolderContent final : public QWidget {
  Q_OBJECT

 public:
  CustomFolderContent(brenk::ProviderContainer& container, QString folderPath, FilesViewMode mode,
                      QWidget* parent = nullptr);

  void setFolder(QString folderPath, FilesViewMode mode);
  const QString& folderPath() const { return folderPath_; }

  LibraryTileView* tiles() const { return tiles_; }
  PaginationBar* paginationBar() const { return pagination_; }
  QString selectionText() const;
  bool isUploading() const { return uploading_; }

  void pickAndUpload();
  void uploadDropped(QList<brenk::PickedFile> files, const QString& logPrefix);
  void deleteFile(const brenk::AssessmentFile& file);

 signals:
  // Files to share: the page's selection (`batch`, never empty) or one file's own share.
  void shareRequested(QList<brenk::AssessmentFile> files, bool batch);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void showPage(const brenk::AsyncValue<PaginatedFiles>& page);
  void refreshSelection();
  QList<brenk::AssessmentFile> selectedOnPage() const;
  void shareSelection();
  void setUploading(bool uploading);

  brenk::ProviderContainer* container_;
  QString folderPath_;
  FilesViewMode mode_;
  QStringList selected_;
  PaginatedFiles page_;
  bool uploading_ = false;
  QStackedWidget* stack_;
  QWidget* content_;
  QWidget* selectionBar_;
  QLabel* selectionLabel_;
  LibraryTileView* tiles_;
  QVBoxLayout* pagerSlot_;
  QPointer<PaginationBar> pagination_;
  UploadOverlay* overlay_;
  brenk::ProviderSubscription subscription_;
};

}  // namespace kestrova
