/*
 * Follows a mind map from text to screen. Source text is parsed into a tree of nodes, the tree is
 * laid out into placed and coloured chips, and a painter draws that list; these stages are tested
 * without a window, with colours passed in. The widget tests then check how the view scales and
 * centres the result, keeps the user's own zoom, reports its height, and falls back to plain text
 * when parsing gives nothing.
 */
#include "kestrova/widgets/mermaid_mindmap.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using namespace kestrova::mindmap;

namespace {

// A compact text form of a tree: label(child,child).
QString shape(const MindmapNode& n) {
  // Works by recursion and adds brackets only for nodes with children: A holding B, D and E, with
  // C under B, becomes "A(B(C),D,E)". One string thus shows nesting and order together.
  QString s = n.label;
  if (!n.children.empty()) {
    QStringList parts;
    for (const MindmapNode& c : n.children) parts << shape(c);
    s += "(" + parts.join(",") + ")";
  }
  return s;
}

// Only the widget tests need this fixture, because the widget takes its colours from the shared
// theme. The parse, layout and painter tests use plain TEST and pass colours themselves.
class MermaidMindmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  }
};

}  // namespace

TEST(MindmapParse, TreesFromTheTextFormat) {
  struct Case {
    const char* name;
    const char* text;
    const char* tree;  // empty: not a mind map
  };
  // Depth comes from comparing indents, not from fixed steps. The two tab rows fix the value of a
  // tab: two spaces after a tab line give a sibling, three give a child. A second node at the top
  // level does not start another tree but becomes the root's last child, so "A, B under A, then C"
  // reads A(B,C).
  const Case cases[] = {
      {"one node", "mindmap\n  root((Claim))", "Claim"},
      {"no header", "graph TD\n  A --> B", ""},
      {"header only", "mindmap\n\n   \n", ""},
      {"empty", "", ""},
      {"header case and spaces", "  MindMap  \n  Top", "Top"},
      {"nesting by indent", "mindmap\n  A\n    B\n      C\n    D\n  E", "A(B(C),D,E)"},
      {"second top-level node joins the root last", "mindmap\nA\n  B\nC", "A(B,C)"},
      {"a tab and two spaces are siblings", "mindmap\nR\n\tone\n  two", "R(one,two)"},
      {"three spaces are deeper than a tab", "mindmap\nR\n\tone\n   two", "R(one(two))"},
      {"CR LF lines", "mindmap\r\n  A\r\n    B\r\n", "A(B)"},
      {"comments anywhere, even before the header", "%% note\nmindmap\n  A\n    %% inner\n    B", "A(B)"},
      {"icon lines are ignored", "mindmap\n  A\n    ::icon(fa fa-book)\n    B", "A(B)"},
      {"an icon after a label is dropped", "mindmap\n  A\n    Roof ::icon(fa fa-home)", "A(Roof)"},
      {"trailing white space", "mindmap   \n  A   \n    B\t", "A(B)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<MindmapNode> tree = parseMindmap(QString::fromUtf8(c.text));
    // An empty expectation means that the parser must return no tree at all, which differs from a
    // tree whose label is empty.
    if (QByteArray(c.tree).isEmpty()) {
      EXPECT_FALSE(tree.has_value());
    } else {
      // Stops this test before the tree is dereferenced if parsing failed.
      ASSERT_TRUE(tree.has_value());
      EXPECT_EQ(shape(*tree), QString::fromUtf8(c.tree));
    }
  }
}

TEST(MindmapParse, NodeTextLosesShapesAndTheRootIdOnly) {
  struct Case {
    const char* in;
    const char* label;
  };
  // Brackets are removed only when a matching pair encloses some text, after a leading "root" in
  // either case has been dropped. So "root[]" leaves "[]" and "root(" leaves "(". Another id such
  // as "id1" is kept with its brackets, and "rooted" is a word of its own.
  const Case cases[] = {
      {"root((Storm damage))", "Storm damage"},
      {"ROOT ((Storm damage))", "Storm damage"},
      {"((Storm damage))", "Storm damage"},
      {"[Square]", "Square"},
      {"(Rounded)", "Rounded"},
      {"))Bang((", "Bang"},
      {")Cloud(", "Cloud"},
      {"{{Hexagon}}", "Hexagon"},
      {"id1[Labelled]", "id1[Labelled]"},
      {"Plain text", "Plain text"},
      {"root", "root"},
      {"rooted", "rooted"},
      {"root[]", "[]"},
      {"root(", "("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(parseNodeText(QString::fromUtf8(c.in)).label, QString::fromUtf8(c.label));
  }
}

TEST(MindmapLayout, ColumnsStacksAndBranchColours) {
  // Nine children under the root are one more than the palette has colours, so the wrap is
  // covered; only A has children, which gives a third column to measure.
  const MindmapNode root = *parseMindmap("mindmap\n  Root\n    A\n      A1\n      A2\n    B\n    C\n    D\n    E\n    F\n    G\n    H\n    I");
  const brenk::AppSemanticColors colors = brenk::AppSemanticColors::light();
  const MindmapLayout layout = computeLayout(root, 1.0, colors, Qt::black);
  // One root, nine children A to I, and A1 and A2.
  ASSERT_EQ(layout.nodes.size(), 12u);
  // Pre-order.
  QStringList order;
  // The indexes used below depend on this order: the parent comes first, then its whole subtree,
  // so A1 and A2 stand between A and B.
  for (const auto& n : layout.nodes) order << n->label;
  EXPECT_EQ(order, (QStringList{"Root", "A", "A1", "A2", "B", "C", "D", "E", "F", "G", "H", "I"}));

  const auto& r = *layout.nodes[0];
  const auto& a = *layout.nodes[1];
  const auto& a1 = *layout.nodes[2];
  const auto& a2 = *layout.nodes[3];
  const auto& b = *layout.nodes[4];
  EXPECT_TRUE(r.isRoot);
  // Layout coordinates start at the map itself; the margin the view draws around it is not
  // included.
  EXPECT_EQ(r.x, 0);
  // Chips of one depth share their left edge; each column is the widest chip before it plus 32.
  double widest1 = 0;
  for (const auto& n : layout.nodes) {
    // The next column depends on the widest chip of this one, not on the parent's own width, so
    // this has to be known before the positions are checked.
    if (n->depth == 1) widest1 = std::max(widest1, n->width);
  }
  for (const auto& n : layout.nodes) {
    if (n->depth == 1) {
      EXPECT_EQ(n->x, r.width + 32);
    }
    if (n->depth == 2) {
      EXPECT_EQ(n->x, r.width + 32 + widest1 + 32);
    }
  }
  // Siblings stack 12 apart; a parent is centred on its children's block.
  EXPECT_DOUBLE_EQ(a2.y, a1.y + a1.height + 12);
  // Compares the middle of A with the middle of the span from the top of A1 to the bottom of A2.
  EXPECT_DOUBLE_EQ(a.y + a.height / 2, (a1.y + a2.y + a2.height) / 2);
  // B starts below A's whole block, which is the two children and the gap between them, and not
  // just below the chip of A.
  EXPECT_DOUBLE_EQ(b.y, a1.y + (a1.height + 12 + a2.height) + 12);
  // The last node is I, also the last child of the root, so its lower edge closes the block on
  // which the root is centred.
  EXPECT_DOUBLE_EQ(r.y + r.height / 2, (a1.y + layout.nodes.back()->y + layout.nodes.back()->height) / 2);
  // The root's children take the palette in turn (wrapping after eight); deeper nodes inherit.
  const QList<QColor> palette = branchPalette(colors);
  EXPECT_EQ(palette, (QList<QColor>{QColor(0xFF3B82F6), QColor(0xFFF97316), QColor(0xFF10B981), QColor(0xFF8B5CF6),
                                   QColor(0xFF009688), QColor(0xFFEF4444), QColor(0xFF3F51B5), QColor(0xFFF59E0B)}));
  EXPECT_EQ(a.color, palette[0]);
  EXPECT_EQ(a1.color, palette[0]);
  EXPECT_EQ(b.color, palette[1]);
  EXPECT_EQ(layout.nodes.back()->color, palette[0]);  // the ninth child
  // The total size reaches the furthest edges.
  double right = 0, bottom = 0;
  for (const auto& n : layout.nodes) {
    right = std::max(right, n->x + n->width);
    bottom = std::max(bottom, n->y + n->height);
  }
  // The size is taken over all chips, since the widest column and the lowest chip may belong to
  // different nodes.
  EXPECT_EQ(layout.size, QSizeF(right, bottom));
}

TEST(MindmapLayout, ChipsFitTheirLabelsAsPaintingLaysThemOut) {
  struct Case {
    const char* label;
    bool root;
  };
  // One very short label, one that wraps at spaces, one without any place to break, and a root
  // with its larger padding.
  const Case cases[] = {{"x", false},
                        {"A considerably longer label that has to wrap onto several lines", false},
                        {"Averyveryverylongwordwithoutanybreakopportunityatallinsideit", false},
                        {"Root label", true}};
  for (double scale : {1.0, 1.3}) {
    LayoutEngine engine(scale, branchPalette(brenk::AppSemanticColors::light()), Qt::black);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      const QSizeF chip = engine.measureChip(QString::fromUtf8(c.label), c.root);
      QTextLayout text;
      // Lays the label out with the same function that painting uses, so a chip measured too small
      // would show up here as clipped text.
      layoutLabel(text, QString::fromUtf8(c.label), c.root, QFont(), scale);
      const QRectF bounds = text.boundingRect();
      double natural = 0;
      // Takes the widest line by its natural width, because the bounding rectangle can report the
      // full width allowed for wrapping instead of the text's own.
      for (int i = 0; i < text.lineCount(); ++i) natural = std::max(natural, text.lineAt(i).naturalTextWidth());
      EXPECT_LE(natural, 180.0);
      // Both sides together: a root chip has 16 left and right and 12 above and below, the others
      // 12 and 8. These and the limit of 180 stay the same at scale 1.3; the text alone grows.
      const double padX = c.root ? 32 : 24, padY = c.root ? 24 : 16;
      EXPECT_LE(natural + padX, chip.width() + 0.01);
      EXPECT_LE(bounds.height() + padY, chip.height() + 0.01);
      // The extra 1 leaves room for rounding up, so a normal chip is at most 181 + 24 = 205 wide
      // and a root chip 213.
      EXPECT_LE(chip.width() - padX, 181.0);
    }
  }
}

TEST(MindmapPainter, RepaintsOnlyWhenListColoursOrScaleChange) {
  const MindmapLayout layout = computeLayout(*parseMindmap("mindmap\n A\n  B"), 1.0, brenk::AppSemanticColors::light(), Qt::black);
  const MindmapPainter base(layout.nodes, Qt::green, Qt::white, Qt::black, 1.0);
  // A new painter over the same node list with equal colours and scale needs no repaint.
  EXPECT_FALSE(MindmapPainter(layout.nodes, Qt::green, Qt::white, Qt::black, 1.0).shouldRepaint(base));
  EXPECT_TRUE(MindmapPainter(layout.nodes, Qt::red, Qt::white, Qt::black, 1.0).shouldRepaint(base));
  EXPECT_TRUE(MindmapPainter(layout.nodes, Qt::green, Qt::white, Qt::black, 1.2).shouldRepaint(base));
  // The same text laid out again has equal content but is a separate list. It must count as a
  // change, so the comparison goes by the list and not by its labels.
  const MindmapLayout other = computeLayout(*parseMindmap("mindmap\n A\n  B"), 1.0, brenk::AppSemanticColors::light(), Qt::black);
  EXPECT_TRUE(MindmapPainter(other.nodes, Qt::green, Qt::white, Qt::black, 1.0).shouldRepaint(base));
}

TEST_F(MermaidMindmapTest, UnreadableTextIsShownUnchanged) {
  MermaidMindmap view("flowchart\n  A --> B");
  view.show();
  EXPECT_FALSE(view.isMap());
  auto* raw = view.findChild<QLabel*>("mindmapSource");
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(raw->isVisible());
  EXPECT_EQ(raw->text(), "flowchart\n  A --> B");
  // Plain text keeps QLabel from guessing a format, so markup-like characters in the source are
  // shown as typed.
  EXPECT_EQ(raw->textFormat(), Qt::PlainText);
  EXPECT_EQ(raw->font().pixelSize(), 12);
  // The viewport exists even when there is no map; it is merely hidden, so looking it up gives a
  // widget here too.
  EXPECT_FALSE(view.findChild<QWidget*>("mindmapViewport")->isVisible());
}

TEST_F(MermaidMindmapTest, FitsSmallMapsAtOneToOneCentredAndLargeOnesDownToTheLimit) {
  {
    MermaidMindmap small("mindmap\n  Claim\n    Roof\n    Walls");
    const QSizeF content = small.contentSize();
    // Leaves about 100 pixels free on either side. The map would fit at more than its own size,
    // but the scale must stop at 1.0 and the spare room be split evenly.
    small.resize(qRound(content.width()) + 200, 400);
    small.show();
    const QTransform t = small.transformation();
    EXPECT_DOUBLE_EQ(t.m11(), 1.0);
    EXPECT_NEAR(t.dx(), (small.width() - content.width()) / 2, 0.01);
    EXPECT_NEAR(t.dy(), (400 - content.height()) / 2, 0.01);
  }
  {
    QString text = "mindmap\n  Root\n";
    for (int i = 0; i < 60; ++i) text += QStringLiteral("    Branch number %1\n").arg(i);
    MermaidMindmap large(text, 300);
    large.resize(300, 300);
    large.show();
    const QSizeF content = large.contentSize();
    const double fit = std::min(300 / content.width(), 300 / content.height());
    // Confirms the setup before the limit is tested. Padding of 16 per chip and gaps of 12 already
    // need 60 * 16 + 59 * 12 = 1668 pixels in height, so the fit is at most about 0.18.
    EXPECT_LT(fit, 0.3);
    // The scale stays at 0.3 although the map then no longer fits; the user reaches the rest by
    // panning.
    EXPECT_DOUBLE_EQ(large.transformation().m11(), 0.3);
    EXPECT_EQ(large.height(), 300);
  }
  {
    MermaidMindmap medium("mindmap\n  Root\n    A\n    B\n    C\n    D");
    const QSizeF content = medium.contentSize();
    // With 1000 in height to spare, the width alone decides the scale, close to 0.5. Widget widths
    // are whole numbers, which is why the expected scale uses the rounded width and not exactly
    // one half.
    medium.resize(qRound(content.width() / 2), 1000);
    medium.show();
    EXPECT_NEAR(medium.transformation().m11(), qRound(content.width() / 2) / content.width(), 1e-9);
    EXPECT_NEAR(medium.transformation().dx(), 0, 0.01);
  }
}

TEST_F(MermaidMindmapTest, WithoutAHeightTheViewIsAsHighAsTheFittedMap) {
  MermaidMindmap view("mindmap\n  Root\n    A\n      A1\n    B");
  const QSizeF content = view.contentSize();
  EXPECT_TRUE(view.hasHeightForWidth());
  // A width of 2000 exceeds the map, which is not enlarged, so the height is its natural one. At
  // half the width the height shrinks by the same ratio.
  EXPECT_EQ(view.heightForWidth(2000), qRound(content.height()));
  const int half = qRound(content.width() / 2);
  EXPECT_EQ(view.heightForWidth(half), qRound(content.height() * half / content.width()));
  // A given height replaces the dependence on width and becomes the size hint.
  MermaidMindmap fixed("mindmap\n  Root", 250);
  EXPECT_FALSE(fixed.hasHeightForWidth());
  EXPECT_EQ(fixed.sizeHint().height(), 250);
  // An infinite height cannot serve as a size, so the hint is a finite 340 instead.
  MermaidMindmap unbounded("mindmap\n  Root", std::numeric_limits<double>::infinity());
  EXPECT_EQ(unbounded.sizeHint().height(), 340);
}

TEST_F(MermaidMindmapTest, UserZoomAndPanSurviveRebuildsUntilASizeChanges) {
  MermaidMindmap view("mindmap\n  Root\n    A\n    B");
  view.resize(600, 300);
  view.show();
  auto* viewport = view.findChild<MindmapViewport*>();
  ASSERT_NE(viewport, nullptr);
  const QTransform fitted = view.transformation();
  // Ten times any scale from 0.3 up reaches at least 3.0, so the cap applies whatever the fitted
  // scale was. From there 3.0 * 0.01 = 0.03 falls below the lower limit and ends at 0.3.
  viewport->zoomAt(QPointF(100, 100), 10);
  EXPECT_DOUBLE_EQ(view.transformation().m11(), 3.0);  // capped
  viewport->zoomAt(QPointF(100, 100), 0.01);
  EXPECT_DOUBLE_EQ(view.transformation().m11(), 0.3);  // floored
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(50, 50));
  // The drag moves the map 40 to the right and 20 down, so the kept transformation holds a pan as
  // well as a zoom.
  QTest::mouseMove(viewport, QPoint(90, 70));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(90, 70));
  const QTransform user = view.transformation();
  EXPECT_NE(user, fitted);
  view.setSource(view.source());  // same content: kept
  EXPECT_EQ(view.transformation(), user);
  view.resize(700, 300);  // another viewport: fitted again
  // The user's scale was 0.3, so 1.0 can only mean that the map was fitted anew.
  EXPECT_DOUBLE_EQ(view.transformation().m11(), 1.0);
}

TEST_F(MermaidMindmapTest, ThreeLevelMapScreenshot) {
  const QString dir = qEnvironmentVariable("KESTROVA_SHOT_DIR");
  MermaidMindmap view(
      "mindmap\n"
      "  root((Storm claim 4471))\n"
      "    Roof\n"
      "      Hail bruising on the north slope\n"
      "      Two cracked ridge tiles\n"
      "    Interior\n"
      "      Ceiling stain in the main bedroom\n"
      "      Damp insulation\n"
      "    Garden\n"
      "      Fence panel down\n"
      "    Next steps\n"
      "      Book a roofer\n"
      "      Send photos to the insurer for approval before any work begins\n");
  view.resize(900, 420);
  view.show();
  testsupport::processEventsFor(std::chrono::milliseconds(30));
  const QImage shot = view.grab().toImage();
  if (!dir.isEmpty()) shot.save(dir + "/mindmap-three-levels.png");
  // The root chip is filled with the primary container colour.
  const auto& root = *view.layout().nodes.front();
  // The view adds a margin of 16 around the layout, then the point goes 4 into the chip. That is
  // less than the root's padding of 16 and 12, so it hits the fill and not the label.
  const QPointF inRoot = view.transformation().map(QPointF(16 + root.x + 4, 16 + root.y + 4));
  // The grabbed image counts device pixels while the mapped point is in logical ones, hence the
  // factor.
  EXPECT_EQ(shot.pixelColor(inRoot.toPoint() * shot.devicePixelRatio()),
            brenk::currentTheme().colorScheme.primaryContainer);
}
