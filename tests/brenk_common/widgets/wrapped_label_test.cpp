#include "brenk_common/widgets/wrapped_label.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

using namespace brenk;

namespace {

const QString kParagraph = QStringLiteral(
    "Manage your product catalogue and pricing. Upload a rate book file to extract rates automatically, or add products "
    "manually.");

}  // namespace

// A label keeps the heights it measured, and after any change that moves its text it must answer
// as a plain label changed the same way does, never with a height kept from before: each case
// asks at both widths first, then changes both labels and asks again.
TEST(WrappedLabel, AKeptHeightFollowsEveryChangeOfTextFontRoomAndWidth) {
  struct Case {
    const char* name;
    std::function<void(QLabel&)> change;
  };
  const Case cases[] = {
      {"a longer text", [](QLabel& l) { l.setText(kParagraph + QLatin1Char(' ') + kParagraph); }},
      {"a shorter text", [](QLabel& l) { l.setText(QStringLiteral("Rates")); }},
      {"a larger font",
       [](QLabel& l) {
         QFont f = l.font();
         f.setPixelSize(22);
         l.setFont(f);
       }},
      {"a style sheet's padding", [](QLabel& l) { l.setStyleSheet(QStringLiteral("QLabel { padding: 8px 40px; }")); }},
      {"contents margins", [](QLabel& l) { l.setContentsMargins(30, 4, 30, 4); }},
      {"a margin", [](QLabel& l) { l.setMargin(20); }},
      {"an indent", [](QLabel& l) { l.setIndent(60); }},
      {"rich text", [](QLabel& l) {
         l.setTextFormat(Qt::RichText);
         l.setText(QStringLiteral("<h1>") + kParagraph + QStringLiteral("</h1>"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WrappedLabel kept(kParagraph);
    QLabel plain(kParagraph);
    plain.setWordWrap(true);
    for (const int width : {180, 420}) ASSERT_EQ(kept.heightForWidth(width), plain.heightForWidth(width));
    c.change(kept);
    c.change(plain);
    for (const int width : {180, 420, 260}) EXPECT_EQ(kept.heightForWidth(width), plain.heightForWidth(width)) << width;
  }
}

// It keeps a few widths at once: a layout that asks at one width and then another gets each
// answer again, and more widths than it keeps are measured afresh, right.
TEST(WrappedLabel, ManyWidthsInTurnEachGetTheirOwnHeight) {
  WrappedLabel kept(kParagraph);
  QLabel plain(kParagraph);
  plain.setWordWrap(true);
  for (int round = 0; round < 2; ++round) {
    for (const int width : {120, 160, 200, 240, 300, 360, 420, 480, 540, 600}) {
      EXPECT_EQ(kept.heightForWidth(width), plain.heightForWidth(width)) << width;
    }
  }
  EXPECT_GT(kept.heightForWidth(120), kept.heightForWidth(480));
}
