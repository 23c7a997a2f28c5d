#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/s3_object.h"

namespace vorta {

// What the file preview shows: one stored file with its name and description.
struct FilePreviewItem {
  QString fileId;
  QString name;
  std::optional<QString> description;
  std::shared_ptr<brenk::S3Object> s3Object;

  // The record's "name", else the last "/" segment of its stored object's key, else
  // "Unnamed file" / "Unnamed image".
  static FilePreviewItem fromAssessmentFile(const brenk::AssessmentFile& file);
  static FilePreviewItem fromAssessmentImage(const brenk::AssessmentImage& image);
};

}  // namespace vorta
