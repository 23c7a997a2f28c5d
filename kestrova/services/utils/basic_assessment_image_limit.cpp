/*
 * Checks whether adding photos would take a basic assessment past its limit: with 2 held, 1 more
 * fits and 2 more do not.
 */
#include "kestrova/services/utils/basic_assessment_image_limit.h"

namespace kestrova {

bool isBasicAssessment(const brenk::Assessment& assessment) {
  return assessment.category == QStringLiteral("BASICASSESSMENT");
}

bool exceedsBasicAssessmentImageLimit(const brenk::Assessment& assessment, int currentCount, int toAdd) {
  return isBasicAssessment(assessment) && currentCount + toAdd > kBasicAssessmentImageLimit;
}

}  // namespace kestrova
