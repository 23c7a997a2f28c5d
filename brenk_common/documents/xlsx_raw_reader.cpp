#include "brenk_common/documents/xlsx_raw_reader.h"

#include <QXmlStreamReader>
#include <limits>

#include "brenk_common/documents/xml_part.h"
#include "brenk_common/error/errors.h"

namespace brenk::documents {
namespace {

using Kind = QXmlStreamReader::TokenType;

QStringList readRawSharedStrings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  int siDepth = 0;
  QString current;
  while (!reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      const QStringView name = reader.qualifiedName();
      if (name == u"si") {
        if (siDepth++ == 0) current.clear();
      } else if (name == u"t" && siDepth > 0) {
        current += reader.readElementText(QXmlStreamReader::IncludeChildElements);
      }
    } else if (token == Kind::EndElement && reader.qualifiedName() == u"si" && siDepth > 0) {
      if (--siDepth == 0) strings.append(current);
    }
  }
  throwIfXmlError(reader, QStringLiteral("xl/sharedStrings.xml"));
  return strings;
}

struct SheetRef {
  QString name;
  QString relationshipId;
};

QList<SheetRef> readWorkbookSheets(const QByteArray& xml) {
  QList<SheetRef> sheets;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  while (!reader.atEnd()) {
    if (reader.readNext() == Kind::StartElement && reader.qualifiedName() == u"sheet") {
      const QXmlStreamAttributes attributes = reader.attributes();
      if (attributes.hasAttribute(QStringLiteral("name")) && attributes.hasAttribute(QStringLiteral("r:id"))) {
        sheets.append({attributes.value(QStringLiteral("name")).toString(), attributes.value(QStringLiteral("r:id")).toString()});
      }
    }
  }
  throwIfXmlError(reader, QStringLiteral("xl/workbook.xml"));
  return sheets;
}

QHash<QString, QString> readRelationships(const QByteArray& xml) {
  QHash<QString, QString> targets;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  while (!reader.atEnd()) {
    if (reader.readNext() == Kind::StartElement && reader.qualifiedName() == u"Relationship") {
      const QXmlStreamAttributes attributes = reader.attributes();
      if (attributes.hasAttribute(QStringLiteral("Id")) && attributes.hasAttribute(QStringLiteral("Target"))) {
        targets.insert(attributes.value(QStringLiteral("Id")).toString(), attributes.value(QStringLiteral("Target")).toString());
      }
    }
  }
  throwIfXmlError(reader, QStringLiteral("xl/_rels/workbook.xml.rels"));
  return targets;
}

struct RawCell {
  int column = 0;
  QString text;
};

// Reads one "c" element (the reader stands on its start) up to its end.
RawCell readRawCell(QXmlStreamReader& reader, const QStringList& sharedStrings) {
  const QXmlStreamAttributes attributes = reader.attributes();
  RawCell cell;
  cell.column = columnRefToIndex(attributes.value(QStringLiteral("r")));
  const QString type = attributes.value(QStringLiteral("t")).toString();
  QString value;
  bool haveValue = false;
  QString inlineText;
  int depth = 1;
  while (depth > 0 && !reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      const QStringView name = reader.qualifiedName();
      if (name == u"v" && depth == 1 && !haveValue) {
        value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        haveValue = true;
      } else if (name == u"t") {
        inlineText += reader.readElementText(QXmlStreamReader::IncludeChildElements);
      } else {
        ++depth;
      }
    } else if (token == Kind::EndElement) {
      --depth;
    }
  }
  if (type == u"s") {
    bool whole = false;
    const qlonglong index = value.toLongLong(&whole);
    cell.text = whole && index >= 0 && index < sharedStrings.size() ? sharedStrings.at(static_cast<qsizetype>(index)) : value;
  } else if (type == u"b") {
    cell.text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  } else if (type == u"inlineStr") {
    cell.text = inlineText;
  } else {
    cell.text = value;
  }
  return cell;
}

SheetRows readRawSheet(const QByteArray& xml, const QString& part, const QStringList& sharedStrings, qint64& dropped) {
  SheetRows rows;
  QXmlStreamReader reader(xml);
  prepareXmlReader(reader);
  int rowDepth = 0;
  QList<RawCell> cells;
  while (!reader.atEnd()) {
    const Kind token = reader.readNext();
    if (token == Kind::StartElement) {
      const QStringView name = reader.qualifiedName();
      if (name == u"row") {
        if (rowDepth++ == 0) cells.clear();
      } else if (name == u"c" && rowDepth > 0) {
        RawCell cell = readRawCell(reader, sharedStrings);
        if (cell.column >= kMaxSheetColumns) {
          ++dropped;
        } else {
          cells.append(std::move(cell));
        }
      }
    } else if (token == Kind::EndElement && reader.qualifiedName() == u"row" && rowDepth > 0 && --rowDepth == 0) {
      if (rows.size() >= kMaxSheetRows) {
        dropped += std::max<qsizetype>(cells.size(), 1);
        continue;
      }
      QStringList row;
      int width = 0;
      for (const RawCell& cell : cells) width = std::max(width, cell.column + 1);
      row.resize(width);
      for (RawCell& cell : cells) row[cell.column] = std::move(cell.text);
      rows.append(std::move(row));
    }
  }
  throwIfXmlError(reader, part);
  return rows;
}

}  // namespace

int columnRefToIndex(QStringView reference) {
  qint64 value = 0;
  constexpr qint64 kCeiling = std::numeric_limits<int>::max();
  for (const QChar ch : reference) {
    const char16_t c = ch.unicode();
    int digit = 0;
    if (c >= u'A' && c <= u'Z') {
      digit = c - u'A' + 1;
    } else if (c >= u'a' && c <= u'z') {
      digit = c - u'a' + 1;
    } else {
      break;
    }
    value = std::min(value * 26 + digit, kCeiling + 1);
  }
  return value < 1 ? 0 : static_cast<int>(value - 1);
}

RawWorkbook loadExcelRaw(const QByteArray& bytes, qint64 entryLimit) {
  const ZipArchive archive(bytes, entryLimit);
  QStringList sharedStrings;
  if (const auto xml = archive.read(QStringLiteral("xl/sharedStrings.xml"))) sharedStrings = readRawSharedStrings(*xml);
  const auto workbookXml = archive.read(QStringLiteral("xl/workbook.xml"));
  if (!workbookXml) throw Error(QStringLiteral("Invalid XLSX: missing workbook.xml"));
  const QList<SheetRef> sheets = readWorkbookSheets(*workbookXml);
  QHash<QString, QString> targets;
  if (const auto xml = archive.read(QStringLiteral("xl/_rels/workbook.xml.rels"))) targets = readRelationships(*xml);

  RawWorkbook workbook;
  for (const SheetRef& sheet : sheets) {
    const auto target = targets.constFind(sheet.relationshipId);
    if (target == targets.constEnd()) continue;
    const QString part = target->startsWith(QLatin1Char('/')) ? target->mid(1) : QStringLiteral("xl/") + *target;
    const auto xml = archive.read(part);
    if (!xml) continue;
    SheetRows rows = readRawSheet(*xml, part, sharedStrings, workbook.droppedCells);
    if (!workbook.sheets.contains(sheet.name)) workbook.sheetNames.append(sheet.name);
    workbook.sheets.insert(sheet.name, std::move(rows));
  }
  if (workbook.sheetNames.isEmpty()) throw Error(QStringLiteral("No readable sheets found in XLSX"));
  return workbook;
}

}  // namespace brenk::documents
