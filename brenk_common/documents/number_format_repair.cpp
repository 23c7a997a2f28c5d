/*
 * Moves custom number formats off the ids 1 to 163 in a workbook's styles part. The text function
 * collects the ids to move and rewrites them; the workbook function unpacks the part, runs it, and
 * repacks only when the text changed, turning standard exceptions into a failure text.
 */
#include "brenk_common/documents/number_format_repair.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "brenk_common/error/errors.h"

namespace brenk::documents {

QString fixNumFmtIdsInStylesXml(const QString& stylesXml) {
  static const QRegularExpression definition(QString::fromLatin1(R"re(<numFmt[^>]+numFmtId="(\d+)")re"),
                                             QRegularExpression::CaseInsensitiveOption);
  // This also matches inside the definitions, so one pass renumbers definitions and references
  // alike.
  static const QRegularExpression reference(QString::fromLatin1(R"re(numFmtId="(\d+)")re"));
  // Sorted and free of duplicates, which fixes the numbering: ids 14 and 5 give 5 to 164 and 14 to
  // 165.
  std::set<int> reserved;
  for (auto it = definition.globalMatch(stylesXml); it.hasNext();) {
    bool ok = false;
    const int id = it.next().captured(1).toInt(&ok);
    if (ok && id >= 1 && id <= 163) reserved.insert(id);
  }
  if (reserved.empty()) return stylesXml;
  QHash<int, int> renumbered;
  int next = 164;
  for (const int id : reserved) renumbered.insert(id, next++);

  QString out;
  out.reserve(stylesXml.size() + 16);
  qsizetype last = 0;
  for (auto it = reference.globalMatch(stylesXml); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    bool ok = false;
    const int id = match.captured(1).toInt(&ok);
    // A skipped match leaves `last` alone, so its text goes out with the next copied stretch. An
    // id too large for int is skipped too.
    if (!ok || !renumbered.contains(id)) continue;
    out += QStringView(stylesXml).mid(last, match.capturedStart(1) - last);
    out += QString::number(renumbered.value(id));
    last = match.capturedEnd(1);
  }
  out += QStringView(stylesXml).mid(last);
  return out;
}

NumberFormatRepair fixNumFmtIdInXlsx(const QByteArray& bytes, qint64 entryLimit) {
  const QString stylesName = QStringLiteral("xl/styles.xml");
  try {
    std::optional<QByteArray> styles;
    {
      const ZipArchive archive(bytes, entryLimit);
      styles = archive.read(stylesName);
    }
    if (!styles) return {};
    const QString text = QString::fromLatin1(*styles);
    const QString fixed = fixNumFmtIdsInStylesXml(text);
    // Neither bytes nor failure tells the caller that there was nothing to repair.
    if (fixed == text) return {};
    return {replaceZipEntry(bytes, stylesName, fixed.toLatin1()), std::nullopt};
  } catch (const std::exception& e) {
    return {std::nullopt, errorText(e)};
  }
}

}  // namespace brenk::documents
