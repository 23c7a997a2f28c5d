#pragma once

#include <QList>
#include <QString>

#include "brenk_common/services/speech/transcript_segment.h"

namespace kestrova {

// The digits at the very end of a speaker label ("Speaker 3" → 3); 0 without them or when they
// do not fit an integer.
int speakerNumberOf(const QString& label);

// The on-device transcript sent with a recording, as compact JSON text: "version" 1, "segments"
// (one {"speaker", "text", "start"} per given segment), "speakerCount" (distinct speaker
// numbers, 1 when there are none) and "durationSec".
QString recordingTranscriptJson(const QList<brenk::TranscriptSegment>& finals, int durationSec);

}  // namespace kestrova
