#pragma once

#include <QString>
#include <optional>

#include "kestrova/screens/assessments/measurement/image_measurement_view.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

namespace kestrova {

// The photo workspace's Measure tab: the measurement view of the selected photo, with the two
// readings the workspace's assistant takes from its canvas.
class WorkspaceMeasurementView : public MeasurementView {
  Q_OBJECT
 public:
  WorkspaceMeasurementView(brenk::ProviderContainer& container, const ImagePtr& image, QString assessmentId,
                           std::optional<QString> unitSystem, QWidget* parent = nullptr);

  // The canvas's drawables, image size and fitted rectangle; none before the first layout.
  std::optional<MeasurementCanvasDrawables> currentDrawables() const override;
  // The annotations for the assistant; none before layout and when nothing is drawn.
  std::optional<QList<std::shared_ptr<brenk::Annotation>>> annotationsForChat() const override;

  ImageMeasurementView& measurementView() const { return *view_; }

 private:
  ImageMeasurementViewKey key_;
  ImageMeasurementView* view_;
};

}  // namespace kestrova
