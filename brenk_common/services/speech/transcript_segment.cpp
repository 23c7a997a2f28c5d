/*
 * Makes changed copies of a transcript segment and converts segments to and from JSON, reading
 * back the same four keys it writes.
 */
#include "brenk_common/services/speech/transcript_segment.h"

#include "brenk_common/error/errors.h"

namespace brenk {

TranscriptSegment TranscriptSegment::copyWith(std::optional<QString> speaker, std::optional<bool> isPartial) const {
  // An empty optional keeps the present value, while one holding false or an empty string replaces
  // it, so passing false turns a partial segment into a final one.
  return TranscriptSegment(text_, speaker.value_or(speaker_), startTime_, isPartial.value_or(isPartial_));
}

Json TranscriptSegment::toMap() const {
  Json map = Json::object();
  map["text"] = json::toStd(text_);
  map["speaker"] = json::toStd(speaker_);
  map["startTime"] = startTime_;
  map["isPartial"] = isPartial_;
  return map;
}

TranscriptSegment TranscriptSegment::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError(QStringLiteral("A transcript segment must be a map, not %1").arg(json::kindName(map)));
  const QString text = json::requireString(map, "text");
  const QString speaker = json::requireString(map, "speaker");
  const double startTime = json::requireDouble(map, "startTime");
  const bool isPartial = json::optionalBool(map, "isPartial").value_or(false);
  return TranscriptSegment(text, speaker, startTime, isPartial);
}

}  // namespace brenk
