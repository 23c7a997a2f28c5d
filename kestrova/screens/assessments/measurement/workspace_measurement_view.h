#pragma once

#include <QString>
#include <optional>

#include "kestrova/screens/assessments/measurement/image_measurement_view.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"

namespace kestrova {

// The photo workspace's Measure tab: the measurement view of the selected photo, with the two
// readings the workspace's assistant takes from it as JSON.
class WorkspaceMeasurementView : public MeasurementView {
  Q_OBJECT
 public:
  WorkspaceMeasurementView(brenk::ProviderContainer& container, const ImagePtr& image, QString assessmentId,
                           std::optional<QString> unitSystem, QWidget* parent = nullptr);

  // {"imageSize": {"width", "height"}, "fittedRect": {"x", "y", "width", "height"},
  //  "annotations": [every drawable as an annotation]}; none before the first layout.
  std::optional<brenk::Json> currentDrawables() const override;
  // The annotations for the assistant as a list; none before layout and when nothing is drawn.
  std::optional<brenk::Json> annotationsForChat() const override;

  ImageMeasurementView& measurementView() const { return *view_; }

 private:
  ImageMeasurementViewKey key_;
  ImageMeasurementView* view_;
};

}  // namespace kestrova
