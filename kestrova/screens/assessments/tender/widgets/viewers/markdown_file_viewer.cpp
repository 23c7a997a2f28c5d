/*
 * Two widgets take a Markdown file from stored bytes to the screen, one as a read-only page and
 * one in a rich-text editor. Both run the same path: load() starts the load state, refuses a
 * record with nothing to download, calls refresh() for the toolbar and waiting state, then hands a
 * download task and two handlers to load_. The success handler first puts the content in place and
 * then calls finish(), because refresh() picks the page from whether that content exists. Failures
 * of the download and of the decoding reach the same failure handler.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"

#include <QLabel>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"
#include "kestrova/widgets/markdown_rich_editor.h"

namespace kestrova {

namespace {

FileViewerToolbarOptions markdownToolbarOptions(const QString& id, const std::optional<QString>& name) {
  return {id, name, QStringLiteral("Markdown"), SupportedFileType::markdown, QStringLiteral("MD")};
}

// The text of a Markdown file from its bytes.
QCoro::Task<QString> markdownFileText(QCoro::Task<QByteArray> bytes) {
  const QByteArray read = co_await std::move(bytes);
  co_return decodeStrictUtf8(read);
}

QLabel* makeMarkdownErrorLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("markdownError"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::currentTheme().colorScheme.error.name()));
  return label;
}

}  // namespace

QString decodeStrictUtf8(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end of the bytes an error, where a stateful decoder
  // would wait for more input; for example, a file ending in the single byte C3 is refused.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // decode() returns a lazy result and the work is done on conversion to QString, so text must be
  // a QString and not auto for hasError() below to report on these bytes.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw brenk::FormatError(QStringLiteral("Invalid UTF-8 in the file's bytes"));
  return text;
}

// ---------------------------------------------------------------------------------------------
// Read-only

MarkdownFileViewer::MarkdownFileViewer(brenk::ProviderContainer& container, brenk::AssessmentFile file, QWidget* parent)
    : QWidget(parent),
      container_(&container),
      file_(std::move(file)),
      load_(this, [this] { refresh(); emit loadFinished(); }),
      pages_(this, {}, std::function<void()>()) {
  nothingPage_ = new QWidget(pages_.stack());
  fetcher_ = new WebPictureFetcher(this);
  page_ = new MarkdownDocumentView(assessmentMarkdownImageHook(container_, fetcher_), pages_.stack());
  page_->setObjectName(QStringLiteral("markdownPage"));
  pages_.add({nothingPage_, page_});
  load();
}

void MarkdownFileViewer::setFile(brenk::AssessmentFile file) {
  // Compared before file_ is overwritten. A record with the same id is kept for the next load but
  // starts none.
  const bool otherFile = file.id != file_.id;
  file_ = std::move(file);
  if (otherFile) load();
}

void MarkdownFileViewer::load() {
  load_.start();
  text_.reset();
  if (!file_.file || file_.file->key.isEmpty()) {
    load_.fail(QStringLiteral("File not available"));
    return;
  }
  refresh();
  std::optional<QString> bucket;
  if (!file_.file->bucket.isEmpty()) bucket = file_.file->bucket;
  load_.run(
      markdownFileText(brenk::BaseUploadService::downloadFromS3(file_.file->key, bucket)),
      [this](const QString& text) {
        text_ = text;
        page_->setMarkdownText(text);
        load_.finish();
      },
      [this](std::exception_ptr failure) { load_.fail(QStringLiteral("Failed to load file: ") + brenk::errorText(failure)); });
}

void MarkdownFileViewer::refresh() {
  pages_.toolbar()->setOptions(markdownToolbarOptions(file_.id, file_.name));
  if (pages_.showLoadState(load_, shown_)) return;
  // An empty file still counts as a document: text_ then holds an empty string, which is not the
  // same as holding none.
  if (!text_) {
    shown_ = Shown::nothing;
    pages_.show(nothingPage_);
  } else {
    shown_ = Shown::document;
    pages_.show(page_);
  }
}

// ---------------------------------------------------------------------------------------------
// Editable

EditableMarkdownFileViewer::EditableMarkdownFileViewer(FileViewerItem item, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      load_(this, [this] { refresh(); emit loadFinished(); }),
      pages_(this, {}, makeMarkdownErrorLabel(this)) {
  nothingPage_ = new QWidget(pages_.stack());
  editorPage_ = new QWidget(pages_.stack());
  auto* editorColumn = new QVBoxLayout(editorPage_);
  editorColumn->setContentsMargins(16, 16, 16, 16);
  pages_.add({nothingPage_, editorPage_});
  load();
}

EditableMarkdownFileViewer::~EditableMarkdownFileViewer() { disposeEditor(); }

void EditableMarkdownFileViewer::setItem(FileViewerItem item) {
  const bool otherItem = item.id != item_.id;
  item_ = std::move(item);
  if (!otherItem) return;
  // The edits of the previous file are dropped with its editor.
  disposeEditor();
  load();
}

// Works with no editor too, and leaves both pointers null, which is what refresh() reads as
// nothing to show. deleteLater() acts only once control is back in the event loop, so the editor
// is hidden at once to keep it off the page until then, and it is queued for deletion ahead of the
// controller it was built on.
void EditableMarkdownFileViewer::disposeEditor() {
  if (editor_) {
    editor_->hide();
    editor_->deleteLater();
  }
  editor_ = nullptr;
  if (controller_) {
    controller_->dispose();
    controller_->deleteLater();
  }
  controller_ = nullptr;
}

void EditableMarkdownFileViewer::load() {
  load_.start();
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("File not available"));
    return;
  }
  refresh();
  load_.run(
      markdownFileText(brenk::storedObjectBytes(item_.s3Object)), [this](const QString& text) { showEditor(text); },
      [this](std::exception_ptr failure) { load_.fail(QStringLiteral("Failed to load markdown: ") + brenk::errorText(failure)); });
}

void EditableMarkdownFileViewer::showEditor(const QString& text) {
  // A blank file opens as one empty line.
  auto* controller = new brenk::MarkdownRichEditorController(text.trimmed().isEmpty() ? QString() : text, this);
  // Acts on the current editor_ and controller_, so it has to run before they are reassigned;
  // otherwise the old pair would stay in place with nothing pointing at it.
  disposeEditor();
  controller_ = controller;
  editor_ = new MarkdownRichEditor(controller, true, std::nullopt, editorPage_);
  editorPage_->layout()->addWidget(editor_);
  load_.finish();
}

void EditableMarkdownFileViewer::refresh() {
  pages_.toolbar()->setOptions(markdownToolbarOptions(item_.id, item_.name));
  if (pages_.showLoadState(load_, shown_)) return;
  if (!editor_) {
    shown_ = Shown::nothing;
    pages_.show(nothingPage_);
  } else {
    shown_ = Shown::editor;
    pages_.show(editorPage_);
  }
}

}  // namespace kestrova
