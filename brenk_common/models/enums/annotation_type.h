#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Kind of a shape drawn on a photo or a PDF page.
enum class AnnotationType { line, arrow, doubleArrow, rectangle, oval, freeform };

// "AnnotationType.doubleArrow": the JSON "type" of an annotation.
QString toString(AnnotationType type);
// The value whose text form equals `text` exactly (case-sensitive), or none.
std::optional<AnnotationType> annotationTypeFromText(const std::optional<QString>& text);

}  // namespace brenk
