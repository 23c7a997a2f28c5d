#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QScrollBar>
#include <QTest>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_views.h"
#include "kestrova/screens/assessments/line_items/move_line_items_dialog.h"
#include "kestrova/services/line_items/review_mode.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova::lineitems;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Builds the full id of a seeded item: "roof" gives "a-1-scope-roof". The prefix is 10 characters
// long, which is what mid(10) cuts off again when the tests compare short names.
QString scopeId(const char* name) { return QStringLiteral("a-1-scope-") + QLatin1String(name); }

class LineItemEditorTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    theme(brenk::Brightness::light);
    signInAnn();
    const Json assessment{{"id", "a-1"}, {"name", "Hail damage - north roof"}};
    standin().store().put("assessments", "a-1", assessment);
    // Seeds eight items: roof holds gutters, ridge and scaffold, gutters holds gutter and
    // installer, and fixing and cleanup are roots of their own.
    standin::seedDemoScope(standin().store(), assessment);
    window_.resize(1200, 900);
    window_.show();
    // The toast centre is a single shared instance and the lambda captures this fixture without a
    // context object, so Qt would not cut the connection by itself. The handle is kept for
    // TearDown to do so.
    toastHold_ = QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown,
                                  [this](kestrova::ToastKind, const QString& text) { toasts_ << text; });
  }
  void TearDown() override {
    QObject::disconnect(toastHold_);
    // The list and the tab are built on the session's container, so they are destroyed before the
    // base class tears the session down.
    list_.reset();
    tab_.reset();
    CreationSessionTest::TearDown();
  }

  static void theme(brenk::Brightness brightness) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
  }

  // Opens a list on the seeded assessment and returns once all eight items have loaded, folded
  // ones included. The reference is good until list_ is reset or openList() is called again.
  HierarchicalLineItemsList& openList(int width = 1200, int height = 860) {
    HierarchicalLineItemsListOptions options;
    options.assessmentId = QStringLiteral("a-1");
    options.taxRate = 0.1;
    options.onEdit = [this](LineItemPtr item) { actions_ << QStringLiteral("edit:") + item->id; };
    options.onDelete = [this](LineItemPtr item) { actions_ << QStringLiteral("delete:") + item->id; };
    options.onItemSelected = [this](LineItemPtr item) { actions_ << QStringLiteral("select:") + item->id; };
    options.onChanged = [this] { ++changes_; };
    options.onSelectionChanged = [this](const QStringList& ids) { chatSelection_ = ids; };
    list_ = std::make_unique<HierarchicalLineItemsList>(container(), options, &window_);
    list_->setGeometry(0, 0, width, height);
    list_->show();
    list_->watchAssessmentLineItems();
    EXPECT_TRUE(waitUntil([&] { return list_->model()->tree().size() == 8; }));
    QCoreApplication::processEvents();
    return *list_;
  }

  // Gives the visible rows from top to bottom by short name. A row that repeats an item as a
  // dependency is marked with "~", so installer listed under scaffold reads "~installer". It reads
  // list_, so it cannot be used in a test that only opens the tab.
  QStringList shownIds() const {
    QStringList ids;
    for (const auto& row : list_->model()->rows()) ids << (row.dependency ? QStringLiteral("~") : QString()) + row.item->id.mid(10);
    return ids;
  }

  // A drag of `draggedId` moved to `y` within the row of `targetId` (viewport coordinates).
  void dragOver(const QString& draggedId, const QString& targetId, double fraction) {
    LineItemTreeView* tree = list_->treeView();
    const int row = list_->model()->rowOf(targetId);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_GE(row, 0);
    // The row is brought into the viewport before its rectangle is read, because scrolling changes
    // the coordinates.
    tree->scrollToRow(row);
    const QRect rect = tree->rowRect(row);
    // The fraction is taken of the row's frame and not of the whole row rectangle, so 0.5 is the
    // middle of what is drawn as the item.
    const double frame = tree->layoutForRow(row).frame.height();
    const QPoint pos(rect.left() + rect.width() / 2, rect.top() + static_cast<int>(std::lround(frame * fraction)));
    // The drag events do not own their mime data, so the fixture holds it until the drop has been
    // sent.
    mime_.reset(LineItemTreeView::createDragMimeData(draggedId));
    // Qt passes moves, drops and leaves on to the widget that accepted the enter, so each drag has
    // to begin with this event.
    QDragEnterEvent enter(pos, Qt::MoveAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    lastPos_ = pos;
    // A drag move starts out ignored, so true here means that the view accepted it.
    lastMoveAccepted_ = move.isAccepted();
  }
  // Drops at the place of the latest dragOver(), whatever the view answered to that move. A test
  // can so check that a drop on a target that takes nothing also saves nothing.
  void drop() {
    QDropEvent event(lastPos_, Qt::MoveAction, mime_.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list_->treeView()->viewport(), &event);
  }
  void leave() {
    QDragLeaveEvent event;
    QApplication::sendEvent(list_->treeView()->viewport(), &event);
  }
  // Returns the bodies of all batch edits since the test began, oldest first. The sizes that tests
  // compare therefore add up over a test and are not counted per step.
  std::vector<Json> batchEdits() {
    std::vector<Json> out;
    for (const auto& request : requests("PUT", "/go-api/line-items/batch-edit")) out.push_back(Json::parse(request.body));
    return out;
  }

  // Declared before list_ and tab_, which are built with it, so that it is destroyed after them.
  QWidget window_;
  std::unique_ptr<HierarchicalLineItemsList> list_;
  std::unique_ptr<LineItemsTab> tab_;
  std::unique_ptr<QMimeData> mime_;
  QPoint lastPos_;
  bool lastMoveAccepted_ = false;
  QStringList actions_;
  QStringList toasts_;
  QStringList chatSelection_;
  // Counts the onChanged calls of the list: saved edits raise it, a refused one does not.
  int changes_ = 0;
  QMetaObject::Connection toastHold_;
};

}  // namespace

TEST_F(LineItemEditorTest, DemoScopeShowsWithItsInitialExpansionDependenciesFiltersAndLevels) {
  auto& list = openList();
  // The roof starts open and gutters folded, so six rows show while the totals bar still counts
  // all eight items.
  EXPECT_EQ(shownIds(), QStringList({"roof", "gutters", "ridge", "scaffold", "fixing", "cleanup"}));
  EXPECT_TRUE(list.totalBar()->summaryText().startsWith(QStringLiteral("8 items • $")));
  // A tap on a parent folds it; on a leaf it selects.
  LineItemTreeView* tree = list.treeView();
  const auto tapName = [&](const char* id) {
    const int row = list.model()->rowOf(scopeId(id));
    const QRect rect = tree->rowRect(row);
    // Piece rectangles are relative to their row, so the row's top left corner is added to get a
    // point in the viewport. The row is looked up for each tap because folding shifts the numbers.
    const RowPiece* name = tree->layoutForRow(row).pieceNamed(QStringLiteral("name"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, name->rect.center().toPoint() + rect.topLeft());
  };
  tapName("gutters");
  EXPECT_EQ(shownIds(), QStringList({"roof", "gutters", "gutter", "installer", "ridge", "scaffold", "fixing", "cleanup"}));
  tapName("gutter");
  EXPECT_EQ(actions_, QStringList{QStringLiteral("select:") + scopeId("gutter")});
  widgettest::grab(list, "line_items_editor_1200_light");
  tapName("gutters");

  // The dependency badge lists the dependencies under their item.
  const int scaffold = list.model()->rowOf(scopeId("scaffold"));
  const RowPiece* badge = tree->layoutForRow(scaffold).pieceNamed(QStringLiteral("dependencies"));
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->tooltip, QStringLiteral("1 dependencies"));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, badge->rect.center().toPoint() + tree->rowRect(scaffold).topLeft());
  EXPECT_EQ(shownIds(), QStringList({"roof", "gutters", "ridge", "scaffold", "~installer", "fixing", "cleanup"}));

  // Warnings only: the item with a warning and its group.
  auto* warnings = list.findChild<QCheckBox*>(QStringLiteral("warnings_filter"));
  warnings->click();
  // Ridge carries the warning; the roof has none to show but stays as the group above it.
  EXPECT_EQ(shownIds(), QStringList({"roof", "ridge"}));
  warnings->click();

  // With gutters already folded the deepest open level is the roof, so this call leaves the roots
  // alone. The two clicks below open one level each, first the roof and then gutters.
  list.collapseOneLevel();
  EXPECT_EQ(shownIds(), QStringList({"roof", "fixing", "cleanup"}));
  list.findChild<QToolButton*>(QStringLiteral("expand_level"))->click();
  EXPECT_EQ(shownIds().first(3), QStringList({"roof", "gutters", "ridge"}));
  list.findChild<QToolButton*>(QStringLiteral("expand_level"))->click();
  EXPECT_TRUE(list.model()->isExpanded(scopeId("gutters")));
}

// Hosts that show the totals themselves get a list whose own totals bar stays a hidden child:
// nothing of the list outlives it, however often a host makes one anew.
TEST_F(LineItemEditorTest, AListLeavesNoWidgetBehindWithOrWithoutItsTotals) {
  // Deferred deletions left by earlier work are carried out first. Otherwise they would count in
  // the starting number and vanish later, and the comparison would fail for a reason outside this
  // test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const qsizetype before = QApplication::allWidgets().size();
  for (const bool showTotals : {true, false}) {
    SCOPED_TRACE(showTotals ? "own totals" : "host's totals");
    HierarchicalLineItemsListOptions options;
    options.assessmentId = QStringLiteral("a-1");
    options.showTotals = showTotals;
    options.embedded = !showTotals;
    auto list = std::make_unique<HierarchicalLineItemsList>(container(), options, &window_);
    // The list is never shown here, so isVisible() would be false in both passes. isVisibleTo()
    // asks whether the bar would show along with its list.
    EXPECT_EQ(list->totalBar()->isVisibleTo(list.get()), showTotals);
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::allWidgets().size(), before);
  }
}

TEST_F(LineItemEditorTest, SearchAppliesThreeHundredMillisecondsAfterTheLastKey) {
  LineItemsTabInputs inputs;
  inputs.assessment = std::make_shared<brenk::Assessment>(QStringLiteral("a-1"));
  inputs.taxRate = 0.1;
  // No timer fires the search in this test. It stays pending until runPendingSearch() finds that
  // enough time has passed on the fixture's clock, so the wait can be tested to the millisecond.
  inputs.searchUsesTimer = false;
  tab_ = std::make_unique<LineItemsTab>(container(), inputs, &window_);
  tab_->setGeometry(0, 0, 1200, 860);
  tab_->show();
  ASSERT_TRUE(waitUntil([&] { return tab_->editor()->model()->tree().size() == 8; }));
  EXPECT_EQ(tab_->split()->sizes().size(), 2);
  EXPECT_NEAR(tab_->split()->sizes()[0] / double(tab_->split()->width()), 0.75, 0.02);
  QTest::keyClicks(tab_->searchField(), "GUT");
  clock_->advanceMilliseconds(299);
  EXPECT_FALSE(tab_->runPendingSearch());
  QTest::keyClicks(tab_->searchField(), "T");  // a new key starts the wait again
  clock_->advanceMilliseconds(299);
  EXPECT_FALSE(tab_->runPendingSearch());
  // The last key came at 299, so 598 is still one millisecond short and 599 completes the 300.
  // Counted from the first keys the search would have run at 300.
  clock_->advanceMilliseconds(1);
  EXPECT_TRUE(tab_->runPendingSearch());
  // Typed as GUTT, the query is kept in lower case.
  EXPECT_EQ(tab_->searchQuery(), QStringLiteral("gutt"));
  QStringList ids;
  // Read from the tab's own editor, as list_ is empty in this test.
  for (const auto& row : tab_->editor()->model()->rows()) ids << row.item->id.mid(10);
  EXPECT_EQ(ids, QStringList({"roof", "gutters", "gutter", "installer"}));
}

TEST_F(LineItemEditorTest, NewScrollTokenBringsTheHighlightedItemIntoView) {
  // At 260 high the rows do not all fit, so there is something to scroll.
  auto& list = openList(1200, 260);
  LineItemTreeView* tree = list.treeView();
  EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
  // Installer lies in the folded gutters group, so it has no row yet. The call has to open the
  // group before it can scroll to the item.
  list.setHighlight({scopeId("installer")}, QColor(Qt::magenta), 1);
  const int row = list.model()->rowOf(scopeId("installer"));
  ASSERT_GE(row, 0);  // its group opened
  EXPECT_GT(tree->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(tree->viewport()->rect().intersects(tree->rowRect(row)));
  EXPECT_TRUE(tree->inputsForRow(row).highlighted);
  // The same token again does not scroll.
  tree->verticalScrollBar()->setValue(0);
  list.setHighlight({scopeId("installer")}, QColor(Qt::magenta), 1);
  EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
}

TEST_F(LineItemEditorTest, DropIntentsAndRefusedTargets) {
  auto& list = openList();
  LineItemTreeView* tree = list.treeView();
  EXPECT_FALSE(tree->usesTouchDropZones());
  const QString cleanup = scopeId("cleanup"), fixing = scopeId("fixing"), roof = scopeId("roof"), gutters = scopeId("gutters");
  struct Case {
    double fraction;
    std::optional<LineItemDropIntent> intent;
  };
  using I = LineItemDropIntent;
  // Cleanup and fixing are both roots, so all three places are open to the drag: the upper edge,
  // the middle and the lower edge of the row.
  for (const Case& c : {Case{0.05, I::above}, {0.5, I::makeChild}, {0.97, I::below}}) {
    dragOver(cleanup, fixing, c.fraction);
    EXPECT_EQ(tree->shownDropIntent(fixing), c.intent) << c.fraction;
    EXPECT_TRUE(lastMoveAccepted_);
  }
  widgettest::grab(list, "line_items_drag_line_1200");
  dragOver(cleanup, fixing, 0.5);
  widgettest::grab(list, "line_items_drag_make_subitem_1200");
  // The item itself and its descendants refuse: no line, no badge, the error border.
  dragOver(roof, roof, 0.5);
  EXPECT_FALSE(tree->shownDropIntent(roof));
  EXPECT_TRUE(tree->isShownRefused(roof));
  // Gutters lies inside the roof, so the move would put the roof below itself. The upper edge is
  // refused as well as the middle.
  dragOver(roof, gutters, 0.05);
  EXPECT_FALSE(tree->shownDropIntent(gutters));
  EXPECT_TRUE(tree->isShownRefused(gutters));
  EXPECT_FALSE(lastMoveAccepted_);
  // Its current parent refuses "make child" but takes it above or below.
  dragOver(gutters, roof, 0.5);
  EXPECT_FALSE(tree->shownDropIntent(roof));
  // No intent and no refusal is a third state: the row shows nothing, unlike the error border of
  // the cases above. The drop that follows must not send a request, which the empty batch list
  // confirms further down.
  EXPECT_FALSE(tree->isShownRefused(roof));
  drop();
  dragOver(gutters, roof, 0.02);
  EXPECT_EQ(tree->shownDropIntent(roof), I::above);
  leave();
  EXPECT_FALSE(tree->shownDropIntent(roof));
  EXPECT_TRUE(batchEdits().empty());

  // Below 600 wide the rows use touch bands and the compact grip.
  list.resize(560, 860);
  QCoreApplication::processEvents();
  EXPECT_TRUE(tree->usesTouchDropZones());
  const int row = list.model()->rowOf(fixing);
  EXPECT_EQ(tree->inputsForRow(row).handle, RowInputs::Handle::compact);
  const double height = tree->layoutForRow(row).frame.height();
  const double band = dropEdgeBand(height, true);
  // The band is 44 pixels unless the row is too low to keep 24 in the middle for "make child". A
  // frame 100 high gives at least (100 - 24) / 2 = 38, one 120 high gives at least 44.
  EXPECT_GE(band, std::min(44.0, (height - 24) / 2));
  // Two pixels to either side of the band's edge must give different intents.
  dragOver(cleanup, fixing, (band - 2) / height);
  EXPECT_EQ(tree->shownDropIntent(fixing), I::above);
  dragOver(cleanup, fixing, (band + 2) / height);
  EXPECT_EQ(tree->shownDropIntent(fixing), I::makeChild);
  widgettest::grab(list, "line_items_drag_make_subitem_560");
  leave();
}

TEST_F(LineItemEditorTest, DropsSaveOneBatchEditAndTheReloadShowsTheNewOrder) {
  auto& list = openList();
  const QString cleanup = scopeId("cleanup"), fixing = scopeId("fixing"), gutters = scopeId("gutters");
  // Above: clean-up moves before the compliance check.
  dragOver(cleanup, fixing, 0.05);
  drop();
  // The first four rows are the roof and its children, so mid(4) leaves the roots after it.
  ASSERT_TRUE(waitUntil([&] { return shownIds().mid(4) == QStringList({"cleanup", "fixing"}); }));
  ASSERT_EQ(batchEdits().size(), 1u);
  // Only the two items that change places are sent; the roof keeps its key and is left out.
  EXPECT_EQ(batchEdits()[0], (Json{{"items", Json::array({Json{{"uid", "a-1-scope-cleanup"}, {"orderKey", 4}},
                                                           Json{{"uid", "a-1-scope-fixing"}, {"orderKey", 5}}})}}));
  EXPECT_EQ(changes_, 1);

  // Into: the compliance check becomes the last child of the gutters, which open.
  dragOver(fixing, gutters, 0.5);
  drop();
  // Both conditions are needed: the reload must have set the new parent, and the group must be
  // open for the row to show.
  ASSERT_TRUE(waitUntil([&] { return shownIds().contains(QStringLiteral("fixing")) && list.model()->tree().parentIdOf(fixing) == gutters; }));
  ASSERT_EQ(batchEdits().size(), 2u);
  // Gutters already holds gutter and installer, so the third child gets key 3. The new parent goes
  // along in the same entry, and the siblings are not sent.
  EXPECT_EQ(batchEdits()[1], (Json{{"items", Json::array({Json{{"uid", "a-1-scope-fixing"},
                                                                {"parentLineItem", {{"id", "a-1-scope-gutters"}}},
                                                                {"orderKey", 3}}})}}));
  EXPECT_EQ(shownIds(), QStringList({"roof", "gutters", "gutter", "installer", "fixing", "ridge", "scaffold", "cleanup"}));

  // Below: back out to the roots, after the roof.
  dragOver(fixing, scopeId("roof"), 0.02);
  drop();
  // The point at 0.02 lies on the roof's upper edge, so fixing ends up without a parent and as the
  // first of the roots.
  ASSERT_TRUE(waitUntil([&] { return list.model()->tree().parentIdOf(fixing).isEmpty() && shownIds().first() == QLatin1String("fixing"); }));
  ASSERT_EQ(batchEdits().size(), 3u);
  EXPECT_EQ(changes_, 3);

  // A refused save says why and leaves the tree as it was.
  standin().store().remove("line-items", "a-1-scope-cleanup");
  dragOver(cleanup, scopeId("roof"), 0.02);
  drop();
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Failed to reorder line items: "))) << toasts_.last().toStdString();
  EXPECT_EQ(changes_, 3);
}

TEST_F(LineItemEditorTest, BulkBarMovesTheSelectedRootsWithTheDialog) {
  auto& list = openList(1200, 860);
  const QString ridge = scopeId("ridge"), roof = scopeId("roof"), gutters = scopeId("gutters");
  // Selecting through the check box of a row.
  LineItemTreeView* tree = list.treeView();
  const int row = list.model()->rowOf(ridge);
  const RowPiece* box = tree->layoutForRow(row).pieceNamed(QStringLiteral("select"));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box->rect.center().toPoint() + tree->rowRect(row).topLeft());
  list.setItemSelected(scopeId("cleanup"), true);
  list.setItemSelected(roof, true);
  list.setItemSelected(scopeId("scaffold"), true);  // below a selected root: not moved itself
  EXPECT_TRUE(list.bulkBar()->isVisible());
  // The ids come in tree order and not in the order of selection, which was ridge, cleanup, roof,
  // scaffold.
  EXPECT_EQ(chatSelection_, QStringList({roof, ridge, scopeId("scaffold"), scopeId("cleanup")}));
  widgettest::grab(list, "line_items_bulk_bar_1200");
  list.findChild<QPushButton*>(QStringLiteral("bulk_move_to_parent"))->click();
  auto* dialog = list.findChild<MoveLineItemsDialog*>();
  ASSERT_TRUE(dialog);
  QStringList options;
  for (int i = 0; i < dialog->optionList()->count(); ++i) options << dialog->optionList()->item(i)->text();
  EXPECT_EQ(options, QStringList({"Roof fixing compliance check"}));  // the roots and all below them are left out
  widgettest::grab(*dialog, "line_items_move_dialog");
  dialog->choose(0);
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Line items moved")); }));
  ASSERT_EQ(batchEdits().size(), 1u);
  EXPECT_EQ(batchEdits()[0]["items"].size(), 2u);  // the roof and the clean-up, not the ridge or scaffold
  // The toast can come before the reload, so the new parent is awaited on its own. After the move
  // the selection is empty, the bar is hidden and the target is open.
  ASSERT_TRUE(waitUntil([&] { return list.model()->tree().parentIdOf(roof) == scopeId("fixing"); }));
  EXPECT_EQ(list.model()->tree().parentIdOf(scopeId("cleanup")), scopeId("fixing"));
  EXPECT_TRUE(list.selectedIds().isEmpty());
  EXPECT_FALSE(list.bulkBar()->isVisible());
  EXPECT_TRUE(list.model()->isExpanded(scopeId("fixing")));

  // Nothing left to move under: a warning and no dialog.
  for (const auto& [item, depth] : list.model()->tree().preorder()) list.setItemSelected(item->id, true);
  // With every item selected no parent is left to offer, so the list answers with a toast at once.
  list.handleMoveSelectedToParent();
  EXPECT_EQ(toasts_.last(), QStringLiteral("No available parent line items"));
  EXPECT_EQ(MoveLineItemsDialog::contentSizeFor({400, 600}), QSize(360, 320));
  EXPECT_EQ(MoveLineItemsDialog::optionLabel(brenk::LineItem(QStringLiteral("x"))), QStringLiteral("Line Item"));
  EXPECT_EQ(LineItemTreeView::dragFeedbackLabel(brenk::LineItem(QStringLiteral("x"))), QStringLiteral("Line item"));
}

TEST_F(LineItemEditorTest, ScreensAtBothWidthsInBothThemes) {
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    theme(brightness);
    const QString suffix = brightness == brenk::Brightness::dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    for (const int width : {700, 1200}) {
      auto& list = openList(width, 900);
      list.model()->setExpanded(scopeId("gutters"), true);
      list.setItemSelected(scopeId("ridge"), true);
      QCoreApplication::processEvents();
      const QImage picture = widgettest::grab(list, QStringLiteral("line_items_editor_%1").arg(width) + suffix);
      EXPECT_EQ(picture.width(), width * picture.devicePixelRatio());
      dragOver(scopeId("cleanup"), scopeId("fixing"), 0.03);
      widgettest::grab(list, QStringLiteral("line_items_drag_line_%1").arg(width) + suffix);
      dragOver(scopeId("cleanup"), scopeId("ridge"), 0.5);
      widgettest::grab(list, QStringLiteral("line_items_drag_badge_%1").arg(width) + suffix);
      leave();
      // Each pass builds its list anew under the theme and width being tested, so the old one goes
      // first. The last theme may stay, as SetUp applies the light one again.
      list_.reset();
    }
  }
}

TEST_F(LineItemEditorTest, ReviewChipShowsApprovalsThatSaveAndReload) {
  auto& list = openList();
  auto* chip = list.findChild<QCheckBox*>(QStringLiteral("review_mode_toggle"));
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->toolTip(), QStringLiteral("Review mode"));
  LineItemTreeView* tree = list.treeView();
  const QString ridge = scopeId("ridge"), gutters = scopeId("gutters");
  // Approval buttons are named after the item they belong to, and the row has none until review
  // mode is on.
  EXPECT_FALSE(tree->layoutForRow(list.model()->rowOf(ridge)).pieceNamed(QStringLiteral("review_item_") + ridge));
  chip->click();
  // The mode is kept in a provider per assessment, so the click on the chip is checked there and
  // not only in the widget.
  EXPECT_TRUE(container().read(reviewModeControllerProvider(QStringLiteral("a-1"))).enabled);
  const auto press = [&](const QString& id, const QString& piece) {
    const int row = list.model()->rowOf(id);
    tree->scrollToRow(row);
    const RowPiece* button = tree->layoutForRow(row).pieceNamed(piece);
    ASSERT_TRUE(button) << piece.toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button->rect.center().toPoint() + tree->rowRect(row).topLeft());
  };
  const int ridgeRow = list.model()->rowOf(ridge);
  EXPECT_EQ(tree->inputsForRow(ridgeRow).handle, RowInputs::Handle::none);  // no drag and drop while reviewing
  EXPECT_EQ(tree->layoutForRow(ridgeRow).pieceNamed(QStringLiteral("review_item_") + ridge)->text, QStringLiteral("Approve"));
  press(ridge, QStringLiteral("review_item_") + ridge);
  ASSERT_TRUE(waitUntil([&] {
    // The reload can rebuild the rows, so row and button are looked up again on each try, and a
    // row that is missing for a moment counts as not yet.
    const int row = list.model()->rowOf(ridge);
    const RowPiece* button = row >= 0 ? tree->layoutForRow(row).pieceNamed(QStringLiteral("review_item_") + ridge) : nullptr;
    return button && button->text == QLatin1String("Approved");
  }));
  ASSERT_EQ(batchEdits().size(), 1u);
  EXPECT_EQ(batchEdits()[0], (Json{{"items", Json::array({Json{{"uid", "a-1-scope-ridge"}, {"approved", true}}})}}));
  press(gutters, QStringLiteral("review_group_") + gutters);
  ASSERT_TRUE(waitUntil([&] { return batchEdits().size() == 2u; }));
  // One press on the group sends a single request with two entries, and gutters holds two items,
  // gutter and installer.
  EXPECT_EQ(batchEdits()[1]["items"].size(), 2u);
  ASSERT_TRUE(waitUntil([&] {
    const int row = list.model()->rowOf(gutters);
    const RowPiece* button = row >= 0 ? tree->layoutForRow(row).pieceNamed(QStringLiteral("review_group_") + gutters) : nullptr;
    return button && button->text == QLatin1String("Approved");
  }));
  widgettest::grab(list, "line_items_review_1200");
  // A refused approval says so.
  standin().store().remove("line-items", "a-1-scope-cleanup");
  press(scopeId("cleanup"), QStringLiteral("review_item_") + scopeId("cleanup"));
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  EXPECT_TRUE(toasts_.last().startsWith(QStringLiteral("Failed to mark item: "))) << toasts_.last().toStdString();
}
