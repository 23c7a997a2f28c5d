/*
 * Runs each picked file through one chain of checks: size limit, extension, readable data, then
 * the notice for large files. The first check that matches ends the chain, so a file never gets
 * both an error and a warning. Errors and warnings gather in one result, and only the errors
 * decide whether it is valid.
 */
#include "kestrova/services/utils/file_validation_helper.h"

#include <QStringList>

#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

namespace {

// When the formatter gives no text, the message keeps an empty size instead of failing.
QString sizeText(qint64 bytes) { return formatFileSize(bytes).value_or(QString()); }

// The text after the last ".", lower-cased; the whole name when it has none.
QString fileExtensionOf(const QString& name) {
  // "IMG.1.JPG" gives "jpg"; "photo." gives an empty text, which the list of allowed types
  // refuses.
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

}  // namespace

ValidationResult FileValidationHelper::validateFiles(const QList<brenk::PickedFile>& files) {
  if (files.isEmpty()) return ValidationResult::invalid({QStringLiteral("No files selected")});
  static const QStringList kAllowed{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("heic"), QStringLiteral("webp")};
  ValidationResult result;
  for (const brenk::PickedFile& file : files) {
    const QString extension = fileExtensionOf(file.name);
    // The limit itself is allowed: a file of exactly 52428800 bytes passes here and can still get
    // the large-file warning.
    if (file.size > kMaxBytes) {
      result.errors << file.name + QStringLiteral(" is too large (") + sizeText(file.size) + QStringLiteral(" > ") +
                           sizeText(kMaxBytes) + QStringLiteral(")");
    } else if (!kAllowed.contains(extension)) {
      result.errors << file.name + QStringLiteral(" has unsupported format (") + extension + QStringLiteral(")");
    } else if (!file.bytes && !file.path) {
      result.errors << file.name + QStringLiteral(" has no accessible data");
    } else if (file.size > kLargeBytes) {
      result.warnings << file.name + QStringLiteral(" is large (") + sizeText(file.size) +
                             QStringLiteral(") and may take longer to process");
    }
  }
  result.isValid = result.errors.isEmpty();
  return result;
}

}  // namespace kestrova
