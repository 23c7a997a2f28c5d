#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/picked_file.h"

class QMimeData;
class QWidget;

namespace kestrova {

// The operations the library screen, its folder view and an assessment's files panel share.

// How a batch of uploads ended: how many got through and the last error text.
struct UploadBatchOutcome {
  int uploaded = 0;
  std::optional<QString> lastError;
};

// Uploads the files one after the other into the library folder `folder`. A file the service
// did not register counts as failed ("The service did not register <name>"); each failure is
// logged as "<logPrefix> <name>: <error>" and the batch goes on.
QCoro::Task<UploadBatchOutcome> uploadLibraryFiles(brenk::ProviderContainer& container, QList<brenk::PickedFile> files,
                                                   QString folder, QString logPrefix);
// "Uploaded <n> file(s) successfully." when any got through; "Some files failed to upload: <error>"
// when any failed.
void reportUploadOutcome(QWidget* context, const UploadBatchOutcome& outcome);

// The local files of a drop (file URLs only; other addresses and other data are ignored), named by
// their file name, with their bytes read now (none when the file cannot be read).
QList<brenk::PickedFile> readDroppedFiles(const QMimeData* data);
bool hasDroppedLocalFiles(const QMimeData* data);

// DELETE "/go-api/user/files/<id>" sent directly with the token; the reply's status.
QCoro::Task<int> deleteUserFileDirect(QString fileId, QString accessToken);
// The files the service lists for the folder text `path` (GET "/go-api/user/files" with "path").
QCoro::Task<QList<brenk::AssessmentFile>> fetchFolderFiles(brenk::ProviderContainer& container, QString path);
// The signed-in session's access token ("" when there is none).
QCoro::Task<QString> currentAccessToken(brenk::ProviderContainer& container);

// Offers the object's bytes (read from storage without the byte cache) through the save-file
// dialog under `suggestedName` (reduced there to a bare file name). Raises on failure.
QCoro::Task<> downloadStoredObject(brenk::S3Object object, QString suggestedName);
// The same with the bytes of the object's own loader (memory, byte cache, storage).
QCoro::Task<> downloadThroughCache(brenk::S3Object object, QString suggestedName);

// Whether a 2xx reply other than `expected` still means the deletion acted.
inline bool deletionActed(int status) { return status >= 200 && status < 300; }

}  // namespace kestrova
