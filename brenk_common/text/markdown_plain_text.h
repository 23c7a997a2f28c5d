#pragma once

#include <QString>

namespace brenk {

// Markdown as the words a reader sees, for previews that show text without its formatting: the
// markers of headings, emphasis, code and links are gone, each paragraph, heading or list item is
// one line, a list item keeps its number ("1.") or gets a bullet ("•"), and images leave nothing.
QString markdownPlainText(const QString& markdown);

}  // namespace brenk
