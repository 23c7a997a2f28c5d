#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/measurement/image_measurement_view.h"
#include "kestrova/services/shared/debouncer.h"

class QLabel;
class QVBoxLayout;

namespace kestrova {

class PageMeasurementPane;

// Measuring on an image file (a scanned plan, a photo kept as a file) as the file's page 0: the
// picture in a sheet format at 1:N, or with a reference line, saved on the page's record.
class ImageMeasurementContent : public QWidget, public ImageMeasurementViewState {
  Q_OBJECT
 public:
  // How long drawing rests before the page's measurements are saved.
  static constexpr std::chrono::milliseconds kSaveDelay{1000};

  ImageMeasurementContent(brenk::ProviderContainer& container, QString assessmentId, brenk::AssessmentFile file,
                          std::optional<QString> unitSystem, ImageMeasurementViewKey& key,
                          Debouncer::Options saveDelay = Debouncer::Options{kSaveDelay}, QWidget* parent = nullptr);
  ~ImageMeasurementContent() override;

  std::optional<MeasurementCanvasDrawables> getCurrentDrawables() const override;
  std::optional<QList<std::shared_ptr<brenk::Annotation>>> getAnnotationsForChat() const override;
  void refresh() override;

  // None while the picture loads or when it cannot be shown.
  PageMeasurementPane* pane() const { return pane_; }
  QString statusText() const;

 signals:
  void paneReady();

 private:
  void loadPicture();

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  brenk::AssessmentFile file_;
  std::optional<QString> unitSystem_;
  Debouncer::Options saveDelay_;
  QVBoxLayout* column_ = nullptr;
  QLabel* status_ = nullptr;
  PageMeasurementPane* pane_ = nullptr;
};

}  // namespace kestrova
