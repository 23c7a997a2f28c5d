// Fuzz target of the number-format renumbering and the container rewrite: the input is both a
// styles part (renumbered, then packed into a workbook and repaired) and a container to repair.
// Renumbering twice changes nothing more; the repair never throws.
#include <cstdint>
#include <cstdlib>

#include "brenk_common/documents/number_format_repair.h"
#include "brenk_common/documents/zip_archive.h"

using namespace brenk::documents;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString styles = QString::fromLatin1(bytes);
  const QString once = fixNumFmtIdsInStylesXml(styles);
  if (fixNumFmtIdsInStylesXml(once) != once) std::abort();
  if (once == styles) {
    (void)fixNumFmtIdInXlsx(bytes, 64 * 1024);
    return 0;
  }
  // Only inputs that renumber go through the (slower) container rewrite.
  const QByteArray workbook = writeZip({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}, {QStringLiteral("xl/styles.xml"), bytes}});
  const NumberFormatRepair repair = fixNumFmtIdInXlsx(workbook, 64 * 1024);
  if (repair.failure) std::abort();
  if (repair.bytes) {
    const ZipArchive rewritten(*repair.bytes);
    if (rewritten.read(QStringLiteral("xl/styles.xml")) != once.toLatin1()) std::abort();
  } else {
    std::abort();
  }
  (void)fixNumFmtIdInXlsx(bytes, 64 * 1024);
  return 0;
}
