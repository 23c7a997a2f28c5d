#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/annotation.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/measurement/measurement_annotation_converter.h"

class QLabel;

namespace kestrova {

class MeasurementEditor;

// What the hosts of a photo's measurement view read of it.
class ImageMeasurementViewState {
 public:
  virtual ~ImageMeasurementViewState() = default;
  // The canvas's drawables with the photo's size and fitted rectangle; none before layout.
  virtual std::optional<MeasurementCanvasDrawables> getCurrentDrawables() const = 0;
  // The annotations for the assistant; none before layout and when nothing is drawn.
  virtual std::optional<QList<std::shared_ptr<brenk::Annotation>>> getAnnotationsForChat() const = 0;
  // Reads the saved measurements again, not from this run's copy.
  virtual void refresh() = 0;
};

// The handle through which a host reaches the measurement view it made (empty while there is none).
class ImageMeasurementViewKey {
 public:
  ImageMeasurementViewState* currentState() const;

 private:
  friend class ImageMeasurementView;
  friend class ImageMeasurementContent;
  QPointer<QWidget> view_;
};

// The Measure tab's view of one photo: the measurement editor on the photo's picture, saving to
// the photo's manual measurement result and reloading when the measurements change elsewhere.
class ImageMeasurementView : public QWidget, public ImageMeasurementViewState {
  Q_OBJECT
 public:
  // `unitSystem` is the assessment's ("imperial", "metric" or none, which counts as metric).
  ImageMeasurementView(brenk::ProviderContainer& container, brenk::AssessmentImage image, QString assessmentId,
                       std::optional<QString> unitSystem, ImageMeasurementViewKey& key, QWidget* parent = nullptr);
  ~ImageMeasurementView() override;

  std::optional<MeasurementCanvasDrawables> getCurrentDrawables() const override;
  std::optional<QList<std::shared_ptr<brenk::Annotation>>> getAnnotationsForChat() const override;
  void refresh() override;

  const brenk::AssessmentImage& image() const { return image_; }
  const QString& assessmentId() const { return assessmentId_; }
  MeasurementEditor& editor() const { return *editor_; }
  // Whether the photo's picture is shown (false while it loads or when it failed).
  bool hasPicture() const;

 private:
  void loadPicture();

  QPointer<brenk::ProviderContainer> container_;
  brenk::AssessmentImage image_;
  QString assessmentId_;
  MeasurementEditor* editor_ = nullptr;
  QLabel* status_ = nullptr;
  brenk::ProviderSubscription versionSubscription_;
};

}  // namespace kestrova
