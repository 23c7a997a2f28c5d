/*
 * Turns CSV or workbook bytes into a LoadedSpreadsheet and gives its rows back as texts. A
 * workbook that is not a legacy one passes through up to three attempts, and the first to succeed
 * is wrapped by fromWorkbook or readRaw, which also report the cells left out. Each load fills one
 * of the optional forms, and rowsOf hides from its caller which one it was.
 */
#include "brenk_common/documents/spreadsheet_loader.h"

#include "brenk_common/documents/csv_reader.h"
#include "brenk_common/documents/number_format_repair.h"
#include "brenk_common/documents/sheet_limits.h"
#include "brenk_common/documents/xls_workbook_reader.h"
#include "brenk_common/documents/xlsx_workbook_reader.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace brenk::documents {
namespace {

// `log` needs a target whenever something was dropped, since calling an empty std::function
// throws.
void warnAboutDropped(qint64 dropped, const LoadLog& log) {
  if (dropped > 0) {
    log(brenk::LogLevel::warning, QStringLiteral("Spreadsheet cells beyond column ") + QString::number(kMaxSheetColumns) + QStringLiteral(" or row ") +
               QString::number(kMaxSheetRows) + QStringLiteral(" were left out: ") + QString::number(dropped));
  }
}

LoadedSpreadsheet fromWorkbook(Workbook workbook, const LoadLog& log) {
  warnAboutDropped(workbook.droppedCells, log);
  LoadedSpreadsheet loaded;
  // Copied before the workbook is moved from, as its own list can't be relied on afterwards.
  loaded.sheetNames = workbook.sheetNames;
  loaded.workbook = std::move(workbook);
  return loaded;
}

LoadedSpreadsheet readRaw(const QByteArray& bytes, const LoadLog& log) {
  // Logged before the read, so the note is there even when loadExcelRaw throws.
  log(brenk::LogLevel::warning, QStringLiteral("Spreadsheet reader failed, reading the workbook's XML directly"));
  RawWorkbook raw = loadExcelRaw(bytes);
  warnAboutDropped(raw.droppedCells, log);
  LoadedSpreadsheet loaded;
  loaded.sheetNames = raw.sheetNames;
  loaded.raw = std::move(raw);
  return loaded;
}

}  // namespace

void logLoadNote(brenk::LogLevel level, const QString& message) {
  switch (level) {
    case brenk::LogLevel::debug:
    case brenk::LogLevel::info:
      brenk::logInfo(message);
      break;
    case brenk::LogLevel::warning:
      brenk::logWarning(message);
      break;
    case brenk::LogLevel::error:
      brenk::logError(message);
      break;
    case brenk::LogLevel::critical:
      brenk::logCritical(message);
      break;
  }
}

SpreadsheetReaders SpreadsheetReaders::defaults() {
  return {std::make_shared<XlsxWorkbookReader>(), std::make_shared<XlsWorkbookReader>()};
}

SheetRows LoadedSpreadsheet::rowsOf(int index) const {
  // A CSV has a single sheet, so the index plays no part here.
  if (csv) return csv->toRows();
  if (sheetNames.isEmpty()) return {};
  // A negative index falls back to the first sheet as well: with two sheets, -1 and 2 both give
  // sheet 0.
  const QString name = index >= 0 && index < sheetNames.size() ? sheetNames.at(index) : sheetNames.first();
  // A name without an entry in the map gives no rows rather than an error.
  if (raw) return raw->sheets.value(name);
  if (workbook) {
    SheetRows rows;
    const QList<TypedRow> typed = workbook->sheets.value(name);
    rows.reserve(typed.size());
    for (const TypedRow& row : typed) {
      QStringList texts;
      texts.reserve(row.size());
      for (const CellValue& cell : row) texts.append(cellText(cell));
      rows.append(std::move(texts));
    }
    return rows;
  }
  return {};
}

LoadedSpreadsheet loadCsvSpreadsheet(const QByteArray& bytes) {
  LoadedSpreadsheet loaded;
  loaded.csv = readCsv(bytes);
  loaded.sheetNames = {QStringLiteral("Sheet 1")};
  return loaded;
}

LoadedSpreadsheet loadWorkbookSpreadsheet(const QByteArray& bytes, const SpreadsheetReaders& readers, const LoadLog& log) {
  // A legacy workbook is no ZIP container: the repair and the raw reader cannot help with it.
  if (isLegacyWorkbook(bytes)) return fromWorkbook(readers.legacy->decode(bytes), log);
  try {
    return fromWorkbook(readers.workbook->decode(bytes), log);
  } catch (const SheetTooLargeError&) {
    throw;  // the fallbacks would read the same cells again only to refuse them too
  } catch (const std::exception& e) {
    log(brenk::LogLevel::warning, QStringLiteral("Attempting to fix XLSX decode error: ") + errorText(e));
  }
  const NumberFormatRepair repair = fixNumFmtIdInXlsx(bytes);
  // A failed repair is only noted; it carries no bytes, so the next line goes on to the raw
  // reader.
  if (repair.failure) log(brenk::LogLevel::error, QStringLiteral("Failed to fix numFmtId in XLSX: ") + *repair.failure);
  // Without repaired bytes the workbook reader would get the same input it has just refused, so it
  // isn't run again.
  if (!repair.bytes) return readRaw(bytes, log);
  try {
    return fromWorkbook(readers.workbook->decode(*repair.bytes), log);
  } catch (const std::exception&) {
    // Nothing catches a failure from here, so the caller sees the raw reader's error, not the
    // workbook reader's.
    return readRaw(bytes, log);
  }
}

}  // namespace brenk::documents
