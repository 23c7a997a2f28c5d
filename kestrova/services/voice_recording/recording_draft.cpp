/*
 * Writes a recording's draft as JSON and brings a cut-off recording back from it. Recovery reads
 * the stored text, converting an old-form draft on the way, then checks the fields, the paths and
 * the WAV file in that order before it builds the result. A draft that fails one of these checks
 * is removed, so the next recovery does not meet it again. The paths come from editable storage,
 * so the folder check has to stay ahead of the step that deletes a WAV file.
 */
#include "kestrova/services/voice_recording/recording_draft.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json.h"

using brenk::Json;

namespace kestrova {

QString recordingWavPathFor(const QString& m4aPath) {
  // "/rec/a.m4a" gives "/rec/a.tmp.wav".
  const qsizetype dot = m4aPath.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? m4aPath : m4aPath.left(dot)) + QStringLiteral(".tmp.wav");
}

QString RecordingDraft::toJsonText() const {
  Json list = Json::array();
  for (const brenk::TranscriptSegment& segment : segments) list.push_back(segment.toMap());
  const Json draft{{"uuid", uuid.toStdString()},
                   {"m4aPath", m4aPath.toStdString()},
                   {"wavPath", wavPath.toStdString()},
                   {"startEpoch", startEpoch},
                   {"durationAtLastTick", durationAtLastTick},
                   {"status", status.toStdString()},
                   {"segments", std::move(list)}};
  return QString::fromStdString(draft.dump());
}

std::optional<QString> migrateOldRecordingDraft(const QString& oldText) {
  try {
    const Json old = brenk::json::parse(oldText.toUtf8());
    brenk::json::requireObject(old, "draft");
    const std::optional<QString> path = brenk::json::optionalString(old, "path");
    if (!path) return std::nullopt;
    Json draft = Json::object();
    draft["uuid"] = old.contains("uuid") ? old["uuid"] : Json();
    draft["m4aPath"] = path->toStdString();
    // The old form names a single path, so the WAV path is derived from it by the usual rule.
    draft["wavPath"] = recordingWavPathFor(*path).toStdString();
    for (const char* key : {"startEpoch", "durationAtLastTick", "status"}) {
      // A key the old draft lacks stays absent; recovery reads a missing duration as 0.
      if (old.contains(key)) draft[key] = old[key];
    }
    draft["segments"] = old.contains("segments") ? old["segments"] : Json::array();
    return QString::fromStdString(draft.dump());
  } catch (...) {
    brenk::logWarning(QStringLiteral("[VoiceRecording] v1 draft migration failed: ") +
                      brenk::errorText(std::current_exception()));
    return std::nullopt;
  }
}

namespace {

// The current-form draft text, converting an old-form one on the way; none when there is none.
std::optional<QString> currentDraftText(brenk::PreferencesStore& store) {
  const QString key = QString::fromLatin1(kRecordingDraftKey);
  // A current-form draft wins; the old key is then neither read nor removed.
  if (std::optional<QString> text = store.getString(key)) return text;
  const QString oldKey = QString::fromLatin1(kOldRecordingDraftKey);
  const std::optional<QString> old = store.getString(oldKey);
  if (!old) return std::nullopt;
  const std::optional<QString> converted = migrateOldRecordingDraft(*old);
  // The old entry goes even when its conversion failed, so an unreadable draft is tried and logged
  // only once.
  store.remove(oldKey);
  if (!converted) return std::nullopt;
  store.setString(key, *converted);
  return converted;
}

void removeDraft(brenk::PreferencesStore& store) { store.remove(QString::fromLatin1(kRecordingDraftKey)); }

}  // namespace

bool isInsideRecordingsFolder(const QString& path, const QString& recordingsDir) {
  if (path.isEmpty() || recordingsDir.isEmpty()) return false;
  const QString folder = QFileInfo(recordingsDir).canonicalFilePath();
  // The canonical path of a folder that does not exist is empty, so without a recordings folder
  // every path is refused.
  if (folder.isEmpty()) return false;
  const QFileInfo file(path);
  // A relative path would depend on the working directory of the process.
  if (!file.isAbsolute()) return false;
  QString resolved;
  // exists() follows links and is false for a dangling one; isSymLink() keeps such a link out of
  // the branch for files not yet made.
  if (file.exists() || file.isSymLink()) {
    // A link is followed to what it names; a dangling one resolves to nothing and is refused.
    if (!file.isFile()) return false;
    resolved = file.canonicalFilePath();
  } else {
    // A missing file has no canonical path of its own, so its folder is resolved, with links and
    // ".." taken out, and the name is put back on.
    const QString parent = file.absoluteDir().canonicalPath();
    if (parent.isEmpty() || file.fileName().isEmpty()) return false;
    resolved = QDir(parent).filePath(file.fileName());
  }
  // Equality admits only files directly in the folder: with "/rec" as the folder, "/rec/a.wav"
  // passes and "/rec/sub/a.wav" does not.
  return !resolved.isEmpty() && QFileInfo(resolved).absolutePath() == folder;
}

std::optional<RecoveredRecording> recoverRecordingDraft(brenk::PreferencesStore& store, const QString& recordingsDir) {
  try {
    const std::optional<QString> text = currentDraftText(store);
    if (!text) return std::nullopt;
    Json draft;
    // This inner handler covers only unreadable text, which clears the draft. An exception from
    // the store goes to the outer handler, which only logs it.
    try {
      draft = brenk::json::parse(text->toUtf8());
      brenk::json::requireObject(draft, "draft");
    } catch (...) {
      brenk::logWarning(QStringLiteral("[VoiceRecording] Draft prefs corrupt, clearing: ") +
                        brenk::errorText(std::current_exception()));
      removeDraft(store);
      return std::nullopt;
    }
    const std::optional<QString> uuid = brenk::json::optionalString(draft, "uuid");
    const std::optional<QString> m4aPath = brenk::json::optionalString(draft, "m4aPath");
    const std::optional<QString> wavPath = brenk::json::optionalString(draft, "wavPath");
    const double duration = brenk::json::optionalDouble(draft, "durationAtLastTick").value_or(0.0);
    if (!uuid || !m4aPath || !wavPath) {
      removeDraft(store);
      return std::nullopt;
    }
    // The draft is read back from the preferences, which anyone with the user's files can edit:
    // the recording's files are only ever those of the recordings folder.
    if (!isInsideRecordingsFolder(*m4aPath, recordingsDir) || !isInsideRecordingsFolder(*wavPath, recordingsDir)) {
      brenk::logWarning(QStringLiteral("[VoiceRecording] Draft names a file outside the recordings folder, "
                                       "clearing prefs (nothing deleted)"));
      removeDraft(store);
      return std::nullopt;
    }
    const QFileInfo wav(*wavPath);
    if (!wav.exists()) {
      brenk::logWarning(QStringLiteral("[VoiceRecording] Draft WAV missing on disk, clearing prefs"));
      removeDraft(store);
      return std::nullopt;
    }
    // 99 bytes are discarded and 100 are kept. The deletion below relies on the folder check
    // already passed.
    if (wav.size() < kMinimumDraftWavBytes) {
      brenk::logWarning(QStringLiteral("[VoiceRecording] Draft WAV too small (%1 bytes), discarding").arg(wav.size()));
      removeDraft(store);
      QFile::remove(*wavPath);
      return std::nullopt;
    }
    RecoveredRecording out;
    out.uuid = *uuid;
    out.m4aPath = *m4aPath;
    out.wavPath = *wavPath;
    // The fraction is cut off, not rounded: 12.9 becomes 12.
    out.durationSec = int(std::trunc(duration));
    out.wavBytes = wav.size();
    if (const Json* list = brenk::json::find(draft, "segments"); list && list->is_array()) {
      // The segments are restored all or none: one bad entry drops those already read, but the
      // recording itself is still returned.
      try {
        for (const Json& entry : *list) out.segments.append(brenk::TranscriptSegment::fromMap(entry));
      } catch (...) {
        brenk::logWarning(QStringLiteral("[VoiceRecording] Could not restore draft segments: ") +
                          brenk::errorText(std::current_exception()));
        out.segments.clear();
      }
    }
    return out;
  } catch (...) {
    brenk::logError(QStringLiteral("[VoiceRecording] _bootstrapRecovery failed: ") +
                    brenk::errorText(std::current_exception()));
    return std::nullopt;
  }
}

bool DraftThrottle::admit(qint64 nowSec) {
  // After a write admitted at second 100, 104 is refused and 105 admitted. A refusal does not move
  // the window, so frequent calls cannot put off the next write forever.
  if (nowSec - last_ < 5) return false;
  last_ = nowSec;
  return true;
}

}  // namespace kestrova
