#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/documents/csv_table.h"

namespace brenk::documents {

// The text of a CSV file's bytes: after a UTF-8 byte-order mark, UTF-8 when the bytes are valid
// UTF-8, else Windows-1252.
QString decodeCsvText(const QByteArray& bytes);

// The separator a CSV text uses: the rest of a first line "sep=X" (trimmed), else the best scored
// of comma, semicolon, tab and vertical bar over the first ten lines, else comma.
QString detectCsvSeparator(const QString& text);

// The separator found most often outside double quotes on the first line among comma, semicolon,
// tab and vertical bar; a tie, or none found, gives comma.
QString firstLineCsvSeparator(const QString& text);

// The rows of cells of a CSV text: quotes are double quotes (doubled inside a quoted field),
// separators and line breaks inside quotes belong to the field, lines end at CR LF, CR or LF; a
// leading "sep=" line is skipped, and used unless `separator` is given (else detectCsvSeparator
// decides); rows whose cells are all empty are dropped. Nothing is converted. More than
// kMaxSheetCells cells fail with a DocumentError. The table keeps the text.
CsvTable parseCsv(QString text, std::optional<QString> separator = std::nullopt);

// decodeCsvText then parseCsv.
CsvTable readCsv(const QByteArray& bytes);

}  // namespace brenk::documents
