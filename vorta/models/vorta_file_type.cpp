/*
 * Names a file type by using its enum value as the index into a table, so both must keep the same
 * order.
 */
#include "vorta/models/vorta_file_type.h"

namespace vorta {

QString toString(VortaFileType type) {
  static const char* const names[] = {"pdf", "image", "audio", "markdown", "spreadsheet", "document", "unsupported"};
  return QStringLiteral("VortaFileType.") + QLatin1String(names[static_cast<int>(type)]);
}

}  // namespace vorta
