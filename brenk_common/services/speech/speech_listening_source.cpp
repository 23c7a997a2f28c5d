/*
 * Keeps the program's one listening source in a function-local static and builds the text of a
 * finished recording. Callers receive a shared pointer, so a source replaced during use lives on
 * until they let go of it.
 */
#include "brenk_common/services/speech/speech_listening_source.h"

#include <QStringList>

namespace brenk {

namespace {
std::shared_ptr<SpeechListeningSource>& speechSourceSlot() {
  static std::shared_ptr<SpeechListeningSource> source;
  return source;
}
}  // namespace

std::shared_ptr<SpeechListeningSource> installedSpeechListeningSource() { return speechSourceSlot(); }

void installSpeechListeningSource(std::shared_ptr<SpeechListeningSource> source) { speechSourceSlot() = std::move(source); }

QString joinFinalTranscript(const QList<TranscriptSegment>& segments) {
  QStringList texts;
  for (const TranscriptSegment& segment : segments) {
    if (!segment.isPartial() && !segment.text().isEmpty()) texts.append(segment.text());
  }
  return texts.join(QLatin1Char(' '));
}

}  // namespace brenk
