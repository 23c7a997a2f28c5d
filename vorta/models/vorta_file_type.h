#pragma once

#include <QString>

namespace vorta {

// How a file can be previewed.
enum class VortaFileType { pdf, image, audio, markdown, spreadsheet, document, unsupported };

// "VortaFileType.pdf", ...
QString toString(VortaFileType type);

}  // namespace vorta
