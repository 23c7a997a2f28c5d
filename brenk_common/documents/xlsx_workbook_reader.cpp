#include "brenk_common/documents/xlsx_workbook_reader.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>
#include <optional>

#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/number_formats.h"
#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/documents/xml_part.h"

namespace brenk::documents {
namespace {

using Kind = QXmlStreamReader::TokenType;
constexpr auto kTypedSheet = XmlNamespace::spreadsheet;

struct Styles {
  QList<FormatKind> cellFormats;  // by style index
};

Styles readStyles(XmlPartReader& xml) {
  QHash<int, FormatKind> custom;
  QList<int> cellFormatIds;
  int cellXfsDepth = 0;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(kTypedSheet, u"numFmt")) {
      bool ok = false;
      const int id = xml.attribute(u"numFmtId").toInt(&ok);
      if (!ok) throw DocumentError(QStringLiteral("Invalid number format id in xl/styles.xml"));
      if (id >= 1 && id <= 163) {
        throw DocumentError(QStringLiteral("Custom number format redefines the built-in format ") + QString::number(id));
      }
      custom.insert(id, customFormatKind(xml.attribute(u"formatCode")));
    } else if (xml.isStart(kTypedSheet, u"cellXfs")) {
      ++cellXfsDepth;
    } else if (xml.isStart(kTypedSheet, u"xf") && cellXfsDepth > 0) {
      cellFormatIds.append(xml.attribute(u"numFmtId").toInt());
    } else if (xml.isEnd(kTypedSheet, u"cellXfs")) {
      --cellXfsDepth;
    }
  }
  Styles styles;
  styles.cellFormats.reserve(cellFormatIds.size());
  for (const int id : cellFormatIds) styles.cellFormats.append(custom.contains(id) ? custom.value(id) : builtInFormatKind(id));
  return styles;
}

QStringList readSharedStrings(XmlPartReader& xml) {
  QStringList strings;
  QString current;
  bool inItem = false;
  int phoneticDepth = 0;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(kTypedSheet, u"si")) {
      inItem = true;
      current.clear();
    } else if (xml.isStart(kTypedSheet, u"rPh")) {
      ++phoneticDepth;
    } else if (xml.isStart(kTypedSheet, u"t") && inItem && phoneticDepth == 0) {
      current += xml.elementText();
    } else if (xml.isEnd(kTypedSheet, u"si") && inItem) {
      strings.append(current);
      inItem = false;
    } else if (xml.isEnd(kTypedSheet, u"rPh") && phoneticDepth > 0) {
      --phoneticDepth;
    }
  }
  return strings;
}

// Resolves a relationship target against the "xl/" folder ("../" and "./" segments included).
QString partPath(const QString& target) {
  QStringList segments;
  const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
  for (const QString& segment : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (segment == u".") continue;
    if (segment == u"..") {
      if (!segments.isEmpty()) segments.removeLast();
      continue;
    }
    segments.append(segment);
  }
  return segments.join(QLatin1Char('/'));
}

// A plain decimal ("-12", "0.25", "1.5E-3") read straight from its characters; none for any
// other spelling, which the full conversion reads.
std::optional<double> plainDecimal(QStringView text) {
  char digits[32];
  if (text.isEmpty() || text.size() > qsizetype(sizeof digits) || text.front() == u'+') return std::nullopt;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) return std::nullopt;
    digits[i] = static_cast<char>(c);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(digits, digits + text.size(), value);
  if (error != std::errc() || end != digits + text.size()) return std::nullopt;
  return value;
}

double parseNumber(const QString& text, const QString& part) {
  const QStringView trimmed = QStringView(text).trimmed();
  if (const auto plain = plainDecimal(trimmed); plain && std::isfinite(*plain)) return *plain;
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(value)) throw DocumentError(QStringLiteral("Invalid number \"") + text.left(40) + QStringLiteral("\" in ") + part);
  return value;
}

struct SheetContext {
  const QStringList& sharedStrings;
  const Styles& styles;
  bool date1904;
  QString part;
  QString sheetName;
  qint64 cellLimit;
};

CellValue readCell(XmlPartReader& xml, const SheetContext& context, int& column) {
  if (xml.hasAttribute(u"r")) column = columnRefToIndex(xml.attribute(u"r"));
  const QString type = xml.attribute(u"t");
  const QString styleText = xml.attribute(u"s");
  QString value;
  bool haveValue = false;
  QString inlineText;
  const int depth = xml.depth();
  while (xml.depth() >= depth && xml.next() != Kind::EndDocument) {
    if (xml.isStart(kTypedSheet, u"v") && !haveValue) {
      value = xml.elementText();
      haveValue = true;
    } else if (xml.isStart(kTypedSheet, u"t")) {
      inlineText += xml.elementText();
    }
  }
  if (column >= kMaxSheetColumns) return {};  // dropped by the caller, whatever it holds
  if (type == u"inlineStr") return CellValue::ofText(inlineText);
  if (!haveValue) return {};
  if (type == u"s") {
    bool ok = false;
    const qlonglong index = QStringView(value).trimmed().toLongLong(&ok);
    if (!ok || index < 0 || index >= context.sharedStrings.size()) {
      throw DocumentError(QStringLiteral("Shared string index ") + value.left(20) + QStringLiteral(" out of range in ") + context.part);
    }
    return CellValue::ofText(context.sharedStrings.at(static_cast<qsizetype>(index)));
  }
  if (type == u"b") return CellValue::ofBoolean(value.trimmed() == u"1" || value.trimmed() == u"true");
  if (type == u"str" || type == u"e") return CellValue::ofText(value);
  if (type == u"d") {
    const QDateTime moment = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
    if (!moment.isValid()) throw DocumentError(QStringLiteral("Invalid date \"") + value.left(40) + QStringLiteral("\" in ") + context.part);
    return CellValue::ofMoment(CellValue::Kind::dateTime, moment.toMSecsSinceEpoch());
  }
  if (!type.isEmpty() && type != u"n") throw DocumentError(QStringLiteral("Unknown cell type \"") + type.left(20) + QStringLiteral("\" in ") + context.part);
  const double number = parseNumber(value, context.part);
  bool styled = false;
  const int style = styleText.toInt(&styled);
  if (styled && style >= 0 && style < context.styles.cellFormats.size()) {
    const FormatKind kind = context.styles.cellFormats.at(style);
    if (kind != FormatKind::plain) return dateCell(number, kind, context.date1904);
  }
  return CellValue::ofNumber(number);
}

QList<TypedRow> readXlsxSheet(XmlPartReader& xml, const SheetContext& context, qint64& dropped) {
  QList<TypedRow> rows;
  SheetCellBudget budget(context.sheetName, context.cellLimit);
  int rowIndex = -1;    // of the row being read
  bool inRow = false;
  bool rowDropped = false;
  int column = -1;      // of the cell last read in the row
  TypedRow current;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(kTypedSheet, u"row") && !inRow) {
      inRow = true;
      bool numbered = false;
      const qlonglong number = xml.attribute(u"r").toLongLong(&numbered);
      rowIndex = numbered && number >= 1 ? static_cast<int>(std::min<qlonglong>(number - 1, kMaxSheetRows)) : rowIndex + 1;
      if (rowIndex < rows.size()) rowIndex = static_cast<int>(rows.size());  // rows only go forward
      rowDropped = rowIndex >= kMaxSheetRows;
      column = -1;
      current.clear();
    } else if (xml.isStart(kTypedSheet, u"c") && inRow) {
      // A cell without a reference follows the one before it.
      column = std::min(column + 1, kMaxSheetColumns);
      CellValue cell = readCell(xml, context, column);
      if (rowDropped || column >= kMaxSheetColumns) {
        ++dropped;
        continue;
      }
      if (cell.kind == CellValue::Kind::empty) continue;
      if (column >= current.size()) current.resize(column + 1);
      current[column] = std::move(cell);
    } else if (xml.isEnd(kTypedSheet, u"row") && inRow) {
      inRow = false;
      if (rowDropped || current.isEmpty()) continue;  // empty rows appear only before a row with cells
      budget.add(current.size() + std::max<qsizetype>(rowIndex - rows.size(), 0));
      while (rows.size() < rowIndex) rows.append(TypedRow());
      rows.append(std::move(current));
      current = TypedRow();
    }
  }
  return rows;
}

}  // namespace

Workbook XlsxWorkbookReader::decode(const QByteArray& bytes) const {
  const ZipArchive archive(bytes, entryLimit_);
  auto partReader = [&archive](const QString& part) -> std::optional<XmlPartReader> {
    auto source = archive.stream(part);
    if (!source) return std::nullopt;
    return std::optional<XmlPartReader>(std::in_place, std::move(*source), part);
  };

  struct SheetRef {
    QString name;
    QString relationshipId;
  };
  QList<SheetRef> sheets;
  bool date1904 = false;
  {
    auto xml = partReader(QStringLiteral("xl/workbook.xml"));
    if (!xml) throw DocumentError(QStringLiteral("Not a workbook: xl/workbook.xml is missing"));
    while (xml->next() != Kind::EndDocument) {
      if (xml->isStart(kTypedSheet, u"workbookPr")) {
        const QString flag = xml->attribute(u"date1904");
        date1904 = flag == u"1" || flag == u"true";
      } else if (xml->isStart(kTypedSheet, u"sheet")) {
        sheets.append({xml->attribute(u"name"), xml->attribute(u"id", XmlNamespace::officeRelationships)});
      }
    }
  }

  struct Target {
    QString path;
    bool table = true;  // chart sheets and dialog sheets hold no table
  };
  QHash<QString, Target> targets;
  if (auto xml = partReader(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
    while (xml->next() != Kind::EndDocument) {
      if (xml->isStart(XmlNamespace::packageRelationships, u"Relationship")) {
        const QString type = xml->attribute(u"Type");
        const bool table = !type.endsWith(QStringLiteral("/chartsheet")) && !type.endsWith(QStringLiteral("/dialogsheet"));
        targets.insert(xml->attribute(u"Id"), {xml->attribute(u"Target"), table});
      }
    }
  }

  QStringList sharedStrings;
  if (auto xml = partReader(QStringLiteral("xl/sharedStrings.xml"))) sharedStrings = readSharedStrings(*xml);
  Styles styles;
  if (auto xml = partReader(QStringLiteral("xl/styles.xml"))) styles = readStyles(*xml);

  Workbook workbook;
  for (const SheetRef& sheet : sheets) {
    if (sheet.name.isEmpty()) throw DocumentError(QStringLiteral("A sheet without a name in xl/workbook.xml"));
    if (workbook.sheets.contains(sheet.name)) throw DocumentError(QStringLiteral("Two sheets named ") + sheet.name);
    const auto target = targets.constFind(sheet.relationshipId);
    if (target == targets.constEnd()) throw DocumentError(QStringLiteral("No part for the sheet ") + sheet.name);
    if (!target->table) continue;
    const QString part = partPath(target->path);
    auto xml = partReader(part);
    if (!xml) throw DocumentError(QStringLiteral("Missing part ") + part + QStringLiteral(" of the sheet ") + sheet.name);
    const SheetContext context{sharedStrings, styles, date1904, part, sheet.name, cellLimit_};
    workbook.sheetNames.append(sheet.name);
    workbook.sheets.insert(sheet.name, readXlsxSheet(*xml, context, workbook.droppedCells));
  }
  if (workbook.sheetNames.isEmpty()) throw DocumentError(QStringLiteral("The workbook has no sheets"));
  return workbook;
}

}  // namespace brenk::documents
