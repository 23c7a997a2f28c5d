/*
 * Wraps the shared file picker and save dialog as coroutines for attachments. Both pick functions
 * make the same request except for one flag, true for several files, and reduce the optional list
 * to a simpler result. Saving loads all bytes into memory before the dialog call.
 */
#include "vorta/services/attachment_file_service.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"

using namespace brenk;

namespace vorta {

QCoro::Task<std::optional<PickedFile>> pickAttachmentFile() {
  QCoro::Task<std::optional<QList<PickedFile>>> picking = FilePickerLock::pickFiles(FileTypeFilter::any, {}, false, true);
  const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
  // No list and an empty list both end here, so `front()` below has an element to read.
  if (!picked || picked->isEmpty()) co_return std::nullopt;
  co_return std::optional<PickedFile>(picked->front());
}

QCoro::Task<QList<PickedFile>> pickAttachmentFiles() {
  QCoro::Task<std::optional<QList<PickedFile>>> picking = FilePickerLock::pickFiles(FileTypeFilter::any, {}, true, true);
  const std::optional<QList<PickedFile>> picked = co_await std::move(picking);
  co_return picked ? QList<PickedFile>(*picked) : QList<PickedFile>();
}

QCoro::Task<std::optional<QString>> saveS3ObjectWithDialog(std::shared_ptr<S3Object> object, QString suggestedName) {
  // Thrown inside the coroutine, so the caller meets it when awaiting the task.
  if (!object) throw ArgumentError(QStringLiteral("stored object must not be null"));
  QCoro::Task<QByteArray> loading = object->getBinary();
  const QByteArray bytes = co_await std::move(loading);
  QCoro::Task<std::optional<QString>> saving = saveBytesWithDialog(bytes, suggestedName);
  const std::optional<QString> path = co_await std::move(saving);
  co_return std::optional<QString>(path);
}

}  // namespace vorta
