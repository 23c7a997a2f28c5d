/*
 * Turns a record's stored diarized transcript JSON into plain text for reading, and gives speakers
 * their label and colour. resolveTranscriptText parses the JSON into segments and builds one line
 * from each through formatTranscriptTimestamp and speakerLabel. The functions keep no state
 * between calls, so they may be called in any order.
 */
#include "kestrova/services/models/record_transcript_text.h"

#include <cmath>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/models/diarized_transcript.h"

namespace kestrova::records {

QString formatTranscriptTimestamp(double seconds) {
  // Comes before the cast below, since converting NaN or infinity to an integer is undefined.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // 3725.9 becomes 3725 whole seconds, so 1 hour, 2 minutes and 5 seconds, giving "01:02:05"; 65
  // gives "01:05".
  const qint64 whole = qint64(std::floor(seconds));
  const qint64 hours = whole / 3600;
  const qint64 minutes = (whole % 3600) / 60;
  const qint64 rest = whole % 60;
  const QString tail = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
  if (hours == 0) return tail;
  return QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0')) + tail;
}

QString speakerLabel(int speaker) {
  if (speaker < 0) return QStringLiteral("Unknown");
  return QStringLiteral("Speaker %1").arg(speaker);
}

QColor speakerColor(int speaker, const brenk::AppSemanticColors& c) {
  if (speaker < 0) return c.statusInactive;
  const QColor palette[] = {c.statusNew,       c.statusToday,     c.statusDone,   c.statusReview,
                            c.categoryGeneral, c.statusFailed,    c.categoryTender, c.statusPending};
  // The early return keeps the index from being negative; speaker 9 gives 9 % 8 = 1, statusToday.
  // The divisor must equal the palette's length.
  return palette[speaker % 8];
}

std::optional<QString> resolveTranscriptText(const RecordItem& record) {
  if (!record.transcriptJson || record.transcriptJson->isEmpty()) return std::nullopt;
  try {
    const DiarizedTranscript transcript = DiarizedTranscript::fromJson(brenk::json::parse(record.transcriptJson->toUtf8()));
    if (transcript.segments.isEmpty()) return std::nullopt;
    QString text;
    for (const TranscriptSegment& segment : transcript.segments) {
      text += QLatin1Char('[') + formatTranscriptTimestamp(segment.start) + QStringLiteral("] ") +
              speakerLabel(segment.speakerId) + QStringLiteral(": ") + segment.text + QLatin1Char('\n');
    }
    return text;
  } catch (...) {
    brenk::logWarning(QStringLiteral("[RecordBundle] transcript parse error: ") + brenk::errorText(std::current_exception()));
    // Reached for bad JSON and for values of the wrong kind alike.
    return *record.transcriptJson;
  }
}

}  // namespace kestrova::records
