/*
 * Fetches a stored object's bytes as a coroutine and writes failed loads to the log under a file
 * id.
 */
#include "brenk_common/widgets/viewer_load.h"

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"

namespace brenk {

// Taken by value so the coroutine frame shares ownership across the wait; a reference would not.
QCoro::Task<QByteArray> storedObjectBytes(std::shared_ptr<brenk::S3Object> object) {
  QCoro::Task<QByteArray> pending = object->getBinary();
  co_return co_await std::move(pending);
}

void logViewerLoadError(const QString& message, const QString& fileId) {
  brenk::logError(message, brenk::Json{{"fileId", fileId.toStdString()}, {"stackTrace", ""}});
}

void logViewerLoadError(const QString& message, const brenk::S3Object& object) {
  logViewerLoadError(message, object.id.isEmpty() ? QStringLiteral("unknown") : object.id);
}

}  // namespace brenk
