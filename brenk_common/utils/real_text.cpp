#include "brenk_common/utils/real_text.h"

#include "brenk_common/utils/json.h"

namespace brenk {

QString realText(double value) {
  // The JSON writer gives the shortest form that reads back and always marks a real as such.
  return QString::fromStdString(Json(value).dump());
}

}  // namespace brenk
