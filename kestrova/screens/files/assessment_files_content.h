#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kestrova {

class Debouncer;
class LibraryTileView;
class UploadOverlay;

// Everything uploaded to one assessment: its photos and its documents under two headers, with a
// search, uploads by picker or drop (pictures become photos, the rest documents), removal of a
// document from the assessment, deletion of a photo, download, preview and sharing.
class AssessmentFilesContent final : public QWidget {
  Q_OBJECT
 public:
  AssessmentFilesContent(brenk::ProviderContainer& container, brenk::Assessment assessment, QWidget* parent = nullptr);
  ~AssessmentFilesContent() override;

  void setAssessment(brenk::Assessment assessment);

  QLineEdit* searchField() const { return search_; }
  QPushButton* uploadButton() const { return upload_; }
  LibraryTileView* tiles() const { return tiles_; }
  Debouncer& searchDebouncer() const { return *debounce_; }
  bool isUploading() const { return uploading_; }

  void pickAndUpload();
  void uploadFiles(QList<brenk::PickedFile> files, bool dropped);
  void removeFile(const brenk::AssessmentFile& file);
  void deleteImage(const brenk::AssessmentImage& image);

 signals:
  // Sharing of a document was asked for, with whether the user may manage it.
  void shareRequested(brenk::AssessmentFile file, bool canManage);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void listen();
  void showData();
  void setUploading(bool uploading);
  void changed();

  brenk::ProviderContainer* container_;
  brenk::Assessment assessment_;
  bool uploading_ = false;
  std::unique_ptr<Debouncer> debounce_;
  QWidget* strip_;
  QLineEdit* search_;
  QToolButton* clear_;
  QPushButton* upload_;
  QStackedWidget* stack_;
  LibraryTileView* tiles_;
  UploadOverlay* overlay_;
  brenk::ProviderSubscription dataSubscription_;
  brenk::ProviderSubscription versionSubscription_;
};

// Installs the panel as the workspaces' files tab.
void installAssessmentFilesNeighbour();

}  // namespace kestrova
