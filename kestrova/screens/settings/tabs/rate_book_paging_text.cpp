#include "kestrova/screens/settings/tabs/rate_book_paging_text.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>

namespace kestrova {

RateBookPagingText::RateBookPagingText(QWidget* parent) : QLabel(parent) { shown_.setCacheEnabled(true); }

void RateBookPagingText::showText(const QString& text) {
  if (QLabel::text() == text) return;
  setText(text);
  layOut();
  const QSize size = sizeHint();
  if (minimumSize() != size || maximumSize() != size) setFixedSize(size);
}

void RateBookPagingText::layOut() {
  // In its window's style first, as a label measures itself: the font is the polished one.
  ensurePolished();
  // As a plain label's text is laid out: one line, broken nowhere, in the label's font and
  // direction.
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  option.setTextDirection(layoutDirection());
  shown_.setText(text());
  shown_.setFont(font());
  shown_.setTextOption(option);
  shown_.beginLayout();
  QTextLine line = shown_.createLine();
  if (line.isValid()) {
    line.setLineWidth(2000);
    line.setPosition(QPointF(0, 0));
  }
  shown_.endLayout();
  lineHeight_ = line.isValid() ? line.ascent() + line.descent() : 0;
  textSize_ = line.isValid() ? QRectF(0, 0, line.naturalTextWidth(), lineHeight_).toAlignedRect().size() : QSize();
}

QSize RateBookPagingText::sizeHint() const {
  // A plain label's measure of one line: the text on whole pixels, its margins, and never less
  // than its minimum size.
  const QMargins margins = contentsMargins();
  const int extra = 2 * margin();
  const QSize size(textSize_.width() + extra + margins.left() + margins.right(),
                   textSize_.height() + extra + margins.top() + margins.bottom());
  return size.expandedTo(minimumSize());
}

QSize RateBookPagingText::minimumSizeHint() const { return sizeHint(); }

void RateBookPagingText::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::LayoutDirectionChange) {
    if (!text().isEmpty()) layOut();
  }
}

void RateBookPagingText::paintEvent(QPaintEvent*) {
  if (text().isEmpty()) return;
  // Where a plain label draws its text: in its contents, at the left, the line centred in the
  // height, in its palette's text colour, cut at its contents.
  QPainter painter(this);
  QRect contents = contentsRect();
  contents.adjust(margin(), margin(), -margin(), -margin());
  painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
  painter.setClipRect(contents, Qt::IntersectClip);
  shown_.draw(&painter, QPointF(contents.left(), contents.top() + (contents.height() - lineHeight_) / 2));
}

}  // namespace kestrova
