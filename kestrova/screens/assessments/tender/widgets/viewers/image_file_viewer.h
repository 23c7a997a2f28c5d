#pragma once

#include <QImage>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/widgets/viewer_load.h"
#include "brenk_common/widgets/zoomable_image_canvas.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"
#include "kestrova/screens/files/file_viewer_item.h"

class QLabel;

namespace kestrova {

// Shows an image file with zoom buttons (50 to 400 % in steps of 25), panning and gesture zoom,
// the percentage and "Fit", and "Measure" when the host gives a measure action.
class ImageFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, picture, undecodable, error };
  static constexpr double kMinScale = brenk::ZoomableImageCanvas::kMinScale;
  static constexpr double kMaxScale = brenk::ZoomableImageCanvas::kMaxScale;
  static constexpr double kStep = 0.25;

  ImageFileViewer(FileViewerItem item, std::function<void()> onOpenMeasurement, QWidget* parent = nullptr);
  // Another item id loads again (the zoom stays); the same id changes nothing.
  void setItem(FileViewerItem item);
  void retry();
  void zoomIn();
  void zoomOut();
  void resetZoom();

  Shown shown() const { return shown_; }
  double scale() const { return scale_; }
  QString percentageText() const;
  std::optional<QString> errorText() const { return load_.error(); }
  brenk::ZoomableImageCanvas* canvas() const { return canvas_; }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }

 signals:
  void loadFinished();

 private:
  void load();
  void decode(const QByteArray& bytes);
  void updateTransform();
  void refresh();
  void buildToolbarActions();

  FileViewerItem item_;
  std::function<void()> onOpenMeasurement_;
  bool undecodable_ = false;
  double scale_ = 1.0;
  Shown shown_ = Shown::loading;

  brenk::ViewerLoad load_;
  ViewerPages pages_;
  QLabel* percentage_ = nullptr;
  QWidget* undecodablePage_;
  brenk::ZoomableImageCanvas* canvas_;
};

}  // namespace kestrova
