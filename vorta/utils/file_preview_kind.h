#pragma once

#include <QString>
#include <optional>

#include "vorta/models/file_preview_item.h"
#include "vorta/models/vorta_file_type.h"

namespace vorta {

// The viewer kind of a preview item: its stored object's content type and key; an item without a
// stored object is unsupported. The item's name is not consulted.
VortaFileType previewKind(const FilePreviewItem& item);

// The badge of a preview item: the text after the last "." of its stored object's key (of its
// name when there is no key), upper-cased; none without a ".".
std::optional<QString> previewBadge(const FilePreviewItem& item);

}  // namespace vorta
