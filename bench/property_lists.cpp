// One search keystroke on the properties page with 5,000 properties: the holder's filter and the
// rebuild of the "Residential" list's model, against a plain filter loop over the same records.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "kestrova/services/properties/property_list_model.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/providers/properties_providers.h"

namespace {

kestrova::PropertyList portfolio(int count) {
  static const char* const owners[] = {"Aroha Wilson", "James Carter", "Mei Lin", "Quay Holdings Ltd"};
  kestrova::PropertyList out;
  for (int i = 0; i < count; ++i) {
    auto p = std::make_shared<brenk::Property>();
    p->id = QStringLiteral("p-%1").arg(i);
    // Some records lack a name and, below, some lack an owner, so the filters also meet empty
    // fields. Record 3 has no name and record 4 no owner; the address is always set.
    if (i % 7 != 3) p->name = QStringLiteral("Property %1 on Harbour View").arg(i);
    p->address = QStringLiteral("%1 Harbour View Road, Auckland").arg(10 + i);
    // The fourth owner is the only text holding "quay". Of each 20 records it falls on 3, 7, 11
    // and 15, while 19 has no owner, which makes 1,000 matches in 5,000.
    if (i % 5 != 4) p->propertyOwner = QString::fromLatin1(owners[i % 4]);
    // The type cycles through the enum values 0, 1 and 2, so each gets about a third of the
    // records.
    p->propertyType = static_cast<brenk::PropertyType>(i % 3);
    out << p;
  }
  return out;
}

const kestrova::PropertyList& records() {
  static const kestrova::PropertyList list = portfolio(5000);
  return list;
}

// The keystroke as the page runs it.
void BM_SearchKeystroke(benchmark::State& state) {
  // Lives across the iterations, so each keystroke replaces the rows of the one before, as on a
  // page that stays open.
  kestrova::PropertyListModel model;
  const QString texts[] = {QStringLiteral("qua"), QStringLiteral("quay"), QStringLiteral("harbour 12")};
  int k = 0;
  for (auto _ : state) {
    // The text changes with each pass, so no keystroke repeats the one before it.
    const kestrova::PropertyList filtered =
        kestrova::filterProperties(records(), texts[k++ % 3], QStringLiteral("all"));
    model.setProperties(kestrova::properties::propertiesOfType(filtered, brenk::PropertyType::residential));
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The plain loop: the same case-insensitive match and type test, into a vector.
void BM_PlainFilterLoop(benchmark::State& state) {
  const QString texts[] = {QStringLiteral("qua"), QStringLiteral("quay"), QStringLiteral("harbour 12")};
  int k = 0;
  for (auto _ : state) {
    const QString& search = texts[k++ % 3];
    std::vector<const brenk::Property*> kept;
    for (const auto& p : records()) {
      // The tests stop at the first field that matches. No field contains "harbour 12" as one
      // piece, so that text costs the full set of tests on each record.
      const bool hit = (p->name && p->name->contains(search, Qt::CaseInsensitive)) ||
                       (p->address && p->address->contains(search, Qt::CaseInsensitive)) ||
                       (p->propertyOwner && p->propertyOwner->contains(search, Qt::CaseInsensitive));
      // Plain pointers are enough here: records() keeps its list, and so the properties, until the
      // program ends.
      if (hit && p->propertyType == brenk::PropertyType::residential) kept.push_back(p.get());
    }
    benchmark::DoNotOptimize(kept.size());
  }
}
BENCHMARK(BM_PlainFilterLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A core application will do, since the model is used without any window.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
