#include "brenk_common/models/enums/annotation_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
using A = AnnotationType;
constexpr std::array<WireEntry<A>, 6> kTable{{
    {A::line, "LINE", "line"},
    {A::arrow, "ARROW", "arrow"},
    {A::doubleArrow, "DOUBLEARROW", "doubleArrow"},
    {A::rectangle, "RECTANGLE", "rectangle"},
    {A::oval, "OVAL", "oval"},
    {A::freeform, "FREEFORM", "freeform"},
}};
}  // namespace

QString toString(AnnotationType type) { return enumTextForm(kTable, "AnnotationType", type); }

std::optional<AnnotationType> annotationTypeFromText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  for (const auto& e : kTable) {
    if (*text == toString(e.value)) return e.value;
  }
  return std::nullopt;
}

}  // namespace brenk
