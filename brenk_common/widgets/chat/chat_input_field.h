#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <optional>

class QSyntaxHighlighter;
class QToolButton;

namespace brenk {

// The message field: one to five lines, at most 120 px high, growing with its text. A typed
// command word ("/name" up to the first white space) is drawn bold in the primary colour. The
// ghost text (a completion of what is typed) is drawn faintly after the text while the cursor
// stands collapsed at its very end; it is no part of the text. An offered suggestion is the
// field's hint, with a small "Tab" key cap at the field's end that takes it.
class ChatInputField : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ChatInputField(QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  const QString& ghostText() const { return ghostText_; }
  // The empty text draws nothing.
  void setGhostText(const QString& text);
  // The ghost text is not empty and the cursor is collapsed at the end of the text.
  bool isGhostTextDrawn() const;

  // The hint: the suggestion with its key cap when there is one, else `fallbackHint`.
  void setHint(const std::optional<QString>& suggestion, const QString& fallbackHint);
  QToolButton* suggestionKeyCap() const { return keyCap_; }
  // Replaces the text and puts a collapsed cursor at its end.
  void setTextWithCursorAtEnd(const QString& text);

 signals:
  void suggestionKeyCapClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int fittedHeight() const;
  void refit();
  void applyHintColours();
  // Lines the ghost text adds below the text's last line.
  int ghostExtraLines() const;

  QString ghostText_;
  bool suggestionShown_ = false;
  bool restyling_ = false;
  QSyntaxHighlighter* highlighter_ = nullptr;
  QToolButton* keyCap_ = nullptr;
};

}  // namespace brenk
