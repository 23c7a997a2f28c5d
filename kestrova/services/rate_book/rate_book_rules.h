#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/product.h"
#include "brenk_common/utils/json.h"

namespace kestrova::rate_book {

// The fields of the product editor in order: the suffix of each field's key, its label, and
// whether it can be edited at all (Citation and Reason never can).
struct EditorField {
  const char* suffix;  // "_name", ...
  const char* key;     // the product's JSON key
  const char* label;
  bool editable;
};
extern const EditorField kEditorFields[10];

// The price as the editor shows it: the shortest decimal form, whole numbers with ".0"; empty
// when missing.
QString priceText(const std::optional<double>& price);

// The editor's starting text of each field of `product`, keyed by the product's id followed by
// the field's suffix (Country "NZ" when missing).
QHash<QString, QString> editorTexts(const brenk::Product& product);

// The change map of a save: each field whose text differs from the product's value as text
// (a missing value differs from every text). Texts are trimmed, an empty one is null; Country
// becomes "NZ" when empty; a price that does not parse is left out.
brenk::Json changesOf(const brenk::Product& product, const QHash<QString, QString>& texts);

// The create dialog's eight texts by JSON key ("name", "brand", ...).
// The body in the dialog's order: the trimmed name, the other texts only when not empty, the
// price as a number (null when it does not parse) when given, and the country exactly as typed.
brenk::Json createBody(const QHash<QString, QString>& texts);

// One CSV field: a value holding a comma, a double quote, a line feed or a carriage return is
// quoted with its double quotes doubled; a text beginning with "=", "+", "-", "@", a tab or a
// carriage return gets a leading apostrophe first, so a spreadsheet takes it as text; a plain
// number ("-5", "-1.25") stays the number it is.
QString escapeCsv(const QString& value);

// The export file: the header line and one line per product, UTF-8 without a byte-order mark.
QByteArray exportCsv(const QList<brenk::Product>& products);

// Accepted file extensions (lower case, compared with the text after the name's last dot).
bool isRateFileName(const QString& fileName);
bool isRateTemplateName(const QString& fileName);

// "Extract Rates (1 file)", "Extract Rates (2 files)".
QString extractButtonText(int staged);

}  // namespace kestrova::rate_book
