/*
 * Builds the item a file viewer shows from one of two models, holding on to the source where that
 * is an assessment file.
 */
#include "kestrova/screens/files/file_viewer_item.h"

#include "brenk_common/error/errors.h"

namespace kestrova {

FileViewerItem FileViewerItem::fromAssessmentFile(const brenk::AssessmentFile& file) {
  FileViewerItem item;
  item.id = file.id;
  item.name = file.name;
  item.description = file.description;
  item.s3Object = file.file;
  // The item owns its own copy, so it stays usable after the caller's file is gone.
  item.assessmentFile = std::make_shared<brenk::AssessmentFile>(file);
  return item;
}

FileViewerItem FileViewerItem::fromAssessmentImage(const brenk::AssessmentImage& image) {
  FileViewerItem item;
  item.id = image.id;
  item.name = image.name;
  item.description = image.description;
  item.s3Object = image.image;
  // assessmentFile stays null here, so requireAssessmentFile throws for an item made from an
  // image.
  return item;
}

const brenk::AssessmentFile& FileViewerItem::requireAssessmentFile() const {
  if (!assessmentFile) throw brenk::StateError(QStringLiteral("This viewer requires an AssessmentFile source."));
  return *assessmentFile;
}

}  // namespace kestrova
