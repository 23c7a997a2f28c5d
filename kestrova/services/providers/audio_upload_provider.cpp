/*
 * Takes an audio file from the picker, stores it in S3 and asks the service to summarize it,
 * showing each stage through the notifier's state. pickAndUpload is the entry: it refuses a second
 * run while one is busy and turns exceptions from upload into the error state. In upload the order
 * is fixed, since the summarize request names the key of the object stored just before. After each
 * wait a QPointer shows whether the notifier still exists, and the run stops quietly if it
 * doesn't.
 */
#include "kestrova/services/providers/audio_upload_provider.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <exception>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/json.h"

using namespace brenk;

namespace kestrova {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The entries have no leading dot.
const QStringList& audioUploadExtensions() {
  static const QStringList extensions = {"mp3", "wav",  "flac", "ogg", "oga", "opus", "m4a", "aac",
                                         "amr", "3gp",  "3gpp", "aiff", "aif", "wma",  "caf"};
  return extensions;
}

// Only the text after the last dot counts: user 42, uuid u1 and "memo.final.mp3" give
// "files/42/records/u1.mp3". A name ending in a dot, such as "memo.", falls back to "ogg". The
// uuid keeps two uploads of the same file from sharing a key.
QString audioUploadKey(const QString& userId, const QString& fileName, const QString& uuid) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  QString extension = dot < 0 ? fileName : fileName.mid(dot + 1);
  if (extension.isEmpty()) extension = QStringLiteral("ogg");
  return QStringLiteral("files/") + userId + QStringLiteral("/records/") + uuid + QLatin1Char('.') + extension;
}

// The container is kept as a plain pointer and isn't owned, so it must outlive the notifier.
AudioUploadNotifier::AudioUploadNotifier(ProviderContainer& container)
    : StateController(AudioUploadState{}), container_(&container) {}

void AudioUploadNotifier::reset() { setState(AudioUploadState{}); }

void AudioUploadNotifier::fail(const QString& message) {
  logError(QStringLiteral("[AudioUpload] Failed: ") + message);
  setState(AudioUploadState{AudioUploadStatus::error, message, std::nullopt});
}

QCoro::Task<> AudioUploadNotifier::pickAndUpload() {
  if (state().isBusy()) co_return;
  QPointer<AudioUploadNotifier> self(this);
  QString failure;
  try {
    co_await upload();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // The text is carried out of the handler and shown only if the notifier still exists, since fail
  // changes its state.
  if (self && !failure.isEmpty()) fail(failure);
}

QCoro::Task<> AudioUploadNotifier::upload() {
  QPointer<AudioUploadNotifier> self(this);
  setState(AudioUploadState{AudioUploadStatus::picking, std::nullopt, std::nullopt});
  const std::optional<QList<PickedFile>> picked =
      co_await FilePickerLock::pickFiles(FileTypeFilter::custom, audioUploadExtensions(), false, true);
  if (!self) co_return;
  if (!picked || picked->isEmpty()) {
    // A cancelled or empty choice isn't an error; the state returns to what it was at the start.
    setState(AudioUploadState{});
    co_return;
  }
  // Refers into the picked list, which lives as long as this coroutine, so it stays valid across
  // the waits below.
  const PickedFile& file = picked->first();
  if (!file.bytes) {
    setState(AudioUploadState{AudioUploadStatus::error, QStringLiteral("Could not read the selected file"), std::nullopt});
    co_return;
  }
  setState(AudioUploadState{AudioUploadStatus::uploading, std::nullopt, std::nullopt});
  // Held for the rest of the run, so the key and the request body name the same user even if the
  // session changes during the upload.
  const std::shared_ptr<User> user = container_->notifier(authControllerProvider).currentUser();
  if (!user) {
    setState(AudioUploadState{AudioUploadStatus::error, QStringLiteral("User not authenticated"), std::nullopt});
    co_return;
  }
  const QString key = audioUploadKey(user->id, file.name, QUuid::createUuid().toString(QUuid::WithoutBraces));
  logInfo(QStringLiteral("[AudioUpload] Uploading to S3: ") + key);
  const std::shared_ptr<S3Client> storage = S3Client::shared();
  if (!storage) throw StateError(QStringLiteral("No storage client is configured"));
  co_await storage->putObject(key, *file.bytes);
  if (!self) co_return;
  logInfo(QStringLiteral("[AudioUpload] Upload complete"));

  // Requested only after the upload, which may take long, so that the token is obtained right
  // before its use. Reaching the container goes through a member, hence the check of the notifier
  // just above.
  const QString token = co_await container_->notifier(authControllerProvider).getAccessToken();
  if (!self) co_return;
  Json body = Json::object();
  body["s3_bucket"] = Config::bucket().toStdString();
  body["s3_key_audio"] = key.toStdString();
  body["user_uid"] = user->id.toStdString();
  const QUrl address(apiUrl({"records", "summarize"}));
  const DirectResponse response = co_await sendDirect("POST", address, token, body);
  if (!self) co_return;
  // Only 200 and 201 count as accepted; another success code such as 202 ends in the error state
  // too.
  if (response.status != 200 && response.status != 201) {
    logWarning(QStringLiteral("[AudioUpload] Summarize API returned %1: ").arg(response.status) +
               QString::fromUtf8(response.body));
    // A refused request made no record: the upload did not succeed.
    throw StateError(QStringLiteral("The service did not accept the recording (status %1)").arg(response.status));
  }
  // The request has been accepted by now, so an unreadable reply is only logged: the run still
  // ends as done, just without a file id.
  std::optional<QString> fileUid;
  try {
    const Json reply = json::parse(response.body);
    fileUid = json::optionalString(json::requireObject(reply, "summarize reply"), "assessment_file_uid");
  } catch (...) {
    logWarning(QStringLiteral("[AudioUpload] Could not parse summarize response: ") + errorText(std::current_exception()));
  }
  setState(AudioUploadState{AudioUploadStatus::done, std::nullopt, fileUid});
  logInfo(QStringLiteral("[AudioUpload] Done — assessmentFileUid=") + fileUid.value_or(QString()));
}

const StateControllerProvider<AudioUploadNotifier> audioUploadProvider(
    QStringLiteral("audioUploadProvider"),
    [](Ref& ref) { return std::make_unique<AudioUploadNotifier>(ref.container()); });

}  // namespace kestrova
