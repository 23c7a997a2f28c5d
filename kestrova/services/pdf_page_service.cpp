/*
 * Makes a PNG thumbnail from the first page of a PDF held in storage or in memory.
 * renderPageToImage downloads the bytes and passes them to renderBytesToImage, which loads the
 * document, waits until it is ready, renders the page and encodes it. Exceptions are caught in
 * both steps, logged with the file's id and turned into an empty result, so callers only test
 * whether bytes came back.
 */
#include "kestrova/services/pdf_page_service.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QPdfDocument>
#include <memory>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

using namespace brenk;

namespace kestrova {

namespace {

// Counted from 1, as in the log texts; the renderer counts from 0, hence the kPage - 1 in its
// calls.
constexpr int kPage = 1;

// Waits while the renderer is still reading the document; raises when it cannot.
QCoro::Task<> awaitLoaded(QPdfDocument& document) {
  // The status is read again after each signal, because a change of status alone does not prove
  // that loading has ended.
  while (document.status() == QPdfDocument::Status::Loading) {
    co_await qCoro(&document, &QPdfDocument::statusChanged);
  }
  if (document.status() != QPdfDocument::Status::Ready) {
    throw Error(QStringLiteral("The PDF could not be opened (error %1)").arg(int(document.error())));
  }
}

}  // namespace

// A point is 1/72 inch, so a page of 612 x 792 points becomes 408 x 528 pixels at 48 DPI.
QSizeF PdfPageService::renderedSize(const QSizeF& pointSize) { return pointSize * (double(kDpi) / 72.0); }

QCoro::Task<std::optional<QByteArray>> PdfPageService::renderPageToImage(S3Object pdf) {
  logInfo(QStringLiteral("Rendering PDF page %1 at %2 DPI").arg(kPage).arg(kDpi));
  std::exception_ptr failure;
  QByteArray bytes;
  try {
    bytes = co_await pdf.getBinary();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Error rendering PDF page %1: %2").arg(kPage).arg(errorText(failure)),
             Json{{"pdfFileId", pdf.id.toStdString()},
                  {"pageNumber", "1"},
                  {"dpi", "48"},
                  {"stackTrace", errorText(failure).toStdString()}});
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<QByteArray>> render = renderBytesToImage(bytes, pdf.id);
  const std::optional<QByteArray> png = co_await std::move(render);
  co_return std::optional<QByteArray>(png);
}

// Both arguments are taken by value, so they live in the coroutine's frame and the buffer's
// pointer to the bytes stays valid while the coroutine is suspended.
QCoro::Task<std::optional<QByteArray>> PdfPageService::renderBytesToImage(QByteArray bytes, QString pdfFileId) {
  std::optional<QByteArray> png;
  std::exception_ptr failure;
  // Owned here, so the document is closed on every path.
  auto buffer = std::make_unique<QBuffer>(&bytes);
  auto document = std::make_unique<QPdfDocument>();
  try {
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer.get());
    co_await awaitLoaded(*document);
    const int pageCount = document->pageCount();
    // Covers a document that loads but has no pages; png then stays empty.
    if (pageCount < kPage) {
      logError(QStringLiteral("Invalid page number %1 for PDF with %2 pages").arg(kPage).arg(pageCount));
    } else {
      const QSizeF size = renderedSize(document->pagePointSize(kPage - 1));
      logInfo(QStringLiteral("Rendering page %1 at %2x%3").arg(kPage).arg(qint64(size.width())).arg(qint64(size.height())));
      // toSize rounds to the nearest pixel while the log line above cuts the fraction off: 595
      // points wide is logged as 396 and rendered as 397.
      QImage image = document->render(kPage - 1, size.toSize());
      if (image.isNull()) {
        logError(QStringLiteral("Failed to render PDF page %1").arg(kPage));
      } else {
        QByteArray encoded;
        QBuffer out(&encoded);
        out.open(QIODevice::WriteOnly);
        const bool written = image.save(&out, "PNG");
        // Drops the pixels as soon as they are encoded, before the result is checked and copied.
        image = QImage();
        if (!written || encoded.isEmpty()) {
          logError(QStringLiteral("Failed to convert rendered page to PNG"));
        } else {
          logInfo(QStringLiteral("Successfully rendered PDF page %1 (%2 bytes)").arg(kPage).arg(encoded.size()));
          // The only place where png is set, so the other paths end with none.
          png = encoded;
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The document reads from the buffer, so it is closed and destroyed first and the buffer after
  // it.
  document->close();
  document.reset();
  buffer.reset();
  if (failure) {
    logError(QStringLiteral("Error rendering PDF page %1: %2").arg(kPage).arg(errorText(failure)),
             Json{{"pdfFileId", pdfFileId.toStdString()},
                  {"pageNumber", "1"},
                  {"dpi", "48"},
                  {"stackTrace", errorText(failure).toStdString()}});
    co_return std::nullopt;
  }
  co_return std::optional<QByteArray>(png);
}

}  // namespace kestrova
