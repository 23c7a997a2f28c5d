/*
 * Lets all holders of the same stored file share one parsed PDF. Opening a file fetches its bytes,
 * asks the registry for a live document under the file's source name, and waits until the renderer
 * has finished. The registry is a function-local static that holds weak references and takes no
 * lock, so calls must stay on one thread.
 */
#include "kestrova/services/measurement/pdf_document_registry.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QHash>
#include <QPdfDocument>
#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"

using namespace brenk;

namespace kestrova {

namespace {

struct PdfDocumentRegistryState {
  QHash<QString, std::weak_ptr<SharedPdfDocument>> documents;
  int loads = 0;
};

PdfDocumentRegistryState& pdfRegistryState() {
  static PdfDocumentRegistryState state;
  return state;
}

QString pdfRendererErrorText(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::None:
      // The empty text makes loadError fall back to its general message.
      return {};
    case QPdfDocument::Error::Unknown:
      return QStringLiteral("unknown error");
    case QPdfDocument::Error::DataNotYetAvailable:
      return QStringLiteral("data not yet available");
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("file not found");
    case QPdfDocument::Error::InvalidFileFormat:
      return QStringLiteral("invalid file format");
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("incorrect password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("unsupported security scheme");
  }
  return {};
}

}  // namespace

QString pdfSourceNameForFile(const AssessmentFile& file) {
  // With the storage key in the name, a file whose stored object changes gets a new document
  // instead of the earlier parse.
  const QString key = file.file ? file.file->key : QString();
  return QStringLiteral("assessment-file:") + file.id + QLatin1Char(':') + key;
}

// The buffer points at bytes_, so bytes_ must stay declared before it. Loading may still be
// running when the constructor returns.
SharedPdfDocument::SharedPdfDocument(QString sourceName, QByteArray bytes)
    : sourceName_(std::move(sourceName)),
      bytes_(std::move(bytes)),
      buffer_(std::make_unique<QBuffer>(&bytes_)),
      document_(std::make_unique<QPdfDocument>()) {
  buffer_->open(QIODevice::ReadOnly);
  // Counted before the outcome is known, so documents that fail to load count too.
  ++pdfRegistryState().loads;
  document_->load(buffer_.get());
}

SharedPdfDocument::~SharedPdfDocument() {
  // The renderer reads from the buffer until it is closed, so it goes first.
  document_->close();
  document_.reset();
  buffer_.reset();
}

bool SharedPdfDocument::isLoading() const { return document_->status() == QPdfDocument::Status::Loading; }

bool SharedPdfDocument::isReady() const { return document_->status() == QPdfDocument::Status::Ready; }

int SharedPdfDocument::pageCount() const { return isReady() ? document_->pageCount() : 0; }

std::optional<QString> SharedPdfDocument::loadError() const {
  const QPdfDocument::Status status = document_->status();
  // Every other status counts as a failure, even when the renderer reports no error.
  if (status == QPdfDocument::Status::Ready || status == QPdfDocument::Status::Loading) return std::nullopt;
  const QString reason = pdfRendererErrorText(document_->error());
  return reason.isEmpty() ? QStringLiteral("document failed to load") : reason;
}

PdfDocumentRef pdfDocumentRefForFile(const AssessmentFile& file, const QByteArray& bytes) {
  PdfDocumentRegistryState& state = pdfRegistryState();
  const QString name = pdfSourceNameForFile(file);
  // When a document is held, the given bytes go unused.
  if (PdfDocumentRef held = state.documents.value(name).lock()) return held;
  // Expired entries are cleared only here, before a new one is added. Erasing already yields the
  // next position, so the iterator advances only past live entries.
  for (auto it = state.documents.begin(); it != state.documents.end();) {
    it = it->expired() ? state.documents.erase(it) : std::next(it);
  }
  auto document = std::make_shared<SharedPdfDocument>(name, bytes);
  state.documents.insert(name, document);
  return document;
}

QCoro::Task<> waitUntilLoaded(PdfDocumentRef document) {
  // The status is checked again after each signal, since a change need not end the loading. The
  // by-value reference keeps the document alive while waiting, and a null one returns at once.
  while (document && document->isLoading()) {
    co_await qCoro(document->document(), &QPdfDocument::statusChanged);
  }
}

QCoro::Task<PdfDocumentRef> openSharedPdfDocument(AssessmentFile file) {
  if (!file.file) throw Error(QStringLiteral("The file has no stored document"));
  // Held here, so the record outlives its download even when the file is changed meanwhile.
  std::shared_ptr<S3Object> stored = file.file;
  // Two opens of one file may both fetch the bytes; the later one still gets the document the
  // first holds.
  const QByteArray bytes = co_await stored->getBinary();
  PdfDocumentRef document = pdfDocumentRefForFile(file, bytes);
  co_await waitUntilLoaded(document);
  co_return document;
}

int sharedPdfDocumentLoadCount() { return pdfRegistryState().loads; }

int sharedPdfDocumentsHeld() {
  int held = 0;
  // Entries whose document is gone can remain until the next new document, so only live ones are
  // counted.
  for (const auto& entry : pdfRegistryState().documents) held += entry.expired() ? 0 : 1;
  return held;
}

}  // namespace kestrova
