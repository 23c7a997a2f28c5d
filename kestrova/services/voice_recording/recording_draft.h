#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/services/speech/transcript_segment.h"
#include "brenk_common/storage/preferences_store.h"

namespace kestrova {

inline constexpr const char* kRecordingDraftKey = "voice_recording_draft_v2";
inline constexpr const char* kOldRecordingDraftKey = "voice_recording_draft_v1";
// A recovered recording needs at least this much of its WAV side file.
inline constexpr qint64 kMinimumDraftWavBytes = 100;

// The WAV side file of a recording: its M4A path cut before the last "." (the whole path when
// it has none) and ".tmp.wav".
QString recordingWavPathFor(const QString& m4aPath);

// The recovery draft of the open recording, kept in the preferences store.
struct RecordingDraft {
  QString uuid;
  QString m4aPath;
  QString wavPath;
  qint64 startEpoch = 0;  // whole seconds when written
  int durationAtLastTick = 0;
  QString status;
  QList<brenk::TranscriptSegment> segments;

  // {"uuid", "m4aPath", "wavPath", "startEpoch", "durationAtLastTick", "status", "segments"}.
  QString toJsonText() const;
};

// The old single-path draft in the current form, or none (without "path", or unreadable; the
// latter logged).
std::optional<QString> migrateOldRecordingDraft(const QString& oldText);

struct RecoveredRecording {
  QString uuid;
  QString m4aPath;
  QString wavPath;
  int durationSec = 0;
  QList<brenk::TranscriptSegment> segments;
  qint64 wavBytes = 0;
};

// Whether `path` names a file inside `recordingsDir` once both are resolved (links followed, "."
// and ".." taken out): a file that does not exist yet counts by the folder it would be made in.
// A folder, or anything that leads out of the recordings folder, is not a recording's file.
bool isInsideRecordingsFolder(const QString& path, const QString& recordingsDir);

// Finds the draft a cut-off run left (converting an old-form one), checks that its paths are
// files of `recordingsDir` and that its WAV side file survived with enough audio, and gives the
// recording back. A corrupt or incomplete draft, one naming a path outside the recordings folder
// and one without its audio are removed (a too-small WAV of the folder deleted too; nothing
// outside it ever is). Failures of the store are logged and leave the draft where it is.
std::optional<RecoveredRecording> recoverRecordingDraft(brenk::PreferencesStore& store, const QString& recordingsDir);

// At most one throttled write in any 5 seconds; unthrottled writes leave the window alone.
class DraftThrottle {
 public:
  // Whether a throttled write may go at `nowSec`; when it may, the window starts there.
  bool admit(qint64 nowSec);
  void reset() { last_ = 0; }

 private:
  qint64 last_ = 0;
};

}  // namespace kestrova
