/*
 * Keeps a plain-text editor as tall as its wrapped text, within a line limit. Changes in the
 * laid-out document, the widget's size, its font or its style lead to refit, which turns
 * fittedHeight into a fixed height; both size hints report the same figure, so layouts agree with
 * it. In submit mode, Enter and pasted text are handled here instead of by the base editor.
 */
#include "kestrova/screens/tickets/ticket_text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <algorithm>

namespace kestrova {

// A limit below 1 is raised to 1, because the clamp in fittedHeight needs an upper bound no
// smaller than its lower one.
TicketTextField::TicketTextField(EnterKey enter, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), enter_(enter), maxLines_(std::max(1, maxLines)) {
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &TicketTextField::refit);
  refit();
}

void TicketTextField::setText(const QString& text) {
  setPlainText(text);
  // textCursor returns a copy, so the move takes effect only once it is set back.
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void TicketTextField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && enter_ == EnterKey::submits) {
    event->accept();
    emit submitted();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TicketTextField::insertFromMimeData(const QMimeData* source) {
  if (enter_ == EnterKey::submits && source && source->hasText()) {
    QString text = source->text();
    // The pair goes first; replaced one by one, its two characters would leave two spaces.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    insertPlainText(text);
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

int TicketTextField::fittedHeight() const {
  // The plain-text layout measures the document in lines.
  const int lines = std::clamp(static_cast<int>(document()->size().height()), 1, maxLines_);
  const QMargins margins = contentsMargins();
  const int frame = margins.top() + margins.bottom();
  const int documentMargins = static_cast<int>(document()->documentMargin() * 2);
  // Three lines at a spacing of 16, a document margin of 4 and a frame of 1 on each side give 48 +
  // 8 + 2 + 2 = 60.
  return lines * QFontMetrics(font()).lineSpacing() + documentMargins + frame + 2;
}

void TicketTextField::refit() {
  const int height = fittedHeight();
  // setFixedHeight resizes the widget and resizeEvent calls refit again, so an unchanged height
  // has to end the cycle here. The minimum is compared too, since a height that matches by chance
  // is not yet fixed.
  if (this->height() != height || minimumHeight() != height) setFixedHeight(height);
}

QSize TicketTextField::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), fittedHeight()}; }

QSize TicketTextField::minimumSizeHint() const { return {60, fittedHeight()}; }

void TicketTextField::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  refit();
}

void TicketTextField::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // A style sheet or font change moves the line height and the frame.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) refit();
}

}  // namespace kestrova
