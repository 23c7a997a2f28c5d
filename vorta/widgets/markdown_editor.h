#pragma once

#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "vorta/widgets/markdown_text_controller.h"

class QSyntaxHighlighter;

namespace vorta {

class MarkdownEditorToolbar;

// The editing area of `MarkdownEditor`: draws the hint in an empty first paragraph only. Enter in
// an empty paragraph makes a new one (the toolkit would only reset the format of a block that has
// one, as it does to leave a list).
class MarkdownEditingArea : public QTextEdit {
  Q_OBJECT
 public:
  explicit MarkdownEditingArea(QWidget* parent = nullptr);
  void setHint(const QString& hint) { hint_ = hint; viewport()->update(); }
  const QString& hint() const { return hint_; }
  // Whether the hint shows: the document's only block is an empty paragraph.
  bool hintVisible() const;
  // The room between the box and the text.
  void setInnerMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString hint_;
};

// The module's formatted-text editor over Markdown that its caller owns in a
// `MarkdownTextController`: a toolbar (headings, inline styles, block types, divider) above an
// outlined editing area between `minLines` × 24 and `maxLines` × 24 + 16 pixels high. Every
// edit of the document is written into the controller as right-trimmed Markdown unless the
// controller already holds it; a change of the controller from outside replaces the document
// (dropping the cursor) unless the document already gives that text. The last edit is written
// when the editor loses the focus and when it goes.
class MarkdownEditor : public QWidget {
  Q_OBJECT
 public:
  // Loads Markdown into the document; may throw, and then the document starts blank.
  using ParseStep = std::function<void(brenk::MarkdownRichEditorController& document, const QString& markdown)>;
  static ParseStep defaultParse();

  MarkdownEditor(MarkdownTextController* controller, QString hintText, int minLines, int maxLines, bool autofocus,
                 QWidget* parent = nullptr, ParseStep parse = defaultParse());
  ~MarkdownEditor() override;

  // Takes over another controller: the document is rebuilt from its text when it differs.
  void setController(MarkdownTextController* controller);
  MarkdownTextController* controller() const { return controller_; }
  MarkdownEditingArea* editingArea() const { return area_; }
  QWidget* toolbar() const;
  QTextDocument* document() const;
  // The document as Markdown, right-trimmed; the controller's text when the conversion fails.
  QString serialize() const;
  // How many times the document was replaced from the controller.
  int reseedCount() const { return reseeds_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void load(const QString& markdown);
  // Lays every block out at one and a half lines; blocks that a reseed, a toolbar action or an
  // edit made without it get it, in the same undo step.
  void applyLineHeight();
  void pushToController();
  void handleControllerChange();
  void fitHeight();

  QPointer<MarkdownTextController> controller_;
  QString hintText_;
  int minLines_;
  int maxLines_;
  bool autofocus_;
  ParseStep parse_;
  std::unique_ptr<brenk::MarkdownRichEditorController> document_;
  MarkdownEditingArea* area_ = nullptr;
  MarkdownEditorToolbar* toolbar_ = nullptr;
  QSyntaxHighlighter* highlighter_ = nullptr;
  QMetaObject::Connection controllerWatch_;
  bool pushing_ = false;
  bool reseeding_ = false;
  bool styling_ = false;
  bool lineHeightQueued_ = false;
  bool focusedOnce_ = false;
  int reseeds_ = 0;
};

// The toolbar row: "Heading 1" to "Heading 3", "Bold", "Italic", "Strikethrough", "Inline code",
// "Bullet list", "Numbered list", "Quote" and "Divider", in groups; a button shows active while
// the cursor's block or text has its format.
class MarkdownEditorToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit MarkdownEditorToolbar(QTextEdit* area, QWidget* parent = nullptr);
  QToolButton* button(const QString& tooltip) const;
  void refresh();

 signals:
  // A button's action ran.
  void formatted();

 private:
  QToolButton* addButton(char16_t glyph, const QString& tooltip, const QString& label, std::function<void()> action,
                         std::function<bool()> active);
  void addSeparator();
  void insertDivider();

  QTextEdit* area_;
  QList<std::pair<QToolButton*, std::function<bool()>>> buttons_;
};

}  // namespace vorta
