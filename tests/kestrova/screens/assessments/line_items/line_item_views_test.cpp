/*
 * Checks the line item rows and the total bar by what they lay out, paint, report to assistive
 * technology and do when clicked. Most tests build one sample record, hand it to a row view
 * through a fixture helper, then look up named pieces in the resulting layout and compare their
 * texts or click their centres. Callbacks append short strings to one shared list, which a test
 * clears before the action it wants to observe. The painting tests skip the widget: they draw a
 * layout into an image twice, once with kept glyphs or pill pictures and once without, and compare
 * pixels.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_card.h"
#include "kestrova/screens/assessments/line_items/line_item_row_accessible.h"
#include "kestrova/screens/assessments/line_items/line_item_tree_view.h"
#include "kestrova/services/line_items/line_item_rows_model.h"
#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/shown_windows.h"

using namespace kestrova::lineitems;
using brenk::Json;

namespace {

// The callbacks wired by shown() capture the fixture and write to its list, so a view must not
// outlive the test body that made it.
class LineItemViewsTest : public ::testing::Test {
 protected:
  // The theme manager is one shared instance, so each test applies the same light theme again
  // instead of inheriting whatever an earlier test left there.
  void SetUp() override {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  }

  // The id is filled in when the key is absent, not when it is empty: a record given an empty id
  // keeps it, which the uid copying checks rely on.
  static LineItemPtr record(Json fields) {
    if (!fields.contains("id")) fields["id"] = "li-1";
    return std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson(fields));
  }

  // The figures agree with each other: 14 × 12.50 = 175.00 before margin, and 175 / (1 - 0.2) =
  // 218.75 with it. The five citations each carry a different mix of fields: file and page, label
  // alone, address, image, page alone. Change a number or a citation here and the expected texts
  // of several tests change too.
  static LineItemPtr tiles() {
    return record({{"name", "Replace roof tiles"},
                   {"description", "Terracotta, matched"},
                   {"lineItemType", "MATERIAL"},
                   {"quantity", 14},
                   {"unit", "each"},
                   {"unitPrice", 12.5},
                   {"margin", 0.2},
                   {"cost", 218.75},
                   {"costBeforeMargin", 175.0},
                   {"confidenceScore", 0.86},
                   {"warningMessage", "Count from photos only"},
                   {"citations", Json::array({Json{{"id", "c1"}, {"fileId", "f-1"}, {"fileName", "Plan.pdf"}, {"pageNumber", 2}},
                                              Json{{"id", "c2"}, {"label", "Rate book"}},
                                              Json{{"id", "c3"}, {"sourceUrl", "https://example.com/x"}},
                                              Json{{"id", "c4"}, {"imageId", "img-1"}}, Json{{"id", "c5"}, {"pageNumber", 9}}})}});
  }

  // A card of `width` with every callback recorded in `fired`.
  std::unique_ptr<LineItemRowView> shown(bool group, LineItemPtr item, int width, RowInputs inputs = {}) {
    // Item, tax rate and citations are overwritten below whatever the caller passed; other fields
    // of the inputs, such as the config, the expanded flag or the approval state, come through
    // unchanged.
    auto view = std::make_unique<LineItemRowView>(group);
    inputs.item = item;
    inputs.taxRate = 0.1;
    inputs.citations = lineItemCitationsForDisplay(*item);
    LineItemRowCallbacks cb;
    cb.onTap = [this] { fired << QStringLiteral("tap"); };
    cb.onEdit = [this](LineItemPtr i) { fired << QStringLiteral("edit:") + i->id; };
    cb.onAddChild = [this](LineItemPtr i) { fired << QStringLiteral("child:") + i->id; };
    cb.onDetails = [this] { fired << QStringLiteral("details"); };
    cb.onDelete = [this](LineItemPtr i) { fired << QStringLiteral("delete:") + i->id; };
    cb.onSelectionChanged = [this](bool v) { fired << QStringLiteral("select:") + (v ? "true" : "false"); };
    cb.onCitationTap = [this](const brenk::LineItemCitation& c) { fired << QStringLiteral("citation:") + c.id; };
    cb.onShowAllCitations = [this] { fired << QStringLiteral("all"); };
    // The flag is read while the view is being built, so a test has to set it before calling
    // shown(); changing it later does not affect a view that exists.
    if (withApproval) cb.onApprovalChanged = [this](bool v) { fired << QStringLiteral("approve:") + (v ? "true" : "false"); };
    view->setInputs(inputs, cb);
    // The height is asked for after the inputs are set, because it depends on the content laid out
    // at that width.
    view->resize(width, view->heightForWidth(width));
    view->show();
    return view;
  }

  // Finds the piece by its layout name and clicks the centre of its rectangle, in the view's own
  // coordinates. The event is delivered before the call returns, so the list can be read straight
  // after. A missing piece records a failure and leaves this helper, but the calling test runs on.
  void click(LineItemRowView& view, const QString& piece) {
    const RowPiece* p = view.rowLayout().pieceNamed(piece);
    ASSERT_TRUE(p) << piece.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, p->rect.center().toPoint());
  }

  // Entries are an action name, followed where the callback has an argument by a colon and the id
  // or the flag, as in "edit:li-1". Views of one test share the list, and the order of entries is
  // the order of the calls.
  QStringList fired;
  bool withApproval = false;
};

}  // namespace

TEST_F(LineItemViewsTest, TotalBarInBothStyles) {
  // An empty expected text for the amount before margin stands for a bar given no such amount.
  struct Case {
    LineItemTotalBarStyle style;
    std::optional<double> taxRate;
    std::optional<double> beforeMargin;
    bool markup;
    const char* summary;
    const char* before;
  };
  using S = LineItemTotalBarStyle;
  // With a rate of 0.1 the tax on 100 is 10, giving 110 inclusive. The full form spells out that
  // sum and the compact form gives just the result; without a rate the compact form is left with
  // the item count. The markup flag changes one word, "margin" to "markup".
  const Case cases[] = {
      {S::full, 0.1, std::nullopt, false, "2 items • $100.00 + GST $10.00 = $110.00 incl.", ""},
      {S::full, std::nullopt, 80.0, true, "2 items • $100.00 total", "Before markup: $80.00"},
      {S::compact, 0.1, 80.0, false, "2 items • inc GST $110.00", "Before margin: $80.00"},
      {S::compact, std::nullopt, std::nullopt, false, "2 items", ""},
  };
  for (const Case& c : cases) {
    LineItemTotalBar bar;
    bar.setTotals({2, 100, c.taxRate, QStringLiteral("GST"), c.beforeMargin, c.markup, c.style});
    EXPECT_EQ(bar.summaryText(), QString::fromUtf8(c.summary));
    EXPECT_EQ(bar.beforeMarginText(), QString::fromUtf8(c.before));
    // The large figure is the total before tax in both forms.
    EXPECT_TRUE(bar.totalText().contains(QStringLiteral(">$100<"))) << bar.totalText().toStdString();
    // Whole dollars and cents sit in separate elements of the rich text, so each is matched
    // together with the brackets of the tags around it.
    EXPECT_TRUE(bar.totalText().contains(QStringLiteral(">.00<")));
  }
  // The bar's labels belong to it from the start: none shows as a window of its own, in either
  // style or on a change between them.
  {
    // The watcher is created ahead of the bar so that the bar's construction falls within its
    // lifetime too, not just the two changes of totals.
    testsupport::ShownWindows windows;
    LineItemTotalBar bar;
    bar.setTotals({2, 100, 0.1, QStringLiteral("GST"), 80.0, false, S::full});
    bar.setTotals({2, 100, 0.1, QStringLiteral("GST"), 80.0, false, S::compact});
    EXPECT_TRUE(windows.names().isEmpty()) << windows.names().join(QStringLiteral(", ")).toStdString();
  }
  EXPECT_EQ(toString(S::compact), QStringLiteral("LineItemTotalBarStyle.compact"));
  LineItemTotalBar bar;
  bar.setTotals({12, 4180, 0.1, QStringLiteral("GST"), 3800.0, false, S::full});
  bar.resize(700, bar.sizeHint().height());
  widgettest::grab(bar, "line_item_total_bar_full");
}

// In a pane narrower than its one-line form the bar keeps both figures whole and puts the
// summary under them, all of it shown; in a wide one the summary stays beside them.
TEST_F(LineItemViewsTest, TotalBarInANarrowPaneKeepsItsFiguresWhole) {
  for (LineItemTotalBarStyle style : {LineItemTotalBarStyle::full, LineItemTotalBarStyle::compact}) {
    // The pane lives on the stack and owns the bar: adding the bar to its layout makes the pane
    // its parent, so the bar needs no delete.
    QWidget pane;
    auto* column = new QVBoxLayout(&pane);
    // The stretch takes the spare height of the 400 pixel pane, so the bar is not pulled taller
    // than it asks to be.
    column->addStretch(1);
    auto* bar = new LineItemTotalBar;
    column->addWidget(bar);
    bar->setTotals({8, 45988, 0.1, QStringLiteral("GST"), 45988.0, false, style});
    pane.resize(300, 400);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Geometry is read below, so pending layout work has to run first; the same holds after the
    // second resize.
    QApplication::processEvents();
    auto* summary = bar->findChild<QLabel*>(QStringLiteral("total_bar_summary"));
    for (const char* name : {"total_bar_total", "total_bar_before_margin"}) {
      auto* figure = bar->findChild<QLabel*>(QLatin1String(name));
      ASSERT_TRUE(figure) << name;
      // A label narrower than its size hint would cut its text, so this is the test for a figure
      // shown whole.
      EXPECT_GE(figure->width(), figure->sizeHint().width()) << name << " " << toString(style).toStdString();
      // QRect::right() is the last column inside the rectangle, so a figure flush with the bar's
      // edge ends at width - 1.
      EXPECT_LE(figure->geometry().right(), bar->width() - 1) << name;
      EXPECT_FALSE(figure->geometry().intersects(summary->geometry())) << name;
      // The summary does not fit beside the figures: it is under them.
      EXPECT_GT(summary->geometry().top(), figure->geometry().bottom()) << name;
    }
    // The summary wraps in the narrow pane; with less height than its wrapped text needs, the last
    // line would be cut off.
    EXPECT_GE(summary->height(), summary->heightForWidth(summary->width())) << toString(style).toStdString();
    // The part after the dot of a name such as "LineItemTotalBarStyle.compact" is used, so each
    // style gets its own picture name.
    widgettest::grab(pane, QStringLiteral("line_item_total_bar_narrow_") + toString(style).section(QLatin1Char('.'), 1));
    // The same bar is widened rather than a new one built, so the way back from the stacked form
    // to the one-line form is tested as well.
    pane.resize(900, 400);
    QApplication::processEvents();
    auto* before = bar->findChild<QLabel*>(QStringLiteral("total_bar_before_margin"));
    // Together these two say "beside": the summary starts above the lower edge of the figure and
    // ends to the left of it.
    EXPECT_LT(summary->geometry().top(), before->geometry().bottom()) << toString(style).toStdString();
    EXPECT_LT(summary->geometry().right(), before->geometry().left()) << toString(style).toStdString();
  }
}

// The layout is chosen by width and by config: 700 gives the narrow form with an overflow menu,
// 1200 the wide form with its actions as separate pieces, and 1200 with both unified switches off
// the classic form with chips.
TEST_F(LineItemViewsTest, CardLayoutFollowsWidthAndSwitches) {
  const auto item = tiles();
  auto narrow = shown(false, item, 700);
  EXPECT_FALSE(narrow->rowLayout().wide);
  EXPECT_TRUE(narrow->rowLayout().pieceNamed("menu"));
  EXPECT_FALSE(narrow->rowLayout().pieceNamed("edit"));
  // Fractions are shown as percentages: a margin of 0.2 reads 20.0%, and a confidence of 0.86
  // reads 86% with its level in words.
  EXPECT_EQ(narrow->rowLayout().pieceNamed("margin")->text, QStringLiteral("Margin 20.0%"));
  EXPECT_EQ(narrow->rowLayout().pieceNamed("quantity")->text, QStringLiteral("14 each"));
  EXPECT_EQ(narrow->rowLayout().pieceNamed("rate")->text, QStringLiteral("$12.50/each"));
  EXPECT_EQ(narrow->rowLayout().pieceNamed("confidence")->text, QStringLiteral("86% High"));
  EXPECT_EQ(narrow->rowLayout().pieceNamed("before_margin")->text, QStringLiteral("Before margin: $175.00"));
  widgettest::grab(*narrow, "line_item_card_700");

  auto wide = shown(false, item, 1200);
  const RowLayout& w = wide->rowLayout();
  EXPECT_TRUE(w.wide);
  for (const char* piece : {"edit", "create_child", "details", "delete", "uid", "description", "cost_inclusive"}) {
    EXPECT_TRUE(w.pieceNamed(piece)) << piece;
  }
  // The inclusive cost is 218.75 × 1.1 = 240.625, shown rounded to 240.63.
  EXPECT_EQ(w.pieceNamed("cost_inclusive")->text, QStringLiteral("inc GST $240.63"));
  EXPECT_FALSE(w.pieceNamed("menu"));
  // Three chips, then "+2 more".
  EXPECT_EQ(w.pieceNamed("citations_more")->text, QStringLiteral("+2 more"));
  EXPECT_TRUE(w.pieceNamed("line_item_citation_c3"));
  // The sample has five citations; c1 to c3 get chips, and c4 and c5 are counted in the "+2 more"
  // piece instead.
  EXPECT_FALSE(w.pieceNamed("line_item_citation_c4"));
  widgettest::grab(*wide, "line_item_card_1200");

  // Both unified switches off: the classic layout with its chips.
  RowInputs classic;
  classic.config.showTypeBadge = false;
  classic.config.showTaxPricing = false;
  classic.config.showQuantityChip = true;
  classic.config.depth = 1;
  classic.config.isChild = true;
  auto old = shown(false, item, 1200, classic);
  EXPECT_TRUE(old->rowLayout().classic);
  EXPECT_EQ(old->rowLayout().pieceNamed("chip_margin")->text, QStringLiteral("Margin: 20.0%"));
  // Margin is a share of the price and markup a share of the cost: the same 43.75 is 20% of 218.75
  // but 25% of 175.
  EXPECT_EQ(old->rowLayout().pieceNamed("chip_markup")->text, QStringLiteral("Markup: 25.0%"));
  EXPECT_EQ(old->rowLayout().pieceNamed("chip_quantity")->text, QStringLiteral("Qty: 14 each"));
  // The unit is already part of the quantity chip ("14 each"), so it gets no chip of its own.
  EXPECT_FALSE(old->rowLayout().pieceNamed("chip_unit"));
  widgettest::grab(*old, "line_item_card_classic");

  // Without a tax rate the wide layout shows the plain cost.
  RowInputs noTax;
  // Built by hand, because shown() would set a tax rate and nearly all callbacks, and this case
  // needs neither.
  auto plain = std::make_unique<LineItemRowView>(false);
  noTax.item = item;
  plain->setInputs(noTax, {});
  // The view is never shown; its size and inputs are enough for the layout to be read.
  plain->resize(1200, 100);
  EXPECT_FALSE(plain->rowLayout().pieceNamed("cost_inclusive"));
  EXPECT_FALSE(plain->rowLayout().pieceNamed("edit"));  // no callback, no action
  // Unlike edit, the details piece is present even with no callback set.
  EXPECT_TRUE(plain->rowLayout().pieceNamed("details"));
}

namespace {

// What assistive technology is told of a painted row: name, hint and role of each citation part.
struct SpokenPart {
  QString name;
  QString hint;
  QAccessible::Role role;
  // Comparing member by member lets whole lists of parts be checked with one EXPECT_EQ.
  bool operator==(const SpokenPart&) const = default;
};
// Gives failure messages readable parts, with the role as its number. It has to stand in the same
// namespace as the struct for gtest to find it.
std::ostream& operator<<(std::ostream& out, const SpokenPart& p) {
  return out << "{" << p.name.toStdString() << " | " << p.hint.toStdString() << " | " << p.role << "}";
}
// Collects, in child order, the children whose accessible name contains "citation" in lower case.
// That matches single chips as well as the "2 more line item citations" part, and leaves out the
// row's other parts. A widget without an accessible interface gives an empty list.
std::vector<SpokenPart> spokenCitations(QWidget* widget) {
  std::vector<SpokenPart> parts;
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(widget);
  if (!row) return parts;
  for (int i = 0; i < row->childCount(); ++i) {
    QAccessibleInterface* part = row->child(i);
    if (!part || !part->text(QAccessible::Name).contains(QLatin1String("citation"))) continue;
    parts.push_back({part->text(QAccessible::Name), part->text(QAccessible::Description), part->role()});
  }
  return parts;
}
// Returns the first child with exactly this name, or null when there is no such child or the
// widget has no accessible interface. The pointer is not the caller's to delete.
QAccessibleInterface* spokenPartNamed(QWidget* widget, const QString& name) {
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(widget);
  for (int i = 0; row && i < row->childCount(); ++i) {
    if (row->child(i) && row->child(i)->text(QAccessible::Name) == name) return row->child(i);
  }
  return nullptr;
}

}  // namespace

// Rows draw most texts from glyphs shaped once and kept; the picture is the one drawText gives
// (a wrong place would move whole glyphs: hundreds of pixels).
TEST_F(LineItemViewsTest, RowsDrawnFromKeptGlyphsLookAsDrawnFromTheirTexts) {
  const auto& theme = brenk::currentTheme();
  const auto painted = [&](const RowLayout& layout, int width) {
    QImage image(width, layout.height, QImage::Format_ARGB32_Premultiplied);
    // An opaque white ground makes the alpha the same throughout, so comparing red, green and blue
    // is enough later on.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shift by a fraction of a pixel puts the texts between pixels, where a kept glyph that is
    // snapped to the wrong place would show.
    painter.translate(0.5, 0.25);
    paintLineItemRow(painter, layout, theme);
    return image;
  };
  for (const bool group : {false, true}) {
    for (const int width : {1200, 700, 420}) {
      RowInputs inputs;
      inputs.item = tiles();
      inputs.isGroup = group;
      inputs.taxRate = 0.1;
      inputs.hasEdit = inputs.hasDelete = true;
      inputs.citations = lineItemCitationsForDisplay(*inputs.item);
      inputs.citationsTappable = true;  // underlined chips
      inputs.handle = RowInputs::Handle::column;
      // The layout function is called directly, without a widget, so that the layout can be copied
      // and altered before it is painted.
      const RowLayout layout = layoutLineItemRow(inputs, width, theme);
      // The copy loses its prepared texts and is therefore painted from the strings, while the
      // first layout keeps them. Both still hold their prepared icon glyphs, which the next test
      // covers.
      RowLayout fromTexts = layout;
      int kept = 0;
      for (RowPiece& piece : fromTexts.pieces) {
        kept += piece.prepared ? 1 : 0;
        piece.prepared.reset();
        piece.secondPrepared.reset();
      }
      // Without kept texts in the layout both pictures would be painted the same way and the
      // comparison would prove nothing.
      ASSERT_GT(kept, 5) << "group " << group << " width " << width;
      const QImage fromKept = painted(layout, width), drawn = painted(fromTexts, width);
      ASSERT_EQ(fromKept.size(), drawn.size());
      int differing = 0, largest = 0;
      for (int y = 0; y < fromKept.height(); ++y) {
        for (int x = 0; x < fromKept.width(); ++x) {
          const QRgb a = fromKept.pixel(x, y), b = drawn.pixel(x, y);
          // A pixel's change is the largest of its three channel differences: (200, 100, 50)
          // against (203, 98, 50) gives 3 and counts as one differing pixel.
          const int change = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
          differing += change > 0 ? 1 : 0;
          largest = std::max(largest, change);
        }
      }
      // The same picture, but for a shade at the rim of an icon glyph drawn after kept glyphs.
      EXPECT_LE(differing, 4) << "group " << group << " width " << width;
      EXPECT_LE(largest, 16) << "group " << group << " width " << width;
    }
  }
}

// Icon glyphs (the menu, the drag grip, the badges' and the gauge's signs) are drawn from glyphs
// kept with the row: each must land where drawText centres its character, on whole pixels and
// between them.
TEST_F(LineItemViewsTest, IconGlyphsDrawnFromKeptGlyphsLookAsDrawnFromTheirCharacters) {
  // Works like the test before it, but drops the prepared icon glyphs instead of the prepared
  // texts.
  const auto& theme = brenk::currentTheme();
  const auto painted = [&](const RowLayout& layout, int width, QPointF origin) {
    QImage image(width, layout.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    paintLineItemRow(painter, layout, theme);
    return image;
  };
  for (const bool group : {false, true}) {
    for (const int width : {1200, 420}) {
      // One origin lies on whole pixels and the other between them, since rounding of a glyph's
      // place may hide an error in one of the two.
      for (const QPointF origin : {QPointF(0, 0), QPointF(0.5, 0.25)}) {
        SCOPED_TRACE(testing::Message() << "group " << group << " width " << width << " origin " << origin.x());
        RowInputs inputs;
        inputs.item = tiles();
        inputs.isGroup = group;
        inputs.taxRate = 0.1;
        inputs.hasEdit = inputs.hasDelete = true;
        inputs.citations = lineItemCitationsForDisplay(*inputs.item);
        // The two handle forms are both covered: 1200 takes the column handle and 420 the compact
        // one.
        inputs.handle = width > 800 ? RowInputs::Handle::column : RowInputs::Handle::compact;
        const RowLayout layout = layoutLineItemRow(inputs, width, theme);
        RowLayout fromCharacters = layout;
        // Records which kinds of piece had a kept glyph, so that the checks below can tell that
        // the loop really removed some of each kind.
        QSet<int> kinds;
        for (RowPiece& piece : fromCharacters.pieces) {
          if (!piece.preparedGlyph) continue;
          kinds << static_cast<int>(piece.kind);
          piece.preparedGlyph.reset();
        }
        // Plain icons and the glyphs inside pills at least.
        ASSERT_TRUE(kinds.contains(static_cast<int>(RowPiece::Kind::icon)));
        ASSERT_TRUE(kinds.contains(static_cast<int>(RowPiece::Kind::pill)));
        const QImage fromKept = painted(layout, width, origin), drawn = painted(fromCharacters, width, origin);
        ASSERT_EQ(fromKept.size(), drawn.size());
        // No tolerance is needed here: the texts are painted the same way in both pictures, so the
        // icon glyphs are the one thing that could differ.
        EXPECT_EQ(fromKept, drawn);
      }
    }
  }
}

// Pills (badges and chips) are copied from kept pictures: each must look as
// filling and stroking its outline paints it, wherever it falls within a pixel, and the picture of
// one pill must never stand in for another's size, place within a pixel or colours.
TEST_F(LineItemViewsTest, PillsFromKeptPicturesLookAsTheirOutlines) {
  const auto& theme = brenk::currentTheme();
  // Red grows with x and green with y, so nearly every place has its own colour. A translucent
  // pill that was blended wrongly, or kept together with the ground it was first painted on, would
  // stand out.
  QImage background(160, 48, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < background.height(); ++y) {
    for (int x = 0; x < background.width(); ++x) background.setPixel(x, y, qRgb(x * 255 / 160, y * 255 / 48, 128));
  }
  struct Case {
    const char* name;
    QRectF rect;
    QPointF origin;
    QColor fill;
    QColor border;
  };
  // Both colours are translucent, with alpha 31 and 77 of 255, so the ground shows through fill
  // and rim.
  const QColor tint(20, 184, 166, 31), rim(20, 184, 166, 77);
  // The order matters: the first case can leave a kept picture behind, the second repeats it
  // exactly, and the later ones change place, size or colour so that reusing that picture wrongly
  // would show. The third case moves by whole pixels, 21 across and 14 down, so its place within a
  // pixel is unchanged.
  const Case cases[] = {
      {"badge", QRectF(10, 6, 72.6, 18), QPointF(), tint, rim},
      {"the same badge again", QRectF(10, 6, 72.6, 18), QPointF(), tint, rim},
      {"moved by whole pixels", QRectF(31, 20, 72.6, 18), QPointF(), tint, rim},
      {"a quarter pixel over", QRectF(10.25, 6.5, 72.6, 18), QPointF(), tint, rim},
      {"on a painter moved by half a pixel", QRectF(10, 6, 72.6, 18), QPointF(0.5, 0.25), tint, rim},
      {"wider", QRectF(10, 6, 90.1, 18), QPointF(), tint, rim},
      {"another rim", QRectF(10, 6, 72.6, 18), QPointF(), tint, QColor(220, 38, 38, 77)},
      {"another fill", QRectF(10, 6, 72.6, 18), QPointF(), QColor(220, 38, 38, 31), rim},
      {"no fill", QRectF(10, 6, 72.6, 18), QPointF(), QColor(), rim},
      {"no rim", QRectF(10.25, 6.5, 72.6, 18), QPointF(), tint, QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowLayout layout;
    layout.height = background.height();
    // The row's own frame has to be transparent, or it would cover the gradient and the result
    // could not be compared with a pill drawn straight onto it.
    layout.frameDecoration.color = Qt::transparent;
    RowPiece pill;
    pill.kind = RowPiece::Kind::pill;
    pill.rect = c.rect;
    pill.background = c.fill;
    pill.border = c.border;
    layout.pieces << pill;
    QImage painted = background, expected = background;
    {
      // The painter lives in its own block because it must be finished before the image is read.
      QPainter painter(&painted);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(c.origin);
      paintLineItemRow(painter, layout, theme);
    }
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.translate(c.origin);
      QPainterPath outline;
      // A radius of half the height gives fully round ends: 9 for the 18 pixel pills used here.
      outline.addRoundedRect(c.rect, c.rect.height() / 2, c.rect.height() / 2);
      // A default QColor() is invalid, which is how the "no fill" and "no rim" cases ask for that
      // part to be left out.
      if (c.fill.isValid()) painter.fillPath(outline, c.fill);
      if (c.border.isValid()) {
        painter.setPen(QPen(c.border, 0.5));
        painter.drawPath(outline);
      }
    }
    int largest = 0;
    for (int y = 0; y < painted.height(); ++y) {
      for (int x = 0; x < painted.width(); ++x) {
        const QRgb a = painted.pixel(x, y), b = expected.pixel(x, y);
        largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      }
    }
    // Up to 2 of 255 per channel is allowed, as blending a ready picture can round differently
    // from blending fill and rim one after the other.
    EXPECT_LE(largest, 2);
    // The tints are faint, so it is checked separately that something was painted at all.
    EXPECT_NE(painted, background);
  }
}

TEST_F(LineItemViewsTest, CitationChipsAreNamedAndPressableForAssistiveTechnology) {
  const auto item = tiles();
  auto card = shown(false, item, 1200);
  // The spoken name takes the file name and page where there are any, then the label, and plain
  // "Source" for a citation with just an address. A chip with a target is a button with a hint;
  // one without is static text.
  const std::vector<SpokenPart> expected{
      {"Line item citation: Plan.pdf p.2", "Opens the cited source", QAccessible::Button},
      {"Line item citation: Rate book", "", QAccessible::StaticText},  // no target
      {"Line item citation: Source", "Opens the cited source", QAccessible::Button},
      {"2 more line item citations", "Shows all cited sources", QAccessible::Button},
  };
  EXPECT_EQ(spokenCitations(card.get()), expected);
  QAccessibleInterface* plan = spokenPartNamed(card.get(), QStringLiteral("Line item citation: Plan.pdf p.2"));
  ASSERT_TRUE(plan);
  // Accessible rectangles are in screen coordinates, so the centre of the chip is mapped from the
  // view to the screen before the two are compared.
  EXPECT_TRUE(plan->rect().contains(card->mapToGlobal(card->rowLayout().pieceNamed("line_item_citation_c1")->rect.center().toPoint())));
  fired.clear();
  // Presses the part through the accessibility interface, with no mouse event involved, and must
  // reach the same callback as a click.
  plan->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(fired, QStringList{QStringLiteral("citation:c1")});
  // The inert chip still has an action interface, but it offers no actions.
  EXPECT_TRUE(spokenPartNamed(card.get(), QStringLiteral("Line item citation: Rate book"))->actionInterface()->actionNames().isEmpty());

  // Without a host action every chip is a plain text without a hint.
  auto view = std::make_unique<LineItemRowView>(false);
  RowInputs inputs;
  inputs.item = item;
  inputs.citations = lineItemCitationsForDisplay(*item);
  view->setInputs(inputs, {});
  view->resize(1200, view->heightForWidth(1200));
  for (const SpokenPart& part : spokenCitations(view.get())) {
    EXPECT_TRUE(part.hint.isEmpty()) << part;
    EXPECT_EQ(part.role, QAccessible::StaticText) << part;
  }

  // The editor's tree tells the same of the rows in view.
  LineItemRowsModel model;
  // The model is declared before the tree that points to it, so it is destroyed after the tree.
  model.setItems({item});
  LineItemTreeView tree(&model);
  tree.onCitationTap = [this](const brenk::LineItemCitation& c) { fired << QStringLiteral("tree:") + c.id; };
  LineItemTreeRowContext context;
  // For the tree, the row context says that chips can be pressed, while the callback that receives
  // the press is set on the tree itself.
  context.citationsTappable = true;
  tree.setRowContext(context);
  tree.resize(1200, 400);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  const std::vector<SpokenPart> inTree = spokenCitations(&tree);
  // The first three parts are compared in full with those of the card; the fourth is covered by
  // the count.
  ASSERT_EQ(inTree.size(), 4u);
  EXPECT_EQ(inTree[0], expected[0]);
  EXPECT_EQ(inTree[1], expected[1]);
  EXPECT_EQ(inTree[2], expected[2]);
  fired.clear();
  // The "tree:" prefix shows that the tree's callback ran and not that of the card above, which is
  // still alive and writes to the same list.
  spokenPartNamed(&tree, QStringLiteral("Line item citation: Source"))->actionInterface()->doAction(
      QAccessibleActionInterface::pressAction());
  EXPECT_EQ(fired, QStringList{QStringLiteral("tree:c3")});
}

TEST_F(LineItemViewsTest, EveryControlFiresItsCallback) {
  const auto item = tiles();
  auto wide = shown(false, item, 1200);
  struct Case {
    const char* piece;
    const char* fired;
  };
  // Naming the type in the first entry gives the braced list its element type. The row starts
  // unselected, so a click on "select" reports true, and "name" has no action of its own, so the
  // click counts as a tap on the row.
  for (const Case& c : {Case{"edit", "edit:li-1"}, {"create_child", "child:li-1"}, {"details", "details"}, {"delete", "delete:li-1"},
                        {"select", "select:true"}, {"line_item_citation_c1", "citation:c1"}, {"citations_more", "all"},
                        {"name", "tap"}}) {
    fired.clear();
    click(*wide, QString::fromLatin1(c.piece));
    EXPECT_EQ(fired, QStringList{QString::fromLatin1(c.fired)}) << c.piece;
  }
  // A chip without a target stays inert.
  fired.clear();
  // Inert means that the chip reports no citation; the click still reaches the row and arrives as
  // a tap.
  click(*wide, QStringLiteral("line_item_citation_c2"));
  EXPECT_EQ(fired, QStringList{QStringLiteral("tap")});

  // The overflow menu of the narrow card: values and their callbacks.
  auto narrow = shown(false, item, 700);
  QStringList values;
  for (const auto& [value, label] : rowOverflowMenuEntries(narrow->inputs())) values << value;
  EXPECT_EQ(values, QStringList({"copy_uid", "edit", "create_child", "details", "delete"}));
  click(*narrow, QStringLiteral("menu"));
  auto* menu = narrow->findChild<QMenu*>(QStringLiteral("line_item_menu"));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("UID: li-1"));
  fired.clear();
  // The index follows the list of values checked above: 0 is copy_uid, 1 is edit and 2 is
  // create_child.
  menu->actions()[2]->trigger();
  EXPECT_EQ(fired, QStringList{QStringLiteral("child:li-1")});
  menu->close();
  // Copying from the menu says nothing; the uid row says what it copied; an empty uid says nothing.
  QStringList toasts;
  // It is declared after the toast list, so it is destroyed first and the connection is gone
  // before the list that the lambda refers to.
  QObject watching;  // the connection ends with the test, also when an assertion stops it
  auto connection = QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown, &watching,
                                     [&](kestrova::ToastKind, const QString& text) { toasts << text; });
  // Runs the menu value directly, without opening a menu; copying needs no callbacks, so empty
  // ones will do.
  runRowMenuValue(QStringLiteral("copy_uid"), narrow->inputs(), {});
  ASSERT_TRUE(testsupport::waitUntil([] { return QGuiApplication::clipboard()->text() == QLatin1String("li-1"); }));
  click(*wide, QStringLiteral("uid"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts, QStringList{QStringLiteral("UID copied: li-1")});
  auto nameless = shown(false, record({{"id", ""}, {"name", "x"}}), 1200);
  EXPECT_TRUE(rowOverflowMenuEntries(nameless->inputs()).first().first != QLatin1String("copy_uid"));
  click(*nameless, QStringLiteral("uid"));
  // A toast of the nameless row would come before that of the next copy.
  click(*wide, QStringLiteral("uid"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return toasts.size() >= 2; }));
  // Exactly two equal entries: had the click on the nameless row raised a toast, it would stand
  // between them.
  EXPECT_EQ(toasts, QStringList({QStringLiteral("UID copied: li-1"), QStringLiteral("UID copied: li-1")}));
  QObject::disconnect(connection);
}

// The approve button needs both an approval state and an approval callback; each is left out once
// here to show that the other is not enough. Its piece name carries the item's id.
TEST_F(LineItemViewsTest, ApproveButtonsOnlyInReviewMode) {
  const auto item = tiles();
  withApproval = true;
  auto outside = shown(false, item, 1200);  // approval callback but no approval state
  EXPECT_FALSE(outside->rowLayout().pieceNamed("review_item_li-1"));
  RowInputs review;
  // The state is optional: false means in review and not yet approved, which is different from no
  // value at all.
  review.isApproved = false;
  auto approve = shown(false, item, 700, review);
  EXPECT_EQ(approve->rowLayout().pieceNamed("review_item_li-1")->text, QStringLiteral("Approve"));
  fired.clear();
  click(*approve, QStringLiteral("review_item_li-1"));
  // A click reports the state asked for, not the current one: an unapproved row sends true and an
  // approved one sends false.
  EXPECT_EQ(fired, QStringList{QStringLiteral("approve:true")});
  review.isApproved = true;
  auto approved = shown(false, item, 1200, review);
  const RowPiece* button = approved->rowLayout().pieceNamed("review_item_li-1");
  EXPECT_EQ(button->text, QStringLiteral("Approved"));
  EXPECT_EQ(button->tooltip, QStringLiteral("Tap to unapprove"));
  fired.clear();
  click(*approved, QStringLiteral("review_item_li-1"));
  EXPECT_EQ(fired, QStringList{QStringLiteral("approve:false")});
  withApproval = false;
  auto noAction = shown(false, item, 1200, review);
  EXPECT_FALSE(noAction->rowLayout().pieceNamed("review_item_li-1"));
}

TEST_F(LineItemViewsTest, GroupHeaderBreakdownAndLayouts) {
  // Each child carries just the type and cost that the breakdown reads; the "WHATEVER" type stands
  // for one the code does not know.
  const auto child = [](const char* id, const char* type, double cost) {
    return record({{"id", id}, {"lineItemType", type}, {"cost", cost}});
  };
  auto group = record({{"id", "g"}, {"name", "Roof"}, {"lineItemType", "GROUP"}, {"quantity", 2}, {"unitPrice", 5.0}});
  group->childLineItems = {child("a", "SOQ", 40), child("b", "WHATEVER", 0), child("c", "SOQ", 2)};
  const auto breakdown = groupCostBreakdown(*group);
  ASSERT_EQ(breakdown.size(), 2);
  // The two SOQ children add up to 40 + 2 = 42. The extra parentheses keep the comma of the
  // template arguments from splitting the macro's arguments.
  EXPECT_EQ(breakdown[0], (QPair<QString, double>(QStringLiteral("SOQ"), 42.0)));
  // The unknown type is counted as Material, and its entry is kept although its cost is 0.
  EXPECT_EQ(breakdown[1].first, QStringLiteral("Material"));

  RowInputs inputs;
  inputs.expanded = true;
  auto narrow = shown(true, group, 700, inputs);
  QStringList texts;
  // Several pieces share the name "breakdown", so they are collected from the whole list instead
  // of being looked up by name.
  for (const auto& p : narrow->rowLayout().pieces) {
    if (p.name == QLatin1String("breakdown")) texts << p.text;
  }
  EXPECT_EQ(texts, QStringList({"SOQ $42.00", "Material $0.00"}));  // entries of 0 too
  // The group has no unit, so its quantity of 2 falls back to "ea".
  EXPECT_EQ(narrow->rowLayout().pieceNamed("quantity")->text, QStringLiteral("2 ea"));
  EXPECT_TRUE(narrow->rowLayout().pieceNamed("rate"));
  widgettest::grab(*narrow, "line_item_group_700");
  auto wide = shown(true, group, 1200, inputs);
  texts.clear();
  for (const auto& p : wide->rowLayout().pieces) {
    if (p.name == QLatin1String("breakdown")) texts << p.text;
  }
  EXPECT_EQ(texts, QStringList({"SOQ $42.00"}));  // the wide row leaves out entries of 0
  EXPECT_EQ(wide->rowLayout().pieceNamed("child_count")->text, QStringLiteral("3"));
  // The amount is painted in two parts, which are joined here. It is the sum of the children, 40 +
  // 0 + 2, and not the group's own 2 × 5.00.
  EXPECT_EQ(wide->rowLayout().pieceNamed("cost")->text + wide->rowLayout().pieceNamed("cost")->secondText, QStringLiteral("$42.00"));
  widgettest::grab(*wide, "line_item_group_1200");
  fired.clear();
  // The chevron has no callback of its own; expanding and collapsing is reported as a tap on the
  // row.
  click(*wide, QStringLiteral("chevron"));
  EXPECT_EQ(fired, QStringList{QStringLiteral("tap")});

  // A group holding a group: no breakdown and no rate chip.
  group->childLineItems << record({{"id", "sub"}, {"lineItemType", "GROUP"}});
  // The record is shared by pointer, so the earlier views now hold the changed group too. A new
  // view is built to get a layout made after the change.
  auto mixed = shown(true, group, 700, inputs);
  EXPECT_FALSE(mixed->rowLayout().pieceNamed("breakdown"));
  EXPECT_FALSE(mixed->rowLayout().pieceNamed("rate"));
  EXPECT_FALSE(mixed->rowLayout().pieceNamed("quantity"));

  // Review: "Approve all" / "Approved" with the group's key.
  withApproval = true;
  inputs.isApproved = true;
  inputs.approvalSummary = QStringLiteral("Approved by Ann Lee");
  auto review = shown(true, group, 1200, inputs);
  const RowPiece* button = review->rowLayout().pieceNamed("review_group_g");
  ASSERT_TRUE(button);
  // The approval summary comes first, and the hint on what a tap does follows on a line of its
  // own.
  EXPECT_EQ(button->tooltip, QStringLiteral("Approved by Ann Lee\nTap to unapprove all items in this group"));
  // Clearing the state leaves review mode even though the summary and the callback are still set,
  // so the button has to disappear.
  inputs.isApproved.reset();
  auto outside = shown(true, group, 1200, inputs);
  EXPECT_FALSE(outside->rowLayout().pieceNamed("review_group_g"));
}
