/*
 * Fetches a stored Word file, has its text extracted and shows it as plain, selectable text, with
 * a page of its own for a document without text. Each attempt starts in load() and ends in
 * extracted() or failed(), which hand the outcome to load_. The callback given to load_ calls
 * refresh(), which picks the page from load_ and text_, and then emits loadFinished.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/docx_file_viewer.h"

#include <QLabel>
#include <QTextEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"

namespace kestrova {

DocxFileViewer::DocxFileViewer(brenk::AssessmentFile file, QWidget* parent)
    : QWidget(parent),
      file_(std::move(file)),
      load_(this, [this] { refresh(); emit loadFinished(); }),
      pages_(this, tr("Loading document..."), [this] { retry(); }) {
  textPage_ = new QTextEdit(pages_.stack());
  textPage_->setObjectName(QStringLiteral("documentText"));
  textPage_->setReadOnly(true);
  textPage_->setAcceptRichText(false);
  textPage_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  textPage_->setFrameShape(QFrame::NoFrame);
  // A page of text, not an input field.
  textPage_->setStyleSheet(QStringLiteral("QTextEdit#documentText { background: transparent; border: none; }"));
  QFont font = textPage_->font();
  font.setPixelSize(14);
  textPage_->setFont(font);
  textPage_->document()->setDocumentMargin(24);
  auto* empty = new QWidget(pages_.stack());
  auto* emptyColumn = new QVBoxLayout(empty);
  auto* emptyLabel = new QLabel(tr("No document loaded"), empty);
  emptyLabel->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyLabel);
  emptyPage_ = empty;
  pages_.add({textPage_, emptyPage_});
  // This has to come last: load() leads to refresh(), which uses the toolbar and both pages
  // created above.
  load();
}

void DocxFileViewer::setFile(brenk::AssessmentFile file) {
  // The ids are compared before the move, because the next line overwrites file_.
  const bool otherFile = file.id != file_.id;
  file_ = std::move(file);
  if (otherFile) load();
}

void DocxFileViewer::retry() { load(); }

void DocxFileViewer::load() {
  load_.start();
  // Cleared at the start, so text() does not return the previous document's text while the new one
  // loads or after it fails.
  text_.clear();
  if (!file_.file) {
    load_.fail(QStringLiteral("No document file attached"));
    return;
  }
  // Puts the new file's id and name into the toolbar before its bytes have arrived.
  refresh();
  // The failure handler holds its own shared pointer, so the log entry describes the object that
  // was requested even if setFile() has replaced file_ meanwhile.
  std::shared_ptr<brenk::S3Object> object = file_.file;
  // The text is extracted on a worker: the window keeps answering, and a file opened meanwhile wins.
  load_.run(
      brenk::storedObjectBytesReadOffThread(object, [](const QByteArray& bytes) { return brenk::documents::extractDocxText(bytes); }),
      [this](const QString& text) { extracted(text); }, [this, object](std::exception_ptr failure) { failed(failure, *object); });
}

void DocxFileViewer::extracted(const QString& text) {
  text_ = text;
  brenk::logInfo(QStringLiteral("DOCX loaded successfully"));
  load_.finish();
}

void DocxFileViewer::failed(std::exception_ptr failure, const brenk::S3Object& object) {
  const QString text = brenk::errorText(failure);
  brenk::logViewerLoadError(QStringLiteral("Error loading DOCX: ") + text, object);
  load_.fail(QStringLiteral("Failed to load document: ") + text);
}

void DocxFileViewer::refresh() {
  pages_.toolbar()->setOptions({file_.id, file_.name, QStringLiteral("Document"), SupportedFileType::docx, QStringLiteral("DOCX")});
  // A true result means the load state decides the page, so text_ is not looked at.
  if (pages_.showLoadState(load_, shown_)) return;
  if (!text_.isEmpty()) {
    shown_ = Shown::text;
    textPage_->setPlainText(text_);
    // Line height 1.5 for every paragraph.
    QTextCursor cursor(textPage_->document());
    // The spacing is applied after setPlainText(), which replaces all paragraphs and would drop
    // it. Merging changes the line height alone.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    pages_.show(textPage_);
  } else {
    shown_ = Shown::empty;
    pages_.show(emptyPage_);
  }
}

}  // namespace kestrova
