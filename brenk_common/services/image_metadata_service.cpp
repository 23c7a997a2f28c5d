/*
 * Gets a photo's name, description and location from the image analysis and records which of them
 * the caller had left blank. Generating drops blank inputs, turns the assessment and its property
 * into a text context, awaits the analysis and copies its answer. The analysis pointer is the
 * service's one piece of state and is not changed after construction.
 */
#include "brenk_common/services/image_metadata_service.h"

#include <QStringList>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/enums/property_type.h"

namespace brenk {

Json ImageMetadata::toJson() const {
  Json out = Json::object();
  out["name"] = name.toStdString();
  out["description"] = description.toStdString();
  out["location"] = location.toStdString();
  out["authenticity"] = authenticity;
  out["reasoning"] = reasoning.toStdString();
  out["metadataString"] = metadataString.toStdString();
  out["wasNameGenerated"] = wasNameGenerated;
  out["wasDescriptionGenerated"] = wasDescriptionGenerated;
  out["wasLocationGenerated"] = wasLocationGenerated;
  return out;
}

ImageMetadataService::ImageMetadataService(std::shared_ptr<ImageAnalysisService> analysis)
    : analysis_(std::move(analysis)) {}

QCoro::Task<ImageMetadataService> ImageMetadataService::forCurrentUser(std::shared_ptr<AIServiceAccess> access,
                                                                       ImageAnalysisTools tools) {
  auto build = ImageAnalysisService::forCurrentUser(std::move(access), std::move(tools));
  // The service is constructed only once the analysis is ready; a failure while building it leaves
  // through this co_await.
  std::shared_ptr<ImageAnalysisService> analysis = co_await std::move(build);
  co_return ImageMetadataService(analysis);
}

// An unset field drops its whole line, label included. Without a property and with only the name
// "Roof check" set, the text is "Assessment Information:" followed by the line "Assessment Name:
// Roof check".
QString ImageMetadataService::buildAssessmentContext(const Assessment& assessment, const Property* property) {
  QStringList lines;
  if (property) {
    lines << QStringLiteral("Property Information:");
    if (property->address) lines << QStringLiteral("Address: ") + *property->address;
    lines << QStringLiteral("Property Type: ") + toString(property->propertyType);
    if (property->constructionType) lines << QStringLiteral("Construction Type: ") + *property->constructionType;
    if (property->roofType) lines << QStringLiteral("Roof Type: ") + *property->roofType;
    // An empty entry becomes a blank line in the join and parts the property block from the
    // assessment block.
    lines << QString();
  }
  lines << QStringLiteral("Assessment Information:");
  if (assessment.name) lines << QStringLiteral("Assessment Name: ") + *assessment.name;
  if (assessment.description) lines << QStringLiteral("Assessment Description: ") + *assessment.description;
  if (assessment.category) lines << QStringLiteral("Assessment Category: ") + *assessment.category;
  if (assessment.weather) lines << QStringLiteral("Weather Conditions: ") + *assessment.weather;
  return lines.join(QLatin1Char('\n')).trimmed();
}

QCoro::Task<ImageMetadata> ImageMetadataService::generateImageMetadata(QByteArray imageBytes, Assessment assessment,
                                                                       std::optional<QString> description,
                                                                       std::optional<QString> location,
                                                                       std::optional<QString> name,
                                                                       std::shared_ptr<const Property> property) const {
  // The local pointer keeps the analysis alive if this service is destroyed during the await;
  // nothing after the await touches a member.
  const auto analysis = analysis_;
  if (!analysis) throw StateError(QStringLiteral("No image analysis"));
  // Whitespace alone counts as unset: "  " turns into nullopt, while " Roof " passes with its
  // spaces.
  const auto supplied = [](const std::optional<QString>& value) {
    return value && !value->trimmed().isEmpty() ? value : std::nullopt;
  };
  const std::optional<QString> givenName = supplied(name);
  const std::optional<QString> givenDescription = supplied(description);
  const std::optional<QString> givenLocation = supplied(location);
  const QString context = buildAssessmentContext(assessment, property.get());

  // The three optional texts share one type, so a swapped order would still compile; here it is
  // description, location, name.
  auto analyse = analysis->analyzeImage(std::move(imageBytes), context, givenDescription, givenLocation, givenName);
  const ImageAnalysisResult result = co_await std::move(analyse);
  ImageMetadata metadata;
  metadata.name = result.name;
  metadata.description = result.description;
  metadata.location = result.location;
  metadata.authenticity = result.authenticity;
  metadata.reasoning = result.reasoning;
  metadata.metadataString = result.metadataString;
  // The flags come from the inputs, not from the answer: a blank name gives true even if the
  // analysis returns an empty one. The texts above are the analysis's own, also where the caller
  // supplied a value.
  metadata.wasNameGenerated = !givenName;
  metadata.wasDescriptionGenerated = !givenDescription;
  metadata.wasLocationGenerated = !givenLocation;
  co_return std::decay_t<decltype(metadata)>(metadata);
}

}  // namespace brenk
