#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QSyntaxHighlighter>
#include <QTextEdit>
#include <optional>

#include "brenk_common/text/markdown_rich_editor_controller.h"

namespace kestrova {

class MarkdownEditorTextEdit;
class EditorToolbar;

// A rich-text editor whose stored form is Markdown: a formatting toolbar (when editable) above
// an outlined editor box. The host owns the controller and reads `markdown()` from it when it
// saves. With a height the box has exactly that height, otherwise it fills the free space.
class MarkdownRichEditor : public QWidget {
  Q_OBJECT

 public:
  MarkdownRichEditor(brenk::MarkdownRichEditorController* controller, bool editable = true,
                     std::optional<double> height = std::nullopt, QWidget* parent = nullptr);
  ~MarkdownRichEditor() override;

  brenk::MarkdownRichEditorController* controller() const { return controller_; }
  bool isEditable() const { return editable_; }
  // The text area (for hosts that move focus to it, and for tests).
  QTextEdit* textEdit() const;
  // Null when the editor is read-only.
  QWidget* toolbar() const;
  // Whether the editor holds a cursor (none after the content was replaced, until the user
  // clicks or types in it).
  bool hasCursor() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyTheme();
  void applyMargins();

  QPointer<brenk::MarkdownRichEditorController> controller_;
  bool editable_;
  QFrame* box_ = nullptr;
  MarkdownEditorTextEdit* edit_ = nullptr;
  EditorToolbar* toolbar_ = nullptr;
  QSyntaxHighlighter* highlighter_ = nullptr;
};

// The text area of the editor: opens http and https links on a click (with Ctrl while
// editable), ends a heading with Enter into a paragraph, takes the standard shortcuts of bold,
// italic, underline, undo and redo, and knows whether it holds a cursor.
class MarkdownEditorTextEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit MarkdownEditorTextEdit(QWidget* parent = nullptr);
  bool hasCursor() const { return hasCursor_; }
  void dropCursor();

 signals:
  void cursorStateChanged();
  // A shortcut changed the formatting (the toolbar shows the new state).
  void formattingChanged();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void takeCursor();
  QString pressedAnchor_;
  bool hasCursor_ = true;
};

// One toolbar entry: an icon of the icon font or a short label; active entries show the primary
// colour over a light tint of it.
class EditorToolButton : public QAbstractButton {
  Q_OBJECT
 public:
  EditorToolButton(char16_t glyph, const QString& label, const QString& tooltip, QWidget* parent = nullptr);
  void setActive(bool active);
  bool isActive() const { return active_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  char16_t glyph_;
  QString label_;
  bool active_ = false;
};

// The formatting row above the editor: inline attributes, headings, lists, quote and to-do.
class EditorToolbar : public QScrollArea {
  Q_OBJECT
 public:
  EditorToolbar(MarkdownEditorTextEdit* edit, QWidget* parent = nullptr);
  // Recomputes which entries are active from the editor's selection.
  void refresh();
  QList<EditorToolButton*> buttons() const { return buttons_; }

 private:
  struct Entry {
    EditorToolButton* button;
    bool inlineEntry;
    brenk::InlineStyle style;
    brenk::BlockKind kind;
    int level;
  };
  MarkdownEditorTextEdit* edit_;
  QList<Entry> entries_;
  QList<EditorToolButton*> buttons_;
};

}  // namespace kestrova
