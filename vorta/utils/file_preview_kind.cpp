/*
 * Picks the viewer kind and the extension badge of a preview item, working from its stored object
 * where there is one.
 */
#include "vorta/utils/file_preview_kind.h"

#include "vorta/utils/file_type_utils.h"

namespace vorta {

VortaFileType previewKind(const FilePreviewItem& item) {
  if (!item.s3Object) return VortaFileType::unsupported;
  return VortaFileTypeUtils::detect(item.s3Object->contentType, item.s3Object->key);
}

std::optional<QString> previewBadge(const FilePreviewItem& item) {
  // An empty key counts as missing, so the name is used instead.
  const QString text = item.s3Object && !item.s3Object->key.isEmpty() ? item.s3Object->key : item.name;
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return std::nullopt;
  return text.mid(dot + 1).toUpper();
}

}  // namespace vorta
