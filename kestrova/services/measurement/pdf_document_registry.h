#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"

class QBuffer;
class QPdfDocument;

namespace kestrova {

// "assessment-file:" + file id + ":" + storage key (empty when the file has no stored object).
// Every view of the same stored file uses this name, so they can share one parsed document.
QString pdfSourceNameForFile(const brenk::AssessmentFile& file);

// One parsed PDF, shared by every holder of the same source name. It keeps the bytes and the
// buffer the renderer reads from for as long as the document lives.
class SharedPdfDocument {
 public:
  SharedPdfDocument(QString sourceName, QByteArray bytes);
  ~SharedPdfDocument();
  SharedPdfDocument(const SharedPdfDocument&) = delete;
  SharedPdfDocument& operator=(const SharedPdfDocument&) = delete;

  const QString& sourceName() const { return sourceName_; }
  QPdfDocument* document() const { return document_.get(); }
  bool isLoading() const;
  bool isReady() const;
  int pageCount() const;
  // The renderer's own reason when the load failed ("invalid file format", ...), or
  // "document failed to load" when it gives none; none while loading or once loaded.
  std::optional<QString> loadError() const;

 private:
  QString sourceName_;
  QByteArray bytes_;
  std::unique_ptr<QBuffer> buffer_;
  std::unique_ptr<QPdfDocument> document_;
};

using PdfDocumentRef = std::shared_ptr<SharedPdfDocument>;

// The shared document of `file`: the one already held under the file's source name, else a new
// one loaded from `bytes`. The registry keeps weak references only, so the document is released
// with its last holder.
PdfDocumentRef pdfDocumentRefForFile(const brenk::AssessmentFile& file, const QByteArray& bytes);

// Completes once the renderer has finished reading the document (loaded or failed).
QCoro::Task<> waitUntilLoaded(PdfDocumentRef document);

// The file's bytes from its stored object (memory, the byte cache, then a download) opened as
// the shared document and waited for. Fails when the file has no stored object or the download
// fails; a document that does not open is returned with its load error.
QCoro::Task<PdfDocumentRef> openSharedPdfDocument(brenk::AssessmentFile file);

// How many documents the registry has parsed in this run, and how many are held now.
int sharedPdfDocumentLoadCount();
int sharedPdfDocumentsHeld();

}  // namespace kestrova
