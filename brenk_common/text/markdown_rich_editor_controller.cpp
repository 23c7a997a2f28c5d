#include "brenk_common/text/markdown_rich_editor_controller.h"

#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>

#include "brenk_common/text/safe_text_document.h"

namespace brenk {

namespace {

// The look the Markdown reader gives headings (a size step per level above 6 and bold); the
// writer reads the level from the block.
int headingSizeAdjustment(int level) { return std::max(-2, 4 - level); }

bool hasStyle(const QTextCharFormat& format, InlineStyle style) {
  switch (style) {
    case InlineStyle::bold:
      return format.fontWeight() >= QFont::Bold;
    case InlineStyle::italic:
      return format.fontItalic();
    case InlineStyle::underline:
      return format.fontUnderline();
    case InlineStyle::strikethrough:
      return format.fontStrikeOut();
    case InlineStyle::code:
      return format.fontFixedPitch();
  }
  return false;
}

QTextCharFormat styleFormat(InlineStyle style, bool on) {
  QTextCharFormat f;
  switch (style) {
    case InlineStyle::bold:
      f.setFontWeight(on ? QFont::Bold : QFont::Normal);
      break;
    case InlineStyle::italic:
      f.setFontItalic(on);
      break;
    case InlineStyle::underline:
      f.setFontUnderline(on);
      break;
    case InlineStyle::strikethrough:
      f.setFontStrikeOut(on);
      break;
    case InlineStyle::code:
      f.setFontFixedPitch(on);
      break;
  }
  return f;
}

// The blocks from the selection's first to its last (the cursor's block when collapsed).
QList<QTextBlock> selectedBlocks(const QTextCursor& cursor) {
  QList<QTextBlock> blocks;
  const QTextDocument* doc = cursor.document();
  if (!doc) return blocks;
  QTextBlock block = doc->findBlock(cursor.selectionStart());
  const QTextBlock last = doc->findBlock(cursor.selectionEnd());
  while (block.isValid()) {
    blocks << block;
    if (block == last) break;
    block = block.next();
  }
  return blocks;
}

}  // namespace

MarkdownRichEditorController::MarkdownRichEditorController(const QString& initialMarkdown, QObject* parent)
    : QObject(parent), document_(new SafeTextDocument(this)) {
  load(initialMarkdown);
}

MarkdownRichEditorController::~MarkdownRichEditorController() = default;

QTextDocument* MarkdownRichEditorController::document() const { return document_; }

bool MarkdownRichEditorController::isDisposed() const { return document_.isNull(); }

void MarkdownRichEditorController::load(const QString& markdown) {
  // The load is not an edit: it is kept off the undo history (switching the history off also
  // drops what it held, which belonged to the replaced content).
  document_->setUndoRedoEnabled(false);
  // The view's box supplies the inner margins. Changing the margin is itself an undoable
  // format change, so it is set here, off the history, and never by the view.
  document_->setDocumentMargin(0);
  if (markdown.trimmed().isEmpty()) {
    document_->clear();
  } else {
    // One edit: outside one, each piece of text the reader inserts lays its whole paragraph out
    // again, which makes a paragraph of many lines take time growing with its square.
    QTextCursor edit(document_);
    edit.beginEditBlock();
    document_->setMarkdown(markdown, programMarkdownFeatures());
    edit.endEditBlock();
  }
  if (document_->blockCount() == 0) document_->clear();  // always one (empty) paragraph
  document_->setUndoRedoEnabled(true);
  document_->setModified(false);
}

QString MarkdownRichEditorController::markdown() const {
  if (!document_) return {};
  return document_->toMarkdown(programMarkdownFeatures()).trimmed();
}

void MarkdownRichEditorController::setMarkdown(const QString& markdown) {
  if (!document_) return;
  load(markdown);
  emit contentReplaced();
}

void MarkdownRichEditorController::dispose() {
  if (!document_) return;
  emit disposed();
  delete document_.data();
}

bool MarkdownRichEditorController::isInlineActive(const QTextCursor& cursor, InlineStyle style) {
  if (cursor.isNull() || !cursor.document()) return false;
  if (!cursor.hasSelection()) return hasStyle(cursor.charFormat(), style);
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  bool any = false;
  for (const QTextBlock& block : selectedBlocks(cursor)) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const int fStart = fragment.position();
      const int fEnd = fStart + fragment.length();
      if (fEnd <= start || fStart >= end) continue;
      any = true;
      if (!hasStyle(fragment.charFormat(), style)) return false;
    }
  }
  return any;
}

void MarkdownRichEditorController::toggleInline(QTextCursor& cursor, InlineStyle style) {
  if (cursor.isNull()) return;
  const bool active = isInlineActive(cursor, style);
  cursor.mergeCharFormat(styleFormat(style, !active));
}

BlockKind MarkdownRichEditorController::blockKind(const QTextBlock& block, int* headingLevel) {
  const QTextBlockFormat format = block.blockFormat();
  if (headingLevel) *headingLevel = 0;
  if (format.headingLevel() > 0) {
    if (headingLevel) *headingLevel = format.headingLevel();
    return BlockKind::heading;
  }
  if (const QTextList* list = block.textList()) {
    if (format.marker() != QTextBlockFormat::MarkerType::NoMarker) return BlockKind::todoList;
    const QTextListFormat::Style s = list->format().style();
    const bool numbered = s == QTextListFormat::ListDecimal || s == QTextListFormat::ListLowerAlpha ||
                          s == QTextListFormat::ListUpperAlpha || s == QTextListFormat::ListLowerRoman ||
                          s == QTextListFormat::ListUpperRoman;
    return numbered ? BlockKind::numberedList : BlockKind::bulletedList;
  }
  if (format.intProperty(QTextFormat::BlockQuoteLevel) > 0) return BlockKind::quote;
  return BlockKind::paragraph;
}

bool MarkdownRichEditorController::isBlockType(const QTextCursor& cursor, BlockKind kind, int level) {
  if (cursor.isNull() || !cursor.document()) return false;
  const QList<QTextBlock> blocks = selectedBlocks(cursor);
  if (blocks.isEmpty()) return false;
  for (const QTextBlock& block : blocks) {
    int blockLevel = 0;
    if (blockKind(block, &blockLevel) != kind) return false;
    if (kind == BlockKind::heading && blockLevel != level) return false;
  }
  return true;
}

void MarkdownRichEditorController::toggleBlock(QTextCursor& cursor, BlockKind kind, int level) {
  if (cursor.isNull() || !cursor.document()) return;
  const bool active = isBlockType(cursor, kind, level);
  const BlockKind target = active ? BlockKind::paragraph : kind;
  const QList<QTextBlock> blocks = selectedBlocks(cursor);
  if (blocks.isEmpty()) return;

  QTextCursor edit(cursor.document());
  edit.beginEditBlock();
  for (const QTextBlock& block : blocks) {
    QTextCursor c(block);
    // Leave any list and drop every block attribute (level, tick, quote depth, indent).
    if (QTextList* list = block.textList()) list->remove(block);
    QTextBlockFormat format;
    if (target == BlockKind::heading) format.setHeadingLevel(level);
    if (target == BlockKind::quote) {
      format.setProperty(QTextFormat::BlockQuoteLevel, 1);
      format.setLeftMargin(40);
      format.setRightMargin(40);
    }
    if (target == BlockKind::todoList) format.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    c.setBlockFormat(format);

    // The heading look belongs to the block kind, not to the text: take it off, then give the
    // new heading its own.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCursor piece(cursor.document());
      piece.setPosition(fragment.position());
      piece.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      QTextCharFormat f = fragment.charFormat();
      if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        // Bold came with the heading look.
        f.clearProperty(QTextFormat::FontWeight);
      }
      if (target == BlockKind::heading) {
        f.setProperty(QTextFormat::FontSizeAdjustment, headingSizeAdjustment(level));
        f.setFontWeight(QFont::Bold);
      }
      piece.setCharFormat(f);
    }
    QTextCharFormat blockChar = c.blockCharFormat();
    blockChar.clearProperty(QTextFormat::FontSizeAdjustment);
    if (target == BlockKind::heading) {
      blockChar.setProperty(QTextFormat::FontSizeAdjustment, headingSizeAdjustment(level));
      blockChar.setFontWeight(QFont::Bold);
    } else {
      blockChar.clearProperty(QTextFormat::FontWeight);
    }
    c.setBlockCharFormat(blockChar);
  }
  if (target == BlockKind::bulletedList || target == BlockKind::numberedList || target == BlockKind::todoList) {
    QTextCursor span(cursor.document());
    span.setPosition(blocks.first().position());
    span.setPosition(blocks.last().position(), QTextCursor::KeepAnchor);
    QTextListFormat listFormat;
    listFormat.setStyle(target == BlockKind::numberedList ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    span.createList(listFormat);
  }
  edit.endEditBlock();
}

}  // namespace brenk
