/*
 * Holds the rules between product records and the texts typed for them, and those for rate files
 * and CSV export. One field table drives both directions of editing: a product is spread into
 * texts keyed by id and suffix, and the same keys are read back to work out what changed. Creating
 * a product uses plain JSON keys instead and treats blanks differently from a save. The export
 * applies its own escaping to text fields, while prices share their text form with the editor.
 */
#include "kestrova/services/rate_book/rate_book_rules.h"

#include <QRegularExpression>
#include <QStringList>

#include "brenk_common/utils/real_text.h"

namespace kestrova::rate_book {

// Apart from "price", which its callers handle on their own, each key here must also be known to
// rateBookTextField; otherwise editorTexts gives an empty text and changesOf finds no value to
// compare.
const EditorField kEditorFields[10] = {
    {"_name", "name", "Name", true},
    {"_brand", "brand", "Brand", true},
    {"_category", "category", "Category", true},
    {"_price", "price", "Price", true},
    {"_unit", "unit", "Unit", true},
    {"_country", "country", "Country", true},
    {"_description", "description", "Description", true},
    {"_specifications", "specifications", "Specifications", true},
    {"_citation", "citation", "Citation", false},
    {"_reason", "reason", "Reason", false},
};

namespace {

// Returns a pointer into the product, valid as long as the product is. Null means that the key is
// not a text field, which is a different thing from a field without a value.
const std::optional<QString>* rateBookTextField(const brenk::Product& p, const QString& key) {
  if (key == QLatin1String("name")) return &p.name;
  if (key == QLatin1String("brand")) return &p.brand;
  if (key == QLatin1String("category")) return &p.category;
  if (key == QLatin1String("unit")) return &p.unit;
  if (key == QLatin1String("country")) return &p.country;
  if (key == QLatin1String("description")) return &p.description;
  if (key == QLatin1String("specifications")) return &p.specifications;
  if (key == QLatin1String("citation")) return &p.citation;
  if (key == QLatin1String("reason")) return &p.reason;
  return nullptr;
}

std::optional<double> rateBookDecimal(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || text.isEmpty()) return std::nullopt;
  return value;
}

}  // namespace

QString priceText(const std::optional<double>& price) { return price ? brenk::realText(*price) : QString(); }

QHash<QString, QString> editorTexts(const brenk::Product& product) {
  QHash<QString, QString> out;
  for (const EditorField& f : kEditorFields) {
    const QString key = QString::fromLatin1(f.key);
    QString text;
    if (key == QLatin1String("price")) {
      text = priceText(product.price);
    } else if (const auto* value = rateBookTextField(product, key)) {
      text = value->value_or(key == QLatin1String("country") ? QStringLiteral("NZ") : QString());
    }
    // The id in the key lets the texts of several products share one map without clashing.
    out.insert(product.id + QString::fromLatin1(f.suffix), text);
  }
  return out;
}

// Goes through all ten fields without looking at the editable flag. The map should therefore hold
// a text for each of them, as editorTexts supplies: an absent entry reads as empty and would put a
// null in the changes.
brenk::Json changesOf(const brenk::Product& product, const QHash<QString, QString>& texts) {
  brenk::Json changes = brenk::Json::object();
  for (const EditorField& f : kEditorFields) {
    const QString key = QString::fromLatin1(f.key);
    const QString text = texts.value(product.id + QString::fromLatin1(f.suffix));
    const QString trimmed = text.trimmed();
    if (key == QLatin1String("price")) {
      // Compares the text as typed with the text form, not the numbers: for a stored 12.5, "12.5"
      // is skipped while "12.50" is sent as 12.5. A cleared price does not parse, so it adds no
      // change.
      if (product.price && text == priceText(product.price)) continue;
      if (const auto number = rateBookDecimal(trimmed)) changes["price"] = *number;
      continue;
    }
    const auto* value = rateBookTextField(product, key);
    // The comparison is made before trimming, so an added trailing space counts as a change,
    // though the trimmed text is what is sent. A missing brand with an untouched empty text is
    // sent as null.
    if (value && *value && **value == text) continue;
    if (key == QLatin1String("country")) {
      changes["country"] = trimmed.isEmpty() ? std::string("NZ") : trimmed.toStdString();
    } else if (trimmed.isEmpty()) {
      changes[f.key] = nullptr;
    } else {
      changes[f.key] = trimmed.toStdString();
    }
  }
  return changes;
}

brenk::Json createBody(const QHash<QString, QString>& texts) {
  brenk::Json body = brenk::Json::object();
  // The name is present even when blank, as an empty string.
  body["name"] = texts.value(QStringLiteral("name")).trimmed().toStdString();
  for (const char* key : {"brand", "category"}) {
    const QString value = texts.value(QString::fromLatin1(key)).trimmed();
    if (!value.isEmpty()) body[key] = value.toStdString();
  }
  const QString price = texts.value(QStringLiteral("price")).trimmed();
  if (!price.isEmpty()) {
    const auto number = rateBookDecimal(price);
    // Unlike in changesOf, a price that does not parse still appears, as null: "abc" gives null, a
    // blank leaves the key out.
    body["price"] = number ? brenk::Json(*number) : brenk::Json(nullptr);
  }
  for (const char* key : {"unit", "description", "specifications"}) {
    const QString value = texts.value(QString::fromLatin1(key)).trimmed();
    if (!value.isEmpty()) body[key] = value.toStdString();
  }
  // No default is filled in here; an absent or empty country goes out as an empty string.
  body["country"] = texts.value(QStringLiteral("country")).toStdString();
  return body;
}

QString escapeCsv(const QString& value) {
  QString text = value;
  if (!text.isEmpty()) {
    // Accepts a leading minus but no plus, so "-5" stays as it is while "+5" and "-5-3" get the
    // apostrophe.
    static const QRegularExpression plainNumber(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QChar first = text.front();
    const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                              first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    if (formulaStart && !plainNumber.match(text).hasMatch()) text.prepend(QLatin1Char('\''));
  }
  if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
      text.contains(QLatin1Char('\r'))) {
    // Quotes are doubled before the outer pair is added, or that pair would be doubled too. With
    // the apostrophe already in place, =SUM(A1,B1) becomes "'=SUM(A1,B1)".
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
  }
  return text;
}

QByteArray exportCsv(const QList<brenk::Product>& products) {
  QString out = QStringLiteral("Name,Brand,Category,Price,Unit,Country,Description,Specifications\n");
  const auto text = [](const std::optional<QString>& value) { return escapeCsv(value.value_or(QString())); };
  for (const brenk::Product& p : products) {
    // The order must match the header line above. Missing values become empty fields, so every
    // line keeps its eight columns.
    const QStringList fields{text(p.name), text(p.brand),   text(p.category),    priceText(p.price),
                             text(p.unit), text(p.country), text(p.description), text(p.specifications)};
    out += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return out.toUtf8();
}

namespace {

QString rateBookExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // "Rates.old.XLSX" gives "xlsx"; a name without a dot gives an empty text, which neither check
  // below accepts.
  return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

}  // namespace

bool isRateFileName(const QString& fileName) {
  static const QStringList accepted{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("xlsx"),
                                    QStringLiteral("csv"), QStringLiteral("xls")};
  return accepted.contains(rateBookExtension(fileName));
}

// Narrower than isRateFileName: both Excel extensions pass, but csv, pdf and docx do not.
bool isRateTemplateName(const QString& fileName) {
  const QString extension = rateBookExtension(fileName);
  return extension == QLatin1String("xlsx") || extension == QLatin1String("xls");
}

QString extractButtonText(int staged) {
  return QStringLiteral("Extract Rates (%1 file%2)").arg(staged).arg(staged == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace kestrova::rate_book
