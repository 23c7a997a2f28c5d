#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk::metadata_fence {

// Structured issue fields travel at the end of a description in one fenced block:
// "<!-- vorta-meta", a line feed, the fields as one line of compact JSON, a line feed and
// "vorta-meta -->". Markdown renderers take the block for an HTML comment.
inline constexpr const char* kOpen = "<!-- vorta-meta";
inline constexpr const char* kClose = "vorta-meta -->";

// The block's pattern: the fences with line feeds (not CR LF) and the shortest run between them,
// captured. Neither multi-line nor dot-all.
const QRegularExpression& pattern();

// The captured text of the first block (the empty text for an empty capture), or none when the
// description is none or holds no block.
std::optional<QString> firstBlock(const std::optional<QString>& description);

// The description with every block removed, trimmed at both ends; the empty text for none.
QString strip(const std::optional<QString>& description);

// The block of `object` (compact JSON in the object's own key order).
QString block(const Json& object);

// `description`, one line feed and the block; the block alone when the description is empty.
// The description is neither searched for a block nor trimmed.
QString append(const QString& description, const Json& object);

}  // namespace brenk::metadata_fence
