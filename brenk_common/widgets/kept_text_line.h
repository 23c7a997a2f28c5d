#pragma once

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace brenk {

// One line of plain text shaped once for a font and kept, drawn as the painter's own text drawing
// draws it: at a baseline (drawText at a point) or on one line in a rectangle, left-aligned and
// centred in its height, clipped to it where it does not fit (drawText in a rectangle). Both
// shape the text afresh at every call; painted parts that repeat a few short texts at every paint
// (a page of cards' pills, owner lines and dates) draw kept lines instead.
//
// The lines are kept per text and font for the thread, shared by everyone who draws that text in
// that font; the font is the painter's in force at the paint, so a theme or font change draws a
// line shaped in the new font. Text the plain drawing would lay out otherwise (tabs, line breaks,
// mnemonics, right-to-left text, a right-to-left painter) is drawn by the painter itself.
class KeptTextLine {
 public:
  // Draws `text` in the painter's font and pen with its baseline at `origin`'s height, starting at
  // its x, as QPainter::drawText(origin, text) does.
  static void drawAtBaseline(QPainter& painter, const QPointF& origin, const QString& text);
  // Draws `text` on one line in `room` as QPainter::drawText(room, Qt::AlignLeft |
  // Qt::AlignVCenter, text) does.
  static void drawInRoom(QPainter& painter, const QRect& room, const QString& text);

 private:
  KeptTextLine(const QString& text, const QFont& font);
  // The kept line of `text` in `font`; none when the text is not drawn from a kept line.
  static std::shared_ptr<const KeptTextLine> of(const QPainter& painter, const QString& text);

  QTextLayout layout_;
};

}  // namespace brenk
