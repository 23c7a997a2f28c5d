// Merge rules of the actions and the controller's undo and redo queues.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <map>

#include "drawing_engine/controllers/actions/add_drawables_action.h"
#include "drawing_engine/controllers/actions/clear_drawables_action.h"
#include "drawing_engine/controllers/actions/grouped_action.h"
#include "drawing_engine/controllers/actions/merge_drawables_action.h"
#include "drawing_engine/controllers/actions/remove_drawable_action.h"
#include "drawing_engine/controllers/actions/replace_drawable_action.h"
#include "drawing_engine/controllers/drawables/grouped_drawable.h"
#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/drawables/shape/line_drawable.h"
#include "drawing_engine/controllers/drawables/shape/rectangle_drawable.h"
#include "tests/drawing_engine/drawing_test_support.h"
#include "tests/support/run_sync.h"

using namespace drawing;

namespace {

// Each call makes a new object, and the tests tell drawables apart by pointer. Two calls of
// line(1) therefore give two different drawables, and line(5) passed to the controller stands for
// one that its list does not hold. The x only varies the position.
std::shared_ptr<const LineDrawable> line(double x) {
  return std::make_shared<LineDrawable>(std::nullopt, QPointF(x, 10), 20.0);
}

// Names drawables so results read as text: "Add(a,b)", "Replace(a>b)", "Group[...]".
struct Names {
  // The keys are raw pointers that own nothing, so whoever fills the map must keep the drawables
  // alive while it is in use. MergeFixture does so with its own members.
  std::map<const Drawable*, std::string> names;
  // A drawable that was not registered reads as "?", so an unexpected object shows up in the
  // compared text instead of failing the lookup.
  std::string of(const DrawablePtr& d) const {
    auto it = names.find(d.get());
    return it == names.end() ? "?" : it->second;
  }
  // Tries each concrete action type in turn and calls itself for the parts of a group, so a nested
  // group would read as "Group[Group[...]]" and differ from a flat one. A null action reads as
  // "none", which is how a merge that cancels out is told apart from an empty group, "Group[]".
  std::string describe(const ControllerActionPtr& a) const {
    if (!a) return "none";
    if (auto add = std::dynamic_pointer_cast<AddDrawablesAction>(a)) {
      std::string s = "Add(";
      // The index is zero only for the first drawable, so the comma stands between entries and not
      // before them: x and a give "Add(x,a)".
      for (size_t i = 0; i < add->drawables().size(); ++i) s += (i ? "," : "") + of(add->drawables()[i]);
      return s + ")";
    }
    if (auto r = std::dynamic_pointer_cast<ReplaceDrawableAction>(a))
      return "Replace(" + of(r->oldDrawable()) + ">" + of(r->newDrawable()) + ")";
    if (auto r = std::dynamic_pointer_cast<RemoveDrawableAction>(a)) return "Remove(" + of(r->drawable()) + ")";
    if (std::dynamic_pointer_cast<ClearDrawablesAction>(a)) return "Clear";
    if (std::dynamic_pointer_cast<MergeDrawablesAction>(a)) return "Merge";
    if (auto g = std::dynamic_pointer_cast<GroupedAction>(a)) {
      std::string s = "Group[";
      for (size_t i = 0; i < g->actions().size(); ++i) s += (i ? " " : "") + describe(g->actions()[i]);
      return s + "]";
    }
    return "?";
  }
};

struct MergeFixture {
  // Declared before the names on purpose: members are initialised in the order of their
  // declaration, and the map below takes the pointers of these four.
  DrawablePtr a = line(1), b = line(2), c = line(3), x = line(4);
  Names names{{{a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}, {x.get(), "x"}}};
  PainterController controller{PainterControllerValue(drawingtest::settings())};

  // `action` performed on a canvas holding `before`.
  ControllerActionPtr performed(ControllerActionPtr action, DrawableList before) {
    // The canvas is set afresh, so an action meets exactly the list its case states and not what
    // the previous action left behind. The action is then performed directly, without the
    // controller's recording methods, which leaves the merging to the test.
    controller.setValue(controller.value().copyWith(std::move(before)));
    action->perform(controller);
    return action;
  }
};

// The two actions are given as functions because they refer to drawables and a controller that
// exist only once a test has made its fixture. The name becomes part of the test's name, so it
// must be unique and hold only characters GoogleTest accepts there.
struct MergeCase {
  const char* name;
  std::function<ControllerActionPtr(MergeFixture&)> previous;
  std::function<ControllerActionPtr(MergeFixture&)> later;
  const char* expected;
};

class MergeRules : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRules, LaterMergedWithPrevious) {
  MergeFixture f;
  // The earlier action is made and performed before the later one, in the order a user would cause
  // them. Both must be performed by the time they are merged, or the merge throws.
  auto previous = GetParam().previous(f);
  auto later = GetParam().later(f);
  // The later action is the receiver and the earlier one the argument. Swapping them would ask a
  // different question, as the rules depend on the order.
  auto merged = later->merge(previous);
  EXPECT_EQ(f.names.describe(merged), GetParam().expected);
  // Null means that the two cancelled out and no step remains. Any other result stands for work
  // already done on the canvas, so it must count as performed without perform being called on it.
  if (merged) {
    EXPECT_TRUE(merged->isPerformed());
  }
}

using F = MergeFixture;
// A replacement folds into an add only when it replaces the last drawable added: Add(x,a) then
// Replace(a>b) gives Add(x,b), but Add(a,x) then the same replacement stays a group of two. A
// removal cancels an add only if that add held nothing else. Empty groups are not symmetric: an
// empty later group gives back the previous action itself, while an empty previous one leaves the
// later action wrapped in a group.
INSTANTIATE_TEST_SUITE_P(
    Actions, MergeRules,
    ::testing::Values(
        MergeCase{"RemoveCancelsAddOfThatOne", [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a}), {}); },
                  [](F& f) { return f.performed(std::make_shared<RemoveDrawableAction>(f.a), {f.a}); }, "none"},
        MergeCase{"RemoveAfterAddOfTwoGroups", [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.x, f.a}), {}); },
                  [](F& f) { return f.performed(std::make_shared<RemoveDrawableAction>(f.a), {f.x, f.a}); },
                  "Group[Add(x,a) Remove(a)]"},
        MergeCase{"ReplaceFoldsIntoAddOfItsLast", [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.x, f.a}), {}); },
                  [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.a, f.b), {f.x, f.a}); }, "Add(x,b)"},
        MergeCase{"ReplaceOfNotLastAddedGroups", [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a, f.x}), {}); },
                  [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.a, f.b), {f.a, f.x}); },
                  "Group[Add(a,x) Replace(a>b)]"},
        MergeCase{"ReplaceChain", [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.a, f.b), {f.a}); },
                  [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.b, f.c), {f.b}); }, "Replace(a>c)"},
        MergeCase{"ReplaceOfAnotherDrawableGroups", [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.a, f.b), {f.a, f.x}); },
                  [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.x, f.c), {f.b, f.x}); },
                  "Group[Replace(a>b) Replace(x>c)]"},
        MergeCase{"AddAfterClearGroups", [](F& f) { return f.performed(std::make_shared<ClearDrawablesAction>(), {f.x}); },
                  [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a}), {}); }, "Group[Clear Add(a)]"},
        MergeCase{"ReplaceFoldsIntoLastOfGroup",
                  [](F& f) { auto merge = f.performed(std::make_shared<MergeDrawablesAction>(), {f.x});
                              // Merging the add onto the grouping step gives Group[Merge Add(a)].
                              // The replacement that follows must reach into the group's last
                              // action, turning Add(a) into Add(b), and not be appended as a
                              // third.
                              return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a}), {})->merge(merge); },
                  [](F& f) { return f.performed(std::make_shared<ReplaceDrawableAction>(f.a, f.b), {f.a}); },
                  "Group[Merge Add(b)]"},
        MergeCase{"GroupAfterGroupIsFlat",
                  [](F& f) { auto merge = f.performed(std::make_shared<MergeDrawablesAction>(), {f.x});
                              // The previous action is again Group[Merge Add(a)], this time met by
                              // a later action that is a group too.
                              return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a}), {})->merge(merge); },
                  [](F& f) { auto replace = f.performed(std::make_shared<ReplaceDrawableAction>(f.a, f.b), {f.a});
                              // The later group is Group[Replace(a>b) Remove(x)]. Its parts are
                              // merged one by one: the replacement folds into Add(a), giving
                              // Add(b), and the removal is appended, so no group ends up inside
                              // another.
                              return f.performed(std::make_shared<RemoveDrawableAction>(f.x), {f.x})->merge(replace); },
                  "Group[Merge Add(b) Remove(x)]"},
        MergeCase{"EmptyLaterGroupGivesPrevious", [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a}), {}); },
                  [](F& f) { return f.performed(std::make_shared<GroupedAction>(std::vector<ControllerActionPtr>{}), {}); }, "Add(a)"},
        MergeCase{"AfterEmptyGroupGivesLater", [](F& f) { return f.performed(std::make_shared<GroupedAction>(std::vector<ControllerActionPtr>{}), {}); },
                  [](F& f) { return f.performed(std::make_shared<AddDrawablesAction>(DrawableList{f.a}), {}); }, "Group[Add(a)]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerActionErrors, LifeCycleFailuresHaveTheirTexts) {
  PainterController controller{PainterControllerValue(drawingtest::settings())};
  auto add = std::make_shared<AddDrawablesAction>(DrawableList{line(1)});
  auto other = std::make_shared<AddDrawablesAction>(DrawableList{line(2)});
  // A fresh action has nothing to take back. The order matters here, since the same call after the
  // perform below would be valid.
  EXPECT_THROW(add->unperform(controller), NotPerformedError);
  add->perform(controller);
  // FAIL leaves the test at once if nothing is thrown, so the text in the handler is either
  // compared or the test has already failed.
  try {
    add->perform(controller);
    FAIL() << "performed twice";
  } catch (const AlreadyPerformedError& e) {
    EXPECT_EQ(e.toString(), "ControllerActionException: This action cannot be performed or merged because it "
                            "already has been performed.");
  }
  // By now `add` is performed and `other` is not, so it is the argument that breaks the
  // precondition of the merge. The exception is the one that un-performing raises, hence a text
  // that speaks of un-performing.
  try {
    add->merge(other);
    FAIL() << "merged with an unperformed action";
  } catch (const NotPerformedError& e) {
    EXPECT_EQ(e.toString(), "ControllerActionException: This action cannot be un-performed because it wasn't performed.");
  }
}

TEST(GroupedActionText, ListsItsSubActions) {
  GroupedAction group({std::make_shared<MergeDrawablesAction>(), std::make_shared<AddDrawablesAction>(DrawableList{})});
  // The separator comes ahead of each name, the first included, which is why the list opens with a
  // comma. Neither sub-action has been performed: the text does not depend on it.
  EXPECT_EQ(group.toString(), "GroupedAction: [, MergeDrawablesAction, AddDrawablesAction]");
}

// ---- Queues -------------------------------------------------------------------------------

class Queues : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so the queues start empty and the sizes checked
  // below count only the test's own steps.
  PainterController controller{PainterControllerValue(drawingtest::settings())};
  DrawableList list() const { return controller.value().drawables(); }
};

TEST_F(Queues, StrokeOfManyPointsIsOneUndoStep) {
  auto stroke = std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{{0, 0}}, 4, Qt::red);
  controller.addDrawables({stroke});
  std::shared_ptr<const FreeStyleDrawable> current = stroke;
  // The third argument, false, asks for a merge with the last step. `current` has to move on each
  // round: the replaced drawable is looked up in the list, and an older version is no longer
  // there, which would make the call return false.
  for (int i = 1; i <= 20; ++i) {
    auto path = current->path();
    path.emplace_back(i, i);
    auto next = current->copyWith(path);
    ASSERT_TRUE(controller.replaceDrawable(current, next, false));
    current = next;
  }
  // All twenty replacements have folded into the first add, which now holds the final stroke of 21
  // points. Undo therefore removes the whole stroke, and redo brings back its last version, not
  // its first point.
  ASSERT_EQ(controller.undoQueue().size(), 1u);
  auto add = std::dynamic_pointer_cast<AddDrawablesAction>(controller.undoQueue().back());
  ASSERT_TRUE(add);
  EXPECT_EQ(add->drawables(), DrawableList{current});
  controller.undo();
  EXPECT_TRUE(list().empty());
  controller.redo();
  EXPECT_EQ(list(), DrawableList{current});
}

TEST_F(Queues, EraseStrokeUndoesToSeparateDrawables) {
  auto a = line(1), b = line(2);
  controller.addDrawables({a, b});
  controller.selectObjectDrawable(a);
  controller.groupDrawables();
  auto erase = std::make_shared<EraseDrawable>(std::vector<QPointF>{{0, 0}}, 8);
  // Passing false joins the erase stroke to the grouping step before it, and the longer stroke
  // then folds into that same step. Grouping and erasing are thus undone together.
  controller.addDrawables({erase}, false);
  auto longer = std::make_shared<EraseDrawable>(std::vector<QPointF>{{0, 0}, {5, 5}}, 8);
  controller.replaceDrawable(erase, longer, false);

  // One step for the add of both lines, and one for the grouping with everything merged into it. A
  // single undo must take away the erase stroke and also split the group into a and b again.
  ASSERT_EQ(controller.undoQueue().size(), 2u);
  ASSERT_EQ(list().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<const GroupedDrawable>(list()[0]));
  EXPECT_EQ(list()[1], longer);
  EXPECT_EQ(controller.selectedObjectDrawable(), nullptr);
  controller.undo();
  EXPECT_EQ(list(), (DrawableList{a, b}));
}

TEST_F(Queues, MoveChainIsOneReplacement) {
  auto a = line(1);
  controller.addDrawables({a});
  auto b = a->copyWith({.position = QPointF(5, 5)});
  auto c = a->copyWith({.position = QPointF(9, 9)});
  // Replacing a by itself changes nothing on the canvas but opens a new step for the moves to
  // merge into. Without it they would fold into the add, and undo would remove the line instead of
  // putting it back in its place.
  controller.replaceDrawable(a, a, true);
  controller.replaceDrawable(a, b, false);
  controller.replaceDrawable(b, c, false);
  // The add and one replacement: a>a, a>b and b>c have collapsed into a>c, so the position in
  // between leaves no trace.
  ASSERT_EQ(controller.undoQueue().size(), 2u);
  auto replace = std::dynamic_pointer_cast<ReplaceDrawableAction>(controller.undoQueue().back());
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->oldDrawable(), a);
  EXPECT_EQ(replace->newDrawable(), c);
  controller.undo();
  EXPECT_EQ(list(), DrawableList{a});
}

struct RecordingCase {
  const char* name;
  // `kept` is the drawable still on the canvas after the undo, for cases that need an existing one
  // to work on.
  std::function<void(PainterController&, const DrawablePtr& kept)> record;
};

class RecordingEmptiesRedo : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(RecordingEmptiesRedo, AfterUndo) {
  PainterController controller{PainterControllerValue(drawingtest::settings())};
  auto kept = line(1);
  controller.addDrawables({kept});
  controller.addDrawables({line(2)});
  controller.undo();
  // Guards the check below, which would pass without showing anything if the undo had left nothing
  // to redo.
  ASSERT_TRUE(controller.canRedo());
  GetParam().record(controller, kept);
  EXPECT_FALSE(controller.canRedo());
}

// What counts is that a step is recorded, not that the canvas changes: removing a drawable that is
// not in the list also empties the redo queue, and so does a merged add or replacement.
INSTANTIATE_TEST_SUITE_P(
    Queues, RecordingEmptiesRedo,
    ::testing::Values(RecordingCase{"Add", [](auto& c, auto&) { c.addDrawables({line(3)}); }},
                      RecordingCase{"AddMerged", [](auto& c, auto&) { c.addDrawables({line(3)}, false); }},
                      RecordingCase{"ReplaceMerged", [](auto& c, auto& k) { c.replaceDrawable(k, line(3), false); }},
                      RecordingCase{"RemoveOfMissing", [](auto& c, auto&) { c.removeDrawable(line(9)); }},
                      RecordingCase{"Clear", [](auto& c, auto&) { c.clearDrawables(); }},
                      RecordingCase{"Group", [](auto& c, auto&) { c.groupDrawables(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queues, ReplaceOfMissingDrawableRecordsNothing) {
  controller.addDrawables({line(1)});
  controller.addDrawables({line(2)});
  controller.undo();
  // Unlike a removal, a failed replacement records no step. The undone add of the second line thus
  // stays available for redo, and each queue keeps its one entry.
  EXPECT_FALSE(controller.replaceDrawable(line(5), line(6)));
  EXPECT_EQ(controller.undoQueue().size(), 1u);
  EXPECT_EQ(controller.redoQueue().size(), 1u);
}

TEST_F(Queues, RemoveOfMissingDrawableRecordsAStepThatChangesNothing) {
  auto a = line(1);
  controller.addDrawables({a});
  EXPECT_FALSE(controller.removeDrawable(line(5)));
  EXPECT_EQ(controller.undoQueue().size(), 2u);
  // The spy is made after the removal, so it counts only what the undo sends. The step is taken
  // off the queue, yet the value stays the same and no change is signalled.
  QSignalSpy spy(&controller, &PainterController::valueChanged);
  controller.undo();
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(list(), DrawableList{a});
}

TEST_F(Queues, UndoAndRedoOfRemovalKeepThePosition) {
  auto a = line(1), b = line(2), c = line(3);
  controller.addDrawables({a, b, c});
  EXPECT_TRUE(controller.removeDrawable(b));
  // The removal must remember the index: b returns between a and c, not at the end, where it would
  // be painted in another order.
  controller.undo();
  EXPECT_EQ(list(), (DrawableList{a, b, c}));
  controller.redo();
  EXPECT_EQ(list(), (DrawableList{a, c}));
}

TEST_F(Queues, ClearingTwiceAndUndoingOnceLeavesEmptyList) {
  controller.addDrawables({line(1), line(2)});
  controller.clearDrawables();
  controller.clearDrawables();
  // The second clear is a step of its own that found an empty list, so undoing it restores that
  // empty list. Only the second undo reaches the clear that held the two lines.
  controller.undo();
  EXPECT_TRUE(list().empty());
  controller.undo();
  EXPECT_EQ(list().size(), 2u);
}

TEST_F(Queues, UngroupingWithoutGroupOnTopChangesNothing) {
  auto a = line(1);
  controller.addDrawables({a});
  auto merge = std::make_shared<MergeDrawablesAction>();
  merge->perform(controller);
  // Puts the plain line back by hand, so that the performed grouping finds no group at the end of
  // the list when it is taken back. It must then leave the list alone and send no signal.
  controller.setValue(controller.value().copyWith(DrawableList{a}));
  QSignalSpy spy(&controller, &PainterController::valueChanged);
  merge->unperform(controller);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(list(), DrawableList{a});
}

TEST_F(Queues, MergeWithOneEntryDoesNothing) {
  auto a = line(1);
  // A merge is asked for while the undo queue is empty. With no earlier step to join, the add is
  // recorded as it is, not wrapped in a group.
  controller.addDrawables({a}, false);
  ASSERT_EQ(controller.undoQueue().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<AddDrawablesAction>(controller.undoQueue().back()));
}

// ---- Selection, events, settings -------------------------------------------------------------

TEST_F(Queues, SelectionChangesOnlyForHeldDrawables) {
  auto a = line(1);
  controller.addDrawables({a});
  QSignalSpy spy(&controller, &PainterController::valueChanged);
  controller.selectObjectDrawable(line(2));  // not in the list
  controller.deselectObjectDrawable(true);   // nothing selected
  EXPECT_EQ(spy.count(), 0);
  controller.selectObjectDrawable(a);
  // Selecting the drawable that is already selected sends nothing, so the two calls count as one
  // change.
  controller.selectObjectDrawable(a);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(controller.selectedObjectDrawable(), a);
}

TEST_F(Queues, RemovingTheSelectionSendsTheEventAfterTheOperation) {
  auto a = line(1);
  controller.addDrawables({a});
  controller.selectObjectDrawable(a);
  int events = 0;
  auto subscription = controller.listenEvents([&](const PainterEventPtr& e) {
    if (std::dynamic_pointer_cast<const SelectedObjectDrawableRemovedEvent>(e)) ++events;
  });
  controller.removeDrawable(a);
  // The event waits for a later turn of the event loop, though the selection is already gone when
  // removeDrawable returns. Listeners thus meet a finished operation.
  EXPECT_EQ(events, 0);
  EXPECT_EQ(controller.selectedObjectDrawable(), nullptr);
  testsupport::nextTurn();
  EXPECT_EQ(events, 1);
}

TEST_F(Queues, ReplacementCarriesOrClearsTheSelection) {
  auto a = line(1), b = line(2);
  controller.addDrawables({a, b});
  controller.selectObjectDrawable(a);
  auto a2 = line(3);
  controller.replaceDrawable(a, a2);
  EXPECT_EQ(controller.selectedObjectDrawable(), a2);
  // Here the replaced drawable is not the selected one, and the selection is cleared even though
  // a2 is still in the list.
  controller.replaceDrawable(b, line(4));
  EXPECT_EQ(controller.selectedObjectDrawable(), nullptr);
}

TEST_F(Queues, SettingTheSameFactoryStillNotifies) {
  auto factory = std::make_shared<LineFactory>();
  controller.setShapeFactory(factory);
  QSignalSpy spy(&controller, &PainterController::valueChanged);
  controller.setShapeFactory(factory);
  // Setting a factory is not compared with the one in place, in contrast to selecting the same
  // drawable twice.
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(controller.shapeFactory(), factory);
  controller.setShapeFactory(nullptr);
  EXPECT_EQ(controller.shapeFactory(), nullptr);
}

TEST(PainterControllerValueTest, ComparesByIdentityAndTellsOmittedFromNone) {
  auto s = drawingtest::settings();
  auto a = line(1);
  PainterControllerValue value(s, {a}, nullptr, a);
  EXPECT_EQ(value, PainterControllerValue(s, {a}, nullptr, a));
  EXPECT_FALSE(value == PainterControllerValue(drawingtest::settings(), {a}, nullptr, a));  // equal content, other object
  EXPECT_FALSE(value == PainterControllerValue(s, {line(1)}, nullptr, nullptr));
  // An omitted selection is kept as it was, even though the new list no longer holds that
  // drawable: copyWith does not check one against the other.
  EXPECT_EQ(value.copyWith(DrawableList{}).selectedObjectDrawable(), a);
  // Here nullopt leaves the list as it is, while an explicit nullptr clears the selection.
  EXPECT_EQ(value.copyWith(std::nullopt, nullptr).selectedObjectDrawable(), nullptr);
  EXPECT_EQ(value.hash(), PainterControllerValue(s, {a}, nullptr, a).hash());
}

}  // namespace
