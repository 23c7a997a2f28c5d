#pragma once

#include <QVariantMap>
#include <functional>

namespace kestrova {

// What an export options panel reports: option key → a text, a bool or a list of texts. A key
// without a value is left out.
using ExportOptions = QVariantMap;
// Each panel calls it with its complete current option set, once it has its starting values and
// after every change the user makes.
using ExportOptionsChanged = std::function<void(ExportOptions)>;

}  // namespace kestrova
