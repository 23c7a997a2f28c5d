#pragma once

#include <QWidget>
#include <functional>

#include "vorta/models/file_preview_item.h"
#include "vorta/models/vorta_file_type.h"

class QPushButton;
class QStackedWidget;

namespace vorta {

class PreviewToolbar;

// A file the preview cannot show: the kind icon, the name, "Preview not available for this file
// type" and a "Download" button (a progress ring while a download runs).
class UnsupportedPreview : public QWidget {
  Q_OBJECT
 public:
  UnsupportedPreview(const FilePreviewItem& item, VortaFileType kind, std::function<void()> download, QWidget* parent = nullptr);
  void setDownloading(bool downloading);
  QPushButton* downloadButton() const { return download_; }
  PreviewToolbar* toolbar() const { return toolbar_; }

 private:
  PreviewToolbar* toolbar_;
  QStackedWidget* downloadFace_;
  QPushButton* download_;
};

}  // namespace vorta
