/*
 * Builds the JSON transcript of a recording in one pass over its segments, reducing speaker labels
 * to numbers and counting the distinct ones.
 */
#include "kestrova/services/voice_recording/recording_transcript_json.h"

#include <set>

#include "brenk_common/utils/json.h"

namespace kestrova {

int speakerNumberOf(const QString& label) {
  // isDigit() also accepts digits of other scripts, so the code limit keeps the scan to ASCII. In
  // "Speaker 12" it stops at index 8 and the number is 12.
  qsizetype start = label.size();
  while (start > 0 && label.at(start - 1).isDigit() && label.at(start - 1).unicode() < 128) --start;
  if (start == label.size()) return 0;
  bool ok = false;
  const int number = label.mid(start).toInt(&ok);
  return ok ? number : 0;
}

QString recordingTranscriptJson(const QList<brenk::TranscriptSegment>& finals, int durationSec) {
  brenk::Json segments = brenk::Json::array();
  std::set<int> speakers;
  for (const brenk::TranscriptSegment& segment : finals) {
    const int speaker = speakerNumberOf(segment.speaker());
    // Labels without a number share speaker 0, which counts as one: numbers 1, 2 and 0 give a
    // count of 3.
    speakers.insert(speaker);
    segments.push_back(brenk::Json{{"speaker", speaker}, {"text", segment.text().toStdString()}, {"start", segment.startTime()}});
  }
  const brenk::Json document{{"version", 1},
                             {"segments", std::move(segments)},
                             {"speakerCount", speakers.empty() ? 1 : int(speakers.size())},
                             {"durationSec", durationSec}};
  return QString::fromStdString(document.dump());
}

}  // namespace kestrova
