#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/models/vorta_file_type.h"
#include "brenk_common/widgets/app_card.h"

class QToolButton;
class QVBoxLayout;

namespace vorta {

// One attached file: its kind's icon and name (a click previews it), "Download" (saved through
// the save dialog, told in "Saving …" and "Saved …" bars) and "Delete". A file without a stored
// object can be neither previewed nor downloaded.
class AttachmentTile : public QWidget {
  Q_OBJECT
 public:
  AttachmentTile(std::shared_ptr<brenk::AssessmentFile> file, brenk::ScreenNavigation navigation,
                 std::function<void()> onDelete, QWidget* parent = nullptr);
  bool isDownloading() const { return downloading_; }
  QToolButton* downloadButton() const { return download_; }
  // The kind's icon shown (the generic file icon without a stored object).
  char16_t iconGlyph() const { return glyph_; }
  void download();
  void openPreview();

 private:
  void setDownloading(bool downloading);

  std::shared_ptr<brenk::AssessmentFile> file_;
  brenk::ScreenNavigation navigation_;
  bool downloading_ = false;
  char16_t glyph_ = 0;
  QWidget* icon_ = nullptr;
  QWidget* ring_ = nullptr;
  QWidget* downloadRing_ = nullptr;
  QToolButton* download_ = nullptr;
};

// The files attached to one issue, as its attachment holder has them, with "Attach file" (one
// picked file, stored and registered; "Upload failed: …" when that fails).
class AttachmentSection : public brenk::AppCard {
  Q_OBJECT
 public:
  AttachmentSection(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString issueId,
                    QWidget* parent = nullptr);
  bool isUploading() const { return uploading_; }
  QToolButton* attachButton() const { return attach_; }
  QList<AttachmentTile*> tiles() const;
  void pickAndUpload();

 private:
  void showFiles();
  void setUploading(bool uploading);
  static QCoro::Task<> uploadPicked(QPointer<AttachmentSection> self, brenk::ProviderContainer* holders, QString issueId);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString issueId_;
  bool uploading_ = false;
  QVBoxLayout* list_ = nullptr;
  QToolButton* attach_ = nullptr;
  QWidget* ring_ = nullptr;
  brenk::ProviderSubscription files_;
};

// The icon of a stored object's kind (the generic file icon for none).
char16_t attachmentGlyph(const std::shared_ptr<brenk::S3Object>& object);

}  // namespace vorta
