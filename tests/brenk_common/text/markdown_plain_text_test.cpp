/*
 * Feeds Markdown snippets to the plain-text converter and compares the whole result, so stray
 * markers, spaces or line breaks fail.
 */
#include "brenk_common/text/markdown_plain_text.h"

#include <gtest/gtest.h>

namespace {

TEST(MarkdownPlainText, ShowsTheWordsWithoutTheMarkers) {
  struct Case {
    const char* markdown;
    const char* plain;
  };
  for (const Case& c : {
           // A paragraph break comes out as one newline and a soft line break as a space. A link
           // keeps its label, while an image goes entirely, alt text included, leaving a single
           // space in its place.
           Case{"Replace the **terracotta** tiles", "Replace the terracotta tiles"},
           Case{"*soft* and _also_ ~~gone~~ `code`", "soft and also gone code"},
           Case{"## Company standards\n\n1. Always photograph\n2. Measure twice",
                "Company standards\n1. Always photograph\n2. Measure twice"},
           Case{"- ridge caps\n- valleys", "• ridge caps\n• valleys"},
           Case{"See [the guide](https://example.com/g) ![roof](roof.png) here", "See the guide here"},
           Case{"a line\nwrapped softly\n\nnext paragraph", "a line wrapped softly\nnext paragraph"},
           Case{"> quoted", "quoted"},
           Case{"<b>raw</b> html", "<b>raw</b> html"},
           Case{"", ""},
       }) {
    EXPECT_EQ(brenk::markdownPlainText(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.plain)) << c.markdown;
  }
}

}  // namespace
