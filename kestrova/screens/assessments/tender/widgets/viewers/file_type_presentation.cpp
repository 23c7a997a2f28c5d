/*
 * Maps a file type to the colour and the icon-font glyph that stand for it. The two switches group
 * the types differently, so a type is recognised by the pair: pdf and markdown share a glyph but
 * are red and teal.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"

namespace kestrova {

// The switch has no default label, so compilers that check enum switches can report a newly added
// type. Until it gets a case, such a type falls through to grey.
QColor fileTypeColor(SupportedFileType type) {
  switch (type) {
    case SupportedFileType::pdf:
      return QColor(0xF4, 0x43, 0x36);  // red
    case SupportedFileType::xlsx:
    case SupportedFileType::xls:
    case SupportedFileType::csv:
      return QColor(0x4C, 0xAF, 0x50);  // green
    case SupportedFileType::docx:
    case SupportedFileType::doc:
      return QColor(0x21, 0x96, 0xF3);  // blue
    case SupportedFileType::image:
      return QColor(0x9C, 0x27, 0xB0);  // purple
    case SupportedFileType::audio:
      return QColor(0xFF, 0x98, 0x00);  // orange
    case SupportedFileType::markdown:
      return QColor(0x00, 0x96, 0x88);  // teal
    case SupportedFileType::msg:
      return QColor(0x3F, 0x51, 0xB5);  // indigo
    case SupportedFileType::unsupported:
      break;
  }
  return QColor(0x9E, 0x9E, 0x9E);  // grey
}

// Word files get the same glyph as unsupported ones and differ from them by colour, blue against
// grey.
char16_t fileTypeIconGlyph(SupportedFileType type) {
  switch (type) {
    case SupportedFileType::pdf:
    case SupportedFileType::markdown:
      return 0xE873;  // description
    case SupportedFileType::xlsx:
    case SupportedFileType::xls:
    case SupportedFileType::csv:
      return 0xE265;  // table chart
    case SupportedFileType::image:
      return 0xE3F4;  // image
    case SupportedFileType::audio:
      return 0xE3A1;  // audio track
    case SupportedFileType::msg:
      return 0xE0BE;  // e-mail
    case SupportedFileType::docx:
    case SupportedFileType::doc:
    case SupportedFileType::unsupported:
      break;
  }
  return 0xE24D;  // file
}

}  // namespace kestrova
