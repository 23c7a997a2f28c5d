/*
 * Turns a recorder phase into the fixed word that drafts and log lines carry.
 */
#include "kestrova/services/voice_recording/voice_recording_state.h"

namespace kestrova {

QString voiceRecordingStatusName(VoiceRecordingStatus status) {
  switch (status) {
    case VoiceRecordingStatus::idle: return QStringLiteral("idle");
    case VoiceRecordingStatus::preparing: return QStringLiteral("preparing");
    case VoiceRecordingStatus::recording: return QStringLiteral("recording");
    case VoiceRecordingStatus::paused: return QStringLiteral("paused");
    case VoiceRecordingStatus::saving: return QStringLiteral("saving");
    case VoiceRecordingStatus::transcribing: return QStringLiteral("transcribing");
    case VoiceRecordingStatus::saved: return QStringLiteral("saved");
    case VoiceRecordingStatus::error: return QStringLiteral("error");
  }
  // Reached only by a value outside the enumerators. Leaving out a default label lets compilers
  // warn when a new phase has no name here.
  return QString();
}

}  // namespace kestrova
