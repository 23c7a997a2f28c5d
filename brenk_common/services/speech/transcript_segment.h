#pragma once

#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

// One recognised utterance of a live transcript: its text, the speaker label ("Speaker 1", ...),
// its start in seconds on the audio fed in the session, and whether the recogniser may still
// change it. An immutable value: relabelling makes a new segment.
class TranscriptSegment {
 public:
  TranscriptSegment() = default;
  TranscriptSegment(QString text, QString speaker, double startTime, bool isPartial)
      : text_(std::move(text)), speaker_(std::move(speaker)), startTime_(startTime), isPartial_(isPartial) {}

  const QString& text() const { return text_; }
  const QString& speaker() const { return speaker_; }
  double startTime() const { return startTime_; }
  bool isPartial() const { return isPartial_; }

  // A copy with another speaker and/or partial flag; text and start time stay.
  TranscriptSegment copyWith(std::optional<QString> speaker, std::optional<bool> isPartial = std::nullopt) const;

  // {"text", "speaker", "startTime", "isPartial"}.
  Json toMap() const;
  // The inverse; "text" and "speaker" must be strings and "startTime" a number (an integer is
  // widened), else brenk::TypeError; a missing "isPartial" reads as final.
  static TranscriptSegment fromMap(const Json& map);

 private:
  QString text_;
  QString speaker_;
  double startTime_ = 0;
  bool isPartial_ = false;
};

}  // namespace brenk
