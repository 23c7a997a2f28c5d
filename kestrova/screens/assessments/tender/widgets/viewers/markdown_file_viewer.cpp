#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"

#include <QLabel>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_states.h"
#include "kestrova/widgets/markdown_rich_editor.h"

namespace kestrova {

namespace {

FileViewerToolbarOptions markdownToolbarOptions(const QString& id, const std::optional<QString>& name) {
  FileViewerToolbarOptions options;
  options.fileId = id;
  options.fileName = name;
  options.fallbackTitle = QStringLiteral("Markdown");
  options.fileType = SupportedFileType::markdown;
  options.badgeText = QStringLiteral("MD");
  return options;
}

}  // namespace

QString decodeStrictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw brenk::FormatError(QStringLiteral("Invalid UTF-8 in the file's bytes"));
  return text;
}

// ---------------------------------------------------------------------------------------------
// Read-only

MarkdownFileViewer::MarkdownFileViewer(brenk::ProviderContainer& container, brenk::AssessmentFile file, QWidget* parent)
    : QWidget(parent), container_(&container), file_(std::move(file)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, this);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loadingPage_ = makeLoadingState({}, stack_);
  errorPage_ = new ViewerErrorState(nullptr, stack_);
  nothingPage_ = new QWidget(stack_);
  fetcher_ = new WebPictureFetcher(this);
  page_ = new MarkdownDocumentView(assessmentMarkdownImageHook(container_, fetcher_), stack_);
  page_->setObjectName(QStringLiteral("markdownPage"));
  for (QWidget* page : {loadingPage_, static_cast<QWidget*>(errorPage_), nothingPage_, static_cast<QWidget*>(page_)}) {
    stack_->addWidget(page);
  }
  load();
}

void MarkdownFileViewer::setFile(brenk::AssessmentFile file) {
  const bool otherFile = file.id != file_.id;
  file_ = std::move(file);
  if (otherFile) load();
}

void MarkdownFileViewer::load() {
  ++generation_;
  if (!file_.file || file_.file->key.isEmpty()) {
    loading_ = false;
    error_ = QStringLiteral("File not available");
    text_.reset();
    refresh();
    emit loadFinished();
    return;
  }
  loading_ = true;
  error_.reset();
  text_.reset();
  refresh();
  std::optional<QString> bucket;
  if (!file_.file->bucket.isEmpty()) bucket = file_.file->bucket;
  brenk::spawn(download(file_.file->key, bucket, generation_));
}

QCoro::Task<> MarkdownFileViewer::download(QString key, std::optional<QString> bucket, quint64 generation) {
  QPointer<MarkdownFileViewer> self(this);
  std::optional<QString> text;
  std::exception_ptr failure;
  try {
    QCoro::Task<QByteArray> downloading = brenk::BaseUploadService::downloadFromS3(key, bucket);
    const QByteArray bytes = co_await std::move(downloading);
    text = decodeStrictUtf8(bytes);
  } catch (...) {
    failure = std::current_exception();
  }
  // Closed, or overtaken by another file: the newer load owns the view.
  if (!self || generation != generation_) co_return;
  if (failure) {
    error_ = QStringLiteral("Failed to load file: ") + brenk::errorText(failure);
  } else {
    text_ = text;
    page_->setMarkdownText(*text);
  }
  loading_ = false;
  refresh();
  emit loadFinished();
}

void MarkdownFileViewer::refresh() {
  toolbar_->setOptions(markdownToolbarOptions(file_.id, file_.name));
  if (loading_) {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loadingPage_);
  } else if (error_) {
    shown_ = Shown::error;
    errorPage_->setText(*error_);
    stack_->setCurrentWidget(errorPage_);
  } else if (!text_) {
    shown_ = Shown::nothing;
    stack_->setCurrentWidget(nothingPage_);
  } else {
    shown_ = Shown::document;
    stack_->setCurrentWidget(page_);
  }
}

// ---------------------------------------------------------------------------------------------
// Editable

EditableMarkdownFileViewer::EditableMarkdownFileViewer(FileViewerItem item, QWidget* parent)
    : QWidget(parent), item_(std::move(item)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, this);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loadingPage_ = makeLoadingState({}, stack_);
  errorPage_ = new QLabel(stack_);
  errorPage_->setObjectName(QStringLiteral("markdownError"));
  errorPage_->setAlignment(Qt::AlignCenter);
  errorPage_->setWordWrap(true);
  errorPage_->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::currentTheme().colorScheme.error.name()));
  nothingPage_ = new QWidget(stack_);
  editorPage_ = new QWidget(stack_);
  auto* editorColumn = new QVBoxLayout(editorPage_);
  editorColumn->setContentsMargins(16, 16, 16, 16);
  for (QWidget* page : {loadingPage_, static_cast<QWidget*>(errorPage_), nothingPage_, editorPage_}) stack_->addWidget(page);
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
  ++generation_;
  if (!item_.s3Object) {
    loading_ = false;
    error_ = QStringLiteral("File not available");
    refresh();
    emit loadFinished();
    return;
  }
  loading_ = true;
  error_.reset();
  refresh();
  brenk::spawn(read(item_.s3Object, generation_));
}

QCoro::Task<> EditableMarkdownFileViewer::read(std::shared_ptr<brenk::S3Object> object, quint64 generation) {
  QPointer<EditableMarkdownFileViewer> self(this);
  QString text;
  std::exception_ptr failure;
  try {
    QCoro::Task<QByteArray> reading = object->getBinary();
    const QByteArray bytes = co_await std::move(reading);
    text = decodeStrictUtf8(bytes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != generation_) co_return;
  if (failure) {
    error_ = QStringLiteral("Failed to load markdown: ") + brenk::errorText(failure);
    loading_ = false;
    refresh();
    emit loadFinished();
    co_return;
  }
  // A blank file opens as one empty line.
  auto* controller = new brenk::MarkdownRichEditorController(text.trimmed().isEmpty() ? QString() : text, this);
  disposeEditor();
  controller_ = controller;
  editor_ = new MarkdownRichEditor(controller, true, std::nullopt, editorPage_);
  editorPage_->layout()->addWidget(editor_);
  loading_ = false;
  refresh();
  emit loadFinished();
}

void EditableMarkdownFileViewer::refresh() {
  toolbar_->setOptions(markdownToolbarOptions(item_.id, item_.name));
  if (loading_) {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loadingPage_);
  } else if (error_) {
    shown_ = Shown::error;
    errorPage_->setText(*error_);
    stack_->setCurrentWidget(errorPage_);
  } else if (!editor_) {
    shown_ = Shown::nothing;
    stack_->setCurrentWidget(nothingPage_);
  } else {
    shown_ = Shown::editor;
    stack_->setCurrentWidget(editorPage_);
  }
}

}  // namespace kestrova
