#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "kestrova/services/line_items/estimation_tab_state.h"
#include "kestrova/services/line_items/line_item_rows_model.h"

using namespace kestrova::lineitems;
using brenk::Json;

namespace {

// g1 (group) > [g2 (group) > [a, b], c]; d with a dependency on a; e; f under e.
// Reply order is scrambled; order keys decide.
QList<LineItemPtr> sampleScope() {
  const auto item = [](const char* id, Json fields) {
    fields["id"] = id;
    return std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson(fields));
  };
  const auto parent = [](const char* id) { return Json{{"id", id}}; };
  return {
      item("c", {{"name", "Cladding"}, {"parentLineItem", parent("g1")}, {"orderKey", 2}, {"cost", 30.0}}),
      item("g1", {{"name", "Roof"}, {"lineItemType", "GROUP"}, {"orderKey", 1}}),
      item("b", {{"name", "Battens"}, {"parentLineItem", parent("g2")}, {"orderKey", 2}, {"cost", 20.0}}),
      item("a", {{"name", "Tiles"}, {"parentLineItem", parent("g2")}, {"orderKey", 1}, {"cost", 10.0},
                 {"warningMessage", "Check count"}}),
      item("g2", {{"name", "Covering"}, {"lineItemType", "GROUP"}, {"parentLineItem", parent("g1")}, {"orderKey", 1}}),
      item("d", {{"name", "Scaffold"}, {"orderKey", 2}, {"dependencyLineItems", Json::array({parent("a")})}}),
      item("e", {{"name", "Clean-up"}}),  // no order key: after the keyed roots
      item("f", {{"name", "Skip bin"}, {"parentLineItem", parent("e")}}),
      item("orphan", {{"name", "Orphan"}, {"parentLineItem", parent("gone")}, {"orderKey", 3}}),
  };
}

QStringList rowIds(const QList<LineItemRow>& rows) {
  QStringList out;
  for (const auto& row : rows) out << (row.dependency ? QStringLiteral("~") : QString()) + row.item->id;
  return out;
}

}  // namespace

TEST(LineItemTree, BuildsOrderedTreeWithSharedRecords) {
  const auto all = sampleScope();
  const LineItemTree tree = LineItemTree::build(all);
  QStringList roots;
  for (const auto& root : tree.roots()) roots << root->id;
  EXPECT_EQ(roots, QStringList({"g1", "d", "orphan", "e"}));
  ASSERT_EQ(tree.childrenOf("g2").size(), 2);
  EXPECT_EQ(tree.childrenOf("g2")[0]->id, QStringLiteral("a"));
  // The records' own lists are the tree's shared records, so group costs come from the tree.
  EXPECT_EQ(tree.find("g1")->childLineItems[0].get(), tree.find("g2").get());
  EXPECT_EQ(tree.find("g1")->cost(), 60.0);
  EXPECT_EQ(tree.find("d")->dependencyLineItems[0].get(), tree.find("a").get());
  EXPECT_EQ(tree.depthOf("b"), 2);
  EXPECT_TRUE(tree.isDescendant("b", "g1"));
  EXPECT_FALSE(tree.isDescendant("g1", "b"));

  // A parent chain that loops is cut: both still show.
  const auto x = std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson({{"id", "x"}, {"parentLineItem", {{"id", "y"}}}}));
  const auto y = std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson({{"id", "y"}, {"parentLineItem", {{"id", "x"}}}}));
  const LineItemTree looped = LineItemTree::build({x, y});
  EXPECT_EQ(looped.preorder().size(), 2);
  EXPECT_EQ(looped.roots().size(), 1);
}

TEST(LineItemTree, InitialExpansionFiltersDependenciesAndLevels) {
  LineItemRowsModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setItems(sampleScope());
  // Parents holding parents open; parents of leaves only stay closed.
  EXPECT_EQ(model.expandedIds(), QSet<QString>({"g1"}));
  EXPECT_EQ(rowIds(model.rows()), QStringList({"g1", "g2", "c", "d", "orphan", "e"}));
  EXPECT_EQ(model.data(model.index(1), LineItemRowsModel::DepthRole).toInt(), 1);

  model.toggleDependencies("d");
  EXPECT_EQ(rowIds(model.rows()), QStringList({"g1", "g2", "c", "d", "~a", "orphan", "e"}));
  model.toggleDependencies("d");

  // Filters show matches with their ancestors, opened.
  model.setFilter({true, QString()});
  EXPECT_EQ(rowIds(model.rows()), QStringList({"g1", "g2", "a"}));
  model.setFilter({false, QStringLiteral("skip")});
  EXPECT_EQ(rowIds(model.rows()), QStringList({"e", "f"}));
  model.setFilter({false, QStringLiteral("nothing like it")});
  EXPECT_TRUE(model.rows().isEmpty());
  model.setFilter({});

  model.expandOneLevel();  // the shallowest closed parents: e (depth 0)
  EXPECT_TRUE(model.isExpanded("e"));
  EXPECT_FALSE(model.isExpanded("g2"));
  model.expandOneLevel();
  EXPECT_TRUE(model.isExpanded("g2"));
  model.collapseOneLevel();  // the deepest open level: g2
  EXPECT_FALSE(model.isExpanded("g2"));
  EXPECT_TRUE(model.isExpanded("g1"));

  // A reload keeps the user's expansion; the initial one does not run again.
  model.setExpanded("g1", false);
  model.setItems(sampleScope());
  EXPECT_FALSE(model.isExpanded("g1"));
  model.reveal("b");
  EXPECT_GE(model.rowOf("b"), 0);
}

TEST(LineItemDrops, EdgeBandsForRowHeightsAndInputModes) {
  struct Case {
    double height;
    bool touch;
    double band;
  };
  for (const Case& c : {Case{100, false, 25}, {60, false, 18}, {200, false, 44}, {80, true, 28}, {300, true, 96},
                        {20, false, 0}, {120, true, 48}}) {
    EXPECT_DOUBLE_EQ(dropEdgeBand(c.height, c.touch), c.band) << c.height << " touch " << c.touch;
  }
  struct IntentCase {
    double y, height;
    bool touch;
    LineItemDropIntent intent;
  };
  using I = LineItemDropIntent;
  for (const IntentCase& c : {IntentCase{25, 100, false, I::above}, {26, 100, false, I::makeChild}, {74, 100, false, I::makeChild},
                              {75, 100, false, I::below}, {18, 60, false, I::above}, {42, 60, false, I::below},
                              {0, 20, false, I::above}, {10, 20, false, I::makeChild}, {20, 20, false, I::below},
                              {5, 0, false, I::makeChild}, {28, 80, true, I::above}, {52, 80, true, I::below}}) {
    EXPECT_EQ(dropIntentForOffset(c.y, c.height, c.touch), c.intent) << c.y << "/" << c.height;
  }
  EXPECT_EQ(toString(I::makeChild), QStringLiteral("_LineItemDropIntent.makeChild"));
  EXPECT_EQ(toString(LineItemDropPosition::below), QStringLiteral("_LineItemDropPosition.below"));
}

TEST(LineItemDrops, LegalityTargetsAndBatchChanges) {
  const LineItemTree tree = LineItemTree::build(sampleScope());
  struct Case {
    const char *dragged, *target;
    bool onParent, relative;
  };
  for (const Case& c : {Case{"g2", "g2", false, false}, {"g1", "b", false, false}, {"a", "g2", false, true},
                        {"a", "g1", true, true}, {"d", "a", true, true}, {"g2", "g1", false, true}}) {
    EXPECT_EQ(canDropOnParent(tree, c.dragged, c.target, false), c.onParent) << c.dragged << " on " << c.target;
    EXPECT_EQ(canDropRelativeTo(tree, c.dragged, c.target, false), c.relative) << c.dragged << " by " << c.target;
    EXPECT_FALSE(canDropOnParent(tree, c.dragged, c.target, true));
    EXPECT_FALSE(canDropRelativeTo(tree, c.dragged, c.target, true));
  }

  // Selection roots: a selected child of a selected parent is not a root.
  const QSet<QString> selected{"g2", "a", "e"};
  QStringList roots;
  for (const auto& item : selectionRoots(tree, selected)) roots << item->id;
  EXPECT_EQ(roots, QStringList({"g2", "e"}));
  QStringList targets;
  for (const auto& option : availableMoveTargets(tree, selected)) targets << option.item->id + QString::number(option.depth);
  EXPECT_EQ(targets, QStringList({"g10", "c1", "d0", "orphan0"}));

  // Into a parent: appended after its children, only what changed is sent.
  const auto into = moveToParentChanges(tree, {"d"}, "g2");
  ASSERT_EQ(into.size(), 1);
  EXPECT_EQ(into[0], (Json{{"uid", "d"}, {"parentLineItem", {{"id", "g2"}}}, {"orderKey", 3}}));
  // Above a sibling: the siblings are numbered again, unchanged ones left out.
  const auto above = moveRelativeChanges(tree, "b", "a", LineItemDropPosition::above);
  EXPECT_EQ(above, (QList<Json>{Json{{"uid", "b"}, {"orderKey", 1}}, Json{{"uid", "a"}, {"orderKey", 2}}}));
  // Below a root from inside a group: out to the roots, with the root numbering.
  const auto out = moveRelativeChanges(tree, "c", "g1", LineItemDropPosition::below);
  ASSERT_FALSE(out.isEmpty());
  EXPECT_EQ(out[0], (Json{{"uid", "c"}, {"parentLineItem", nullptr}, {"orderKey", 2}}));
  EXPECT_EQ(out.size(), 4);  // d, orphan and e move one place down
}

TEST(EstimationTabState, RecordsTheSelectedFileAndIgnoresOtherReports) {
  EstimationTabState state;
  EXPECT_EQ(state.pageCount(), 1);
  EXPECT_TRUE(state.selectFile(QStringLiteral("f-1"), 3));
  EXPECT_EQ(state.pageCount(), 3);
  EXPECT_FALSE(state.selectFile(QStringLiteral("f-1"), 9));  // the same file changes nothing
  EXPECT_FALSE(state.handleTotalPagesChanged(QStringLiteral("f-old"), 12));
  EXPECT_EQ(state.pageCount(), 3);
  EXPECT_TRUE(state.handleSheetNamesChanged(QStringLiteral("f-1"), {"Summary", "Rates"}));
  EXPECT_EQ(state.pageCount(), 2);
  EXPECT_TRUE(state.selectFile(std::nullopt, std::nullopt));
  EXPECT_EQ(state.pageCount(), 1);
  EXPECT_FALSE(state.sheetNames().has_value());
  EXPECT_FALSE(state.handleTotalPagesChanged(QStringLiteral("f-1"), 5));
}
