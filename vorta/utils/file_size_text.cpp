/*
 * Formats a byte count in the largest unit, up to GB, that it fills at least once.
 */
#include "vorta/utils/file_size_text.h"

namespace vorta {

std::optional<QString> fileSizeText(std::optional<qint64> bytes) {
  if (!bytes || *bytes <= 0) return std::nullopt;
  const qint64 n = *bytes;
  constexpr qint64 kKb = 1024;
  constexpr qint64 kMb = kKb * 1024;
  constexpr qint64 kGb = kMb * 1024;
  if (n < kKb) return QString::number(n) + QStringLiteral(" B");
  // The cast keeps the fraction that integer division would drop: 1536 / 1024 gives "1.5 KB".
  if (n < kMb) return QString::number(static_cast<double>(n) / kKb, 'f', 1) + QStringLiteral(" KB");
  if (n < kGb) return QString::number(static_cast<double>(n) / kMb, 'f', 1) + QStringLiteral(" MB");
  return QString::number(static_cast<double>(n) / kGb, 'f', 1) + QStringLiteral(" GB");
}

}  // namespace vorta
