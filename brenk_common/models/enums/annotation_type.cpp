/*
 * Converts shape kinds to their prefixed text form and back. Both directions rest on toString, so
 * the form written is exactly the form accepted, and unknown text gives no value instead of a
 * default.
 */
#include "brenk_common/models/enums/annotation_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
constexpr std::array<WireEntry<AnnotationType>, 6> kAnnotationTypeTable{{
    {AnnotationType::line, "LINE", "line"},
    {AnnotationType::arrow, "ARROW", "arrow"},
    {AnnotationType::doubleArrow, "DOUBLEARROW", "doubleArrow"},
    {AnnotationType::rectangle, "RECTANGLE", "rectangle"},
    {AnnotationType::oval, "OVAL", "oval"},
    {AnnotationType::freeform, "FREEFORM", "freeform"},
}};
}  // namespace

QString toString(AnnotationType type) { return enumTextForm(kAnnotationTypeTable, "AnnotationType", type); }

std::optional<AnnotationType> annotationTypeFromText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  for (const auto& e : kAnnotationTypeTable) {
    // The whole form is compared, prefix included: "AnnotationType.arrow" matches, but "arrow" and
    // "ARROW" do not.
    if (*text == toString(e.value)) return e.value;
  }
  return std::nullopt;
}

}  // namespace brenk
