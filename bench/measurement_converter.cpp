// The photo measurement costs: 5,000 drawables (lines, rectangles, turned rectangles, ovals and
// closed paths) converted to annotations and back, beside copying the drawable list; painting
// 500 labelled shapes over a photo (the canvas and its measure labels), beside the drawing
// engine painting the same drawables alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/oval_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "drawing_engine/views/painters/painter.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/services/measurement/measurement_annotation_converter.h"

namespace {

using namespace drawing;
using kestrova::MeasurementAnnotationConverter;

const QSizeF kBenchImage(4000, 3000);
// The photo of kBenchImage as it sits centred on the 1100 × 800 stage: the margins are (1100 -
// 1000) / 2 = 50 and (800 - 750) / 2 = 25. Both sizes are 4:3, so one canvas unit spans 4 photo
// pixels in either direction. Change one constant and the other has to follow.
const QRectF kBenchFitted(50, 25, 1000, 750);

DrawableList benchDrawables(int count) {
  DrawableList out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The steps 37 and 53 share no factor with 980 and 720, so the points spread out without
    // repeating within 5,000 shapes. x stays in 60 to 1039 and y in 40 to 759, inside
    // kBenchFitted; i = 1 gives (97, 93).
    const QPointF at(60 + (i * 37) % 980, 40 + (i * 53) % 720);
    switch (i % 5) {
      case 0: out.push_back(std::make_shared<LineDrawable>(std::nullopt, at, 40 + i % 60, i * 0.1)); break;
      case 1: out.push_back(std::make_shared<RectangleDrawable>(std::nullopt, at, QSizeF(30, 20))); break;
      case 2: out.push_back(std::make_shared<RectangleDrawable>(std::nullopt, at, QSizeF(30, 20), 0.5)); break;
      case 3: out.push_back(std::make_shared<OvalDrawable>(std::nullopt, at, QSizeF(24, 16))); break;
      default:
        // The fifth point repeats the first, which closes the 20 × 20 square.
        out.push_back(std::make_shared<FreeStyleDrawable>(
            std::vector<QPointF>{at, at + QPointF(20, 0), at + QPointF(20, 20), at + QPointF(0, 20), at}, 3, Qt::blue));
    }
  }
  return out;
}

void BM_CopyDrawableList(benchmark::State& state) {
  const DrawableList drawables = benchDrawables(5000);
  for (auto _ : state) {
    // The entries come from make_shared, so this copies pointers and raises their counts; the
    // shapes themselves are not cloned.
    DrawableList copy = drawables;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyDrawableList)->Unit(benchmark::kMicrosecond);

void BM_DrawablesToAnnotationsAndBack(benchmark::State& state) {
  const DrawableList drawables = benchDrawables(5000);
  for (auto _ : state) {
    // Both directions must get the same photo size and fitted rectangle, or the shapes would come
    // back at another place and scale.
    const auto annotations = MeasurementAnnotationConverter::drawablesToAnnotations(drawables, kBenchImage, kBenchFitted);
    DrawableList back;
    back.reserve(static_cast<size_t>(annotations.size()));
    for (const auto& a : annotations)
      back.push_back(MeasurementAnnotationConverter::annotationToDrawable(*a, kBenchImage, kBenchFitted));
    benchmark::DoNotOptimize(back.data());
  }
}
BENCHMARK(BM_DrawablesToAnnotationsAndBack)->Unit(benchmark::kMillisecond);

void BM_EnginePaints500Drawables(benchmark::State& state) {
  const DrawableList drawables = benchDrawables(500);
  // The same size as the editor's stage in the next benchmark, so both fill and paint equally many
  // pixels.
  QImage target(1100, 800, QImage::Format_ARGB32_Premultiplied);
  const Painter painter(nullptr, drawables);
  for (auto _ : state) {
    target.fill(Qt::white);
    // Made anew in each pass, so it has ended before the next fill touches the image.
    QPainter p(&target);
    painter.paint(p, QSizeF(target.size()));
  }
}
BENCHMARK(BM_EnginePaints500Drawables)->Unit(benchmark::kMillisecond);

void BM_EditorPaints500LabelledShapes(benchmark::State& state) {
  kestrova::MeasurementEditor editor(kestrova::MeasurementEditor::Options{});
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(QColor(180, 170, 150));
  editor.setImage(photo);
  editor.resize(1400, 820);
  // Fixes the stage itself, whatever the editor's layout would give it, to keep the frame equal to
  // the engine's target.
  editor.stage()->setFixedSize(1100, 800);
  editor.show();
  QApplication::processEvents();
  // Asked for only to learn whether showing the editor and handling its events has laid it out;
  // the shapes are added after that.
  const auto frame = editor.currentDrawables();
  if (!frame) {
    state.SkipWithError("the editor was not laid out");
    return;
  }
  editor.controller().addDrawables(benchDrawables(500));
  QImage target(editor.stage()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::white);
    editor.stage()->render(&target);
  }
  // Counts the measures the editor shows, not the drawables handed in, so the result tells how
  // many shapes really carried one.
  state.counters["shapes"] = static_cast<double>(editor.shownMeasures().size());
}
BENCHMARK(BM_EditorPaints500LabelledShapes)->Unit(benchmark::kMillisecond);

}  // namespace
