#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

enum class AudioUploadStatus { idle, picking, uploading, done, error };

struct AudioUploadState {
  AudioUploadStatus status = AudioUploadStatus::idle;
  std::optional<QString> errorMessage;
  std::optional<QString> assessmentFileUid;

  bool isBusy() const { return status == AudioUploadStatus::picking || status == AudioUploadStatus::uploading; }
};

// The audio files the upload offers, in the picker's order (without dots).
const QStringList& audioUploadExtensions();

// "files/<user id>/records/<uuid>.<extension>": the extension is the text after the file name's
// last "." (the whole name without one), ".ogg" when that is empty.
QString audioUploadKey(const QString& userId, const QString& fileName, const QString& uuid);

// Turns an audio file from disk into a voice record: one file picked, its bytes stored next to
// the recorder's recordings, and the service asked to summarise it. The outcome is the state.
class AudioUploadNotifier : public brenk::StateController<AudioUploadState> {
 public:
  explicit AudioUploadNotifier(brenk::ProviderContainer& container);

  // Does nothing while a pick or an upload runs; never throws (a failure is the error state).
  QCoro::Task<> pickAndUpload();
  void reset();

 private:
  QCoro::Task<> upload();
  void fail(const QString& message);

  brenk::ProviderContainer* container_;
};

// Disposed when nothing watches it.
extern const brenk::StateControllerProvider<AudioUploadNotifier> audioUploadProvider;

}  // namespace kestrova
