#pragma once

#include <QColor>

#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

// The colour of a file type: the standard palette's red, green, blue, purple, orange, teal,
// indigo and grey.
QColor fileTypeColor(SupportedFileType type);
// The icon-font glyph of a file type; types of one group share it (pdf and markdown; the
// spreadsheets; Word and unsupported files; images; audio; e-mail messages).
char16_t fileTypeIconGlyph(SupportedFileType type);

}  // namespace kestrova
