#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

namespace brenk {

class SafeTextDocument;

// The text attributes the editor's toolbar toggles.
enum class InlineStyle { bold, italic, underline, strikethrough, code };
// The block kinds of the editor's document.
enum class BlockKind { paragraph, heading, bulletedList, numberedList, quote, todoList };

// The document of a Markdown rich editor, owned by its host: made from the initial Markdown,
// read back as Markdown when the host saves, replaced as a whole by setMarkdown. The view
// raises no change events; the host asks `markdown()`.
//
// The formatting operations work on a cursor of the document (the view's), so they run and are
// tested without a window.
class MarkdownRichEditorController : public QObject {
  Q_OBJECT

 public:
  explicit MarkdownRichEditorController(const QString& initialMarkdown = {}, QObject* parent = nullptr);
  ~MarkdownRichEditorController() override;

  // The editor's document (null after dispose()).
  QTextDocument* document() const;
  // The document rendered as Markdown, trimmed.
  QString markdown() const;
  // Replaces the whole content; the replacement cannot be undone and no selection remains.
  void setMarkdown(const QString& markdown);
  // Releases the document; views showing it show nothing afterwards.
  void dispose();
  bool isDisposed() const;

  // Active when every piece of text in the selection has the attribute; on a cursor, when the
  // attribute is pending for the next typed text.
  static bool isInlineActive(const QTextCursor& cursor, InlineStyle style);
  // Sets the attribute on the selection, or clears it when every piece already has it; on a
  // cursor, switches the pending attribute.
  static void toggleInline(QTextCursor& cursor, InlineStyle style);
  // The kind (and heading level, 0 otherwise) of one block.
  static BlockKind blockKind(const QTextBlock& block, int* headingLevel = nullptr);
  // Active when every block in the selection has the kind (and, for headings, the level).
  static bool isBlockType(const QTextCursor& cursor, BlockKind kind, int level = 0);
  // Every block in the selection becomes a paragraph when the button is active, else the kind;
  // only the text and its inline attributes are carried over.
  static void toggleBlock(QTextCursor& cursor, BlockKind kind, int level = 0);

 signals:
  // The content was replaced by setMarkdown (views drop their selection).
  void contentReplaced();
  void disposed();

 private:
  void load(const QString& markdown);

  QPointer<SafeTextDocument> document_;
};

}  // namespace brenk
