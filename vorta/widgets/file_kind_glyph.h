#pragma once

#include "vorta/models/vorta_file_type.h"

namespace vorta {

// The icon-font glyph of a preview kind, shared by the file rows and the preview screen.
inline char16_t fileKindGlyph(VortaFileType kind) {
  switch (kind) {
    case VortaFileType::pdf:
      return 0xE415;  // PDF document
    case VortaFileType::image:
      return 0xE3F4;  // picture
    case VortaFileType::audio:
      return 0xE1B8;  // sound wave (graphic equaliser)
    case VortaFileType::markdown:
      return 0xEF42;  // article
    case VortaFileType::spreadsheet:
      return 0xE265;  // table chart
    case VortaFileType::document:
      return 0xE873;  // description
    case VortaFileType::unsupported:
      break;
  }
  return 0xE24D;  // generic file
}

}  // namespace vorta
