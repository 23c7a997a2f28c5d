#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "brenk_common/documents/zip_archive.h"

namespace testsupport {

// Workbooks made from their XML parts, for the spreadsheet readers' tests.
struct WorkbookParts {
  QStringList sheetNames = {QStringLiteral("Sheet1")};
  QStringList sheetXml;     // one <sheetData> body per sheet
  QString sharedStrings;    // the <si> items, or empty for no part
  QString styles;           // a whole styles part, or empty for none
  bool date1904 = false;
  QString workbookExtra;    // more of the workbook part after its properties (extensions)
  QStringList sheetTypes;   // relationship type per sheet ("worksheet" when not given)
  QStringList wholeSheets;  // whole sheet parts instead of the <sheetData> bodies, where given
};

inline QString sheetPart(const QString& sheetData) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") +
         sheetData + QStringLiteral("</sheetData></worksheet>");
}

inline QByteArray makeWorkbook(const WorkbookParts& parts) {
  QString sheets;
  QString relationships;
  QList<brenk::documents::ZipEntry> entries;
  for (int i = 0; i < parts.sheetNames.size(); ++i) {
    const QString n = QString::number(i + 1);
    sheets += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(parts.sheetNames.at(i), n);
    const QString type = parts.sheetTypes.value(i, QStringLiteral("worksheet"));
    relationships += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/%2\" Target=\"worksheets/sheet%1.xml\"/>").arg(n, type);
    const QString whole = parts.wholeSheets.value(i);
    entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), (whole.isEmpty() ? sheetPart(parts.sheetXml.value(i)) : whole).toUtf8()});
  }
  entries.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"),
                   (QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
                    relationships + QStringLiteral("</Relationships>")).toUtf8()});
  entries.prepend({QStringLiteral("xl/workbook.xml"),
                   (QStringLiteral("<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">") +
                    (parts.date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QString()) + parts.workbookExtra + QStringLiteral("<sheets>") + sheets +
                    QStringLiteral("</sheets></workbook>")).toUtf8()});
  entries.prepend({QStringLiteral("[Content_Types].xml"),
                   QByteArray("<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>")});
  if (!parts.sharedStrings.isEmpty()) {
    entries.append({QStringLiteral("xl/sharedStrings.xml"),
                    (QStringLiteral("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") +
                     parts.sharedStrings + QStringLiteral("</sst>")).toUtf8()});
  }
  if (!parts.styles.isEmpty()) entries.append({QStringLiteral("xl/styles.xml"), parts.styles.toUtf8()});
  return brenk::documents::writeZip(entries);
}

// A styles part with the given custom formats ("<numFmt .../>" items) and cell formats (ids).
inline QString stylesPart(const QString& numFmts, const QList<int>& cellFormatIds) {
  QString xfs;
  for (const int id : cellFormatIds) xfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\"/>").arg(id);
  return QStringLiteral("<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") +
         (numFmts.isEmpty() ? QString() : QStringLiteral("<numFmts>") + numFmts + QStringLiteral("</numFmts>")) +
         QStringLiteral("<cellXfs count=\"%1\">").arg(cellFormatIds.size()) + xfs + QStringLiteral("</cellXfs></styleSheet>");
}

}  // namespace testsupport
