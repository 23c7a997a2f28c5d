#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/theme/color_scheme.h"
#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

// How the library's tiles show a file's type: one table for the list badge, the type column and
// the thumbnail placeholder.
enum class FileIconGroup { document, spreadsheet, genericFile, image, audio, mail };
struct FileTypePresentation {
  QString label;
  QColor color;
  FileIconGroup group;
};
FileTypePresentation fileTypePresentation(SupportedFileType type);
char16_t fileIconGlyph(FileIconGroup group);

// The grid's status badge of a file: none for SUCCEEDED and for no status.
struct FileStatusBadge {
  enum class Content { neutral, existed, waiting, spinner, failure, stopped, archive, success };
  QString tooltip;
  Content content;
  QColor color;  // the icon's colour (the spinner's is the primary colour)
};
std::optional<FileStatusBadge> fileStatusBadge(const std::optional<brenk::ProcessingStatus>& status,
                                               const brenk::ColorScheme& scheme);
char16_t fileStatusGlyph(FileStatusBadge::Content content);

// Glyphs of the library's controls.
namespace FilesGlyph {
inline constexpr char16_t createFolder = 0xE2CC;
inline constexpr char16_t upload = 0xE2C6;
inline constexpr char16_t download = 0xE2C4;
inline constexpr char16_t share = 0xE80D;
inline constexpr char16_t searchOff = 0xE880;
inline constexpr char16_t listView = 0xE8EF;
inline constexpr char16_t gridView = 0xE8F0;
inline constexpr char16_t chat = 0xE0B7;
inline constexpr char16_t folderOpen = 0xE2C8;
inline constexpr char16_t arrowUp = 0xE5D8;
inline constexpr char16_t arrowDown = 0xE5DB;
inline constexpr char16_t brokenImage = 0xE3AD;
inline constexpr char16_t error = 0xE000;
inline constexpr char16_t reindex = 0xE5D5;
}  // namespace FilesGlyph

}  // namespace kestrova
