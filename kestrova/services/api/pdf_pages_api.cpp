/*
 * Reads, creates and patches the page records of files, and looks one up by page number. The first
 * three turn the reply into a full PDFPage; the look-up reads a few fields into a PdfPageSummary
 * and treats a page without a record as a normal result, not an error.
 */
#include "kestrova/services/api/pdf_pages_api.h"

using namespace brenk;

namespace kestrova {

namespace {
std::optional<PdfPageSummary> readSummary(const HttpResponse& response) {
  const auto value = reply::decode(response);
  if (!value) return std::nullopt;
  const Json& object = reply::requireObject(value, "PDF page look-up");
  const Json* page = json::find(object, "page");
  if (!page) return std::nullopt;
  json::requireObject(*page, "page");
  const auto uid = json::optionalString(*page, "uid");
  if (!uid) return std::nullopt;
  PdfPageSummary summary;
  summary.uid = *uid;
  const Json* results = json::optionalArray(*page, "PDFPage.imageMeasurementResults");
  // No list and an empty list both mean no measurements; one entry is enough for true.
  summary.hasMeasurements = results && !results->empty();
  summary.scaleDenominator = json::optionalDouble(*page, "PDFPage.scaleDenominator");
  summary.paperFormat = json::optionalString(*page, "PDFPage.paperFormat");
  return summary;
}
}  // namespace

QCoro::Task<PDFPage> PdfPagesApi::getById(QString pageId) const {
  const QString address = url({"pdf-pages", PathId(pageId, "PDF page id")});
  const HttpResponse response = co_await get(address, QStringLiteral("getPdfPage"));
  co_return reply::record(response, &PDFPage::fromJson, "PDF page");
}

QCoro::Task<PDFPage> PdfPagesApi::create(Json fields) const {
  const QString address = url({"pdf-pages"});
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createPdfPage"));
  co_return reply::record(response, &PDFPage::fromJson, "created PDF page");
}

QCoro::Task<PDFPage> PdfPagesApi::update(QString pageId, Json fields) const {
  const QString address = url({"pdf-pages", PathId(pageId, "PDF page id")});
  const HttpResponse response = co_await patch(address, std::move(fields), QStringLiteral("updatePdfPage"));
  co_return reply::record(response, &PDFPage::fromJson, "updated PDF page");
}

QCoro::Task<std::optional<PdfPageSummary>> PdfPagesApi::getByPageNumber(QString assessmentId, QString fileId,
                                                                        qint64 pageNumber) const {
  // This address uses the singular words "assessment" and "file", unlike the "assessments" of
  // other addresses; for page 3 it ends in page/3.
  const QString address = url({"assessment", PathId(assessmentId, "assessment id"), "file", PathId(fileId, "file id"),
                               "page", PathId(QString::number(pageNumber), "page number")});
  std::optional<HttpResponse> response;
  bool missing = false;
  try {
    response = co_await get(address, QStringLiteral("getPdfPageByNumber"));
  } catch (const ApiError& error) {
    if (error.code() != QStringLiteral("HTTP_404")) throw;
    missing = true;
  }
  // Past this line the response is set, since every exception other than the 404 has already left
  // the coroutine.
  if (missing) co_return std::nullopt;
  // Reading happens outside the try block, so a failure in the body never passes for a missing
  // page.
  co_return readSummary(*response);
}

}  // namespace kestrova
