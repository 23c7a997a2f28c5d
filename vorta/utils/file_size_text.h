#pragma once

#include <QString>
#include <optional>

namespace vorta {

// A stored file's size for a file row: "1023 B", "1.5 KB", "1.0 MB", "2.3 GB" (one decimal from
// KB up, 1,024 to the step); none for a missing, zero or negative size.
std::optional<QString> fileSizeText(std::optional<qint64> bytes);

}  // namespace vorta
