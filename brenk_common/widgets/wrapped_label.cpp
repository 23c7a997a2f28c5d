#include "brenk_common/widgets/wrapped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace brenk {

namespace {

// The toolkit's text drawing turns these into something else (tab stops, mnemonic underlines,
// length variants); a text holding one is left to QLabel.
bool hasSpecialCharacters(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c == u'\t' || c == u'&' || c == QChar(char16_t(0x9c)); });
}

// The text as the toolkit's text drawing lays it out: a line feed breaks the line, a carriage
// return is a space.
QString laidOutText(QString text) {
  for (QChar& c : text) {
    if (c == u'\n') {
      c = QChar::LineSeparator;
    } else if (c == u'\r') {
      c = u' ';
    }
  }
  return text;
}

}  // namespace

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
  layout_.setCacheEnabled(true);  // the shaped text outlives each breaking of its lines
}

WrappedLabel::Measured WrappedLabel::measuredNow() const {
  return Measured{text(),
                  font(),
                  contentsMargins(),
                  minimumSize(),
                  maximumSize(),
                  margin(),
                  indent(),
                  frameWidth(),
                  static_cast<int>(alignment()),
                  static_cast<int>(textFormat()),
                  static_cast<int>(textInteractionFlags()),
                  wordWrap(),
                  buddy() != nullptr,
                  QGuiApplication::layoutDirection()};
}

void WrappedLabel::forgetKept() const {
  kept_.fill(KeptSize{});
  next_ = 0;
  hintsKept_ = false;
}

void WrappedLabel::followChanges() const {
  Measured now = measuredNow();
  if (now == measured_) return;
  // The kept layout holds the text shaped in the font.
  const bool reshape = now.text != measured_.text || now.font != measured_.font;
  measured_ = std::move(now);
  forgetKept();
  if (reshape) layoutFilled_ = false;
  const Measured& m = measured_;
  const bool plain = m.format == Qt::PlainText || (m.format == Qt::AutoText && !Qt::mightBeRichText(m.text));
  // No text cursor (a selectable label's text lives in a text document) and no mnemonic.
  const bool selectable = m.interaction & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A label with a frame and no indent set indents its text by half an "x".
  const bool indented = m.indent > 0 || (m.indent < 0 && m.frameWidth > 0);
  const bool justified = m.alignment & Qt::AlignJustify;
  ownLayout_ = m.wrap && plain && !justified && !selectable && !m.buddy && !indented && !m.text.isEmpty() &&
               m.direction == Qt::LeftToRight && layoutDirection() == Qt::LeftToRight && !m.text.isRightToLeft() &&
               !hasSpecialCharacters(m.text) && !m.font.underline() && !m.font.strikeOut() && !m.font.overline();
}

bool WrappedLabel::laysOutItself() const {
  followChanges();
  return ownLayout_;
}

void WrappedLabel::breakLines(qreal lineWidth) const {
  if (!layoutFilled_) {
    layout_.setText(laidOutText(measured_.text));
    layout_.setFont(measured_.font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout_.setTextOption(option);
    layoutFilled_ = true;
    brokenAt_ = kNotBegun;
  }
  if (brokenAt_ == lineWidth) return;
  // The layout is begun once and never ended: beginning it again would drop the shaped text, while
  // clearing its lines keeps it, so each width only breaks the lines anew.
  if (brokenAt_ == kNotBegun) {
    layout_.beginLayout();
  } else {
    layout_.clearLayout();
  }
  // Each line on a whole pixel, the font's leading between lines, as the toolkit places them.
  const qreal leading = QFontMetricsF(measured_.font).leading();
  qreal height = -leading;
  for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
    line.setLineWidth(std::max<qreal>(0, lineWidth));
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
  }
  brokenAt_ = lineWidth;
}

QRect WrappedLabel::textBounds(int lineWidth) const {
  breakLines(lineWidth);
  qreal width = 0;
  qreal height = 0;
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const QTextLine line = layout_.lineAt(i);
    width = std::max(width, line.naturalTextWidth());
    height = line.y() + line.ascent() + line.descent();
  }
  // Measured as if in a room `lineWidth` wide and 2000 high, centring turned off.
  const int align = QStyle::visualAlignment(Qt::LeftToRight, Qt::Alignment(measured_.alignment));
  const qreal x = (align & Qt::AlignRight) ? lineWidth - width : 0;
  const qreal y = (align & Qt::AlignBottom) ? 2000 - height : 0;
  return QRectF(x, y, width, height).toAlignedRect();
}

QSize WrappedLabel::sizeForWidth(int width) const {
  if (minimumWidth() > 0) width = std::max(width, minimumWidth());
  const QMargins& room = measured_.contents;
  const int extra = 2 * measured_.margin;
  const QFontMetrics metrics(measured_.font);
  QRect bounds;
  if (width < 0) {
    // No width given: 80 average characters, then half and a quarter of that while the text
    // takes few lines there.
    width = std::min(metrics.averageCharWidth() * 80, measured_.maximum.width()) - extra - room.left() - room.right();
    bounds = textBounds(width);
    if (bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2) bounds = textBounds(width / 2);
    if (bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4) bounds = textBounds(width / 4);
  } else {
    bounds = textBounds(width - extra - room.left() - room.right());
  }
  const QSize size(bounds.width() + extra + room.left() + room.right(), bounds.height() + extra + room.top() + room.bottom());
  return size.expandedTo(measured_.minimum);
}

QSize WrappedLabel::sizeHint() const {
  // Both hints are found together, once the style sheet has set the font and the room.
  ensurePolished();
  if (!laysOutItself()) return QLabel::sizeHint();
  (void)minimumSizeHint();
  return hint_;
}

QSize WrappedLabel::minimumSizeHint() const {
  ensurePolished();
  if (!laysOutItself()) return QLabel::minimumSizeHint();
  if (hintsKept_) return minimumHint_;
  hint_ = sizeForWidth(-1);
  // One line a paragraph high, the widest word wide, and never higher than the size hint.
  minimumHint_ = QSize(sizeForWidth(0).width(), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), hint_.height()));
  hintsKept_ = true;
  return minimumHint_;
}

int WrappedLabel::heightForWidth(int width) const {
  followChanges();
  for (const KeptSize& k : kept_) {
    if (k.width == width) return k.size.height();
  }
  const int height = ownLayout_ ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
  kept_[static_cast<size_t>(next_)] = KeptSize{width, QSize(width, height)};
  next_ = (next_ + 1) % static_cast<int>(kept_.size());
  return height;
}

void WrappedLabel::drawKeptLines(QPainter& painter, const QRect& room) const {
  breakLines(room.width());
  // As the toolkit's text drawing: lines are laid out until one reaches the bottom of the room,
  // the block they make is aligned in it, each line is aligned on its own across it, and the text
  // is clipped to the room when the block does not fit.
  const int align = QStyle::visualAlignment(Qt::LeftToRight, Qt::Alignment(measured_.alignment));
  int lines = 0;
  qreal width = 0;
  qreal height = 0;
  while (lines < layout_.lineCount()) {
    const QTextLine line = layout_.lineAt(lines++);
    width = std::max(width, line.naturalTextWidth());
    height = line.y() + line.ascent() + line.descent();
    if (height >= room.height()) break;
  }
  qreal y = 0;
  if (align & Qt::AlignBottom) {
    y = room.height() - height;
  } else if (align & Qt::AlignVCenter) {
    y = (room.height() - height) / 2;
  }
  qreal x = 0;
  if (align & Qt::AlignRight) {
    x = room.width() - width;
  } else if (align & Qt::AlignHCenter) {
    x = (room.width() - width) / 2;
  }
  const QRectF bounds(room.x() + x, room.y() + y, width, height);
  const bool clip = !QRectF(room).contains(bounds);
  if (clip) {
    painter.save();
    painter.setClipRect(room, Qt::IntersectClip);
  }
  for (int i = 0; i < lines; ++i) {
    const QTextLine line = layout_.lineAt(i);
    const qreal advance = line.horizontalAdvance();
    qreal lineX = 0;
    if (align & Qt::AlignRight) {
      lineX = room.width() - advance;
    } else if (align & Qt::AlignHCenter) {
      lineX = (room.width() - advance) / 2;
    }
    line.draw(&painter, QPointF(room.x() + lineX, room.y() + y));
  }
  if (clip) painter.restore();
}

void WrappedLabel::paintEvent(QPaintEvent* event) {
  // The states a style sheet can colour apart from the palette it set are left to QLabel.
  if (!laysOutItself() || paletteSincePolish_ || !isEnabled() || underMouse() || hasFocus()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const int m = measured_.margin;
  const QPen pen = painter.pen();
  painter.setPen(QPen(palette().brush(foregroundRole()), pen.widthF()));
  drawKeptLines(painter, contentsRect().adjusted(m, m, -m, -m));
  painter.setPen(pen);
}

bool WrappedLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  // The first polishing sets the style's palette without a style change after it.
  if (event->type() == QEvent::Polish) paletteSincePolish_ = false;
  return handled;
}

void WrappedLabel::changeEvent(QEvent* event) {
  // A style sheet or style can change the text's room without changing anything kept above.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) forgetKept();
  // A style that polishes the label again tells it by a style change once it has.
  if (event->type() == QEvent::PaletteChange) paletteSincePolish_ = true;
  if (event->type() == QEvent::StyleChange) paletteSincePolish_ = false;
  QLabel::changeEvent(event);
}

}  // namespace brenk
