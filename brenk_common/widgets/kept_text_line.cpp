#include "brenk_common/widgets/kept_text_line.h"

#include <QHash>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>

namespace brenk {

namespace {

// Characters the painter's text drawing turns into something else (tab stops, line breaks,
// mnemonic underlines, length variants).
bool laidOutOtherwise(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'&' || c == QChar::LineSeparator ||
           c == QChar(char16_t(0x9c));
  });
}

struct LineKey {
  QString text;
  QFont font;
  bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed) { return qHashMulti(seed, key.text, key.font); }

// A page's few texts in a few fonts; dropped whole when full (a page of other texts refills it).
constexpr qsizetype kKeptLines = 256;

}  // namespace

KeptTextLine::KeptTextLine(const QString& text, const QFont& font) : layout_(text, font) {
  // As the painter lays out a line: left to right, trailing spaces counted, wide enough never to
  // break.
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout_.setTextOption(option);
  layout_.setCacheEnabled(true);
  layout_.beginLayout();
  QTextLine line = layout_.createLine();
  line.setLineWidth(0x01000000);
  line.setPosition(QPointF(0, 0));
  layout_.endLayout();
}

std::shared_ptr<const KeptTextLine> KeptTextLine::of(const QPainter& painter, const QString& text) {
  if (text.isEmpty() || painter.layoutDirection() != Qt::LeftToRight || text.isRightToLeft() ||
      laidOutOtherwise(text)) {
    return nullptr;
  }
  const QFont& font = painter.font();
  if (font.underline() || font.strikeOut() || font.overline()) return nullptr;
  thread_local QHash<LineKey, std::shared_ptr<const KeptTextLine>> kept;
  LineKey key{text, font};
  if (const auto found = kept.constFind(key); found != kept.constEnd()) return *found;
  if (kept.size() >= kKeptLines) kept.clear();
  auto line = std::shared_ptr<const KeptTextLine>(new KeptTextLine(text, font));
  kept.insert(std::move(key), line);
  return line;
}

void KeptTextLine::drawAtBaseline(QPainter& painter, const QPointF& origin, const QString& text) {
  const std::shared_ptr<const KeptTextLine> kept = of(painter, text);
  if (!kept) {
    painter.drawText(origin, text);
    return;
  }
  const QTextLine line = kept->layout_.lineAt(0);
  // The line draws its baseline its ascent below the point it is drawn at.
  line.draw(&painter, QPointF(origin.x(), origin.y() - line.ascent()));
}

void KeptTextLine::drawInRoom(QPainter& painter, const QRect& room, const QString& text) {
  const std::shared_ptr<const KeptTextLine> kept = of(painter, text);
  if (!kept) {
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, text);
    return;
  }
  // As the painter's drawing in a rectangle: the line's block centred in the room's height and
  // clipped to the room when it does not fit.
  const QTextLine line = kept->layout_.lineAt(0);
  const qreal height = line.ascent() + line.descent();
  const qreal y = (room.height() - height) / 2;
  const QRectF bounds(room.x(), room.y() + y, line.naturalTextWidth(), height);
  const bool clip = !QRectF(room).contains(bounds);
  if (clip) {
    painter.save();
    painter.setClipRect(QRectF(room), Qt::IntersectClip);
  }
  line.draw(&painter, QPointF(room.x(), room.y() + y));
  if (clip) painter.restore();
}

}  // namespace brenk
