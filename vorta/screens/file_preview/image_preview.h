#pragma once

#include <QWidget>

#include "brenk_common/widgets/viewer_load.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/screens/file_preview/preview_frame.h"

namespace brenk {
class ZoomableImageCanvas;
}

namespace vorta {

// An image file fitted into the area, panned by dragging and zoomed by gestures within 0.5 to 4;
// the zoom buttons step the shown percentage by 25 and set a pure scale (any panning dropped),
// "Fit" goes back to 100 %. Gestures leave the percentage as the buttons last set it.
class ImagePreview : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMinZoom = 0.5;
  static constexpr double kMaxZoom = 4.0;
  static constexpr double kZoomStep = 0.25;

  explicit ImagePreview(FilePreviewItem item, QWidget* parent = nullptr);

  void retry() { load(); }
  // The zoom clamped to 0.5 … 4: a pure scale about the top-left corner.
  void setZoom(double zoom);
  void zoomIn() { setZoom(zoom_ + kZoomStep); }
  void zoomOut() { setZoom(zoom_ - kZoomStep); }
  void fit();

  double zoom() const { return zoom_; }
  QString percentText() const;
  const PreviewFrame& frame() const { return frame_; }
  brenk::ZoomableImageCanvas* canvas() const { return canvas_; }

 signals:
  void loadFinished();

 private:
  void load();
  void showState();

  FilePreviewItem item_;
  double zoom_ = 1.0;
  brenk::ViewerLoad load_;
  PreviewFrame frame_;
  PreviewZoomActions zoomActions_;
  brenk::ZoomableImageCanvas* canvas_;
};

}  // namespace vorta
