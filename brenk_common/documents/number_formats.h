#pragma once

#include <QString>

#include "brenk_common/documents/spreadsheet_workbook.h"

namespace brenk::documents {

// What a cell's number format makes of its number.
enum class FormatKind { plain, date, dateTime, time, elapsed };

// The kind of a built-in number format id (14 is a date, 22 a date and time, 46 elapsed time, ...).
FormatKind builtInFormatKind(int id);

// The kind of a format code, by its first section: date and time parts outside quoted text,
// escapes and [colour] sections ("AM/PM" and "A/P" are time parts); "[h]", "[mm]" or "[ss]" make
// elapsed time.
FormatKind customFormatKind(const QString& code);

// A serial day number under a date or time format (1900 or 1904 system) as a typed cell; serials
// outside the days the format can hold stay numbers (elapsed time may be negative).
CellValue dateCell(double serial, FormatKind kind, bool date1904);

}  // namespace brenk::documents
