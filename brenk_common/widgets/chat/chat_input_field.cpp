/*
 * A multi-line text field that fits its own height to its content and paints a completion behind
 * the typed text without storing it in the document. A change of text, wrapping, ghost text, hint
 * or cursor ends in refit, which takes the height from fittedHeight and repaints. The ghost text
 * is laid out twice by the same helper, once to count its extra lines for the height and once to
 * paint, so both calls need matching geometry. Theme changes arrive through changeEvent, which
 * recolours the hint and the key cap and runs the highlighter again.
 */
#include "brenk_common/widgets/chat/chat_input_field.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

constexpr int kInputFieldMaxLines = 5;
constexpr int kInputFieldMaxHeight = 120;
// In pixels: with less room than this behind the text, the ghost text starts on the next line.
constexpr int kGhostMinFirstLineWidth = 24;

// Bold primary for the command word of a text that starts with "/".
class ChatCommandWordHighlighter : public QSyntaxHighlighter {
 public:
  ChatCommandWordHighlighter(QTextDocument* document, QWidget* field) : QSyntaxHighlighter(document), field_(field) {}

 protected:
  // Only the first block can hold a command. For "/compact now" the loop stops at the space with
  // end = 8, so "/compact" is formatted and "now" keeps the plain look.
  void highlightBlock(const QString& text) override {
    if (currentBlock().blockNumber() != 0 || !text.startsWith(QLatin1Char('/'))) return;
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace()) ++end;
    QTextCharFormat word;
    word.setFontWeight(700);
    // The colour is copied into the format here, so a new theme shows only after a rehighlight,
    // which changeEvent asks for.
    word.setForeground(themeFor(field_).colorScheme.primary);
    setFormat(0, static_cast<int>(end), word);
  }

 private:
  // Not owned; used to look up the theme.
  QWidget* field_;
};

// Lays the ghost text out after the text's end: the first line in what is left of the last
// line (or on a new line when too little is left), the rest over the full width.
int layoutGhostLines(QTextLayout& layout, qreal firstX, qreal firstY, qreal margin, qreal fullWidth, qreal lineHeight) {
  layout.beginLayout();
  qreal x = firstX;
  qreal y = firstY;
  int lines = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // x - margin is the part of the line the text already takes. With margin 8, fullWidth 300 and
    // x = 290, 18 px are left; that is under 24, so the ghost text starts one line lower with all
    // 300 px.
    qreal width = fullWidth - (x - margin);
    if (lines == 0 && width < kGhostMinFirstLineWidth) {
      x = margin;
      y += lineHeight;
      width = fullWidth;
      // The skipped rest of the text's last line counts as a line, so that the caller can subtract
      // one in both cases.
      ++lines;
    }
    line.setLineWidth(std::max<qreal>(1, width));
    line.setPosition(QPointF(x, y));
    x = margin;
    y += lineHeight;
    ++lines;
  }
  layout.endLayout();
  return lines;
}

}  // namespace

ChatInputField::ChatInputField(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("chatInputField"));
  // Tab belongs to the completion and the suggestion; the field never inserts it.
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  QFont f = font();
  f.setPointSize(14);
  f.setPixelSize(14);
  setFont(f);
  // Read back by fittedHeight and by the ghost layout, so a change here carries over to both.
  document()->setDocumentMargin(8);
  setStyleSheet(QStringLiteral("QPlainTextEdit#chatInputField { padding: 0; margin: 0; border-radius: 10px; }"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The document is the highlighter's parent and deletes it.
  highlighter_ = new ChatCommandWordHighlighter(document(), this);

  // A child of the field and not of the viewport, so it can stand in the margin that setHint keeps
  // free at the right.
  keyCap_ = new QToolButton(this);
  keyCap_->setObjectName(QStringLiteral("chatSuggestionKeyCap"));
  keyCap_->setText(QStringLiteral("Tab"));
  keyCap_->setToolTip(QStringLiteral("Accept suggestion"));
  keyCap_->setCursor(Qt::PointingHandCursor);
  keyCap_->setFocusPolicy(Qt::NoFocus);
  keyCap_->hide();
  connect(keyCap_, &QToolButton::clicked, this, &ChatInputField::suggestionKeyCapClicked);

  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &ChatInputField::refit);
  // The ghost text follows the cursor: drawn only while it stands at the end.
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (!ghostText_.isEmpty()) refit();
  });
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
    if (!ghostText_.isEmpty()) viewport()->update();
  });
  // Needs the key cap, which it styles as well, so it runs after the cap is built.
  applyHintColours();
  refit();
}

void ChatInputField::setGhostText(const QString& text) {
  if (text == ghostText_) return;
  ghostText_ = text;
  refit();
}

bool ChatInputField::isGhostTextDrawn() const {
  if (ghostText_.isEmpty()) return false;
  const QTextCursor cursor = textCursor();
  // characterCount includes the final paragraph separator, so the last cursor position is one
  // less: "abc" counts 4 and ends at 3, an empty document counts 1 and ends at 0.
  return !cursor.hasSelection() && cursor.position() == document()->characterCount() - 1;
}

void ChatInputField::setTextWithCursorAtEnd(const QString& text) {
  // setPlainText leaves the cursor at the start, where no ghost text would be drawn, so it is
  // moved to the end afterwards.
  setPlainText(text);
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void ChatInputField::setHint(const std::optional<QString>& suggestion, const QString& fallbackHint) {
  const bool shown = suggestion.has_value();
  // Set on each call, since one suggestion may follow another; the cap, colours and margin below
  // change only when a suggestion appears or goes.
  setPlaceholderText(shown ? *suggestion : fallbackHint);
  if (shown != suggestionShown_) {
    suggestionShown_ = shown;
    keyCap_->setVisible(shown);
    // Comes before the cap is measured, because its font and style sheet decide the cap's size
    // hint.
    applyHintColours();
    // The hint does not run under the key cap.
    setViewportMargins(0, 0, shown ? keyCap_->sizeHint().width() + 10 : 0, 0);
    refit();
  }
}

void ChatInputField::applyHintColours() {
  const ColorScheme& c = themeFor(this).colorScheme;
  QPalette p = palette();
  // Taken from the application's palette, since the field's own may still hold the faint
  // suggestion colour.
  QColor hint = QApplication::palette(this).color(QPalette::PlaceholderText);
  if (suggestionShown_) {
    hint = c.onSurfaceVariant;
    hint.setAlphaF(0.55f);
  }
  p.setColor(QPalette::PlaceholderText, hint);
  // A changed palette comes back through changeEvent; restyling_ ends that after one nested pass.
  setPalette(p);
  QColor capBorder = c.outline;
  capBorder.setAlphaF(0.6f);
  QFont capFont = font();
  capFont.setPixelSize(11);
  keyCap_->setFont(capFont);
  keyCap_->setStyleSheet(QStringLiteral("QToolButton#chatSuggestionKeyCap { color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 4px; padding: 0px 5px; }")
                             .arg(c.onSurfaceVariant.name(), c.surfaceContainerHighest.name(QColor::HexArgb),
                                  capBorder.name(QColor::HexArgb)));
}

void ChatInputField::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // The style sheet set while the field is built changes its style before the key cap exists.
  if (keyCap_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
    // Setting the hint colours changes the palette once more; the highlight only needs the theme.
    if (!std::exchange(restyling_, true)) {
      applyHintColours();
      highlighter_->rehighlight();
      restyling_ = false;
    }
  }
}

int ChatInputField::ghostExtraLines() const {
  if (!isGhostTextDrawn()) return 0;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  const QRect at = cursorRect(end);
  const qreal margin = document()->documentMargin();
  const qreal fullWidth = std::max<qreal>(1, viewport()->width() - 2 * margin);
  QTextLayout layout(ghostText_, font());
  // Only the line count matters here. The start x and the full width must match those in
  // paintEvent, or the height would not fit what is painted.
  const int lines = layoutGhostLines(layout, at.left() + 1, at.top(), margin, fullWidth, QFontMetrics(font()).lineSpacing());
  return std::max(0, lines - 1);
}

int ChatInputField::fittedHeight() const {
  const QFontMetrics fm(font());
  // The layout of a QPlainTextEdit reports its document height in lines, not in pixels.
  const int textLines = static_cast<int>(document()->size().height()) + ghostExtraLines();
  const int lines = std::clamp(textLines, 1, kInputFieldMaxLines);
  const int margins = static_cast<int>(document()->documentMargin() * 2) + frameWidth() * 2;
  // With a line spacing of 21, no frame and margin 8, three lines give 63 + 16 + 2 = 81 px; five
  // give 123 and are cut to 120.
  return std::min(kInputFieldMaxHeight, lines * fm.lineSpacing() + margins + 2);
}

void ChatInputField::refit() {
  setFixedHeight(fittedHeight());
  viewport()->update();
}

QSize ChatInputField::sizeHint() const { return {200, fittedHeight()}; }
QSize ChatInputField::minimumSizeHint() const { return {60, fittedHeight()}; }

void ChatInputField::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QSize cap = keyCap_->sizeHint();
  // With a cap 32 px wide in a field of 300, the cap starts at 262 and the viewport ends at 258,
  // as setHint reserves 32 + 10.
  keyCap_->setGeometry(width() - cap.width() - 6, (height() - cap.height()) / 2, cap.width(), cap.height());
  // A new width can wrap the ghost text differently. The nested resize ends once the height stays
  // the same.
  if (!ghostText_.isEmpty()) refit();
}

void ChatInputField::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  if (!isGhostTextDrawn()) return;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  const QRect at = cursorRect(end);
  const qreal margin = document()->documentMargin();
  const qreal fullWidth = std::max<qreal>(1, viewport()->width() - 2 * margin);
  const QFontMetrics fm(font());
  QTextLayout layout(ghostText_, font());
  // Lines of a layout sit on their top edge; the cursor's box is the line's box.
  layoutGhostLines(layout, at.left() + 1, at.top() + (at.height() - fm.height()) / 2.0, margin, fullWidth,
                   fm.lineSpacing());
  QColor ghost = themeFor(this).colorScheme.onSurfaceVariant;
  ghost.setAlphaF(0.5f);
  QPainter p(viewport());
  p.setPen(ghost);
  // The lines already carry viewport coordinates, so the layout is drawn at the origin.
  layout.draw(&p, QPointF(0, 0));
}

}  // namespace brenk
