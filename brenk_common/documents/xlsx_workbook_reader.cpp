#include "brenk_common/documents/xlsx_workbook_reader.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>

#include "brenk_common/documents/document_error.h"
#include "brenk_common/documents/xlsx_raw_reader.h"
#include "brenk_common/documents/xml_part.h"

namespace brenk::documents {
namespace {

using Kind = QXmlStreamReader::TokenType;

bool isNamed(const QXmlStreamReader& reader, QStringView local) { return localName(reader.qualifiedName()) == local; }

// An xmlAttribute by its local name, whatever its prefix.
QString xmlAttribute(const QXmlStreamReader& reader, QStringView local) {
  for (const QXmlStreamAttribute& a : reader.attributes()) {
    if (localName(a.qualifiedName()) == local) return a.value().toString();
  }
  return {};
}

// The relationship id of a sheet: an xmlAttribute "id" with a prefix (the relationships namespace).
QString relationshipId(const QXmlStreamReader& reader) {
  for (const QXmlStreamAttribute& a : reader.attributes()) {
    const QStringView name = a.qualifiedName();
    if (name != u"id" && localName(name) == u"id") return a.value().toString();
  }
  return {};
}

enum class FormatKind { plain, date, dateTime, time };

FormatKind builtInFormatKind(int id) {
  if (id == 14 || id == 15 || id == 16 || id == 17 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58)) {
    return FormatKind::date;
  }
  if (id == 22) return FormatKind::dateTime;
  if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33) return FormatKind::time;
  return FormatKind::plain;
}

// Date and time parts of a format code, outside quoted text, escapes and [colour] sections.
FormatKind customFormatKind(const QString& code) {
  bool date = false;
  bool time = false;
  bool quoted = false;
  bool bracket = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (quoted) {
      if (c == u'"') quoted = false;
      continue;
    }
    if (bracket) {
      const QChar lower = c.toLower();
      if (lower == u'h' || lower == u'm' || lower == u's') time = true;  // elapsed [h]:mm
      if (c == u']') bracket = false;
      continue;
    }
    if (c == u'"') {
      quoted = true;
    } else if (c == u'[') {
      bracket = true;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u';') {
      break;  // the first section decides
    } else {
      const QChar lower = c.toLower();
      if (lower == u'y' || lower == u'd') date = true;
      if (lower == u'h' || lower == u's') time = true;
    }
  }
  if (date) return time ? FormatKind::dateTime : FormatKind::date;
  return time ? FormatKind::time : FormatKind::plain;
}

struct Styles {
  QList<FormatKind> cellFormats;  // by style index
};

Styles readStyles(const QByteArray& xml) {
  QHash<int, FormatKind> custom;
  QList<int> cellFormatIds;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  int cellXfsDepth = 0;
  while (!reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      if (isNamed(reader, u"numFmt")) {
        bool ok = false;
        const int id = xmlAttribute(reader, u"numFmtId").toInt(&ok);
        if (!ok) throw DocumentError(QStringLiteral("Invalid number format id in xl/styles.xml"));
        if (id >= 1 && id <= 163) {
          throw DocumentError(QStringLiteral("Custom number format redefines the built-in format ") + QString::number(id));
        }
        custom.insert(id, customFormatKind(xmlAttribute(reader, u"formatCode")));
      } else if (isNamed(reader, u"cellXfs")) {
        ++cellXfsDepth;
      } else if (isNamed(reader, u"xf") && cellXfsDepth > 0) {
        cellFormatIds.append(xmlAttribute(reader, u"numFmtId").toInt());
      }
    } else if (token == Kind::EndElement && isNamed(reader, u"cellXfs")) {
      --cellXfsDepth;
    }
  }
  throwIfXmlError(reader, QStringLiteral("xl/styles.xml"));
  Styles styles;
  styles.cellFormats.reserve(cellFormatIds.size());
  for (const int id : cellFormatIds) styles.cellFormats.append(custom.contains(id) ? custom.value(id) : builtInFormatKind(id));
  return styles;
}

QStringList readSharedStrings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  QString current;
  bool inItem = false;
  int phoneticDepth = 0;
  while (!reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      if (isNamed(reader, u"si")) {
        inItem = true;
        current.clear();
      } else if (isNamed(reader, u"rPh")) {
        ++phoneticDepth;
      } else if (isNamed(reader, u"t") && inItem && phoneticDepth == 0) {
        current += reader.readElementText(QXmlStreamReader::IncludeChildElements);
      }
    } else if (token == Kind::EndElement) {
      if (isNamed(reader, u"si") && inItem) {
        strings.append(current);
        inItem = false;
      } else if (isNamed(reader, u"rPh") && phoneticDepth > 0) {
        --phoneticDepth;
      }
    }
  }
  throwIfXmlError(reader, QStringLiteral("xl/sharedStrings.xml"));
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

double parseNumber(const QString& text, const QString& part) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) throw DocumentError(QStringLiteral("Invalid number \"") + text.left(40) + QStringLiteral("\" in ") + part);
  return value;
}

constexpr qint64 kMsPerDay = 86400000;
// The last day the format can hold (9999-12-31 in the 1900 system).
constexpr double kLastSerial = 2958465.0;

CellValue dateCell(double serial, FormatKind kind, bool date1904) {
  if (serial < 0 || serial > kLastSerial) return CellValue::ofNumber(serial);
  const qint64 totalMs = std::llround(serial * kMsPerDay);
  if (kind == FormatKind::time) return CellValue::ofMoment(CellValue::Kind::time, totalMs % kMsPerDay);
  // The 1900 system counts a 29 February 1900 that never was: serials before it are a day later.
  QDate base = date1904 ? QDate(1904, 1, 1) : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
  const qint64 baseMs = base.startOfDay(Qt::UTC).toMSecsSinceEpoch();
  return CellValue::ofMoment(kind == FormatKind::date ? CellValue::Kind::date : CellValue::Kind::dateTime, baseMs + totalMs);
}

struct SheetContext {
  const QStringList& sharedStrings;
  const Styles& styles;
  bool date1904;
  QString part;
};

CellValue readCell(QXmlStreamReader& reader, const SheetContext& context, int& column) {
  column = columnRefToIndex(xmlAttribute(reader, u"r"));
  const QString type = xmlAttribute(reader, u"t");
  const QString styleText = xmlAttribute(reader, u"s");
  QString value;
  bool haveValue = false;
  QString inlineText;
  int depth = 1;
  while (depth > 0 && !reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      if (isNamed(reader, u"v") && !haveValue) {
        value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        haveValue = true;
      } else if (isNamed(reader, u"t")) {
        inlineText += reader.readElementText(QXmlStreamReader::IncludeChildElements);
      } else {
        ++depth;
      }
    } else if (token == Kind::EndElement) {
      --depth;
    }
  }
  if (column >= kMaxSheetColumns) return {};  // dropped by the caller, whatever it holds
  if (type == u"inlineStr") return CellValue::ofText(inlineText);
  if (!haveValue) return {};
  if (type == u"s") {
    bool ok = false;
    const qlonglong index = value.trimmed().toLongLong(&ok);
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

QList<TypedRow> readSheet(const QByteArray& xml, const SheetContext& context, qint64& dropped) {
  QList<TypedRow> rows;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  int rowIndex = -1;    // of the row being read
  bool inRow = false;
  bool rowDropped = false;
  TypedRow current;
  while (!reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      if (isNamed(reader, u"row") && !inRow) {
        inRow = true;
        bool numbered = false;
        const qlonglong number = xmlAttribute(reader, u"r").toLongLong(&numbered);
        rowIndex = numbered && number >= 1 ? static_cast<int>(std::min<qlonglong>(number - 1, kMaxSheetRows)) : rowIndex + 1;
        if (rowIndex < rows.size()) rowIndex = static_cast<int>(rows.size());  // rows only go forward
        rowDropped = rowIndex >= kMaxSheetRows;
        current.clear();
      } else if (isNamed(reader, u"c") && inRow) {
        int column = 0;
        CellValue cell = readCell(reader, context, column);
        if (rowDropped || column >= kMaxSheetColumns) {
          ++dropped;
          continue;
        }
        if (column >= current.size()) current.resize(column + 1);
        current[column] = std::move(cell);
      }
    } else if (token == Kind::EndElement && isNamed(reader, u"row") && inRow) {
      inRow = false;
      if (rowDropped) continue;
      while (rows.size() < rowIndex) rows.append(TypedRow());
      rows.append(std::move(current));
      current = TypedRow();
    }
  }
  throwIfXmlError(reader, context.part);
  return rows;
}

}  // namespace

Workbook XlsxWorkbookReader::decode(const QByteArray& bytes) const {
  const ZipArchive archive(bytes, entryLimit_);
  const auto workbookXml = archive.read(QStringLiteral("xl/workbook.xml"));
  if (!workbookXml) throw DocumentError(QStringLiteral("Not a workbook: xl/workbook.xml is missing"));

  struct SheetRef {
    QString name;
    QString relationshipId;
  };
  QList<SheetRef> sheets;
  bool date1904 = false;
  {
    QXmlStreamReader reader(*workbookXml);
    prepareXmlReader(reader);
    while (!reader.atEnd()) {
      if (reader.readNext() != Kind::StartElement) continue;
      if (isNamed(reader, u"workbookPr")) {
        const QString flag = xmlAttribute(reader, u"date1904");
        date1904 = flag == u"1" || flag == u"true";
      } else if (isNamed(reader, u"sheet")) {
        sheets.append({xmlAttribute(reader, u"name"), relationshipId(reader)});
      }
    }
    throwIfXmlError(reader, QStringLiteral("xl/workbook.xml"));
  }

  QHash<QString, QString> targets;
  if (const auto xml = archive.read(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
    QXmlStreamReader reader(*xml);
    prepareXmlReader(reader);
    while (!reader.atEnd()) {
      if (reader.readNext() == Kind::StartElement && isNamed(reader, u"Relationship")) {
        targets.insert(xmlAttribute(reader, u"Id"), xmlAttribute(reader, u"Target"));
      }
    }
    throwIfXmlError(reader, QStringLiteral("xl/_rels/workbook.xml.rels"));
  }

  QStringList sharedStrings;
  if (const auto xml = archive.read(QStringLiteral("xl/sharedStrings.xml"))) sharedStrings = readSharedStrings(*xml);
  Styles styles;
  if (const auto xml = archive.read(QStringLiteral("xl/styles.xml"))) styles = readStyles(*xml);

  Workbook workbook;
  for (const SheetRef& sheet : sheets) {
    if (sheet.name.isEmpty()) throw DocumentError(QStringLiteral("A sheet without a name in xl/workbook.xml"));
    if (workbook.sheets.contains(sheet.name)) throw DocumentError(QStringLiteral("Two sheets named ") + sheet.name);
    const auto target = targets.constFind(sheet.relationshipId);
    if (target == targets.constEnd()) throw DocumentError(QStringLiteral("No part for the sheet ") + sheet.name);
    const QString part = partPath(*target);
    const auto xml = archive.read(part);
    if (!xml) throw DocumentError(QStringLiteral("Missing part ") + part + QStringLiteral(" of the sheet ") + sheet.name);
    const SheetContext context{sharedStrings, styles, date1904, part};
    workbook.sheetNames.append(sheet.name);
    workbook.sheets.insert(sheet.name, readSheet(*xml, context, workbook.droppedCells));
  }
  if (workbook.sheetNames.isEmpty()) throw DocumentError(QStringLiteral("The workbook has no sheets"));
  return workbook;
}

}  // namespace brenk::documents
