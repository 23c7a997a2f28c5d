#include "kestrova/screens/assessments/tender/widgets/viewers/docx_file_viewer.h"

#include <QLabel>
#include <QTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_states.h"

namespace kestrova {

DocxFileViewer::DocxFileViewer(brenk::AssessmentFile file, QWidget* parent) : QWidget(parent), file_(std::move(file)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, this);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loadingPage_ = makeLoadingState(tr("Loading document..."), stack_);
  errorPage_ = new ViewerErrorState([this] { retry(); }, stack_);
  textPage_ = new QTextEdit(stack_);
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
  auto* empty = new QWidget(stack_);
  auto* emptyColumn = new QVBoxLayout(empty);
  auto* emptyLabel = new QLabel(tr("No document loaded"), empty);
  emptyLabel->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyLabel);
  emptyPage_ = empty;
  for (QWidget* page : {loadingPage_, static_cast<QWidget*>(errorPage_), static_cast<QWidget*>(textPage_), emptyPage_}) stack_->addWidget(page);
  load();
}

void DocxFileViewer::setFile(brenk::AssessmentFile file) {
  const bool otherFile = file.id != file_.id;
  file_ = std::move(file);
  if (otherFile) load();
}

void DocxFileViewer::retry() { load(); }

void DocxFileViewer::load() {
  ++generation_;
  text_.clear();
  if (!file_.file) {
    loading_ = false;
    error_ = QStringLiteral("No document file attached");
    refresh();
    emit loadFinished();
    return;
  }
  loading_ = true;
  error_.reset();
  refresh();
  brenk::spawn(fetchAndExtract(file_.file, generation_));
}

QCoro::Task<> DocxFileViewer::fetchAndExtract(std::shared_ptr<brenk::S3Object> object, quint64 generation) {
  QPointer<DocxFileViewer> self(this);
  QByteArray bytes;
  std::exception_ptr failure;
  try {
    QCoro::Task<QByteArray> pending = object->getBinary();
    bytes = co_await std::move(pending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != generation_) co_return;
  try {
    if (failure) std::rethrow_exception(failure);
    text_ = brenk::documents::extractDocxText(bytes);
    brenk::logInfo(QStringLiteral("DOCX loaded successfully"));
  } catch (...) {
    const QString text = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Error loading DOCX: ") + text,
                    brenk::Json{{"fileId", object->id.isEmpty() ? std::string("unknown") : object->id.toStdString()}, {"stackTrace", ""}});
    error_ = QStringLiteral("Failed to load document: ") + text;
  }
  loading_ = false;
  refresh();
  emit loadFinished();
}

void DocxFileViewer::refresh() {
  FileViewerToolbarOptions options;
  options.fileId = file_.id;
  options.fileName = file_.name;
  options.fallbackTitle = QStringLiteral("Document");
  options.fileType = SupportedFileType::docx;
  options.badgeText = QStringLiteral("DOCX");
  toolbar_->setOptions(options);
  if (loading_) {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loadingPage_);
  } else if (error_) {
    shown_ = Shown::error;
    errorPage_->setText(*error_);
    stack_->setCurrentWidget(errorPage_);
  } else if (!text_.isEmpty()) {
    shown_ = Shown::text;
    textPage_->setPlainText(text_);
    // Line height 1.5 for every paragraph.
    QTextCursor cursor(textPage_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    stack_->setCurrentWidget(textPage_);
  } else {
    shown_ = Shown::empty;
    stack_->setCurrentWidget(emptyPage_);
  }
}

}  // namespace kestrova
