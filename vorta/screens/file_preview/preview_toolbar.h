#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "vorta/models/file_preview_item.h"
#include "vorta/models/vorta_file_type.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorta {

// The bar at the top of every file viewer: the kind icon, the file's name (one line, cut with an
// ellipsis), the badge on a pill when there is one, then the viewer's own actions; on the surface
// colour with a 1 px bottom border.
class PreviewToolbar : public QWidget {
  Q_OBJECT
 public:
  PreviewToolbar(const FilePreviewItem& item, VortaFileType kind, std::optional<QString> badge, QWidget* parent = nullptr);
  VortaFileType kind() const { return kind_; }
  // The badge shown, empty when none.
  QString badgeText() const;
  void addAction(QWidget* action);
  void addSpacing(int pixels);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  VortaFileType kind_;
  QLabel* badge_ = nullptr;
  QHBoxLayout* row_;
};

// A solid pill on the highest surface container colour with the text in the small body style.
QLabel* previewPill(const QString& text, QWidget* parent);

// The zoom factor as a whole percentage, truncated: 1.234 gives "123%".
QString zoomPercentText(double zoom);

// "Zoom out", the percentage pill, "Zoom in" and "Fit" after 8 px of space on a toolbar
// (object names "zoom_out", "zoom_percent", "zoom_in", "zoom_fit").
struct PreviewZoomActions {
  QToolButton* zoomOut;
  QLabel* percent;
  QToolButton* zoomIn;
  QPushButton* fit;
};
PreviewZoomActions addPreviewZoomActions(PreviewToolbar* toolbar);

}  // namespace vorta
