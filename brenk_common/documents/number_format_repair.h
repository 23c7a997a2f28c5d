#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "brenk_common/documents/zip_archive.h"

namespace brenk::documents {

// Renumbers custom number formats whose ids fall in 1 to 163 (kept for built-in formats) to 164,
// 165, ... in ascending order of the old id, in the definitions and in every reference to them;
// references to ids without a custom definition stay. The unchanged text when nothing qualifies.
QString fixNumFmtIdsInStylesXml(const QString& stylesXml);

// The result of repairing a workbook's number formats.
struct NumberFormatRepair {
  std::optional<QByteArray> bytes;  // the repaired workbook; none when nothing changed or it failed
  std::optional<QString> failure;   // why the repair failed, when it did
};

// Rewrites "xl/styles.xml" of the workbook with fixNumFmtIdsInStylesXml, reading and writing the
// part one byte per character so every untouched byte stays as it was; every other entry is copied
// unchanged. Never throws.
NumberFormatRepair fixNumFmtIdInXlsx(const QByteArray& bytes, qint64 entryLimit = kDefaultEntryLimit);

}  // namespace brenk::documents
