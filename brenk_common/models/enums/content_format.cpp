/*
 * Converts the content format between wire word, enum and text form through one table.
 */
#include "brenk_common/models/enums/content_format.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using F = ContentFormat;
constexpr std::array<WireEntry<F>, 2> kContentFormatTable{{
    {F::markdown, "MARKDOWN", "markdown"},
    {F::deltaJson, "DELTAJSON", "deltaJson"},
}};

}  // namespace

// The wire word has no underscore, so "deltaJson" is recognised, while "DELTA_JSON" matches
// nothing and gives markdown.
ContentFormat contentFormatFromString(const std::optional<QString>& text) {
  return enumFromWire(kContentFormatTable, text, F::markdown);
}

QString toWire(ContentFormat format) { return enumToWire(kContentFormatTable, format); }

QString toString(ContentFormat format) { return enumTextForm(kContentFormatTable, "ContentFormat", format); }

}  // namespace brenk
