#include <gtest/gtest.h>

#include "kestrova/services/line_items/review_mode.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/support/run_sync.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova::lineitems;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// `fields` is taken by value because the id is written into it.
LineItemPtr reviewRecord(const char* id, Json fields = Json::object()) {
  fields["id"] = id;
  return std::make_shared<brenk::LineItem>(brenk::LineItem::fromJson(fields));
}

QStringList stepIds(const QList<ReviewStep>& steps) {
  QStringList ids;
  for (const auto& step : steps) ids << step.id;
  return ids;
}

QStringList itemIds(const QList<LineItemPtr>& items) {
  QStringList ids;
  for (const auto& item : items) ids << item->id;
  return ids;
}

// A step of its own id whose reviewable items are `reviewed` / not.
ReviewStep plainStep(const char* id, QList<bool> reviewed) {
  // plainStep("D", {false}) holds one unapproved item, "D-0"; the number counts up within the
  // step. An empty EditLog is enough to mark an item as reviewed.
  ReviewStep step;
  step.id = QString::fromLatin1(id);
  int n = 0;
  for (bool done : reviewed) {
    auto item = reviewRecord((std::string(id) + "-" + std::to_string(n++)).c_str());
    if (done) item->approvedBy = {brenk::EditLog()};
    step.reviewableItems << item;
  }
  return step;
}

}  // namespace

TEST(ReviewSteps, GroupsInPreOrderThenTheUngroupedItems) {
  // G (group) > [H (group) > [h1], g1 (warning child), x (item) > [J (group) > [j1], x1]]; u1 root
  // with a group K below it; u2 root.
  const auto group = [](const char* id, const char* name = "") {
    return reviewRecord(id, {{"lineItemType", "GROUP"}, {"name", name}});
  };
  // The records are shared pointers, so children linked below are seen through each parent already
  // holding the group.
  auto G = group("G", "Roof"), H = group("H", "Tiles"), J = group("J"), K = group("K", "Inner");
  auto h1 = reviewRecord("h1", {{"cost", 5.0}}), g1 = reviewRecord("g1"), x = reviewRecord("x"), x1 = reviewRecord("x1");
  auto j1 = reviewRecord("j1"), u1 = reviewRecord("u1", {{"cost", 7.0}}), u2 = reviewRecord("u2"), k1 = reviewRecord("k1");
  // The warning sits on a child of g1, which is not reviewable itself, yet it still counts for G
  // below.
  g1->childLineItems = {reviewRecord("g1c", {{"warningMessage", "Check"}})};
  H->childLineItems = {h1};
  J->childLineItems = {j1};
  x->childLineItems = {J, x1};
  G->childLineItems = {H, g1, x};
  K->childLineItems = {k1};
  u1->childLineItems = {K};
  const ReviewSteps review = computeReviewSteps({u1, G, u2});
  // K comes first because its root u1 precedes G in the input, even though u1 itself belongs to
  // the ungrouped step, which is last.
  EXPECT_EQ(stepIds(review.steps), QStringList({"K", "G", "H", "J", "__ungrouped__"}));
  // A group contributes its direct items and those of groups nested further down, even under an
  // item: j1 counts through J inside x. x1 is a plain child of an item and is covered by x.
  EXPECT_EQ(itemIds(reviewableItemsInGroup(*G)), QStringList({"h1", "g1", "x", "j1"}));  // not x1
  const ReviewStep& g = review.steps[1];
  EXPECT_EQ(g.label(), QStringLiteral("Roof"));
  EXPECT_EQ(g.warningCount, 1);
  EXPECT_EQ(itemIds(g.items), QStringList({"H", "g1", "x"}));
  EXPECT_EQ(review.steps[2].path, QStringList({"Roof"}));
  EXPECT_EQ(review.steps[3].label(), QStringLiteral("J"));  // no name or description: the id
  // The path names the enclosing groups; x lies between G and J but is no group, so it does not
  // appear.
  EXPECT_EQ(review.steps[3].path, QStringList({"Roof"}));
  const ReviewStep& ungrouped = review.steps.last();
  EXPECT_EQ(ungrouped.label(), QStringLiteral("Ungrouped"));
  EXPECT_EQ(itemIds(ungrouped.reviewableItems), QStringList({"u1", "u2"}));
  EXPECT_DOUBLE_EQ(ungrouped.totalCost, 7.0);
  // Outline: G with H and J below it, K (found inside an ungrouped root), then the ungrouped step.
  QStringList outline;
  for (const auto& node : review.outline) outline << node.step.id + QString::number(node.children.size());
  EXPECT_EQ(outline, QStringList({"G2", "K0", "__ungrouped__0"}));
  // A step with nothing to review counts as reviewed, so it cannot hold up the review.
  const ReviewStep empty = plainStep("E", {});
  EXPECT_TRUE(empty.isReviewed());
  EXPECT_EQ(empty.reviewedCount(), 0);
}

TEST(ReviewNavigation, NextPreviousAndReconciliation) {
  brenk::ProviderContainer holders;
  ReviewModeController review(holders, QStringLiteral("a-1"));
  const QList<ReviewStep> abcd{plainStep("A", {false}), plainStep("B", {false}), plainStep("C", {true}), plainStep("D", {false})};
  review.next(abcd);  // no current step: the first counts as current
  EXPECT_EQ(review.state().currentStepId, QStringLiteral("B"));
  review.previous(abcd);
  review.previous(abcd);  // at the first step: no change
  EXPECT_EQ(review.state().currentStepId, QStringLiteral("A"));
  // D is the last step, so next leaves it current instead of wrapping to A.
  review.goTo(QStringLiteral("D"));
  review.next(abcd);
  EXPECT_EQ(review.state().currentStepId, QStringLiteral("D"));

  // Mark and move on skips steps already reviewed and those approved just now.
  EXPECT_EQ(ReviewModeController::findNextUnreviewed(abcd[1], abcd, {})->id, QStringLiteral("D"));
  EXPECT_FALSE(ReviewModeController::findNextUnreviewed(abcd[1], abcd, {QStringLiteral("D-0")}).has_value());
  EXPECT_FALSE(ReviewModeController::findNextUnreviewed(abcd[3], abcd, {}).has_value());  // no wrap-around

  struct Case {
    QStringList next;
    const char* current;
  };
  const auto steps = [](const QStringList& ids) {
    QList<ReviewStep> out;
    for (const auto& id : ids) out << plainStep(id.toLatin1().constData(), {false});
    return out;
  };
  // With C current in the old order A, B, C, D: if C is gone, the nearest later step that survives
  // is taken (D), else the nearest earlier one (B), else the first of the new steps (X). If C is
  // still there it stays, wherever it now stands.
  for (const Case& c : {Case{{"A", "B", "D"}, "D"}, {{"A", "B"}, "B"}, {{"X", "Y"}, "X"}, {{"C", "A"}, "C"}}) {
    ReviewModeController controller(holders, QStringLiteral("a-1"));
    controller.goTo(QStringLiteral("C"));
    // The first call runs with review mode off and must leave the step alone; the same call after
    // the toggle does the work.
    controller.reconcileAfterRefresh(steps(c.next), abcd);
    EXPECT_EQ(controller.state().currentStepId, QStringLiteral("C")) << "review mode off changes nothing";
    controller.toggle();
    EXPECT_TRUE(controller.state().enabled);
    controller.reconcileAfterRefresh(steps(c.next), abcd);
    EXPECT_EQ(controller.state().currentStepId, QString::fromLatin1(c.current)) << c.next.join(',').toStdString();
    controller.toggle();  // off again keeps the step
    EXPECT_EQ(controller.state().currentStepId, QString::fromLatin1(c.current));
  }
}

namespace {

class ReviewApprovalTest : public testsupport::CreationSessionTest {};

}  // namespace

TEST_F(ReviewApprovalTest, MarkReviewedSendsOneBatchEditAndTheReloadShowsTheApprovals) {
  signInAnn();
  const Json assessment{{"id", "a-1"}};
  standin().store().put("assessments", "a-1", assessment);
  standin::seedDemoScope(standin().store(), assessment);
  const QString id = QStringLiteral("a-1");
  // Both subscriptions are held to the end of the test, so the two providers keep a listener
  // between the separate reads below.
  auto items = container().subscribe(kestrova::assessmentLineItemsProvider(id));
  auto hold = container().subscribe(reviewModeControllerProvider(id));
  const auto tree = [&] {
    const auto value = container().read(kestrova::assessmentLineItemsProvider(id));
    // While a reload is running this gives an empty tree, even if an older value is at hand, so
    // the waits below cannot pass on stale items.
    return value.valueOrNull() && !value.isLoading() ? LineItemTree::build(value.valueOrNull()->allItems) : LineItemTree();
  };
  ASSERT_TRUE(waitUntil([&] { return tree().size() == 8; }));
  // The gutters' step once the reload is shown (none while it loads).
  const auto guttersStep = [&]() -> std::optional<ReviewStep> {
    const auto steps = computeReviewSteps(tree().roots()).steps;
    // Guards the index below, since an empty tree during loading gives too few steps.
    if (steps.size() < 2) return std::nullopt;
    return steps[1];
  };
  ReviewSteps review = computeReviewSteps(tree().roots());
  EXPECT_EQ(stepIds(review.steps), QStringList({"a-1-scope-roof", "a-1-scope-gutters", "__ungrouped__"}));
  ReviewModeController& controller = container().notifier(reviewModeControllerProvider(id));
  controller.toggle();
  // The gutters' two items: approved in one request, and the review moves on at once.
  QCoro::Task<> marking = controller.markReviewedAndNext(review.steps[1], review.steps);
  EXPECT_EQ(controller.state().currentStepId, QStringLiteral("__ungrouped__"));
  testsupport::runSync(std::move(marking));
  const auto edits = standin().requests("PUT", "/go-api/line-items/batch-edit");
  ASSERT_EQ(edits.size(), 1u);
  // Both approvals travel in a single body, in the order of the step's items.
  EXPECT_EQ(Json::parse(edits[0].body), (Json{{"items", Json::array({Json{{"uid", "a-1-scope-gutter"}, {"approved", true}},
                                                                     Json{{"uid", "a-1-scope-installer"}, {"approved", true}}})}}));
  ASSERT_TRUE(waitUntil([&] { return guttersStep() && guttersStep()->isReviewed(); }));
  // The earlier steps still hold the records from before the approval, so they are computed again
  // from the reloaded tree.
  review = computeReviewSteps(tree().roots());
  const auto& approver = review.steps[1].reviewableItems[0]->approvedBy.first().user;
  ASSERT_TRUE(approver);
  EXPECT_EQ(approver->id, QStringLiteral("u-ann"));
  EXPECT_EQ(review.steps[0].reviewedCount(), 2);  // the roof's step counts its nested group's items

  // Unmark sends false for the reviewed ones only; a step with none sends nothing.
  testsupport::runSync(controller.unmarkReviewed(review.steps[2]));
  EXPECT_EQ(standin().requests("PUT", "/go-api/line-items/batch-edit").size(), 1u);
  testsupport::runSync(controller.unmarkReviewed(review.steps[1]));
  EXPECT_EQ(standin().requests("PUT", "/go-api/line-items/batch-edit").size(), 2u);
  ASSERT_TRUE(waitUntil([&] { return guttersStep() && guttersStep()->reviewedCount() == 0; }));
  // A group's approval sends only the items whose state differs.
  testsupport::runSync(controller.setItemReviewed(tree().find(QStringLiteral("a-1-scope-ridge")), true));
  // The group call compares against the records it is given, so the tree has to show the ridge as
  // approved first.
  ASSERT_TRUE(waitUntil([&] {
    const auto ridge = tree().find(QStringLiteral("a-1-scope-ridge"));
    return ridge && isLineItemReviewed(*ridge);
  }));
  testsupport::runSync(controller.setGroupReviewed(tree().find(QStringLiteral("a-1-scope-roof")), true));
  const auto last = standin().requests("PUT", "/go-api/line-items/batch-edit").back();
  // The roof group has four items to review, and the ridge is already in the wanted state, which
  // leaves three to send.
  EXPECT_EQ(Json::parse(last.body)["items"].size(), 3u);  // gutter, installer, scaffold
}
