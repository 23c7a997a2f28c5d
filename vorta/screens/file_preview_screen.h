#pragma once

#include <QWidget>
#include <functional>

#include "brenk_common/navigation/screen_navigation.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/models/vorta_file_type.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace vorta {

class UnsupportedPreview;

// The viewer of a preview item's kind: PDF, image, Markdown (plain text too), Word, spreadsheet,
// or the unsupported view (audio and unknown kinds, and items without a stored object). The
// viewer is made once and keeps its content while the screen changes around it.
class FilePreviewBody : public QWidget {
  Q_OBJECT
 public:
  FilePreviewBody(const FilePreviewItem& item, std::function<void()> download, QWidget* parent = nullptr);
  VortaFileType kind() const { return kind_; }
  QWidget* viewer() const { return viewer_; }
  void setDownloading(bool downloading);

 private:
  VortaFileType kind_;
  QWidget* viewer_;
  UnsupportedPreview* unsupported_ = nullptr;
};

// One project file full-page: an app bar with "Back", the file's name and "Download" (enabled
// with a stored object while no download runs), over the viewer of the file's kind. A download
// saves the file through the save dialog and says "Saved <name>" or "Save failed: <error>".
class FilePreviewScreen : public QWidget {
  Q_OBJECT
 public:
  FilePreviewScreen(brenk::ScreenNavigation navigation, FilePreviewItem item, QWidget* parent = nullptr);

  void downloadFile();
  bool downloading() const { return downloading_; }
  const FilePreviewItem& item() const { return item_; }
  FilePreviewBody* body() const { return body_; }
  QToolButton* downloadButton() const { return download_; }

 private:
  void setDownloading(bool downloading);

  brenk::ScreenNavigation navigation_;
  FilePreviewItem item_;
  bool downloading_ = false;
  QStackedWidget* downloadFace_;
  QToolButton* download_;
  FilePreviewBody* body_;
};

}  // namespace vorta
