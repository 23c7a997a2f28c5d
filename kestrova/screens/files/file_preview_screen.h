#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/files/file_viewer_item.h"

class QLabel;
class QToolButton;

namespace kestrova {

class FileViewer;

// One stored file full-screen above the shell, in the viewer of its type, with Back and Download.
class FilePreviewScreen final : public QWidget {
  Q_OBJECT
 public:
  FilePreviewScreen(brenk::ProviderContainer& container, FileViewerItem item, QString assessmentId,
                    QWidget* parent = nullptr);

  QString titleText() const;
  QToolButton* downloadButton() const { return download_; }
  FileViewer* viewer() const { return viewer_; }
  int currentPage() const { return page_; }
  void download();

 private:
  brenk::ProviderContainer* container_;
  FileViewerItem item_;
  QString assessmentId_;
  int page_ = 0;
  QLabel* title_;
  QToolButton* download_;
  FileViewer* viewer_;
};

}  // namespace kestrova
