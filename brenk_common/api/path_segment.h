#pragma once

#include <QString>

namespace brenk {

// `segment` percent-encoded as one path segment ("/", "?", "#" and "%" included). "." and ".."
// cannot be sent as data: Qt decodes "%2E" and then drops dot segments from the path, so such a
// segment raises ArgumentError before anything is sent.
QString pathSegment(const QString& segment);

// Raises ArgumentError when `path` has a "." or ".." segment (between "/" separators).
void requireNoDotSegments(const QString& path, const char* what);

}  // namespace brenk
