// A canvas over a photo with every kind of drawable, grabbed as a picture. Set
// KESTROVA_DRAWING_DEMO_DIR to keep the picture (drawing_demo.png) for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/arrow_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/oval_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "drawing_engine/controllers/drawables/text_drawable.h"
#include "drawing_engine/extensions/paint_copy.h"
#include "drawing_engine/views/widgets/painter_canvas.h"
#include "tests/drawing_engine/drawing_test_support.h"
#include "tests/support/run_sync.h"

using namespace drawing;

namespace {

const QColor kPhotoTop(118, 150, 120);

// Stands in for the photo being measured under the canvas.
class Photo : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, kPhotoTop);
    sky.setColorAt(1, QColor(190, 170, 140));
    p.fillRect(rect(), sky);
    p.setPen(QColor(255, 255, 255, 60));
    for (int x = 0; x < width(); x += 40) p.drawLine(x, 0, x, height());
  }
};

Paint colouredPaint(QColor colour, double width) {
  Paint paint = paintCopy(ShapeDrawable::defaultPaint(), width);
  paint.color = colour;
  return paint;
}

TEST(CanvasDemo, EveryKindOfDrawableOverThePhoto) {
  Photo photo;
  photo.resize(640, 400);
  PainterController controller{PainterControllerValue(drawingtest::settings())};
  PainterCanvas canvas(&controller, nullptr, nullptr, &photo);
  canvas.setGeometry(photo.rect());

  // A free-hand stroke, then an eraser stroke across it (grouping what lies under it).
  std::vector<QPointF> wave;
  for (int x = 40; x <= 600; x += 10) wave.emplace_back(x, 350 + 12 * std::sin(x / 30.0));
  controller.addDrawables({std::make_shared<FreeStyleDrawable>(wave, 8, QColor(255, 200, 0))});
  controller.groupDrawables();
  controller.addDrawables({std::make_shared<EraseDrawable>(std::vector<QPointF>{{320, 320}, {320, 380}}, 24)}, false);

  auto rect = std::make_shared<RectangleDrawable>(colouredPaint(QColor(220, 40, 40), 3), QPointF(140, 110),
                                                  QSizeF(160, 90));
  TextStyle style;
  style.fontSize = 22;
  style.color = Qt::white;
  controller.addDrawables({
      std::make_shared<LineDrawable>(colouredPaint(Qt::black, 3), QPointF(420, 70), 220.0, 0.3),
      std::make_shared<ArrowDrawable>(colouredPaint(QColor(30, 60, 200), 4), QPointF(450, 180), 180.0, -0.6, 1,
                                      AssistSet{ObjectDrawableAssist::rotation}),
      rect,
      std::make_shared<OvalDrawable>(colouredPaint(QColor(20, 130, 60), 3), QPointF(320, 200), QSizeF(110, 70), 0, 1,
                                     AssistSet{ObjectDrawableAssist::horizontal, ObjectDrawableAssist::vertical}),
      std::make_shared<TextDrawable>(QPointF(150, 250), style, QStringLiteral("Water damage 2.4 m"), -0.1),
  });
  controller.selectObjectDrawable(rect);

  photo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&photo));
  // The selection fades in: wait until its frame's corner control has reached full white.
  const QSizeF box = rect->getSize();
  const QPoint control = (rect->position() + QPointF(box.width() / 2 + 5, box.height() / 2 + 5)).toPoint();
  QImage image;
  testsupport::waitUntil([&] {
    image = photo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image.pixelColor(control) == QColor(Qt::white);
  });

  if (const QString dir = qEnvironmentVariable("KESTROVA_DRAWING_DEMO_DIR"); !dir.isEmpty()) {
    QDir().mkpath(dir);
    image.save(dir + "/drawing_demo.png");
  }
  // Erased: the photo shows through the stroke; next to the eraser the stroke stays.
  const QColor erased = image.pixelColor(320, 350);
  EXPECT_NE(erased, QColor(255, 200, 0));
  EXPECT_GT(erased.green(), erased.red() - 60);
  EXPECT_EQ(image.pixelColor(360, qRound(350 + 12 * std::sin(360 / 30.0))), QColor(255, 200, 0));
  // The selected rectangle shows its white corner control (bottom right of the frame).
  EXPECT_EQ(image.pixelColor(control), QColor(Qt::white));
}

}  // namespace
