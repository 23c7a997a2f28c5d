#pragma once

#include "brenk_common/models/assessment.h"

namespace kestrova {

// A basic assessment (category "BASICASSESSMENT") holds at most this many photos.
inline constexpr int kBasicAssessmentImageLimit = 3;

bool isBasicAssessment(const brenk::Assessment& assessment);
// True when the assessment is a basic one and `currentCount + toAdd` exceeds the limit. The
// current count is the photos it holds plus the uploads still pending.
bool exceedsBasicAssessmentImageLimit(const brenk::Assessment& assessment, int currentCount, int toAdd);

}  // namespace kestrova
