#pragma once

#include <QList>

#include "brenk_common/services/picked_file.h"
#include "kestrova/services/shared/assessment_creation_context.h"

namespace kestrova {

// The checks of photos picked for an assessment: at most 50 MiB each, of a type the service
// analyses (jpg, jpeg, png, heic, webp), with bytes or a path to read; above 10 MiB a warning.
class FileValidationHelper {
 public:
  static constexpr qint64 kMaxBytes = 52428800;
  static constexpr qint64 kLargeBytes = 10485760;

  // At most one message per file, in the files' order; valid when there is no error.
  static ValidationResult validateFiles(const QList<brenk::PickedFile>& files);
};

}  // namespace kestrova
