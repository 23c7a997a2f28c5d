// One search keystroke on the records list: 2,000 records with 20 KB transcripts filtered and
// sorted as the filtered records holder does it, beside a plain lower-case contains loop over the
// same texts.
#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include "kestrova/services/providers/records_filter_providers.h"

namespace {

// The list is built on the first call and kept, so the three benchmarks read the same 2,000
// records. Everything derives from the index i, with nothing random, so runs are comparable.
const QList<kestrova::RecordItem>& records() {
  static const QList<kestrova::RecordItem> list = [] {
    static const char* const words[] = {"roof", "gutter", "valley", "flashing", "ceiling", "stain", "tile", "water"};
    QList<kestrova::RecordItem> out;
    for (int i = 0; i < 2000; ++i) {
      kestrova::RecordItem r;
      r.id = QStringLiteral("rec-%1").arg(i);
      r.fileId = QStringLiteral("file-%1").arg(i);
      r.s3Key = QStringLiteral("files/u/records/rec-%1.m4a").arg(i);
      r.title = QStringLiteral("Site visit %1").arg(i);
      r.summary = QStringLiteral("Summary of visit %1: the %2 needs work.").arg(i).arg(QString::fromLatin1(words[i % 8]));
      QString transcript = QStringLiteral("{\"segments\":[");
      int n = 0;
      // The size is tested before a segment is added, so a transcript ends a little past 20 * 1024
      // characters. The word index starts at i: record 3 opens with "flashing", then "ceiling",
      // and wraps after "water".
      while (transcript.size() < 20 * 1024) {
        transcript += QStringLiteral("{\"speakerId\":%1,\"start\":%2,\"text\":\"The %3 over the hallway was checked again.\"},")
                          .arg(n % 3)
                          .arg(n * 4)
                          .arg(QString::fromLatin1(words[(i + n) % 8]));
        ++n;
      }
      transcript += QStringLiteral("]}");
      r.transcriptJson = transcript;
      r.sizeBytes = 1000 + i * 37;
      r.durationSec = 10 + i % 600;
      // The cast comes before the multiplication because the offset in milliseconds outgrows a
      // 32-bit int from i = 597 on. Records are one hour apart, in rising order.
      r.createdAt = brenk::DateTime::fromMillisecondsSinceEpoch(1700000000000LL + qint64(i) * 3600000, true);
      out << r;
    }
    return out;
  }();
  return list;
}

// A needle no record holds, so every text is read to its end.
const QString kNeedle = QStringLiteral("chimney");

void BM_PlainLowerCaseContains(benchmark::State& state) {
  for (auto _ : state) {
    int hits = 0;
    for (const kestrova::RecordItem& r : records()) {
      // The || stops at the first text that matches; a needle found nowhere forces all three to be
      // lowered and searched. The needle must itself be lower case, and summary and transcriptJson
      // must be set, as records() does.
      hits += r.displayTitle().toLower().contains(kNeedle) || r.summary->toLower().contains(kNeedle) ||
              r.transcriptJson->toLower().contains(kNeedle);
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PlainLowerCaseContains)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeFilterAndSort(benchmark::State& state) {
  kestrova::RecordsFilter filter;
  filter.search = kNeedle;
  for (auto _ : state) {
    // The filter is made before the loop, so a pass times the call and the release of its result.
    const QList<kestrova::RecordItem> shown = kestrova::filterAndSortRecords(records(), filter);
    benchmark::DoNotOptimize(shown.size());
  }
}
BENCHMARK(BM_SearchKeystrokeFilterAndSort)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeMatchingOne(benchmark::State& state) {
  kestrova::RecordsFilter filter;
  // Only the last record, i = 1999, has this text in its title; the summaries say "Summary of
  // visit" instead.
  filter.search = QStringLiteral("Site visit 1999");
  for (auto _ : state) {
    const QList<kestrova::RecordItem> shown = kestrova::filterAndSortRecords(records(), filter);
    benchmark::DoNotOptimize(shown.size());
  }
}
BENCHMARK(BM_SearchKeystrokeMatchingOne)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
