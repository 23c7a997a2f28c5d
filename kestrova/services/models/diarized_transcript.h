#pragma once

#include <QList>
#include <QString>

#include "brenk_common/utils/json.h"

namespace kestrova::records {

// One utterance of a record's diarized transcript as the service stores it; not the live
// transcript's segment of the speech service.
struct TranscriptSegment {
  int speakerId = 0;  // "speakerId", else "speaker"; a number truncated; 0 when both are absent
  double start = 0;   // seconds
  QString text;
};

// The decoded "transcriptJson" of a record. "segments" (a list of objects, absent: empty); the
// numbers "speakerCount", "durationSec" and a segment's "end" are checked but not kept. A value
// of the wrong kind fails the whole reading with a TypeError.
struct DiarizedTranscript {
  QList<TranscriptSegment> segments;

  static DiarizedTranscript fromJson(const brenk::Json& json);
};

}  // namespace kestrova::records
