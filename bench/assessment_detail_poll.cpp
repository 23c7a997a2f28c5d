// One processing poll of an open assessment with 2,000 photos, one of which changed status:
// the status comparison, the merge that keeps the names and locations shown, and the new
// status map. The baseline copies the fetched list in the same run (what any poll costs at
// least).
#include <benchmark/benchmark.h>

#include <QList>
#include <memory>

#include "kestrova/services/providers/assessment_detail_state.h"

namespace {

using brenk::AssessmentImage;
using brenk::ProcessingStatus;
using ImageList = QList<std::shared_ptr<AssessmentImage>>;

constexpr int kPhotos = 2000;

ImageList photos(bool oneChanged) {
  ImageList list;
  list.reserve(kPhotos);
  for (int i = 0; i < kPhotos; ++i) {
    auto image = std::make_shared<AssessmentImage>(QStringLiteral("image-%1").arg(i));
    image->name = QStringLiteral("Photo %1").arg(i);
    image->location = QStringLiteral("Room %1").arg(i % 40);
    image->description = QStringLiteral("A photo of room %1").arg(i % 40);
    image->status = ProcessingStatus::queued;
    list.append(image);
  }
  if (oneChanged) list[kPhotos / 2]->status = ProcessingStatus::succeeded;
  return list;
}

// Fresh records as a listing answers them.
ImageList copies(const ImageList& source) {
  ImageList list;
  list.reserve(source.size());
  for (const auto& image : source) list.append(std::make_shared<AssessmentImage>(*image));
  return list;
}

void BM_PollMerge(benchmark::State& state) {
  const ImageList current = photos(false);
  const kestrova::ProcessingStatusMap statuses = kestrova::ProcessingStatusMap::fromImages(current);
  const ImageList answer = photos(true);
  for (auto _ : state) {
    state.PauseTiming();
    ImageList fetched = copies(answer);
    state.ResumeTiming();
    const kestrova::StatusComparison comparison = kestrova::compareStatuses(statuses, fetched);
    ImageList merged = kestrova::mergeImagesPreservingMetadata(current, fetched);
    kestrova::ProcessingStatusMap next = kestrova::ProcessingStatusMap::fromImages(fetched);
    benchmark::DoNotOptimize(comparison);
    benchmark::DoNotOptimize(merged);
    benchmark::DoNotOptimize(next);
  }
  state.SetItemsProcessed(state.iterations() * kPhotos);
}
BENCHMARK(BM_PollMerge);

void BM_CopyListBaseline(benchmark::State& state) {
  const ImageList answer = photos(true);
  for (auto _ : state) {
    ImageList fetched = copies(answer);
    benchmark::DoNotOptimize(fetched);
  }
  state.SetItemsProcessed(state.iterations() * kPhotos);
}
BENCHMARK(BM_CopyListBaseline);

}  // namespace

BENCHMARK_MAIN();
