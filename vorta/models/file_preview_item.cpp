/*
 * Builds preview items from assessment files and images, which share one rule for choosing the
 * name to display.
 */
#include "vorta/models/file_preview_item.h"

using namespace brenk;

namespace vorta {

namespace {
QString previewName(const std::optional<QString>& name, const std::shared_ptr<S3Object>& stored, const char* fallback) {
  // A name that is set but empty is returned as it is; the fallbacks serve records with no name at
  // all.
  if (name) return *name;
  // The key "jobs/42/plan.pdf" gives "plan.pdf".
  if (stored && !stored->key.isEmpty()) return stored->key.section(QLatin1Char('/'), -1);
  return QString::fromLatin1(fallback);
}
}  // namespace

FilePreviewItem FilePreviewItem::fromAssessmentFile(const AssessmentFile& file) {
  return FilePreviewItem{file.id, previewName(file.name, file.file, "Unnamed file"), file.description, file.file};
}

FilePreviewItem FilePreviewItem::fromAssessmentImage(const AssessmentImage& image) {
  return FilePreviewItem{image.id, previewName(image.name, image.image, "Unnamed image"), image.description,
                         image.image};
}

}  // namespace vorta
