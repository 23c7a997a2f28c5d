/*
 * Compares text drawn through KeptTextLine with the same text drawn by QPainter itself, pixel for
 * pixel. A helper gives each drawing a fresh image with the same size, background, direction and
 * starting pen, so a difference between two pictures comes from the drawing call. The first two
 * tests run one shared list of texts through a baseline position and through a rectangle; the
 * third draws one text again and again while the font and pen change.
 */
#include "brenk_common/widgets/kept_text_line.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <functional>

using namespace brenk;

namespace {

QImage painted(const std::function<void(QPainter&)>& draw) {
  QImage image(240, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(250, 248, 240));
  QPainter painter(&image);
  // As a widget's painter is: an image's leaves the direction to each text.
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.setPen(QColor(40, 60, 200));
  draw(painter);
  // Painting has to be finished before the image is handed to the caller; the painter's own
  // destructor would run only after the return value is made.
  painter.end();
  return image;
}

QFont fontOf(int pixelSize, QFont::Weight weight, bool italic = false) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  font.setItalic(italic);
  return font;
}

struct LineCase {
  const char* name;
  QString text;
  QFont font;
};

std::vector<LineCase> lineCases() {
  return {
      {"pill label", QStringLiteral("Not Started"), fontOf(11, QFont::DemiBold)},
      {"owner line", QStringLiteral("Owner: Demo Assessor"), fontOf(12, QFont::Normal)},
      {"trailing spaces", QStringLiteral("Today  "), fontOf(11, QFont::Normal)},
      {"italic", QStringLiteral("No description"), fontOf(13, QFont::Normal, true)},
      {"a glyph of the icon font's range", QString(QChar(char16_t(0xE88B))), fontOf(13, QFont::Normal)},
      {"longer than its room", QStringLiteral("Owner: a name far too long to fit in the room it is given"),
       fontOf(12, QFont::Normal)},
      {"a line break, drawn by the painter", QStringLiteral("two\nlines"), fontOf(12, QFont::Normal)},
  };
}

}  // namespace

TEST(KeptTextLine, DrawsAtABaselineAsThePainterDrawsText) {
  for (const LineCase& c : lineCases()) {
    // The second origin lies on half pixels, so a rounding of the position that differs from the
    // painter's shows up.
    for (const QPointF origin : {QPointF(8, 30), QPointF(12.5, 27.5)}) {
      const QImage expected = painted([&](QPainter& p) {
        p.setFont(c.font);
        p.drawText(origin, c.text);
      });
      const QImage kept = painted([&](QPainter& p) {
        p.setFont(c.font);
        KeptTextLine::drawAtBaseline(p, origin, c.text);
      });
      EXPECT_EQ(kept, expected) << c.name << " at " << origin.x() << "," << origin.y();
    }
  }
}

TEST(KeptTextLine, DrawsInARoomAsThePainterDrawsTextThere) {
  for (const LineCase& c : lineCases()) {
    // A room that holds the line, one lower than the line and one narrower than the text.
    for (const QRect room : {QRect(6, 10, 220, 30), QRect(6, 20, 220, 9), QRect(20, 5, 90, 40)}) {
      const QImage expected = painted([&](QPainter& p) {
        p.setFont(c.font);
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, c.text);
      });
      const QImage kept = painted([&](QPainter& p) {
        p.setFont(c.font);
        // drawInRoom takes no alignment, so left and vertically centred, as passed to drawText
        // above, is the placement it must match.
        KeptTextLine::drawInRoom(p, room, c.text);
      });
      EXPECT_EQ(kept, expected) << c.name << " in " << room.width() << "x" << room.height();
    }
  }
}

// The kept line follows the font in force: the same text drawn in another font right after is
// shaped in that font, and the pen in force colours it.
TEST(KeptTextLine, FollowsTheFontAndPenInForce) {
  const QString text = QStringLiteral("Draft");
  const QRect room(6, 10, 220, 30);
  (void)painted([&](QPainter& p) {
    // This first drawing is not compared; it puts the text through once in 11 px demi-bold, so
    // that a line kept without regard to the font would show below. 15 px bold differs from it in
    // size and weight, 11 px normal in weight alone.
    p.setFont(fontOf(11, QFont::DemiBold));
    KeptTextLine::drawInRoom(p, room, text);
  });
  for (const QFont& font : {fontOf(15, QFont::Bold), fontOf(11, QFont::Normal)}) {
    for (const QColor& pen : {QColor(40, 60, 200), QColor(230, 230, 230)}) {
      const QImage expected = painted([&](QPainter& p) {
        p.setFont(font);
        p.setPen(pen);
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, text);
      });
      const QImage kept = painted([&](QPainter& p) {
        p.setFont(font);
        p.setPen(pen);
        KeptTextLine::drawInRoom(p, room, text);
      });
      EXPECT_EQ(kept, expected) << font.pixelSize() << " px, weight " << font.weight();
    }
  }
}
