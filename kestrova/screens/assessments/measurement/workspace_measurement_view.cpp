/*
 * Wraps one ImageMeasurementView without margins and answers the workspace's two canvas readings
 * by passing them on to it.
 */
#include "kestrova/screens/assessments/measurement/workspace_measurement_view.h"

#include <QVBoxLayout>

namespace kestrova {

WorkspaceMeasurementView::WorkspaceMeasurementView(brenk::ProviderContainer& container, const ImagePtr& image,
                                                   QString assessmentId, std::optional<QString> unitSystem,
                                                   QWidget* parent)
    : MeasurementView(parent) {
  setObjectName(QStringLiteral("workspaceMeasurementView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // A null image becomes a default-constructed one, so view_ is set in every case; both readings
  // below dereference it without a check. Being a child of this widget, it is deleted along with
  // it.
  view_ = new ImageMeasurementView(container, image ? *image : brenk::AssessmentImage(), std::move(assessmentId),
                                   std::move(unitSystem), key_, this);
  column->addWidget(view_);
}

std::optional<MeasurementCanvasDrawables> WorkspaceMeasurementView::currentDrawables() const {
  return view_->getCurrentDrawables();
}

std::optional<QList<std::shared_ptr<brenk::Annotation>>> WorkspaceMeasurementView::annotationsForChat() const {
  return view_->getAnnotationsForChat();
}

}  // namespace kestrova
