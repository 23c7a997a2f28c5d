#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/services/speech/speech_recognition_service.h"
#include "brenk_common/services/speech/transcript_segment.h"

namespace kestrova {

// The recorder's phase. Persisted by name; the recording screen's status line takes its text
// by position, so saving (fifth) shows "Saving…" and transcribing (sixth) "Finalizing
// transcription…".
enum class VoiceRecordingStatus { idle, preparing, recording, paused, saving, transcribing, saved, error };

// "idle", "preparing", ...
QString voiceRecordingStatusName(VoiceRecordingStatus status);

struct VoiceRecordingState {
  VoiceRecordingStatus status = VoiceRecordingStatus::idle;
  int durationSec = 0;
  std::optional<QString> errorMessage;
  std::optional<QString> assessmentFileUid;
  QList<brenk::TranscriptSegment> segments;
  brenk::ModelStatus modelStatus = brenk::ModelStatus::notReady;
  // Whether the recorder holds a recording (its id and both file paths).
  bool hasRecording = false;

  // Recording, paused, or idle after a stop, with some seconds recorded; also after a failed
  // step while the recording is still held, so that nothing recorded is lost.
  bool canSave() const {
    if (durationSec <= 0) return false;
    switch (status) {
      case VoiceRecordingStatus::recording:
      case VoiceRecordingStatus::paused:
      case VoiceRecordingStatus::idle: return true;
      case VoiceRecordingStatus::error: return hasRecording;
      default: return false;
    }
  }
};

}  // namespace kestrova
