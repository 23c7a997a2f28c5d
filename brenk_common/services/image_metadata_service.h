#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/ai/image_analysis_service.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/property.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// The name, description and location proposed for a photo of an assessment, with its
// authenticity, and which of the three the analysis generated (the caller overwrites only those).
struct ImageMetadata {
  QString name;
  QString description;
  QString location;
  double authenticity = 0.0;
  QString reasoning;
  QString metadataString;
  bool wasNameGenerated = false;
  bool wasDescriptionGenerated = false;
  bool wasLocationGenerated = false;

  // The nine keys in this order.
  Json toJson() const;
};

// Asks the image analysis for a photo's metadata, passing on the values the user already typed.
class ImageMetadataService {
 public:
  explicit ImageMetadataService(std::shared_ptr<ImageAnalysisService> analysis);

  // A service bound to the image analysis of the signed-in user.
  static QCoro::Task<ImageMetadataService> forCurrentUser(std::shared_ptr<AIServiceAccess> access,
                                                         ImageAnalysisTools tools);

  // A value counts as typed when it is not blank; it is passed on unchanged. `property` is the
  // assessment's own, else its event's, else none. The analysis's failures pass on.
  QCoro::Task<ImageMetadata> generateImageMetadata(QByteArray imageBytes, Assessment assessment,
                                                   std::optional<QString> description,
                                                   std::optional<QString> location, std::optional<QString> name,
                                                   std::shared_ptr<const Property> property = nullptr) const;

  // The short text about the assessment and its property the analysis is given.
  static QString buildAssessmentContext(const Assessment& assessment, const Property* property);

 private:
  std::shared_ptr<ImageAnalysisService> analysis_;
};

}  // namespace brenk
