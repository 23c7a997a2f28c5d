#include "brenk_common/models/enums/content_format.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using F = ContentFormat;
constexpr std::array<WireEntry<F>, 2> kTable{{
    {F::markdown, "MARKDOWN", "markdown"},
    {F::deltaJson, "DELTAJSON", "deltaJson"},
}};

}  // namespace

ContentFormat contentFormatFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, F::markdown);
}

QString toWire(ContentFormat format) { return enumToWire(kTable, format); }

QString toString(ContentFormat format) { return enumTextForm(kTable, "ContentFormat", format); }

}  // namespace brenk
