/*
 * Folds segments, in their given order, into runs by speaker; a speaker who returns after another
 * one starts a new group.
 */
#include "kestrova/services/voice_recording/transcript_groups.h"

namespace kestrova {

QList<SpeakerGroup> groupTranscriptBySpeaker(const QList<brenk::TranscriptSegment>& segments) {
  QList<SpeakerGroup> groups;
  for (const brenk::TranscriptSegment& segment : segments) {
    if (groups.isEmpty() || groups.last().speaker != segment.speaker()) groups.append(SpeakerGroup{segment.speaker(), {}, {}});
    SpeakerGroup& group = groups.last();
    if (segment.isPartial()) {
      group.partialText = segment.text();
    } else {
      // The space is added only after earlier text, so the joined text gets no leading space.
      if (!group.finalText.isEmpty()) group.finalText += QLatin1Char(' ');
      group.finalText += segment.text();
    }
  }
  return groups;
}

}  // namespace kestrova
