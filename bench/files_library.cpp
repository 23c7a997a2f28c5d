// The library's in-memory work on 10,000 files in 400 folders: the folders derived, sorted and
// paged; a two-word search; a sort by each field; page 0 and the last page; each beside a plain
// sort of the same records by lower-cased name. Then one page of 100 list and of 100 grid tiles
// built and laid out offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>

#include "brenk_common/models/s3_object.h"
#include "kestrova/screens/files/widgets/library_tile_view.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace {

const QList<brenk::AssessmentFile>& library() {
  static const QList<brenk::AssessmentFile> files = [] {
    QList<brenk::AssessmentFile> out;
    static const char* const words[] = {"Invoice", "Quote", "Report", "Plan", "Photo", "Contract", "Receipt"};
    static const char* const extensions[] = {"pdf", "png", "csv", "md", "docx"};
    for (int i = 0; i < 10000; ++i) {
      brenk::AssessmentFile file{QStringLiteral("f-%1").arg(i)};
      file.name = QStringLiteral("%1 %2 %3.%4").arg(QString::fromLatin1(words[i % 7])).arg(2020 + i % 6).arg(i)
                      .arg(QString::fromLatin1(extensions[i % 5]));
      file.path = QStringLiteral("Clients/Client %1").arg(i % 400);
      if (i % 3 == 0) file.description = QStringLiteral("Scanned on site, batch %1").arg(i % 50);
      file.createdAt = brenk::DateTime::fromMillisecondsSinceEpoch(1700000000000LL + qint64(i) * 3600000, true);
      file.file = std::make_shared<brenk::S3Object>(QStringLiteral("o-%1").arg(i));
      file.file->key = QStringLiteral("content/sha256/%1.%2").arg(i).arg(QString::fromLatin1(extensions[i % 5]));
      file.file->size = 1000 + (i * 7919) % 5000000;
      out << file;
    }
    return out;
  }();
  return files;
}

void BM_PlainSortByLowerName(benchmark::State& state) {
  for (auto _ : state) {
    QList<brenk::AssessmentFile> copy = library();
    std::sort(copy.begin(), copy.end(), [](const brenk::AssessmentFile& a, const brenk::AssessmentFile& b) {
      return a.name.value_or(QString()).toLower() < b.name.value_or(QString()).toLower();
    });
    benchmark::DoNotOptimize(copy.size());
  }
}
BENCHMARK(BM_PlainSortByLowerName)->Unit(benchmark::kMillisecond);

void BM_FoldersDerivedSortedPaged(benchmark::State& state) {
  for (auto _ : state) {
    const auto folders = kestrova::sortFolders(kestrova::foldersOf(library()), kestrova::FilesSortField::name,
                                               kestrova::SortDirection::ascending);
    const auto page = kestrova::paginate(folders, 3);
    benchmark::DoNotOptimize(page.items.size());
  }
}
BENCHMARK(BM_FoldersDerivedSortedPaged)->Unit(benchmark::kMillisecond);

void BM_TwoWordSearchSortedPaged(benchmark::State& state) {
  for (auto _ : state) {
    const auto found = kestrova::filterFiles(library(), QStringLiteral("invoice 2024"));
    const auto page = kestrova::paginate(
        kestrova::sortFiles(found, kestrova::FilesSortField::date, kestrova::SortDirection::descending), 0);
    benchmark::DoNotOptimize(page.items.size());
  }
}
BENCHMARK(BM_TwoWordSearchSortedPaged)->Unit(benchmark::kMillisecond);

// Sorts by each field, paged at page 0 (arg 0) or the last page (arg 1).
void BM_SortByField(benchmark::State& state) {
  const auto field = kestrova::FilesSortField(state.range(0));
  const int pageIndex = state.range(1) ? 1000 : 0;
  for (auto _ : state) {
    const auto page = kestrova::paginate(kestrova::sortFiles(library(), field, kestrova::SortDirection::ascending), pageIndex);
    benchmark::DoNotOptimize(page.items.size());
  }
}
BENCHMARK(BM_SortByField)
    ->ArgsProduct({{int(kestrova::FilesSortField::name), int(kestrova::FilesSortField::date),
                    int(kestrova::FilesSortField::size), int(kestrova::FilesSortField::type)},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One page of tiles: the model filled, the view laid out and painted once offscreen.
void BM_PageOfTiles(benchmark::State& state) {
  const auto mode = state.range(0) ? kestrova::FilesViewMode::grid : kestrova::FilesViewMode::list;
  QList<kestrova::LibraryTile> tiles;
  for (int i = 0; i < 100; ++i) {
    brenk::AssessmentFile file = library()[i];
    file.file = std::make_shared<brenk::S3Object>(*file.file);
    file.file->contentType = QStringLiteral("text/csv");  // no pictures to load
    tiles << kestrova::LibraryTile::ofFile(file);
  }
  for (auto _ : state) {
    kestrova::LibraryTileView view;
    view.setViewModeOf(mode);
    view.resize(1200, 800);
    view.tileModel()->setTiles(tiles);
    view.show();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(BM_PageOfTiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
