#pragma once

#include <QList>
#include <QString>

#include "brenk_common/services/speech/transcript_segment.h"

namespace kestrova {

// Consecutive segments of one speaker: their final texts joined by single spaces, and the text
// of the latest partial segment (which replaces any earlier one).
struct SpeakerGroup {
  QString speaker;
  QString finalText;
  QString partialText;
};

QList<SpeakerGroup> groupTranscriptBySpeaker(const QList<brenk::TranscriptSegment>& segments);

}  // namespace kestrova
