/*
 * Turns the bytes of a spreadsheet into sheets of text for the preview. CSV takes one pass and
 * fills `csv`; workbooks fill `rows` by sheet name, trying one reader and then another. Problems
 * that do not stop the reading are collected as warnings in the result instead of being logged
 * here.
 */
#include "vorta/services/spreadsheet_preview_reader.h"

#include <exception>

#include "brenk_common/documents/csv_reader.h"
#include "brenk_common/documents/xls_workbook_reader.h"
#include "brenk_common/error/errors.h"

namespace vorta {

PreviewSheets readPreviewCsv(const QByteArray& bytes) {
  using namespace brenk::documents;
  QString text = decodeCsvText(bytes);
  // The separator must be found before the next steps, because parseCsv takes the text over by
  // move.
  const QString separator = firstLineCsvSeparator(text);
  PreviewSheets out;
  const QString name = QStringLiteral("Sheet 1");
  out.names = {name};
  out.csv = parseCsv(std::move(text), separator);
  return out;
}

PreviewSheets readPreviewWorkbook(const QByteArray& bytes) {
  using namespace brenk::documents;
  PreviewSheets out;
  try {
    const Workbook workbook = XlsWorkbookReader(kPreviewEntryLimit).decode(bytes);
    out.names = workbook.sheetNames;
    for (const QString& name : workbook.sheetNames) {
      SheetRows rows;
      for (const TypedRow& typed : workbook.sheets.value(name)) {
        QStringList row;
        row.reserve(typed.size());
        for (const CellValue& cell : typed) row.append(cellText(cell));
        rows.append(std::move(row));
      }
      out.rows.insert(name, std::move(rows));
    }
    return out;
  } catch (const std::exception& e) {
    // The first reader's failure becomes a note and control falls through to the second reader,
    // which runs outside the try so that its own exception reaches the caller.
    out.warnings.append(QStringLiteral("Spreadsheet reader failed, reading the workbook's XML instead: ") + brenk::errorText(e));
  }
  RawWorkbook raw = loadExcelRaw(bytes, kPreviewEntryLimit);
  if (raw.droppedCells > 0) {
    out.warnings.append(QStringLiteral("Spreadsheet preview left out %1 cells past column XFD or row 1048576").arg(raw.droppedCells));
  }
  // Names and rows are replaced whole, so nothing the first reader stored before failing remains;
  // the warnings are kept.
  out.names = std::move(raw.sheetNames);
  out.rows = std::move(raw.sheets);
  return out;
}

}  // namespace vorta
