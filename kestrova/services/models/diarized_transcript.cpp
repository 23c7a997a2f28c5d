/*
 * Reads a speaker-labelled transcript from JSON, filling gaps in a segment with defaults. Some
 * numbers are checked for their type but not kept.
 */
#include "kestrova/services/models/diarized_transcript.h"

#include <cmath>

namespace kestrova::records {

namespace {

void requireNumberIfPresent(const brenk::Json& object, std::string_view key) {
  (void)brenk::json::optionalDouble(object, key);
}

TranscriptSegment readDiarizedSegment(const brenk::Json& json) {
  TranscriptSegment segment;
  std::optional<double> speaker = brenk::json::optionalDouble(json, "speakerId");
  // The second key is read only when the first gives no number.
  if (!speaker) speaker = brenk::json::optionalDouble(json, "speaker");
  // Fractions are cut toward zero, so 1.9 gives 1. A segment without a speaker counts as speaker
  // 0.
  segment.speakerId = speaker ? int(std::trunc(*speaker)) : 0;
  segment.start = brenk::json::optionalDouble(json, "start").value_or(0.0);
  requireNumberIfPresent(json, "end");
  segment.text = brenk::json::optionalString(json, "text").value_or(QString());
  return segment;
}

}  // namespace

DiarizedTranscript DiarizedTranscript::fromJson(const brenk::Json& json) {
  brenk::json::requireObject(json, "transcript");
  requireNumberIfPresent(json, "speakerCount");
  requireNumberIfPresent(json, "durationSec");
  DiarizedTranscript transcript;
  transcript.segments = brenk::json::readList<TranscriptSegment>(json, "segments", &readDiarizedSegment);
  return transcript;
}

}  // namespace kestrova::records
