#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace kestrova {

enum class RecordsSortField { name, date, size, duration };

// The sort menu's label of a field: "Name", "Date", "Size", "Duration".
QString recordsSortFieldLabel(RecordsSortField field);

struct RecordsFilter {
  QString search;  // matched trimmed and lower-cased against the title, summary and transcript
  std::optional<QDate> dateFrom;  // from 00:00:00.000 local time of that day
  std::optional<QDate> dateTo;    // up to 23:59:59.999 local time of that day
  RecordsSortField sortField = RecordsSortField::date;
  SortDirection direction = SortDirection::descending;
};

// The records that pass the filter, sorted by its field. With a date set, records without a
// creation time drop out. Records without a size (or duration) sort after those with one, so
// descending puts them first.
QList<RecordItem> filterAndSortRecords(const QList<RecordItem>& records, const RecordsFilter& filter);

// The records screen's filter values, kept for the run.
extern const brenk::SettableProvider<QString> recordsSearchQueryProvider;
extern const brenk::SettableProvider<std::optional<QDate>> recordsDateFromProvider;
extern const brenk::SettableProvider<std::optional<QDate>> recordsDateToProvider;
extern const brenk::SettableProvider<RecordsSortField> recordsSortFieldProvider;
extern const brenk::SettableProvider<SortDirection> recordsSortDirectionProvider;

// recordsListProvider's list through filterAndSortRecords with the five values above.
extern const brenk::FutureProvider<QList<RecordItem>> filteredRecordsListProvider;

}  // namespace kestrova
