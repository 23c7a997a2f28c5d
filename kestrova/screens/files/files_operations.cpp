/*
 * Does the storage and service work behind the library: batch uploads, reading dropped files,
 * direct deletion, folder listing and downloads. The functions keep no state, and the coroutines
 * take their data by value because they outlive the call that started them. Failures inside an
 * upload batch are collected in its outcome, while the other coroutines let exceptions through to
 * the caller.
 */
#include "kestrova/screens/files/files_operations.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/upload_services.h"
#include "kestrova/screens/assessments/tender/widgets/file_upload_zone.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

QCoro::Task<UploadBatchOutcome> uploadLibraryFiles(brenk::ProviderContainer& container, QList<brenk::PickedFile> files,
                                                   QString folder, QString logPrefix) {
  // Fetched once for the whole batch and outside the try block, so a failure here ends the call
  // with an exception and gives no outcome.
  std::shared_ptr<brenk::HttpClientWrapper> client = co_await container.future(brenk::httpClientProvider);
  UploadBatchOutcome outcome;
  for (const brenk::PickedFile& file : files) {
    try {
      // readDroppedFiles yields such entries for folders and unreadable files. They count as
      // failures here, so the user hears of them.
      if (!file.bytes && !file.path) throw brenk::StateError(QStringLiteral("Could not read ") + file.name);
      std::optional<QString> id = co_await brenk::FileUploadService::uploadUserFile(client, file, folder);
      if (!id || id->isEmpty()) throw brenk::StateError(QStringLiteral("The service did not register ") + file.name);
      ++outcome.uploaded;
    } catch (const std::exception& error) {
      const QString text = brenk::errorText(error);
      brenk::logError(logPrefix + QLatin1Char(' ') + file.name + QStringLiteral(": ") + text);
      // Later failures overwrite earlier ones: if the second and third of three files fail,
      // uploaded is 1 and the third file's error is kept.
      outcome.lastError = text;
    }
  }
  co_return outcome;
}

void reportUploadOutcome(QWidget* context, const UploadBatchOutcome& outcome) {
  // A mixed batch shows both toasts, one for the files that got through and one for the last
  // error.
  if (outcome.uploaded > 0) showInfoToast(context, uploadedFilesText(outcome.uploaded));
  if (outcome.lastError) showErrorToast(context, QStringLiteral("Some files failed to upload: ") + *outcome.lastError);
}

bool hasDroppedLocalFiles(const QMimeData* data) { return !droppedLocalFiles(data).isEmpty(); }

QList<brenk::PickedFile> readDroppedFiles(const QMimeData* data) {
  QList<brenk::PickedFile> files;
  for (const QString& path : droppedLocalFiles(data)) {
    brenk::PickedFile file;
    file.name = droppedItemName(path);
    QFile source(path);
    // A folder can be dropped too, so isFile is tested before opening. An entry that fails either
    // test is still returned, with its name alone, so that the upload can report it.
    if (QFileInfo(path).isFile() && source.open(QIODevice::ReadOnly)) {
      file.bytes = source.readAll();
      file.size = file.bytes->size();
      file.path = path;
    }
    files << file;
  }
  return files;
}

QCoro::Task<int> deleteUserFileDirect(QString fileId, QString accessToken) {
  const QUrl url(brenk::serviceUrl(brenk::directRequestBaseUrl(), {"user", "files", brenk::PathId(fileId, "file id")}));
  const brenk::DirectResponse response = co_await brenk::sendDirect("DELETE", url, accessToken);
  // An HTTP error status is returned like any other reply; callers pass it to deletionActed to
  // tell success from failure.
  co_return response.status;
}

QCoro::Task<QList<brenk::AssessmentFile>> fetchFolderFiles(brenk::ProviderContainer& container, QString path) {
  // Without a signed-in user no request is sent, and the result looks the same as an empty folder.
  if (!container.notifier(brenk::authControllerProvider).currentUser()) co_return QList<brenk::AssessmentFile>();
  std::shared_ptr<brenk::HttpClientWrapper> client = co_await readSharedClient(container);
  const ServiceCalls calls(client);
  brenk::ApiQuery query;
  query.add(QStringLiteral("path"), path);
  const QString address = calls.url({"user", "files"}, query);
  const brenk::HttpResponse response = co_await calls.get(address, QStringLiteral("folder-files"));
  const brenk::Json object = brenk::reply::object(response, "folder files");
  QList<brenk::AssessmentFile> files = brenk::reply::listAt<brenk::AssessmentFile>(object, "files", &brenk::AssessmentFile::fromJson);
  co_return files;
}

QCoro::Task<QString> currentAccessToken(brenk::ProviderContainer& container) {
  QCoro::Task<QString> signing = container.notifier(brenk::authControllerProvider).getAccessToken();
  QString token = co_await std::move(signing);
  co_return token;
}

QCoro::Task<> downloadStoredObject(brenk::S3Object object, QString suggestedName) {
  // Both the key and the bucket are needed to find the object; an exception here means the save
  // dialog is not reached.
  QByteArray bytes = co_await brenk::BaseUploadService::downloadFromS3(object.key, object.bucket);
  co_await brenk::triggerBrowserDownload(bytes, suggestedName);
}

QCoro::Task<> downloadThroughCache(brenk::S3Object object, QString suggestedName) {
  QByteArray bytes = co_await object.getBinary();
  co_await brenk::triggerBrowserDownload(bytes, suggestedName);
}

}  // namespace kestrova
