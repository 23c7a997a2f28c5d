/*
 * Narrows and orders the signed-in user's voice records by search text, day range and sort choice.
 * The five settable values hold what the user picked; filteredRecordsListProvider gathers them
 * into a RecordsFilter, awaits the loaded list and passes both to filterAndSortRecords. That
 * function works on its arguments alone: it drops the records that fail a test, then sorts the
 * rest through compareRecords. Changing a setting therefore never alters the loaded list itself.
 */
#include "kestrova/services/providers/records_filter_providers.h"

#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <limits>

using namespace brenk;

namespace kestrova {

QString recordsSortFieldLabel(RecordsSortField field) {
  switch (field) {
    case RecordsSortField::name: return QStringLiteral("Name");
    case RecordsSortField::date: return QStringLiteral("Date");
    case RecordsSortField::size: return QStringLiteral("Size");
    case RecordsSortField::duration: return QStringLiteral("Duration");
  }
  return QString();
}

namespace {

// A record without a creation time stands at local midnight of 1 January 1970, the same rule
// loadRecordsList uses, so by date it comes last when descending. The static value is worked out
// on the first call and kept.
qint64 recordTimeOf(const RecordItem& item) {
  static const qint64 epochLocal = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
  return item.createdAt ? item.createdAt->toQDateTime().toMSecsSinceEpoch() : epochLocal;
}

// A value before none; two nones are equal.
template <typename T>
int compareOptional(const std::optional<T>& a, const std::optional<T>& b) {
  if (a && b) return *a < *b ? -1 : (*b < *a ? 1 : 0);
  if (a) return -1;
  if (b) return 1;
  return 0;
}

// Gives the ascending order as negative, zero or positive; the caller turns it round for
// descending. Names are compared by character code after lower-casing, not by a language's
// collation. An untitled record takes part with its "Recording ..." fallback and so sorts under
// "r".
int compareRecords(const RecordItem& a, const RecordItem& b, RecordsSortField field) {
  switch (field) {
    case RecordsSortField::name: return a.displayTitle().toLower().compare(b.displayTitle().toLower());
    case RecordsSortField::date: {
      const qint64 ta = recordTimeOf(a);
      const qint64 tb = recordTimeOf(b);
      return ta < tb ? -1 : (tb < ta ? 1 : 0);
    }
    case RecordsSortField::size: return compareOptional(a.sizeBytes, b.sizeBytes);
    case RecordsSortField::duration: return compareOptional(a.durationSec, b.durationSec);
  }
  return 0;
}

// Compared without case in place: no lower-cased copy of a long transcript per keystroke.
bool matchesSearch(const RecordItem& item, const QString& needle) {
  // The transcript, usually the longest text, is searched last and only when title and summary did
  // not match. It is searched as stored JSON text, not as parsed speech.
  if (item.displayTitle().contains(needle, Qt::CaseInsensitive)) return true;
  if (item.summary && item.summary->contains(needle, Qt::CaseInsensitive)) return true;
  return item.transcriptJson && item.transcriptJson->contains(needle, Qt::CaseInsensitive);
}

}  // namespace

QList<RecordItem> filterAndSortRecords(const QList<RecordItem>& records, const RecordsFilter& filter) {
  // A search of only spaces becomes empty here, which switches the text test off.
  const QString needle = filter.search.trimmed().toLower();
  // An open end of the range is the farthest instant there is.
  const bool dated = filter.dateFrom || filter.dateTo;
  // Both ends are inclusive: with dateFrom and dateTo on the same day, records from 00:00:00.000
  // to 23:59:59.999 local time pass.
  const qint64 from = filter.dateFrom
                          ? QDateTime(*filter.dateFrom, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch()
                          : std::numeric_limits<qint64>::min();
  const qint64 to = filter.dateTo
                        ? QDateTime(*filter.dateTo, QTime(23, 59, 59, 999), Qt::LocalTime).toMSecsSinceEpoch()
                        : std::numeric_limits<qint64>::max();
  QList<RecordItem> out;
  for (const RecordItem& item : records) {
    if (dated) {
      if (!item.createdAt) continue;
      const qint64 at = item.createdAt->toQDateTime().toMSecsSinceEpoch();
      if (at < from || at > to) continue;
    }
    if (!needle.isEmpty() && !matchesSearch(item, needle)) continue;
    out.append(item);
  }
  // Only the sign changes with the direction, and a tie stays 0 either way. With the stable sort,
  // equal records thus keep their incoming order both ascending and descending, rather than being
  // reversed.
  const int sign = filter.direction == SortDirection::ascending ? 1 : -1;
  std::stable_sort(out.begin(), out.end(), [&](const RecordItem& a, const RecordItem& b) {
    return sign * compareRecords(a, b, filter.sortField) < 0;
  });
  return out;
}

const SettableProvider<QString> recordsSearchQueryProvider(QStringLiteral("recordsSearchQueryProvider"),
                                                           [](Ref&) { return QString(); }, Lifetime::KeepAlive);
const SettableProvider<std::optional<QDate>> recordsDateFromProvider(
    QStringLiteral("recordsDateFromProvider"), [](Ref&) { return std::optional<QDate>(); }, Lifetime::KeepAlive);
const SettableProvider<std::optional<QDate>> recordsDateToProvider(
    QStringLiteral("recordsDateToProvider"), [](Ref&) { return std::optional<QDate>(); }, Lifetime::KeepAlive);
// Date and descending repeat the defaults of RecordsFilter, so an untouched screen shows the
// newest records first.
const SettableProvider<RecordsSortField> recordsSortFieldProvider(
    QStringLiteral("recordsSortFieldProvider"), [](Ref&) { return RecordsSortField::date; }, Lifetime::KeepAlive);
const SettableProvider<SortDirection> recordsSortDirectionProvider(
    QStringLiteral("recordsSortDirectionProvider"), [](Ref&) { return SortDirection::descending; },
    Lifetime::KeepAlive);

const FutureProvider<QList<RecordItem>> filteredRecordsListProvider(
    QStringLiteral("filteredRecordsListProvider"), [](Ref& ref) -> QCoro::Task<QList<RecordItem>> {
      RecordsFilter filter;
      // All five values are read before the co_await, so one run filters with the settings as they
      // stood when it began.
      filter.search = ref.watch(recordsSearchQueryProvider);
      filter.dateFrom = ref.watch(recordsDateFromProvider);
      filter.dateTo = ref.watch(recordsDateToProvider);
      filter.sortField = ref.watch(recordsSortFieldProvider);
      filter.direction = ref.watch(recordsSortDirectionProvider);
      const QList<RecordItem> records = co_await ref.watchFuture(recordsListProvider);
      co_return filterAndSortRecords(records, filter);
    });

}  // namespace kestrova
