/*
 * Shows an e-mail message file as a scrolling preview: a header card, the body and a list of
 * attachments. load() clears the old preview, shows the waiting state and starts
 * fetchLoggedMsgPreview(), which asks the service for the message's contents. On success the
 * preview is stored, buildPreviewPage() creates its widgets afresh, and only then finish() is
 * called, since refresh() shows the preview only if both data and page exist. A retry runs the
 * same path again.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/msg_file_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/elided_label.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"

namespace kestrova {

namespace {

// A text page as tall as its text, inside the preview's own scrolling.
void msgFitToText(QTextBrowser* view) {
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setFrameShape(QFrame::NoFrame);
  // Part of the page, not an input box.
  view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0; }"));
  view->document()->setDocumentMargin(2);
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The document height is cut to a whole number and 4 is added as slack: a height of 120.6 with
  // no frame gives 124.
  auto fit = [view] { view->setFixedHeight(int(view->document()->size().height()) + 2 * view->frameWidth() + 4); };
  // A narrower view wraps into more lines, so the height has to follow each change of the
  // document's size. The connection is to the layout of the current document, so the document must
  // be set on the view before this function runs.
  QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, view, fit);
  // The text may be laid out already, in which case no signal would come to set the first height.
  fit();
}

QLabel* msgMutedItalic(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setItalic(true);
  font.setPixelSize(14);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::currentTheme().colorScheme.onSurfaceVariant.name()));
  return label;
}

QWidget* msgHeaderCard(const MsgPreview& preview, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("emailHeaderCard"));
  // The rule names the card because QLabel is a QFrame as well: a plain QFrame rule would draw the
  // border around each label inside it.
  card->setStyleSheet(QStringLiteral("QFrame#emailHeaderCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(4);
  const std::pair<QString, QString> rows[] = {{QStringLiteral("From"), preview.from},
                                              {QStringLiteral("To"), preview.to},
                                              {QStringLiteral("CC"), preview.cc},
                                              {QStringLiteral("Date"), preview.date}};
  // Worked out before the subject, since both the gap and the placeholder depend on it. With no
  // subject but a sender the card has just the rows; with neither subject nor rows it has the (No
  // subject) line alone.
  bool anyRow = false;
  for (const auto& row : rows) anyRow = anyRow || !row.second.isEmpty();
  if (!preview.subject.isEmpty()) {
    auto* subject = new QLabel(preview.subject, card);
    subject->setObjectName(QStringLiteral("emailSubject"));
    subject->setWordWrap(true);
    subject->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = subject->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    subject->setFont(font);
    column->addWidget(subject);
    if (anyRow) column->addSpacing(8);
  } else if (!anyRow) {
    auto* none = msgMutedItalic(QStringLiteral("(No subject)"), card);
    none->setObjectName(QStringLiteral("emailSubject"));
    column->addWidget(none);
  }
  for (const auto& [label, value] : rows) {
    if (value.isEmpty()) continue;
    auto* line = new QWidget(card);
    line->setObjectName(QStringLiteral("emailHeaderRow"));
    line->setProperty("headerLabel", label);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* name = new QLabel(label + QLatin1Char(':'), line);
    // One width for the names lines the values up in a column, as each row has a layout of its
    // own.
    name->setFixedWidth(72);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::Medium);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    auto* text = new QLabel(value, line);
    text->setObjectName(QStringLiteral("emailHeaderValue"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    column->addWidget(line);
  }
  return card;
}

// Picks one of three forms: a muted note for an empty body, the Markdown page with the e-mail
// image hook, or plain text. In the last two msgFitToText() comes at the end, when text and
// document are in place.
QWidget* msgBody(const MsgPreview& preview, WebPictureFetcher* fetcher, QWidget* parent) {
  if (preview.body.isEmpty()) {
    auto* none = msgMutedItalic(QStringLiteral("(No message body)"), parent);
    none->setObjectName(QStringLiteral("emailBody"));
    return none;
  }
  if (preview.isMarkdown()) {
    auto* view = new MarkdownDocumentView(messageBodyImageHook(fetcher), parent);
    view->setObjectName(QStringLiteral("emailBody"));
    view->setProperty("bodyKind", QStringLiteral("markdown"));
    view->document()->setDocumentMargin(0);
    view->setMarkdownText(preview.body);
    msgFitToText(view);
    return view;
  }
  auto* view = new QTextBrowser(parent);
  view->setObjectName(QStringLiteral("emailBody"));
  view->setProperty("bodyKind", QStringLiteral("text"));
  auto* document = new brenk::SafeTextDocument(view);
  view->setDocument(document);
  view->setOpenLinks(false);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont font = view->font();
  font.setPixelSize(14);
  document->setDefaultFont(font);
  document->setDocumentMargin(0);
  document->setPlainText(preview.body);
  // Line height is a block property, and setPlainText() makes a block for each line, so the format
  // is set block by block and only after the text is in. A value of 160 means 1.6 times the line's
  // own height.
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(format);
  }
  msgFitToText(view);
  return view;
}

QWidget* msgAttachmentTile(const MsgAttachment& attachment, QWidget* parent) {
  const SupportedFileType type = msgAttachmentType(attachment);
  auto* tile = new QWidget(parent);
  tile->setObjectName(QStringLiteral("emailAttachment"));
  tile->setProperty("fileType", int(type));
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(8);
  auto* icon = new QLabel(tile);
  icon->setPixmap(brenk::iconFontIcon(fileTypeIconGlyph(type), fileTypeColor(type), 16).pixmap(16, 16));
  row->addWidget(icon);
  auto* name = new ElidedLabel(tile);
  name->setObjectName(QStringLiteral("attachmentName"));
  name->setToolTip(attachment.name);
  name->setMinimumWidth(40);
  // Ignored lets the row give the name whatever width is left, down to the minimum of 40, so a
  // long name can't widen the whole preview.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  name->setText(attachment.name);
  row->addWidget(name, 1);
  const QString size = msgAttachmentSizeText(attachment.size);
  if (!size.isEmpty()) {
    auto* sizeLabel = new QLabel(size, tile);
    sizeLabel->setObjectName(QStringLiteral("attachmentSize"));
    sizeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::currentTheme().colorScheme.onSurfaceVariant.name()));
    row->addWidget(sizeLabel);
  }
  return tile;
}

// The service's preview of a message file; the outcome is logged whether or not a viewer still
// wants it.
QCoro::Task<MsgPreview> fetchLoggedMsgPreview(brenk::ProviderContainer* container, QString assessmentId, QString fileId) {
  // Uses its own copies of the ids and no pointer to the viewer, so it can run on after the viewer
  // has moved to another file.
  try {
    if (!container) throw brenk::StateError(QStringLiteral("No signed-in client"));
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    MsgPreviewApi api(client);
    QCoro::Task<MsgPreview> reading = api.getPreview(assessmentId, fileId);
    MsgPreview preview = co_await std::move(reading);
    brenk::logInfo(QStringLiteral("MSG preview loaded: ") + fileId);
    co_return preview;
  } catch (...) {
    brenk::logViewerLoadError(QStringLiteral("Failed to load MSG preview: ") + brenk::errorText(std::current_exception()), fileId);
    throw;
  }
}

}  // namespace

// 1023 gives 1023 B, 1536 gives 1.5 KB and 1048576 gives 1.0 MB. Zero and negative sizes give an
// empty text, which makes the tile leave the size out. GB is the largest unit, so 2048 GB stays in
// GB.
QString msgAttachmentSizeText(qint64 bytes) {
  if (bytes <= 0) return {};
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  constexpr double kKb = 1024.0, kMb = 1024.0 * 1024.0, kGb = 1024.0 * 1024.0 * 1024.0;
  if (bytes < qint64(kMb)) return QString::number(double(bytes) / kKb, 'f', 1) + QStringLiteral(" KB");
  if (bytes < qint64(kGb)) return QString::number(double(bytes) / kMb, 'f', 1) + QStringLiteral(" MB");
  return QString::number(double(bytes) / kGb, 'f', 1) + QStringLiteral(" GB");
}

// The extension wins over the declared media type, which is used when there is no extension, when
// the dot ends the name or when the extension is unsupported. Scan.PDF is looked up as pdf and
// a.tar.gz as gz.
SupportedFileType msgAttachmentType(const MsgAttachment& attachment) {
  const qsizetype dot = attachment.name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && dot < attachment.name.size() - 1) {
    const SupportedFileType byName = FileTypeUtils::fromExtension(attachment.name.mid(dot + 1).toLower());
    if (byName != SupportedFileType::unsupported) return byName;
  }
  return FileTypeUtils::fromMimeType(attachment.contentType);
}

MsgFileViewer::MsgFileViewer(brenk::ProviderContainer& container, QString assessmentId, brenk::AssessmentFile file,
                             QWidget* parent)
    : QWidget(parent),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      file_(std::move(file)),
      load_(this, [this] { refresh(); emit loadFinished(); }),
      pages_(this, tr("Loading email..."), [this] { retry(); }) {
  nothingPage_ = new QLabel(tr("No preview available"), pages_.stack());
  static_cast<QLabel*>(nothingPage_)->setAlignment(Qt::AlignCenter);
  fetcher_ = new WebPictureFetcher(this);
  // The preview page is not added here because it is built anew for each loaded message; refresh()
  // falls back to this label when there is none.
  pages_.add({nothingPage_});
  load();
}

void MsgFileViewer::setInputs(QString assessmentId, brenk::AssessmentFile file) {
  // Taken before file_ is replaced. The file id alone decides on a new load; a changed assessment
  // id is kept for the next one.
  const bool otherFile = file.id != file_.id;
  assessmentId_ = std::move(assessmentId);
  file_ = std::move(file);
  if (otherFile) load();
}

void MsgFileViewer::retry() { load(); }

void MsgFileViewer::load() {
  load_.start();
  // The old page stays in the stack until the next build, but without preview_ refresh() can't
  // choose it.
  preview_.reset();
  refresh();
  load_.run(
      fetchLoggedMsgPreview(container_, assessmentId_, file_.id),
      [this](MsgPreview preview) {
        preview_ = std::move(preview);
        buildPreviewPage();
        load_.finish();
      },
      [this](std::exception_ptr failure) { load_.fail(QStringLiteral("Failed to load email preview: ") + brenk::errorText(failure)); });
}

void MsgFileViewer::buildPreviewPage() {
  if (previewPage_) {
    // removeWidget() only takes the page out of the stack and deletes nothing, so the deletion is
    // asked for separately.
    pages_.stack()->removeWidget(previewPage_);
    previewPage_->deleteLater();
    previewPage_ = nullptr;
  }
  if (!preview_) return;
  auto* scroll = new QScrollArea(pages_.stack());
  scroll->setObjectName(QStringLiteral("emailPreview"));
  // Makes the content follow the width of the visible area, which is what lets the labels and the
  // body wrap instead of running off sideways.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  column->addWidget(msgHeaderCard(*preview_, content));
  column->addWidget(msgBody(*preview_, fetcher_, content));
  if (!preview_->attachments.isEmpty()) {
    auto* list = new QWidget(content);
    list->setObjectName(QStringLiteral("emailAttachments"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Attachments (%1)").arg(preview_->attachments.size()), list);
    heading->setObjectName(QStringLiteral("attachmentsHeading"));
    QFont font = heading->font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    listColumn->addWidget(heading);
    for (const MsgAttachment& attachment : preview_->attachments) listColumn->addWidget(msgAttachmentTile(attachment, list));
    column->addWidget(list);
  }
  // Takes up the spare height, so a short message stays at the top and its parts aren't pulled
  // apart.
  column->addStretch();
  scroll->setWidget(content);
  previewPage_ = scroll;
  pages_.add({previewPage_});
}

void MsgFileViewer::refresh() {
  pages_.toolbar()->setOptions({file_.id, file_.name, QStringLiteral("Email"), SupportedFileType::msg, QStringLiteral("MSG")});
  if (pages_.showLoadState(load_, shown_)) return;
  if (preview_ && previewPage_) {
    shown_ = Shown::preview;
    pages_.show(previewPage_);
  } else {
    shown_ = Shown::nothing;
    pages_.show(nothingPage_);
  }
}

}  // namespace kestrova
