#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace brenk::documents {

// One typed cell of a workbook.
struct CellValue {
  enum class Kind { empty, text, number, boolean, date, dateTime, time, duration };
  Kind kind = Kind::empty;
  QString text;         // text
  double number = 0;    // number
  bool boolean = false; // boolean
  qint64 msecs = 0;     // date, dateTime: since the epoch (UTC); time: since midnight; duration: elapsed

  static CellValue ofText(QString value) { return {Kind::text, std::move(value)}; }
  static CellValue ofNumber(double value) { return {Kind::number, {}, value}; }
  static CellValue ofBoolean(bool value) { return {Kind::boolean, {}, 0, value}; }
  static CellValue ofMoment(Kind kind, qint64 msecs) { return {kind, {}, 0, false, msecs}; }
};

using TypedRow = QList<CellValue>;

// A decoded workbook: the sheets in workbook order and each sheet's rows.
struct Workbook {
  QStringList sheetNames;
  QHash<QString, QList<TypedRow>> sheets;
  qint64 droppedCells = 0;  // cells past the last column or rows past the last row
};

// The text a table shows for a cell: texts as written; whole numbers without a fraction ("12"),
// other numbers in their shortest exact decimal form; "true"/"false"; dates and date-times as
// ISO-8601 UTC with milliseconds and "Z"; times "hh:mm:ss"; durations as elapsed hours, minutes
// and seconds ("36:30:00", hours not wrapped at a day, "-01:30:00" below zero); times and
// durations to the nearest second; empty cells as the empty text.
QString cellText(const CellValue& cell);
// The shortest decimal text that reads back as the same number ("12", "0.1", "1e+300").
QString numberText(double value);

// Decodes a workbook's bytes; failures are exceptions with a text form.
class SpreadsheetReader {
 public:
  virtual ~SpreadsheetReader() = default;
  virtual Workbook decode(const QByteArray& bytes) const = 0;
};

}  // namespace brenk::documents
