/*
 * Fetches a stored document, extracts its plain text off the GUI thread and shows it in a text
 * browser, or a label when there is none. The constructor builds the widgets and ends by calling
 * load(), which retry() runs again. Each attempt goes from load_.start() to load_.fail() or
 * load_.finish(), and the callback given to load_ runs showState(), which picks the frame's
 * loading, error or content view from load_ and text_.
 */
#include "vorta/screens/file_preview/docx_preview.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include "brenk_common/documents/docx_text_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/services/spreadsheet_preview_reader.h"
#include "vorta/utils/file_preview_kind.h"

namespace vorta {

// The frame is built from item_, not from the parameter, which has already been moved from.
DocxPreview::DocxPreview(FilePreviewItem item, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      load_(this, [this] { showState(); emit loadFinished(); }),
      frame_(this, item_, VortaFileType::document, previewBadge(item_).value_or(QStringLiteral("DOCX")), [this] { load(); }) {
  setObjectName(QStringLiteral("docx_preview"));
  const brenk::ThemeData& theme = brenk::themeFor(this);
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  textView_ = new QTextBrowser(content_);
  textView_->setObjectName(QStringLiteral("docx_text"));
  textView_->setFrameShape(QFrame::NoFrame);
  textView_->setOpenLinks(false);
  textView_->setFont(theme.textTheme.bodyMedium.toFont(font()));
  textView_->document()->setDocumentMargin(16);
  textView_->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; color: %1; }")
                               .arg(theme.colorScheme.onSurface.name(QColor::HexArgb)));
  column->addWidget(textView_);
  empty_ = new QLabel(QStringLiteral("No document content found"), content_);
  empty_->setObjectName(QStringLiteral("docx_empty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFont(theme.textTheme.bodyLarge.toFont(font()));
  column->addWidget(empty_);
  frame_.setContent(content_);
  // Must stay last: textView_ and empty_ have no initial value, and a load can end in showState(),
  // which uses them.
  load();
}

void DocxPreview::load() {
  load_.start();
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("No document file attached"));
    return;
  }
  text_.reset();
  frame_.showLoading();
  const QString fileId = item_.fileId;
  // The extraction lambda runs on a worker, so it captures nothing and touches no widget; both
  // handlers below use members and widgets.
  load_.run(
      brenk::storedObjectBytesReadOffThread(item_.s3Object,
                                            [](const QByteArray& bytes) { return brenk::documents::extractDocxText(bytes, kPreviewEntryLimit); }),
      [this](QString text) {
        text_ = std::move(text);
        textView_->setPlainText(*text_);
        // Line height 1.5 over the whole text.
        QTextCursor cursor(textView_->document());
        // Without a selection the merge would reach only the cursor's own block. It follows
        // setPlainText() because that replaces the blocks.
        cursor.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        spacing.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(spacing);
        load_.finish();
      },
      [this, fileId](std::exception_ptr failure) {
        const QString error = brenk::errorText(failure);
        brenk::logViewerLoadError(QStringLiteral("Error loading DOCX preview: ") + error, fileId);
        load_.fail(QStringLiteral("Failed to load document: ") + error);
      });
}

void DocxPreview::showState() {
  if (load_.loading()) {
    frame_.showLoading();
  } else if (load_.error()) {
    frame_.showError(*load_.error());
  } else {
    // No text and empty text both give the label; a lone line break still counts as text.
    const bool hasText = text_ && !text_->isEmpty();
    textView_->setVisible(hasText);
    empty_->setVisible(!hasText);
    frame_.showContent();
  }
}

}  // namespace vorta
