#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The form in which a report's content is held.
enum class ContentFormat {
  markdown,
  deltaJson,  // a JSON delta document
};

// "DELTAJSON" in any case gives deltaJson; none and every other text give markdown.
ContentFormat contentFormatFromString(const std::optional<QString>& text);
QString toWire(ContentFormat format);
// "ContentFormat.deltaJson"
QString toString(ContentFormat format);

}  // namespace brenk
