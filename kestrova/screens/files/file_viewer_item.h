#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/s3_object.h"

namespace kestrova {

// The file a file viewer shows: made from an assessment file (which it keeps) or from an
// assessment image (which carries no source file).
class FileViewerItem {
 public:
  QString id;
  std::optional<QString> name;
  std::optional<QString> description;
  std::shared_ptr<brenk::S3Object> s3Object;
  std::shared_ptr<brenk::AssessmentFile> assessmentFile;

  static FileViewerItem fromAssessmentFile(const brenk::AssessmentFile& file);
  static FileViewerItem fromAssessmentImage(const brenk::AssessmentImage& image);
  // The source file; a StateError "This viewer requires an AssessmentFile source." without one.
  const brenk::AssessmentFile& requireAssessmentFile() const;
};

}  // namespace kestrova
