/*
 * Keeps one page's results and drawing scale on a service record that may not exist yet. The
 * record's id comes from a lookup or a creation and is then remembered, so later calls skip both.
 * A chosen scale is held in memory until the id is known; saving a result makes the record, writes
 * the held scale and then names the page as owner.
 */
#include "kestrova/services/measurement/pdf_page_measurement_subject.h"

#include "brenk_common/error/errors.h"

using namespace brenk;

namespace kestrova {

PdfPageMeasurementSubject::PdfPageMeasurementSubject(QString assessmentId, QString fileId, qint64 pageNumber, int dpi)
    : assessmentId_(std::move(assessmentId)), fileId_(std::move(fileId)), pageNumber_(pageNumber), dpi_(dpi) {}

QString PdfPageMeasurementSubject::cacheKey() const {
  // The prefix keeps page keys apart from photo keys, which are bare ids: file "F1", page 3 gives
  // "pdf-page:F1:3".
  return QStringLiteral("pdf-page:") + fileId_ + QLatin1Char(':') + QString::number(pageNumber_);
}

Json PdfPageMeasurementSubject::recordCreateBody() const {
  return Json{{"pageNumber", pageNumber_},
              {"assessmentFile", Json{{"id", fileId_.toStdString()}}},
              {"pageWidth", 0},
              {"pageHeight", 0},
              {"dpi", dpi_},
              {"status", "NOT_STARTED"}};
}

QCoro::Task<std::optional<PdfPageSummary>> PdfPageMeasurementSubject::lookUp(std::shared_ptr<HttpClientWrapper> http) {
  PdfPagesApi api(std::move(http));
  QCoro::Task<std::optional<PdfPageSummary>> looking = api.getByPageNumber(assessmentId_, fileId_, pageNumber_);
  std::optional<PdfPageSummary> summary = co_await std::move(looking);
  // A miss leaves the id unset, so the next fetch looks again.
  if (summary) pageId_ = summary->uid;
  co_return summary;
}

QCoro::Task<QList<ImageMeasurementResult>> PdfPageMeasurementSubject::fetchResults(std::shared_ptr<HttpClientWrapper> http) {
  if (!pageId_) {
    QCoro::Task<std::optional<PdfPageSummary>> looking = lookUp(http);
    co_await std::move(looking);
  }
  QList<ImageMeasurementResult> results;
  if (!pageId_) co_return results;  // nothing saved on this page yet
  PdfPagesApi api(std::move(http));
  QCoro::Task<PDFPage> reading = api.getById(*pageId_);
  const PDFPage page = co_await std::move(reading);
  // Null entries are skipped, since each one is dereferenced to copy it.
  for (const auto& result : page.imageMeasurementResults)
    if (result) results.append(*result);
  co_return results;
}

QCoro::Task<QString> PdfPageMeasurementSubject::ensureRecord(std::shared_ptr<HttpClientWrapper> http) {
  if (pageId_) co_return *pageId_;
  // A save and a scale asking at the same time make one record.
  QCoro::Task<QString> joining = creating_.join([this, http] { return createRecord(http); });
  // The joined operation captures this object, so the subject must outlive it.
  co_return co_await std::move(joining);
}

QCoro::Task<QString> PdfPageMeasurementSubject::createRecord(std::shared_ptr<HttpClientWrapper> http) {
  PdfPagesApi api(std::move(http));
  QCoro::Task<PDFPage> creating = api.create(recordCreateBody());
  const PDFPage page = co_await std::move(creating);
  // Storing an empty id would make the record count as known and send later writes to it. Throwing
  // first leaves the id unset.
  if (page.id.isEmpty()) throw Error(QStringLiteral("The service made a page record without id"));
  pageId_ = page.id;
  co_return page.id;
}

QCoro::Task<> PdfPageMeasurementSubject::writeScale(std::shared_ptr<HttpClientWrapper> http, QString pageId,
                                                    PendingScale scale) {
  PdfPagesApi api(std::move(http));
  // An unknown confidence is sent as an explicit null, not left out.
  Json fields{{"scaleDenominator", scale.scale.denominator},
              {"paperFormat", scale.scale.paperFormat.toStdString()},
              {"scaleConfidence", scale.confidence ? Json(*scale.confidence) : Json()}};
  QCoro::Task<PDFPage> updating = api.update(pageId, std::move(fields));
  co_await std::move(updating);
}

QCoro::Task<Json> PdfPageMeasurementSubject::ownerFields(std::shared_ptr<HttpClientWrapper> http) {
  QCoro::Task<QString> ensuring = ensureRecord(http);
  const QString pageId = co_await std::move(ensuring);
  // This must follow ensureRecord, because nothing is written while the id is unknown. A failed
  // scale write also fails this call, so no owner fields come back.
  QCoro::Task<> writing = writeHeldScale(http);
  co_await std::move(writing);
  co_return Json{{"pdfPageId", pageId.toStdString()}};
}

void PdfPageMeasurementSubject::holdScale(DrawingScale scale, std::optional<int> confidence) {
  // Replaces any scale still waiting; only the latest choice is kept.
  unsavedScale_ = PendingScale{std::move(scale), confidence};
}

QCoro::Task<> PdfPageMeasurementSubject::writeHeldScale(std::shared_ptr<HttpClientWrapper> http) {
  // One write at a time; a scale chosen while one runs is written after it.
  while (unsavedScale_ && pageId_ && !writingScale_) {
    writingScale_ = true;
    // The copy records what is being sent, as holdScale may replace the member during the await.
    const PendingScale pending = *unsavedScale_;
    std::exception_ptr failure;
    try {
      QCoro::Task<> writing = writeScale(http, *pageId_, pending);
      co_await std::move(writing);
    } catch (...) {
      failure = std::current_exception();
    }
    // Cleared before rethrowing, or no later call could write. The scale stays held after a
    // failure, so the next call tries it again.
    writingScale_ = false;
    if (failure) std::rethrow_exception(failure);
    // If 1:50 is being written and 1:100 is chosen meanwhile, the two differ, so 1:100 stays held
    // and the loop writes it next.
    if (unsavedScale_ == pending) unsavedScale_.reset();
  }
}

QCoro::Task<> PdfPageMeasurementSubject::saveScale(std::shared_ptr<HttpClientWrapper> http, DrawingScale scale,
                                                   std::optional<int> confidence) {
  // Held before anything suspends. With no record yet, the write below does nothing and the scale
  // waits for ownerFields.
  holdScale(std::move(scale), confidence);
  QCoro::Task<> writing = writeHeldScale(std::move(http));
  co_await std::move(writing);
}

}  // namespace kestrova
