#include "kestrova/screens/assessments/measurement/workspace_measurement_view.h"

#include <QVBoxLayout>

#include "kestrova/services/measurement/measurement_annotation_converter.h"

namespace kestrova {

namespace {

brenk::Json annotationListJson(const QList<std::shared_ptr<brenk::Annotation>>& annotations) {
  brenk::Json list = brenk::Json::array();
  for (const auto& annotation : annotations) {
    if (annotation) list.push_back(annotation->toJson());
  }
  return list;
}

}  // namespace

WorkspaceMeasurementView::WorkspaceMeasurementView(brenk::ProviderContainer& container, const ImagePtr& image,
                                                   QString assessmentId, std::optional<QString> unitSystem,
                                                   QWidget* parent)
    : MeasurementView(parent) {
  setObjectName(QStringLiteral("workspaceMeasurementView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new ImageMeasurementView(container, image ? *image : brenk::AssessmentImage(), std::move(assessmentId),
                                   std::move(unitSystem), key_, this);
  column->addWidget(view_);
}

std::optional<brenk::Json> WorkspaceMeasurementView::currentDrawables() const {
  const std::optional<MeasurementCanvasDrawables> current = view_->getCurrentDrawables();
  if (!current) return std::nullopt;
  const QRectF& fitted = current->fittedRect;
  return brenk::Json{
      {"imageSize", {{"width", current->imageSize.width()}, {"height", current->imageSize.height()}}},
      {"fittedRect", {{"x", fitted.x()}, {"y", fitted.y()}, {"width", fitted.width()}, {"height", fitted.height()}}},
      {"annotations", annotationListJson(MeasurementAnnotationConverter::drawablesToAnnotations(
                          current->drawables, current->imageSize, current->fittedRect))}};
}

std::optional<brenk::Json> WorkspaceMeasurementView::annotationsForChat() const {
  const auto annotations = view_->getAnnotationsForChat();
  if (!annotations) return std::nullopt;
  return annotationListJson(*annotations);
}

}  // namespace kestrova
