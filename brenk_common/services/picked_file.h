#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace brenk {

// One file the file picker returned: its name (with extension), the size the picker reported,
// and a path on disk and/or its bytes (present when the pick asked for data).
struct PickedFile {
  QString name;
  qint64 size = 0;
  std::optional<QString> path;
  std::optional<QByteArray> bytes;
};

}  // namespace brenk
