/*
 * Renders a PDF's first page, then uploads the picture and records it as the file's thumbnail. A
 * process-wide gate limits the renders, and a process-wide set of file ids keeps two stores of one
 * file from overlapping. A failed render gives an empty result; a failed store is logged and still
 * returns the picture.
 */
#include "kestrova/services/files/pdf_thumbnail_store.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/record_client.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/utils/next_signal.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/pdf_page_service.h"

namespace kestrova {

namespace {

QSet<QString>& persisting() {
  static QSet<QString> ids;
  return ids;
}

// The renders running now and those waiting for a place, each woken once by its own timer.
struct RenderGate {
  int running = 0;
  QList<QPointer<QTimer>> waiting;

  void release() {
    --running;
    // Waiters that no longer exist are skipped, so the free place is offered to the first one
    // still there.
    while (!waiting.isEmpty()) {
      QPointer<QTimer> next = waiting.takeFirst();
      if (next) {
        next->start(0);
        return;
      }
    }
  }
};

RenderGate& renderGate() {
  static RenderGate gate;
  return gate;
}

}  // namespace

const QSet<QString>& PdfThumbnailStore::persistingFileIds() { return persisting(); }

QCoro::Task<PdfThumbnailStore::Result> PdfThumbnailStore::renderAndPersist(QString fileId, brenk::S3Object pdf) {
  RenderGate& gate = renderGate();
  // The count is tested again after waking, because a new caller can take the place before the
  // timer fires; the woken one then queues again at the end.
  while (gate.running >= kConcurrentRenders) {
    QTimer wake;
    wake.setSingleShot(true);
    gate.waiting.append(QPointer<QTimer>(&wake));
    co_await brenk::nextSignal(&wake, &QTimer::timeout);
  }
  ++gate.running;
  PdfPageService service;
  std::optional<QByteArray> png;
  try {
    png = co_await service.renderPageToImage(pdf);
  } catch (...) {
  }
  // Reached after a failed render too, or its place would stay taken. It comes before the upload,
  // so a slow store does not hold up other renders.
  gate.release();
  Result result;
  if (!png || png->isEmpty()) co_return result;
  result.png = png;
  result.thumbnail = co_await persist(fileId, *png);
  co_return result;
}

QCoro::Task<std::shared_ptr<brenk::S3Object>> PdfThumbnailStore::persist(QString fileId, QByteArray png) {
  if (fileId.isEmpty() || persisting().contains(fileId)) co_return std::shared_ptr<brenk::S3Object>();
  // Marked before the first wait, so a call arriving during the upload already sees the id.
  persisting().insert(fileId);
  std::shared_ptr<brenk::S3Object> stored;
  try {
    brenk::S3Object uploaded = co_await brenk::BaseUploadService::uploadBytesToS3(png, QStringLiteral("image/png"));
    std::shared_ptr<brenk::HttpClientWrapper> client = co_await brenk::reachRecordClient();
    const AssessmentFilesApi api(client);
    brenk::AssessmentFile updated = co_await api.updateThumbnail(fileId, uploaded.id);
    // When the updated file comes back without a thumbnail, the object just uploaded stands in for
    // it.
    stored = updated.thumbnail ? updated.thumbnail : std::make_shared<brenk::S3Object>(uploaded);
  } catch (const std::exception& error) {
    brenk::logWarning(QStringLiteral("Failed to persist generated PDF thumbnail for %1: %2")
                          .arg(fileId, brenk::errorText(error)));
  }
  persisting().remove(fileId);
  co_return stored;
}

}  // namespace kestrova
