#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_views.h"
#include "kestrova/screens/assessments/line_items/review_mode_view.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "kestrova/services/line_items/review_outline.h"
#include "kestrova/services/providers/change_counters.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tests/support/run_sync.h"
#include "tools/standin/demo_seed.h"

using namespace kestrova::lineitems;
using brenk::Json;
using testsupport::waitUntil;

namespace {

ReviewOutlineNode outlineNode(const QString& id, QList<ReviewOutlineNode> children = {}) {
  ReviewOutlineNode node;
  node.step.id = id;
  node.children = std::move(children);
  return node;
}

}  // namespace

TEST(ReviewOutlineLevels, ExpandAndCollapseByLevel) {
  // Parents at depths 0 and 1: a › b › c, and a lone root d.
  const QList<ReviewOutlineNode> roots{outlineNode("a", {outlineNode("b", {outlineNode("c")})}), outlineNode("d")};
  QSet<QString> expanded;
  // The maximum is 2 because parents stand at two depths; the leaves c and d add no level. With
  // nothing expanded the level is 0, while the deepest expanded depth is -1, as depth 0 is already
  // that of a root.
  EXPECT_EQ(outlineMaxExpandLevel(roots), 2);
  EXPECT_EQ(outlineCurrentExpandLevel(roots, expanded), 0);
  EXPECT_EQ(outlineDeepestExpandedDepth(roots, expanded), -1);
  outlineExpandOneLevel(roots, expanded);
  EXPECT_EQ(expanded, QSet<QString>({"a"}));
  EXPECT_EQ(outlineCurrentExpandLevel(roots, expanded), 1);
  // Expanding all opens a and b, which is level 2. Collapsing one level then closes the deepest
  // open parents first, so b goes and a stays.
  outlineExpandAll(roots, expanded);
  EXPECT_EQ(outlineCurrentExpandLevel(roots, expanded), 2);
  outlineCollapseOneLevel(roots, expanded);
  EXPECT_EQ(expanded, QSet<QString>({"a"}));
  EXPECT_EQ(outlineAncestorIds(roots, "c"), QSet<QString>({"a", "b"}));
  EXPECT_EQ(outlineAncestorIds(roots, "d"), QSet<QString>());
  // An unknown id gives no set at all. That differs from the root d, which is found and has an
  // empty set of ancestors.
  EXPECT_FALSE(outlineAncestorIds(roots, "x"));
  EXPECT_EQ(outlineMaxExpandLevel({outlineNode("d")}), 0);
}

// The level controls hand their change on after the click's event; controls gone by then (their
// outline was closed) hand nothing on.
TEST(ReviewOutlineLevels, AChangeAskedForByControlsThatWentIsDropped) {
  const QList<ReviewOutlineNode> roots{outlineNode("a", {outlineNode("b")})};
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "controls deleted before the next turn" : "controls kept");
    // The set and the counter are declared before the controls, which change the caller's set in
    // place and call back into the counter, so both outlive them.
    QSet<QString> expanded;
    int changes = 0;
    auto controls = std::make_unique<OutlineLevelControls>(roots, expanded, [&changes] { ++changes; });
    controls->show();
    auto* expand = controls->findChild<QToolButton*>(QStringLiteral("review_outline_expand_level"));
    ASSERT_TRUE(expand);
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(expanded, QSet<QString>({"a"}));
    // The click changes the set at once, but the callback has not run yet. This gap is what lets
    // the next line delete the controls between the two.
    EXPECT_EQ(changes, 0);
    if (dropped) controls.reset();
    testsupport::nextTurn();
    EXPECT_EQ(changes, dropped ? 0 : 1);
  }
}

namespace {

class ReviewModeViewTest : public testsupport::CreationSessionTest {
 protected:
  // The theme manager is one shared instance, so each test sets the light theme again, whatever
  // theme an earlier test left. The scope is seeded before a list exists and starts watching.
  void SetUp() override {
    CreationSessionTest::SetUp();
    theme(brenk::Brightness::light);
    signInAnn();
    const Json assessment{{"id", "a-1"}, {"name", "Hail damage - north roof"}};
    standin().store().put("assessments", "a-1", assessment);
    standin::seedDemoScope(standin().store(), assessment);
    window_.show();
  }
  // The list was built on the container, so it goes before the base fixture is torn down.
  void TearDown() override {
    list_.reset();
    CreationSessionTest::TearDown();
  }
  static void theme(brenk::Brightness brightness) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
  }
  // Puts a fresh list for "a-1" into the window and returns it with review mode on and its first
  // step shown. Calling it while review mode is still on in the container would break it, because
  // the click on the toggle would then switch the mode off.
  HierarchicalLineItemsList& openReview(int width) {
    window_.resize(width, 860);
    HierarchicalLineItemsListOptions options;
    options.assessmentId = QStringLiteral("a-1");
    list_ = std::make_unique<HierarchicalLineItemsList>(container(), options, &window_);
    list_->setGeometry(0, 0, width, 860);
    list_->show();
    list_->watchAssessmentLineItems();
    EXPECT_TRUE(waitUntil([&] { return list_->model()->tree().size() == 8; }));
    list_->findChild<QCheckBox*>(QStringLiteral("review_mode_toggle"))->click();
    EXPECT_TRUE(list_->reviewView());
    // The review view is there right after the click, but its step header comes later. Tests read
    // the header's labels as soon as this returns, so the wait belongs here.
    EXPECT_TRUE(waitUntil([&] { return list_->reviewView()->findChild<QLabel*>(QStringLiteral("review_step_position")) != nullptr; }));
    QCoreApplication::processEvents();
    return *list_;
  }
  QString text(const char* name) const {
    auto* label = list_->reviewView()->findChild<QLabel*>(QLatin1String(name));
    return label ? label->toolTip().isEmpty() ? label->text() : label->toolTip() : QStringLiteral("<none>");
  }
  template <typename W>
  W* named(const QString& name) const {
    return list_->reviewView()->findChild<W*>(name);
  }
  // Parses the requests recorded so far anew at each call, so it can be polled until an edit
  // arrives.
  std::vector<Json> batchEdits() {
    std::vector<Json> out;
    for (const auto& r : standin().requests("PUT", "/go-api/line-items/batch-edit")) out.push_back(Json::parse(r.body));
    return out;
  }

  // Declared before the list on purpose: members are destroyed in reverse order, so the list goes
  // before its parent window, which would otherwise delete it a second time.
  QWidget window_;
  std::unique_ptr<HierarchicalLineItemsList> list_;
};

}  // namespace

TEST_F(ReviewModeViewTest, StepsWalkWithTheHeaderAndMarkAllApprovesAndMovesOn) {
  auto& list = openReview(1200);
  ReviewModeView* view = list.reviewView();
  EXPECT_EQ(view->steps().size(), 3);
  EXPECT_TRUE(view->showsRail());
  EXPECT_EQ(text("review_step_position"), QStringLiteral("Step 1 of 3"));
  EXPECT_EQ(text("review_step_label"), QStringLiteral("Roof repairs"));
  // The cost is taken from the step itself, so this checks the summary's layout and not the seeded
  // prices.
  EXPECT_EQ(text("review_step_summary"), QStringLiteral("0/4 reviewed · $") + formatCost(view->steps()[0].totalCost) + QStringLiteral(" · ⚠ 1"));
  EXPECT_FALSE(named<QToolButton>("review_prev")->isEnabled());
  // The roof's step shows its direct children; the nested group's rows come with it.
  EXPECT_EQ(list.reviewView()->innerList()->model()->tree().roots().size(), 3);
  widgettest::grab(window_, "review_mode_1200_light");

  named<QToolButton>("review_next")->click();
  ASSERT_TRUE(waitUntil([&] { return text("review_step_position") == QStringLiteral("Step 2 of 3"); }));
  EXPECT_EQ(text("review_step_path"), QStringLiteral("Roof repairs › "));
  EXPECT_EQ(text("review_step_label"), QStringLiteral("Gutters and downpipes"));

  // Qt reads a single & in a button's text as the mark of a shortcut key, so a literal one is
  // stored doubled and is folded back here before comparing.
  EXPECT_EQ(named<QPushButton>("review_mark_next")->text().replace(QStringLiteral("&&"), QStringLiteral("&")),
            QStringLiteral("Mark all reviewed & next"));
  // Mark all: one batch edit for the step's unreviewed items; the review moves on at once.
  window_.activateWindow();
  // A widget gets the keyboard focus only in an active window, and the check on where the focus
  // goes after the click needs the button to hold it first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  named<QPushButton>("review_mark_next")->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return named<QPushButton>("review_mark_next")->hasFocus(); }));
  named<QPushButton>("review_mark_next")->click();
  ASSERT_TRUE(waitUntil([&] { return text("review_step_position") == QStringLiteral("Step 3 of 3"); }));
  // The keyboard's place moves to the next step's header, not to what follows the review (the
  // window's focus child: the window need not be the active one by then).
  EXPECT_TRUE(waitUntil([&] {
    QWidget* focus = window_.focusWidget();
    auto* header = view->findChild<ReviewProgressHeader*>();
    return focus && header && header->isAncestorOf(focus);
  })) << (window_.focusWidget() ? window_.focusWidget()->objectName().toStdString() : std::string("no focus"));
  // The step moved on without waiting for the service, so the request is awaited separately. Its
  // body must name exactly the two items of the gutters' step.
  ASSERT_TRUE(waitUntil([&] { return batchEdits().size() == 1u; }));
  EXPECT_EQ(batchEdits()[0], (Json{{"items", Json::array({Json{{"uid", "a-1-scope-gutter"}, {"approved", true}},
                                                          Json{{"uid", "a-1-scope-installer"}, {"approved", true}}})}}));
  // Going back after the reload: the step offers "Unmark all".
  ASSERT_TRUE(waitUntil([&] { return list.reviewView()->steps()[1].isReviewed(); }));
  container().notifier(reviewModeControllerProvider(QStringLiteral("a-1"))).goTo(QStringLiteral("a-1-scope-gutters"));
  ASSERT_TRUE(waitUntil([&] { return named<QPushButton>("review_unmark") != nullptr; }));
  EXPECT_FALSE(named<QPushButton>("review_mark_next"));
  EXPECT_TRUE(list.reviewView()->findChild<QLabel*>(QStringLiteral("review_step_check")));

  // Choosing a step in the rail; the ungrouped step is labelled so.
  auto* ungrouped = named<QWidget>(QStringLiteral("review_outline_step___ungrouped__"));
  ASSERT_TRUE(ungrouped);
  QTest::mouseClick(ungrouped, Qt::LeftButton, {}, QPoint(40, 10));
  ASSERT_TRUE(waitUntil([&] { return text("review_step_label") == QStringLiteral("Ungrouped"); }));

  // The gutters' group goes on the service: after the reload the review stays on a known step.
  container().notifier(reviewModeControllerProvider(QStringLiteral("a-1"))).goTo(QStringLiteral("a-1-scope-gutters"));
  ASSERT_TRUE(waitUntil([&] { return text("review_step_label") == QStringLiteral("Gutters and downpipes"); }));
  // The records are taken straight out of the store, which the client does not notice by itself;
  // the notification below is what makes it reload.
  for (const char* id : {"a-1-scope-gutters", "a-1-scope-gutter", "a-1-scope-installer"}) standin().store().remove("line-items", id);
  kestrova::notifyLineItemsChanged(container(), QStringLiteral("a-1"));
  ASSERT_TRUE(waitUntil([&] { return list.reviewView()->steps().size() == 2; }));
  // Three steps have become two, and the current one was among those removed. The review lands on
  // the ungrouped step, which now stands second, where the gutters' step was.
  ASSERT_TRUE(waitUntil([&] { return container().read(reviewModeControllerProvider(QStringLiteral("a-1"))).currentStepId ==
                                     QStringLiteral("__ungrouped__"); }));
}

TEST_F(ReviewModeViewTest, NarrowWindowsChooseStepsFromTheSheet) {
  for (auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    // Applied before the list is built, so its widgets are created under the theme being captured.
    theme(brightness);
    const QString suffix = brightness == brenk::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    auto& list = openReview(700);
    ReviewModeView* view = list.reviewView();
    EXPECT_FALSE(view->showsRail());
    auto* dropdown = named<QPushButton>(QStringLiteral("review_outline_dropdown"));
    ASSERT_TRUE(dropdown);
    dropdown->click();
    ReviewOutlineSheet* sheet = view->openSheet();
    ASSERT_TRUE(sheet);
    // The sheet opens at 60 percent of the window's height: 860 * 0.6 = 516.
    EXPECT_EQ(sheet->panel()->height(), static_cast<int>(window_.height() * 0.6));
    // A fraction above the limit is cut to 0.9 rather than refused. It is set back to 0.6
    // afterwards so the screenshot shows the sheet as it opens.
    sheet->setHeightFraction(0.95);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.9);
    sheet->setHeightFraction(0.6);
    QCoreApplication::processEvents();
    widgettest::grab(window_, "review_mode_700_sheet_" + suffix);
    // Level controls: one parent level (the roof); expand opens it and shows the gutters.
    auto* expand = sheet->findChild<QToolButton*>(QStringLiteral("review_outline_expand_level"));
    ASSERT_TRUE(expand);
    // The text is the current level over the highest one. Here only the roof has children among
    // the steps, so it goes from "0/1" to "1/1" with one click.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("review_outline_level_text"))->text(), QStringLiteral("0/1"));
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("review_outline_step_a-1-scope-gutters")));
    QTest::mouseClick(expand, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QWidget*>(QStringLiteral("review_outline_step_a-1-scope-gutters")) != nullptr; }));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("review_outline_level_text"))->text(), QStringLiteral("1/1"));
    // Choosing closes the sheet, then the step changes.
    QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("review_outline_step_a-1-scope-gutters")), Qt::LeftButton, {}, QPoint(60, 10));
    ASSERT_TRUE(waitUntil([&] { return !view->openSheet() || !view->openSheet()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return text("review_step_label") == QStringLiteral("Gutters and downpipes"); }));
    // The mode is kept in the container and outlives the list. Without switching it off, the
    // second pass would find it on and its click on the toggle would end it.
    container().notifier(reviewModeControllerProvider(QStringLiteral("a-1"))).toggle();
    list_.reset();
    QCoreApplication::processEvents();
  }
}
