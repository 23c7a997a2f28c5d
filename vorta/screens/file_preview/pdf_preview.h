#pragma once

#include <QByteArray>
#include <QWidget>
#include <optional>

#include "brenk_common/widgets/viewer_load.h"
#include "vorta/models/file_preview_item.h"
#include "vorta/screens/file_preview/preview_frame.h"

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QTimer;
class QToolButton;

namespace vorta {

// A PDF file as scrolling pages: zoom buttons (steps of 25 % within 50 to 400 %, about the
// document point at the centre of the view), the percentage the page view shows (it follows
// every zoom, the buttons' and the view's own), "Fit" (100 %), and a page bar with "Page n of m"
// and chevrons. Page reports of the view are ignored for 500 ms after a chevron (its own
// scrolling passes other pages); requests before the document is ready are ignored.
class PdfPreview : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMinZoom = 0.5;
  static constexpr double kMaxZoom = 4.0;
  static constexpr double kZoomStep = 0.25;

  explicit PdfPreview(FilePreviewItem item, QWidget* parent = nullptr);
  ~PdfPreview() override;

  // Another file id loads again; the same id changes nothing.
  void setItem(FilePreviewItem item);
  void retry() { load(); }
  void goToPage(int index);
  void zoomIn();
  void zoomOut();
  void resetZoom();

  bool isReady() const;
  int pageIndex() const { return pageIndex_; }
  int pageCount() const { return pageCount_; }
  double zoom() const { return zoom_; }
  bool navigating() const { return navigating_; }
  QString pageText() const;
  QString percentText() const;
  const PreviewFrame& frame() const { return frame_; }
  QPdfView* pageView() const { return pageView_; }
  QWidget* pageBar() const { return pageBar_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  // Ends the navigating spell when it fires (single shot, 500 ms).
  QTimer* navigationTimer() const { return navigationTimer_; }

 signals:
  void loadFinished();

 private:
  void load();
  void openDocument(QByteArray bytes);
  void documentStatusChanged();
  void renderingFailed(const QString& error);
  void controllerChanged();
  void zoomAboutCentre(double target);
  void showState();
  void refreshPageBar();

  FilePreviewItem item_;
  std::optional<QByteArray> bytes_;
  int pageIndex_ = 0;
  int pageCount_ = 0;
  double zoom_ = 1.0;
  bool navigating_ = false;
  bool renderFailed_ = false;

  brenk::ViewerLoad load_;
  PreviewFrame frame_;
  PreviewZoomActions zoomActions_;
  QPdfDocument* document_;
  QBuffer* buffer_ = nullptr;
  QPdfView* pageView_;
  QWidget* pageBar_;
  QToolButton* previous_;
  QLabel* pageLabel_;
  QToolButton* next_;
  QTimer* navigationTimer_;
};

}  // namespace vorta
