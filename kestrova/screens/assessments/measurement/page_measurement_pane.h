#pragma once

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/measurement/drawing_scale.h"
#include "kestrova/services/measurement/pdf_page_measurement_subject.h"
#include "kestrova/services/shared/debouncer.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class DrawingScaleBar;
class MeasurementEditor;

// What one page (of a PDF, or an image file as its page 0) is measured on.
struct PageMeasurementOptions {
  QString assessmentId;
  QString fileId;
  qint64 pageNumber = 0;  // 1-based for a PDF, 0 for an image file
  int dpi = 0;            // 150 for a PDF page, 0 for an image file
  QImage image;           // the page rendered at `dpi`, or the image file's picture
  std::optional<QSizeF> pagePointSize;  // a PDF page's size in points; none for an image file
  std::optional<QString> unitSystem;
  // Offers "Detect scale" and runs it when the page has no saved scale.
  bool detectScale = false;
  Debouncer::Options saveDelay{std::chrono::milliseconds(1000)};
};

// The measurement editor on one page in the page's drawing scale: the scale line (sheet format,
// 1:N, detection) over the editor. The page's record is looked up first, so a saved scale
// applies before the saved shapes are drawn; a chosen or detected scale is kept on the record.
class PageMeasurementPane : public QWidget {
  Q_OBJECT
 public:
  PageMeasurementPane(brenk::ProviderContainer& container, PageMeasurementOptions options, QWidget* parent = nullptr);
  ~PageMeasurementPane() override;

  // None until the page's record was looked up.
  MeasurementEditor* editor() const { return editor_; }
  DrawingScaleBar* scaleBar() const { return scaleBar_; }
  // Opens the page's measurements with their line-item links (enabled once the editor is open).
  QToolButton* measurementsButton() const { return measurementsButton_; }
  void showPageAnnotations();
  const std::shared_ptr<PdfPageMeasurementSubject>& subject() const { return subject_; }
  const PageMeasurementOptions& options() const { return options_; }
  // The page's scale as it is applied now.
  const std::optional<DrawingScale>& drawingScale() const { return scale_; }
  // Metres per page pixel at `scale` (none: the sheet gives no size).
  std::optional<double> metresPerPixel(const DrawingScale& scale) const;
  bool isDetecting() const { return detecting_; }

  // Asks the service for the scale printed on the page; a later answer overtakes an earlier one.
  void detectScale();

 signals:
  void editorReady();
  void detectionFinished(bool succeeded);

 private:
  void openEditor();
  void applyScale(const std::optional<DrawingScale>& scale);
  void keepScale(const DrawingScale& scale, std::optional<int> confidence);

  QPointer<brenk::ProviderContainer> container_;
  PageMeasurementOptions options_;
  std::shared_ptr<PdfPageMeasurementSubject> subject_;
  QVBoxLayout* column_ = nullptr;
  DrawingScaleBar* scaleBar_ = nullptr;
  QToolButton* measurementsButton_ = nullptr;
  QLabel* status_ = nullptr;
  MeasurementEditor* editor_ = nullptr;
  std::optional<DrawingScale> scale_;
  quint64 detectionRequest_ = 0;
  bool detecting_ = false;
};

}  // namespace kestrova
