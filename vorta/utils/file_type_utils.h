#pragma once

#include <QString>
#include <optional>

#include "vorta/models/vorta_file_type.h"

namespace vorta {

class VortaFileTypeUtils {
 public:
  // By the MIME type when it is given and known (whole and exact, any case), else by the file
  // name's extension (the text after its last "."); unsupported when neither tells.
  static VortaFileType detect(const std::optional<QString>& mimeType, const std::optional<QString>& fileName);
};

}  // namespace vorta
