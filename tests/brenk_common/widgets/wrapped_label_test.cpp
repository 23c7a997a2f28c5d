#include "brenk_common/widgets/wrapped_label.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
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

// A label that lays its own text out measures as a plain word-wrapped label set up the same way:
// its size hint (the widths it tries in turn), its minimum (one line high, the widest word wide)
// and its heights, whatever its alignment, room, limits and style sheet, on its own and in a
// shown window (where the style sheet polishes it first).
TEST(WrappedLabel, MeasuresAsAPlainLabelDoes) {
  struct Case {
    const char* name;
    QString text;
    std::function<void(QLabel&)> setUp;
  };
  const auto none = [](QLabel&) {};
  const Case cases[] = {
      {"a paragraph", kParagraph, none},
      {"a short title", QStringLiteral("Job 12"), none},
      {"a heading of some thirty characters", QStringLiteral("Roof inspection at 12 Elm Street"), none},
      {"one long word", QStringLiteral("Supercalifragilisticexpialidocious-and-then-some"), none},
      {"line breaks and a return", QStringLiteral("First line\nsecond line that runs on a while\r\n\nafter a blank"), none},
      {"a bold larger font",
       kParagraph,
       [](QLabel& l) {
         QFont f = l.font();
         f.setPixelSize(15);
         f.setWeight(QFont::Bold);
         l.setFont(f);
       }},
      {"centred", kParagraph, [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
      {"right and bottom", kParagraph, [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
      {"a margin and contents margins",
       kParagraph,
       [](QLabel& l) {
         l.setMargin(3);
         l.setContentsMargins(7, 2, 5, 4);
       }},
      {"a style sheet's font and padding",
       kParagraph,
       [](QLabel& l) { l.setStyleSheet(QStringLiteral("QLabel { font-size: 17px; padding: 2px 6px; }")); }},
      {"a minimum and a maximum width",
       kParagraph,
       [](QLabel& l) {
         l.setMinimumWidth(90);
         l.setMaximumWidth(300);
       }},
      {"a frame (half an x of indent: measured by the label)", kParagraph, [](QLabel& l) { l.setFrameShape(QFrame::Box); }},
  };
  for (const bool inWindow : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inWindow ? " (in a window)" : ""));
      QWidget window;
      auto* column = new QVBoxLayout(&window);
      auto* kept = new WrappedLabel(c.text, &window);
      auto* plain = new QLabel(c.text, &window);
      plain->setWordWrap(true);
      c.setUp(*kept);
      c.setUp(*plain);
      column->addWidget(kept);
      column->addWidget(plain);
      if (inWindow) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      }
      EXPECT_EQ(kept->sizeHint(), plain->sizeHint());
      EXPECT_EQ(kept->minimumSizeHint(), plain->minimumSizeHint());
      for (const int width : {0, 60, 140, 260, 420, 900, QWIDGETSIZE_MAX}) {
        EXPECT_EQ(kept->heightForWidth(width), plain->heightForWidth(width)) << width;
      }
    }
  }
}

// A label that paints from its kept layout gives the pixels of a plain word-wrapped label set up
// the same way: whatever its alignment, room (a room lower than its text clips it), margins, palette
// and style sheet, and again after a change of its sheet or of the sheet above it that changes its
// font and colour after it has painted (a theme switch does so to a label with a sheet of its own).
TEST(WrappedLabel, PaintsAsAPlainLabelDoes) {
  struct Case {
    const char* name;
    QSize size;
    std::function<void(QLabel&)> setUp;
    std::function<void(QWidget& window, QLabel&)> change;
  };
  const auto none = [](QLabel&) {};
  const auto unchanged = [](QWidget&, QLabel&) {};
  const Case cases[] = {
      {"left and centred upright (the default)", {260, 120}, none, unchanged},
      {"centred", {260, 120}, [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }, unchanged},
      {"right and bottom", {300, 140}, [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }, unchanged},
      {"top, in a room lower than the text (clipped)", {180, 40},
       [](QLabel& l) { l.setAlignment(Qt::AlignLeft | Qt::AlignTop); }, unchanged},
      {"centred in a room lower than the text", {180, 40}, [](QLabel& l) { l.setAlignment(Qt::AlignCenter); },
       unchanged},
      {"a margin around a room lower than the text", {180, 52},
       [](QLabel& l) {
         l.setMargin(6);
         l.setAlignment(Qt::AlignLeft | Qt::AlignTop);
       },
       unchanged},
      {"a margin and contents margins", {260, 140},
       [](QLabel& l) {
         l.setMargin(3);
         l.setContentsMargins(7, 2, 5, 4);
       },
       unchanged},
      {"a palette's text colour, then another", {260, 120},
       [](QLabel& l) {
         QPalette palette = l.palette();
         palette.setColor(QPalette::WindowText, QColor(20, 90, 160));
         l.setPalette(palette);
       },
       [](QWidget&, QLabel& l) {
         QPalette palette = l.palette();
         palette.setColor(QPalette::WindowText, QColor(170, 40, 30));
         l.setPalette(palette);
       }},
      {"its own sheet, then another font and colour", {260, 140},
       [](QLabel& l) { l.setStyleSheet(QStringLiteral("color: #1d4f91; background: transparent; font-size: 13px;")); },
       [](QWidget&, QLabel& l) {
         l.setStyleSheet(QStringLiteral("color: #8a1c1c; background: transparent; font-size: 19px;"));
       }},
      {"its own colour sheet under a window sheet whose font changes", {260, 140},
       [](QLabel& l) { l.setStyleSheet(QStringLiteral("color: #1d4f91; background: transparent;")); },
       [](QWidget& window, QLabel&) {
         window.setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 700; color: #444444; }"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setStyleSheet(QStringLiteral("QLabel { font-size: 14px; color: #222222; }"));
    auto* kept = new WrappedLabel(kParagraph, &window);
    auto* plain = new QLabel(kParagraph, &window);
    plain->setWordWrap(true);
    for (QLabel* label : {static_cast<QLabel*>(kept), plain}) {
      c.setUp(*label);
      label->resize(c.size);
    }
    // Clear of the pointer's corner: a label under the pointer is painted by QLabel.
    kept->move(20, 20);
    plain->move(20, 20 + c.size.height());
    window.resize(c.size.width() + 20, 2 * c.size.height() + 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(kept->underMouse());
    EXPECT_EQ(kept->grab().toImage(), plain->grab().toImage());
    c.change(window, *kept);
    c.change(window, *plain);
    EXPECT_EQ(kept->grab().toImage(), plain->grab().toImage()) << "after the change";
  }
}
