// The photo gallery: grouping 5,000 photos by location, and following one change of a photo's
// processing status in a built gallery of 500 photos (the thumbnails are kept and updated in
// place, each change laid out and painted at 480 × 900), and building a gallery of 5,000 photos
// afresh to its first painted screen, whose counter ratio_to_grouping sets it beside the grouping
// alone, measured first in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <memory>

#include "bench/support/loop_timer.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/models/image_location_groups.h"
#include "kestrova/screens/assessments/widgets/grouped_image_panel.h"

namespace {

using namespace kestrova;

const QSize kGallerySize(480, 900);

// Photos over 40 rooms, spelt in three letter cases, every seventh without a location.
QList<ImagePtr> galleryPhotos(int count) {
  QList<ImagePtr> images;
  images.reserve(count);
  for (int i = 0; i < count; ++i) {
    auto image = std::make_shared<brenk::AssessmentImage>(QStringLiteral("photo-%1").arg(i, 5, 10, QLatin1Char('0')));
    image->name = QStringLiteral("Photo %1").arg(i);
    if (i % 7 != 0) {
      QString room = QStringLiteral("Room %1").arg(i % 40);
      if (i % 3 == 1) room = room.toLower();
      if (i % 3 == 2) room = room.toUpper();
      image->location = room;
    }
    image->authenticity = 50 + (i * 7) % 50;
    images.append(image);
  }
  return images;
}

GalleryInputs galleryInputs(const QList<ImagePtr>& images, const ProcessingStatusMap& statuses) {
  GalleryInputs inputs;
  inputs.images = images;
  inputs.processingStatus = statuses;
  inputs.onImageSelected = [](ImagePtr) {};
  inputs.onImagesUploaded = [](QList<ImagePtr>) {};
  inputs.onImagesUpdated = [](QList<ImagePtr>) {};
  inputs.onDeleteImage = [](ImagePtr) {};
  inputs.onEditMetadata = [](ImagePtr) {};
  return inputs;
}

void settle(QWidget& widget) {
  QCoreApplication::processEvents();
  widget.repaint();
}

double groupingMs = 0;  // the floor, measured first in the same run

void GroupFiveThousandPhotos(benchmark::State& state) {
  const QList<ImagePtr> images = galleryPhotos(5000);
  const LoopTimer timer;
  for (auto _ : state) {
    QList<ImageLocationGroup> groups = groupImagesByLocation(images);
    benchmark::DoNotOptimize(groups);
  }
  groupingMs = timer.msPerIteration(state);
  state.counters["groups"] = static_cast<double>(groupImagesByLocation(images).size());
}
BENCHMARK(GroupFiveThousandPhotos)->Unit(benchmark::kMillisecond);

void UpdateBuiltGalleryAfterOneStatusChange(benchmark::State& state) {
  brenk::ProviderContainer container;
  const QList<ImagePtr> images = galleryPhotos(500);
  ProcessingStatusMap statuses = ProcessingStatusMap::fromImages(images);
  GroupedImagePanel panel(container);
  panel.resize(kGallerySize);
  panel.setInputs(galleryInputs(images, statuses));
  panel.show();
  settle(panel);
  int turn = 0;
  for (auto _ : state) {
    // One photo enters or leaves the pipeline, as a poll tick reports it.
    const QString& id = images[(turn * 37) % images.size()]->id;
    statuses.insert(id, turn % 2 ? brenk::ProcessingStatus::succeeded : brenk::ProcessingStatus::inProgress);
    ++turn;
    panel.setInputs(galleryInputs(images, statuses));
    settle(panel);
  }
}
BENCHMARK(UpdateBuiltGalleryAfterOneStatusChange)->Unit(benchmark::kMillisecond);

void BuildGalleryAfresh(benchmark::State& state) {
  brenk::ProviderContainer container;
  const QList<ImagePtr> images = galleryPhotos(5000);
  const ProcessingStatusMap statuses = ProcessingStatusMap::fromImages(images);
  double total = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto panel = std::make_unique<GroupedImagePanel>(container);
    panel->resize(kGallerySize);
    panel->setInputs(galleryInputs(images, statuses));
    panel->show();
    settle(*panel);
    total += timer.nsecsElapsed() / 1e6;  // to the first painted screen; tearing down is not timed
    state.PauseTiming();
    panel.reset();
    state.ResumeTiming();
  }
  const double firstScreenMs = total / static_cast<double>(state.iterations());
  state.counters["first_screen_ms"] = firstScreenMs;
  if (groupingMs > 0) state.counters["ratio_to_grouping"] = firstScreenMs / groupingMs;
}
BENCHMARK(BuildGalleryAfresh)->Unit(benchmark::kMillisecond);

}  // namespace
