#include "brenk_common/documents/xlsx_raw_reader.h"

#include <limits>

#include "brenk_common/documents/xml_part.h"
#include "brenk_common/error/errors.h"

namespace brenk::documents {
namespace {

using Kind = QXmlStreamReader::TokenType;
constexpr auto kRawSheet = XmlNamespace::spreadsheet;

XmlPartReader partReader(const ZipArchive& archive, const QString& part, bool& found) {
  auto source = archive.stream(part);
  found = source.has_value();
  return found ? XmlPartReader(std::move(*source), part) : XmlPartReader(QByteArray(), part);
}

QStringList readRawSharedStrings(XmlPartReader& xml) {
  QStringList strings;
  int siDepth = 0;
  QString current;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(kRawSheet, u"si")) {
      if (siDepth++ == 0) current.clear();
    } else if (xml.isStart(kRawSheet, u"t") && siDepth > 0) {
      current += xml.elementText();
    } else if (xml.isEnd(kRawSheet, u"si") && siDepth > 0) {
      if (--siDepth == 0) strings.append(current);
    }
  }
  return strings;
}

struct SheetRef {
  QString name;
  QString relationshipId;
};

QList<SheetRef> readWorkbookSheets(XmlPartReader& xml) {
  QList<SheetRef> sheets;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(kRawSheet, u"sheet") && xml.hasAttribute(u"name") && xml.hasAttribute(u"id", XmlNamespace::officeRelationships)) {
      sheets.append({xml.attribute(u"name"), xml.attribute(u"id", XmlNamespace::officeRelationships)});
    }
  }
  return sheets;
}

// Chart sheets and dialog sheets hold no table.
bool isWorksheetType(const QString& type) {
  return !type.endsWith(QStringLiteral("/chartsheet")) && !type.endsWith(QStringLiteral("/dialogsheet"));
}

QHash<QString, QString> readRelationships(XmlPartReader& xml) {
  QHash<QString, QString> targets;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(XmlNamespace::packageRelationships, u"Relationship") && xml.hasAttribute(u"Id") && xml.hasAttribute(u"Target")) {
      if (isWorksheetType(xml.attribute(u"Type"))) {
        targets.insert(xml.attribute(u"Id"), xml.attribute(u"Target"));
      } else {
        targets.remove(xml.attribute(u"Id"));
      }
    }
  }
  return targets;
}

struct RawCell {
  int column = 0;
  QString text;
};

// Reads one "c" element (the reader stands on its start) up to its end.
RawCell readRawCell(XmlPartReader& xml, const QStringList& sharedStrings, int nextColumn) {
  RawCell cell;
  cell.column = xml.hasAttribute(u"r") ? columnRefToIndex(xml.attribute(u"r")) : nextColumn;
  const QString type = xml.attribute(u"t");
  QString value;
  bool haveValue = false;
  QString inlineText;
  const int depth = xml.depth();
  while (xml.depth() >= depth && xml.next() != Kind::EndDocument) {
    if (xml.token() != Kind::StartElement) continue;
    if (xml.isStart(kRawSheet, u"v") && xml.depth() == depth + 1 && !haveValue) {
      value = xml.elementText();
      haveValue = true;
    } else if (xml.isStart(kRawSheet, u"t")) {
      inlineText += xml.elementText();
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

SheetRows readRawSheet(XmlPartReader& xml, const QString& sheetName, const QStringList& sharedStrings, qint64 cellLimit, qint64& dropped) {
  SheetRows rows;
  SheetCellBudget budget(sheetName, cellLimit);
  qsizetype keptRows = 0;  // rows up to the last one with a non-empty cell
  int rowDepth = 0;
  QList<RawCell> cells;
  int nextColumn = 0;
  while (xml.next() != Kind::EndDocument) {
    if (xml.isStart(kRawSheet, u"row")) {
      if (rowDepth++ == 0) {
        cells.clear();
        nextColumn = 0;
      }
    } else if (xml.isStart(kRawSheet, u"c") && rowDepth > 0) {
      RawCell cell = readRawCell(xml, sharedStrings, nextColumn);
      nextColumn = cell.column < std::numeric_limits<int>::max() ? cell.column + 1 : cell.column;
      if (cell.column >= kMaxSheetColumns) {
        ++dropped;
      } else if (!cell.text.isEmpty()) {
        cells.append(std::move(cell));
      }
    } else if (xml.isEnd(kRawSheet, u"row") && rowDepth > 0 && --rowDepth == 0) {
      if (rows.size() >= kMaxSheetRows) {
        dropped += std::max<qsizetype>(cells.size(), 1);
        continue;
      }
      QStringList row;
      int width = 0;
      for (const RawCell& cell : cells) width = std::max(width, cell.column + 1);
      budget.add(std::max(width, 1));
      row.resize(width);
      for (RawCell& cell : cells) row[cell.column] = std::move(cell.text);
      if (width > 0) keptRows = rows.size() + 1;
      rows.append(std::move(row));
    }
  }
  rows.resize(keptRows);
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

RawWorkbook loadExcelRaw(const QByteArray& bytes, qint64 entryLimit, qint64 cellLimit) {
  const ZipArchive archive(bytes, entryLimit);
  QStringList sharedStrings;
  bool found = false;
  {
    XmlPartReader xml = partReader(archive, QStringLiteral("xl/sharedStrings.xml"), found);
    if (found) sharedStrings = readRawSharedStrings(xml);
  }
  QList<SheetRef> sheets;
  {
    XmlPartReader xml = partReader(archive, QStringLiteral("xl/workbook.xml"), found);
    if (!found) throw Error(QStringLiteral("Invalid XLSX: missing workbook.xml"));
    sheets = readWorkbookSheets(xml);
  }
  QHash<QString, QString> targets;
  {
    XmlPartReader xml = partReader(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), found);
    if (found) targets = readRelationships(xml);
  }

  RawWorkbook workbook;
  for (const SheetRef& sheet : sheets) {
    const auto target = targets.constFind(sheet.relationshipId);
    if (target == targets.constEnd()) continue;
    const QString part = target->startsWith(QLatin1Char('/')) ? target->mid(1) : QStringLiteral("xl/") + *target;
    XmlPartReader xml = partReader(archive, part, found);
    if (!found) continue;
    SheetRows rows = readRawSheet(xml, sheet.name, sharedStrings, cellLimit, workbook.droppedCells);
    if (!workbook.sheets.contains(sheet.name)) workbook.sheetNames.append(sheet.name);
    workbook.sheets.insert(sheet.name, std::move(rows));
  }
  if (workbook.sheetNames.isEmpty()) throw Error(QStringLiteral("No readable sheets found in XLSX"));
  return workbook;
}

}  // namespace brenk::documents
