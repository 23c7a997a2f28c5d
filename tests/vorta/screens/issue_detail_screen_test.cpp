#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/bodies/task_detail_body.h"
#include "vorta/screens/issue_detail/dependencies_section.h"
#include "vorta/screens/issue_detail/issue_detail_body.h"
#include "vorta/screens/issue_detail/issue_detail_parts.h"
#include "vorta/screens/issue_detail/sprint_overview_tab.h"
#include "vorta/screens/issue_detail_screen.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/issue_metadata.h"
#include "vorta/utils/user_initials.h"
#include "vorta/widgets/markdown_editor.h"
#include "vorta/widgets/quick_add_subtask_row.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

// The stored form of a description is the visible text, a newline, then this block. The editor
// shows the text without the block, and a save has to put the block back unchanged, so the tests
// compare whole strings and a reordered key would fail them.
const char* kBlock = "<!-- vorta-meta\n{\"severity\":\"HIGH\",\"environment\":\"Site\"}\nvorta-meta -->";

// Screens are children of window_, so a test may delete one early to act out leaving the page, or
// leave it for TearDown. Screens that are not deleted share the window's column.
class IssueDetailScreenTest : public testsupport::VortaHolderTest {
 protected:
  // The light theme is set again for each test because PagesInBothBrightnesses ends with the dark
  // one applied. The layout has no margins, so a lone screen gets the window's full width; the
  // breakpoint test relies on this when it compares body width with window width.
  void SetUp() override {
    VortaHolderTest::SetUp();
    vortatest::applyTheme(Brightness::light);
    putProject("p1");
    signIn(kAnn);
    window_ = std::make_unique<QWidget>();
    window_->resize(1280, 800);
    column_ = new QVBoxLayout(window_.get());
    column_->setContentsMargins(0, 0, 0, 0);
  }
  // The window goes first, so the screens are destroyed while the container they were built with
  // still exists. Widgets handed to deleteLater are then removed at once instead of lingering into
  // the next test.
  void TearDown() override {
    window_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VortaHolderTest::TearDown();
  }
  // Returns once the issue has loaded and the screen has built a view for it, so it does not suit
  // an id that fails to load. The short autosave interval keeps saving tests quick; a test that
  // must rule the timer out passes an hour instead. The check is an EXPECT because a function that
  // returns a value cannot use ASSERT.
  IssueDetailScreen* open(const std::string& id, std::chrono::milliseconds autosave = std::chrono::milliseconds(30)) {
    auto* screen = new IssueDetailScreen(container(), navigation_.navigation(), QStringLiteral("p1"),
                                         QString::fromStdString(id), window_.get(), autosave);
    column_->addWidget(screen);
    window_->show();
    EXPECT_TRUE(waitUntil([&] { return screen->issueView() != nullptr; }));
    QApplication::processEvents();
    return screen;
  }
  // Null when the screen shows another kind of view, as a sprint does with its SprintOverviewTab.
  IssueDetailBody* bodyOf(IssueDetailScreen* screen) { return qobject_cast<IssueDetailBody*>(screen->issueView()); }
  std::vector<Json> updates(const std::string& id) { return bodies("PUT", "/go-api/pm/issues/" + id); }
  // Reads what the backend holds now, not what was sent, so a test can tell that a write was
  // applied. No value means that the issue or its description key is missing.
  std::optional<QString> storedDescription(const std::string& id) {
    const auto doc = standin().store().get("line-items", id);
    if (!doc || !doc->contains("description")) return std::nullopt;
    return QString::fromStdString((*doc)["description"].get<std::string>());
  }
  // The cursor is moved to the end first, so the typed keys are appended: "Old text" and " and
  // more" give "Old text and more". The keys pass through the editor like a user's, which is what
  // starts the autosave. A failed ASSERT here leaves this helper but not the calling test.
  void typeInDescription(TaskDetailBody* task, const QString& text) {
    task->startEditing();
    ASSERT_TRUE(task->editor());
    task->editor()->editingArea()->moveCursor(QTextCursor::End);
    QTest::keyClicks(task->editor()->editingArea(), text);
  }
  // Pending deletions run before the search, so a dialog or row that was just closed is not found
  // again. The search goes by existence, not visibility: a hidden widget counts as well. Without a
  // name, the first child of type W is returned.
  template <typename W>
  W* shown(const QString& name = QString()) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return window_->findChild<W*>(name);
  }

  // Declared before window_, so it is destroyed after it: the screens in the window hold
  // navigation taken from here.
  vortatest::FakeNavigation navigation_;
  std::unique_ptr<QWidget> window_;
  // Owned by window_, so it must not be used once TearDown has reset the window.
  QVBoxLayout* column_ = nullptr;
};

TEST_F(IssueDetailScreenTest, AutosaveWritesOnceWithTheStoredBlock) {
  putIssue("p1", "t1", {{"description", std::string("Old text\n") + kBlock}});
  IssueDetailScreen* screen = open("t1");
  TaskDetailBody* task = bodyOf(screen)->taskBody();
  // The block is stripped for display; only the text before it reaches the input.
  EXPECT_EQ(task->descriptionInput()->text(), QStringLiteral("Old text"));
  typeInDescription(task, QStringLiteral(" and more"));
  ASSERT_TRUE(waitUntil([&] { return updates("t1").size() == 1u; }));
  const QString expected = QStringLiteral("Old text and more\n") + QString::fromLatin1(kBlock);
  EXPECT_EQ(updates("t1")[0], (Json{{"set", {{"description", expected.toStdString()}}}}));
  // The reply reaches the page; nothing more is written.
  ASSERT_TRUE(waitUntil([&] { return task->issue()->description == expected; }));
  // Gives a second save the chance to show itself. If the reply were taken for new typing, the
  // timer would be running again or another PUT would be counted.
  QApplication::processEvents();
  EXPECT_FALSE(task->autosaveTimer().isActive());
  EXPECT_EQ(updates("t1").size(), 1u);
  EXPECT_TRUE(task->isEditing()) << "autosave keeps the editor open";
}

TEST_F(IssueDetailScreenTest, TypingDuringASaveLeadsToOneFollowUpWithTheLatestText) {
  putIssue("p1", "t1", {{"description", std::string("Start\n") + kBlock}});
  IssueDetailScreen* screen = open("t1");
  TaskDetailBody* task = bodyOf(screen)->taskBody();
  // The first PUT is kept unanswered, so the typing that follows happens while a save is in
  // flight.
  standin().injectFault(standin::FaultKind::Hold, "PUT", "/go-api/pm/issues/t1", 1);
  typeInDescription(task, QStringLiteral(" one"));
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  QTest::keyClicks(task->editor()->editingArea(), QStringLiteral(" two"));
  // Waiting for the timer to run out after each piece of typing makes two further autosaves fall
  // due while the first is still held. They must merge into one request after the release, which
  // gives two PUTs in total, not three.
  ASSERT_TRUE(waitUntil([&] { return !task->autosaveTimer().isActive(); }));
  QTest::keyClicks(task->editor()->editingArea(), QStringLiteral(" three"));
  ASSERT_TRUE(waitUntil([&] { return !task->autosaveTimer().isActive(); }));
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return updates("t1").size() == 2u; }));
  // The last write has to carry all that was typed. The store is polled because a request can be
  // counted before its change is visible there.
  ASSERT_TRUE(waitUntil([&] { return storedDescription("t1") == QStringLiteral("Start one two three\n") + kBlock; }));
  QApplication::processEvents();
  EXPECT_EQ(updates("t1").size(), 2u);
}

TEST_F(IssueDetailScreenTest, LeavingTheIssueBeforeTheAutosaveStillSaves) {
  putIssue("p1", "t1", {{"description", "Draft"}});
  // With an hour's interval the timer cannot fire during the test, so the PUT expected below can
  // come only from the screen being destroyed with unsaved text.
  IssueDetailScreen* screen = open("t1", std::chrono::hours(1));
  typeInDescription(bodyOf(screen)->taskBody(), QStringLiteral(" kept"));
  EXPECT_TRUE(updates("t1").empty());
  delete screen;
  ASSERT_TRUE(waitUntil([&] { return updates("t1").size() == 1u; }));
  // The stored text had no block, and the save still adds one, with an empty object.
  EXPECT_EQ(updates("t1")[0]["set"]["description"], "Draft kept\n<!-- vorta-meta\n{}\nvorta-meta -->");
}

TEST_F(IssueDetailScreenTest, ReseedsAndBlankOnlyChangesWriteNothing) {
  putIssue("p1", "t1", {{"description", std::string("Same\n") + kBlock}});
  IssueDetailScreen* screen = open("t1", std::chrono::hours(1));
  TaskDetailBody* task = bodyOf(screen)->taskBody();
  // Replaces the stored issue behind the page's back; the refresh then brings the new text into an
  // input nobody has typed in.
  putIssue("p1", "t1", {{"description", std::string("Changed elsewhere\n") + kBlock}});
  run(container().notifier(issueDetailProvider(QStringLiteral("t1"))).refresh());
  ASSERT_TRUE(waitUntil([&] { return task->descriptionInput()->text() == QStringLiteral("Changed elsewhere"); }));
  // The hour's interval makes this check conclusive: a timer started by the reseed could not have
  // run out yet.
  EXPECT_FALSE(task->autosaveTimer().isActive()) << "a reseed is no typing";

  // From here the save function is called directly, with the edited text and the stored
  // description it is compared with. The notifier is passed as a QPointer, so that a save can find
  // it already gone, as the last call does.
  auto state = std::make_shared<DescriptionSaveState>();
  QPointer<IssueDetailNotifier> notifier(&container().notifier(issueDetailProvider(QStringLiteral("t1"))));
  // Compared with "Changed elsewhere", this text differs only in the blanks around it, so it
  // counts as unchanged and no request goes out.
  run(saveDescriptionIfDirty(state, notifier, QStringLiteral("  Changed elsewhere \n"), task->issue()->description));
  EXPECT_TRUE(updates("t1").empty());
  // An emptied text keeps a block that holds fields; with no field left it removes the description.
  run(saveDescriptionIfDirty(state, notifier, QString(), task->issue()->description));
  ASSERT_EQ(updates("t1").size(), 1u);
  // With no text left the block stands alone, without the newline that otherwise separates the
  // two.
  EXPECT_EQ(updates("t1")[0], (Json{{"set", {{"description", kBlock}}}}));
  // The stored text is given here as a literal without a block, so nothing is worth keeping. The
  // field is then named under "remove" beside an empty "set", instead of being set to an empty
  // string.
  run(saveDescriptionIfDirty(state, notifier, QString(), QStringLiteral("Plain only")));
  ASSERT_EQ(updates("t1").size(), 2u);
  EXPECT_EQ(updates("t1")[1], (Json{{"set", Json::object()}, {"remove", {{"description", true}}}}));
  run(saveDescriptionIfDirty(state, QPointer<IssueDetailNotifier>(), QStringLiteral("x"), std::nullopt));
  EXPECT_EQ(updates("t1").size(), 2u) << "no notifier: nothing written";
}

TEST_F(IssueDetailScreenTest, DependenciesAreAddedAndRemovedOneByOne) {
  putIssue("p1", "a", {{"name", "Frame walls"}});
  putIssue("p1", "b", {{"name", "Pour slab"}});
  // An issue without a type must still be offered as a candidate.
  putIssue("p1", "c", {{"name", "Order timber"}, {"lineItemType", nullptr}});
  // The picker draws its candidates from the project's list, so the list is loaded and known to
  // hold all three issues before the page opens.
  watch(issueProvider(QStringLiteral("p1")));
  ASSERT_EQ(dataOf(issueProvider(QStringLiteral("p1"))).size(), 3u);
  IssueDetailScreen* screen = open("a");
  EXPECT_TRUE(shown<QWidget>(QStringLiteral("no_dependencies")));
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("add_dependency")), Qt::LeftButton);
  ASSERT_TRUE(shown<DependencyPickerDialog>());
  EXPECT_FALSE(shown<QWidget>(QStringLiteral("dep_candidate_a"))) << "not itself";
  ASSERT_TRUE(shown<QWidget>(QStringLiteral("dep_candidate_c")));
  vortatest::saveShot(window_.get(), QStringLiteral("add_dependency_dialog"));
  QTest::mouseClick(shown<QWidget>(QStringLiteral("dep_candidate_b")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return updates("a").size() == 1u; }));
  // Only the new link is sent. The backend adds it to those it has, so the update that later sends
  // c alone leaves b linked too.
  EXPECT_EQ(updates("a")[0], (Json{{"set", {{"dependencyLineItems", Json::array({{{"id", "b"}}})}}}}));
  ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("dependency_row_b")) != nullptr; }));
  EXPECT_EQ(bodyOf(screen)->issue()->dependencyLineItems.size(), 1u) << "appended once";
  // The add ends by reloading the issue; its answer must be in before the next change, or it
  // would put back the list from before that change.
  ASSERT_TRUE(waitUntil([&] { return !container().read(issueDetailProvider(QStringLiteral("a"))).isLoading(); }));

  // The picker now offers only c; once c is linked too, nothing is left.
  run(container().notifier(issueDetailProvider(QStringLiteral("a"))).updateField(Json{{"dependencyLineItems", Json::array({{{"id", "c"}}})}}));
  ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("dependency_row_c")) != nullptr; }));
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("add_dependency")), Qt::LeftButton);
  ASSERT_TRUE(shown<QWidget>(QStringLiteral("no_dependency_candidates")));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("no_dependency_candidates"))->text(), QStringLiteral("No other tasks available."));
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("dependency_picker_cancel")), Qt::LeftButton);

  // Counted afresh, so the check below does not depend on how many updates the adds took.
  const std::size_t before = updates("a").size();
  QTest::mouseClick(shown<QToolButton>(QStringLiteral("remove_dependency_b")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return updates("a").size() == before + 1; }));
  // A link is taken away by naming its id under "remove", which leaves the rest of the list alone;
  // sending a shortened list under "set" would add and not replace.
  EXPECT_EQ(updates("a").back(),
            (Json{{"set", Json::object()}, {"remove", {{"dependencyLineItems", Json::array({{{"id", "b"}}})}}}}));
  ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("dependency_row_b")) == nullptr; }));
  EXPECT_TRUE(shown<QWidget>(QStringLiteral("dependency_row_c"))) << "the other link stays";
}

TEST_F(IssueDetailScreenTest, AFailedAddShowsItsErrorAndKeepsTheList) {
  putIssue("p1", "a", {{"name", "Frame walls"}});
  putIssue("p1", "b", {{"name", "Pour slab"}});
  // Nothing else shows the project's list: the page loads it for the candidates.
  IssueDetailScreen* screen = open("a");
  // Without this wait the picker could open before there is a candidate to click.
  ASSERT_TRUE(waitUntil([&] { return container().read(issueProvider(QStringLiteral("p1"))).hasValue(); }));
  // The error is returned to repeated attempts too, so a retry cannot turn the failure into a
  // success.
  standin().injectStatus("PUT", "/go-api/pm/issues/a", 500, R"({"message":"boom"})", -1);
  QTest::mouseClick(shown<QPushButton>(QStringLiteral("add_dependency")), Qt::LeftButton);
  QTest::mouseClick(shown<QWidget>(QStringLiteral("dep_candidate_b")), Qt::LeftButton);
  SnackBarHost* host = SnackBarHost::of(window_.get());
  // Only the start of the message is compared; what follows depends on the error.
  ASSERT_TRUE(waitUntil([&] { return host && host->text().startsWith(QStringLiteral("Failed to add dependency: ")); }))
      << (host ? host->text().toStdString() : "no bar") << " / " << updates("a").size();
  EXPECT_EQ(host->fill(), brenk::themeFor(window_.get()).colorScheme.errorContainer);
  // Neither the held issue nor the page may keep a link that the backend refused.
  EXPECT_TRUE(bodyOf(screen)->issue()->dependencyLineItems.isEmpty());
  EXPECT_TRUE(shown<QWidget>(QStringLiteral("no_dependencies")));
}

TEST_F(IssueDetailScreenTest, LayoutSwitchesAtNineHundredSixtyAndPresentPicksSendNothing) {
  putIssue("p1", "t1", {{"status", "IN_PROGRESS"}, {"timeEstimated", 5400.0}});
  IssueDetailScreen* screen = open("t1");
  IssueDetailBody* body = bodyOf(screen);
  // One pixel below the breakpoint the sidebar is hidden and the inline metadata takes its place;
  // at 960 they swap. The width is waited for because the layout passes a resize on through
  // events.
  window_->resize(959, 800);
  ASSERT_TRUE(waitUntil([&] { return body->width() == 959; }));
  EXPECT_FALSE(body->isWide());
  EXPECT_TRUE(body->sidebar()->isHidden());
  EXPECT_FALSE(body->inlineMeta()->isHidden());
  window_->resize(960, 800);
  ASSERT_TRUE(waitUntil([&] { return body->width() == 960; }));
  EXPECT_TRUE(body->isWide());
  EXPECT_FALSE(body->sidebar()->isHidden());
  EXPECT_TRUE(body->inlineMeta()->isHidden());
  // 5400 seconds / 3600 = 1.5 hours.
  EXPECT_EQ(body->sidebar()->findChild<QLabel*>(QStringLiteral("estimated_hours"))->text(), QStringLiteral("1.5h"));

  // Picking the present status or type writes nothing.
  QTest::mouseClick(body->sidebar()->findChild<QWidget*>(QStringLiteral("issue_status_badge")), Qt::LeftButton);
  ASSERT_TRUE(shown<QWidget>(QStringLiteral("status_option_IN_PROGRESS")));
  QTest::mouseClick(shown<QWidget>(QStringLiteral("status_option_IN_PROGRESS")), Qt::LeftButton);
  QTest::mouseClick(body->sidebar()->findChild<QWidget*>(QStringLiteral("issue_type_pill")), Qt::LeftButton);
  ASSERT_TRUE(shown<QWidget>(QStringLiteral("type_picker_option_TASK")));
  QTest::mouseClick(shown<QWidget>(QStringLiteral("type_picker_option_TASK")), Qt::LeftButton);
  // The picker has to close, which shows that the click was handled; the empty list of updates
  // then means that picking TASK again was treated as no change.
  ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("type_picker")); }));
  EXPECT_TRUE(updates("t1").empty());
  // Another status is written.
  QTest::mouseClick(body->sidebar()->findChild<QWidget*>(QStringLiteral("issue_status_badge")), Qt::LeftButton);
  QTest::mouseClick(shown<QWidget>(QStringLiteral("status_option_SUCCEEDED")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return updates("t1").size() == 1u; }));
  EXPECT_EQ(updates("t1")[0], (Json{{"set", {{"status", "SUCCEEDED"}}}}));
}

TEST_F(IssueDetailScreenTest, SprintGoalAndDescriptionKeepTheOtherBlockFields) {
  // Two fields in the block, so that clearing one shows whether the other survives.
  const std::string block = "<!-- vorta-meta\n{\"sprintGoal\":\"Dry roof\",\"epicGoal\":\"Keep\"}\nvorta-meta -->";
  putIssue("p1", "s1", {{"lineItemType", "SPRINT"}, {"name", "Sprint 1"}, {"description", "Plan\n" + block}});
  IssueDetailScreen* screen = open("s1");
  // A sprint without children gets this view; with children it gets the overview, as the next test
  // shows.
  EXPECT_EQ(screen->view(), IssueDetailScreen::View::sprintLeaf);
  auto* tab = qobject_cast<SprintOverviewTab*>(screen->issueView());
  ASSERT_TRUE(tab);
  // Clearing the goal drops its key from the block, while the text "Plan" and epicGoal stay.
  tab->goalSection()->startEditing();
  tab->goalSection()->input()->setText(QString());
  tab->goalSection()->saveNow();
  ASSERT_TRUE(waitUntil([&] { return updates("s1").size() == 1u; }));
  EXPECT_EQ(updates("s1")[0]["set"]["description"], "Plan\n<!-- vorta-meta\n{\"epicGoal\":\"Keep\"}\nvorta-meta -->");
  // The first save must be finished here, since the next one has to build on the block it left.
  // Started from the older copy, it would bring "Dry roof" back.
  ASSERT_TRUE(waitUntil([&] { return !tab->goalSection()->isEditing(); }));

  tab->descriptionSection()->startEditing();
  // Text of blanks counts as empty, so the block is left alone without a leading newline.
  tab->descriptionSection()->input()->setText(QStringLiteral("   "));
  tab->descriptionSection()->saveNow();
  ASSERT_TRUE(waitUntil([&] { return updates("s1").size() == 2u; }));
  EXPECT_EQ(updates("s1")[1]["set"]["description"], "<!-- vorta-meta\n{\"epicGoal\":\"Keep\"}\nvorta-meta -->");
}

TEST_F(IssueDetailScreenTest, ScreenChoosesItsViewByTypeAndChildren) {
  // Two chains: sprint, epic, story, task, sub in one, and story2, task2, sub2 in the other. The
  // second has no epic or sprint, so its breadcrumb stops at the story.
  putIssue("p1", "sprint", {{"lineItemType", "SPRINT"}});
  putIssue("p1", "epic", {{"lineItemType", "EPIC"}, {"parentLineItem", {{"id", "sprint"}}}});
  putIssue("p1", "story", {{"lineItemType", "STORY"}, {"parentLineItem", {{"id", "epic"}}}});
  putIssue("p1", "task", {{"lineItemType", "TASK"}, {"parentLineItem", {{"id", "story"}}}});
  putIssue("p1", "sub", {{"lineItemType", "TASK"}, {"parentLineItem", {{"id", "task"}}}});
  putIssue("p1", "story2", {{"lineItemType", "STORY"}});
  putIssue("p1", "task2", {{"lineItemType", "TASK"}, {"parentLineItem", {{"id", "story2"}}}});
  putIssue("p1", "sub2", {{"lineItemType", "TASK"}, {"parentLineItem", {{"id", "task2"}}}});
  IssueDetailScreen* sprint = open("sprint");
  EXPECT_EQ(sprint->view(), IssueDetailScreen::View::overview);
  EXPECT_TRUE(qobject_cast<SprintOverviewTab*>(sprint->issueView()));
  IssueDetailScreen* epic = open("epic");
  EXPECT_EQ(epic->view(), IssueDetailScreen::View::overview);
  EXPECT_TRUE(bodyOf(epic));
  // The type is the same as its parent's, but without children it gets the plain body.
  IssueDetailScreen* leaf = open("sub");
  EXPECT_EQ(leaf->view(), IssueDetailScreen::View::body);
  // The sub-task's breadcrumb: the story only (its task parent is skipped).
  const auto ancestors = breadcrumbAncestors(*bodyOf(open("sub2"))->issue());
  ASSERT_EQ(ancestors.size(), 1);
  EXPECT_EQ(ancestors[0]->id, QStringLiteral("story2"));
  EXPECT_TRUE(breadcrumbAncestors(*bodyOf(open("story2"))->issue()).isEmpty()) << "top level";
  // Ancestors run from the top down, ending with the direct parent.
  const auto chain = breadcrumbAncestors(*bodyOf(open("task"))->issue());
  QStringList ids;
  for (const auto& a : chain) ids << a->id;
  EXPECT_EQ(ids, (QStringList{"sprint", "epic", "story"}));

  // Built by hand because open() waits for an issue view, which an unknown id never gets.
  IssueDetailScreen* missing = new IssueDetailScreen(container(), navigation_.navigation(), QStringLiteral("p1"),
                                                     QStringLiteral("nope"), window_.get());
  ASSERT_TRUE(waitUntil([&] { return missing->view() == IssueDetailScreen::View::error; }));
  EXPECT_TRUE(missing->findChild<QPushButton*>(QStringLiteral("issue_retry")));
}

TEST_F(IssueDetailScreenTest, ChildrenCountAndSubtaskControlsFollowTheType) {
  putIssue("p1", "t1", {{"name", "Parent task"}});
  // Succeeded and approved children count as done, the one in progress does not: 2 of 3.
  putIssue("p1", "k1", {{"status", "SUCCEEDED"}, {"parentLineItem", {{"id", "t1"}}}});
  putIssue("p1", "k2", {{"status", "APPROVED"}, {"parentLineItem", {{"id", "t1"}}}});
  putIssue("p1", "k3", {{"status", "IN_PROGRESS"}, {"parentLineItem", {{"id", "t1"}}}});
  putIssue("p1", "m1", {{"lineItemType", nullptr}});
  IssueDetailScreen* task = open("t1");
  EXPECT_EQ(task->view(), IssueDetailScreen::View::overview) << "an issue with children";
  TaskDetailBody* body = bodyOf(task)->taskBody();
  EXPECT_EQ(body->findChild<QLabel*>(QStringLiteral("children_count"))->text(), QStringLiteral("2 / 3"));
  EXPECT_TRUE(body->findChild<QPushButton*>(QStringLiteral("add_subtask")));
  EXPECT_TRUE(body->findChild<QuickAddSubtaskRow*>());
  delete task;
  // An issue without a type gets no way to add sub-tasks and no count, just the empty notice.
  TaskDetailBody* untyped = bodyOf(open("m1"))->taskBody();
  EXPECT_FALSE(untyped->findChild<QPushButton*>(QStringLiteral("add_subtask")));
  EXPECT_FALSE(untyped->findChild<QuickAddSubtaskRow*>());
  EXPECT_FALSE(untyped->findChild<QLabel*>(QStringLiteral("children_count")));
  EXPECT_TRUE(untyped->findChild<QWidget*>(QStringLiteral("sub_issues_empty")));
}

TEST_F(IssueDetailScreenTest, PagesInBothBrightnesses) {
  addServiceUser("rep", "rep@example.test", Json{{"firstName", "Rita"}, {"lastName", "Ng"}});
  // One day before the test clock's time, so the unfinished bug that is due then is overdue.
  const std::string yesterday = clock_->now().addSeconds(-86400).toUtc().toIso8601().toStdString();
  putIssue("p1", "story", {{"lineItemType", "STORY"}, {"name", "Replace damaged roof tiles"}});
  putIssue("p1", "task", {{"name", "Order matching terracotta tiles"}, {"parentLineItem", {{"id", "story"}}},
                          {"description", "Match the **terracotta** profile.\n\n- Take a sample\n- Order 400"},
                          {"timeSpent", 3599.6}, {"timeEstimated", 10800.0}, {"createdBy", {{"id", "rep"}}},
                          {"createdAt", "2025-03-07T09:00:00.000Z"}, {"updatedAt", clock_->now().toUtc().toIso8601().toStdString()},
                          {"priority", "HIGH"}, {"status", "IN_PROGRESS"}, {"dependencyLineItems", Json::array({{{"id", "bug"}}})}});
  putIssue("p1", "bug", {{"lineItemType", "BUG"}, {"name", "Leak returns after rain"}, {"timeEnd", yesterday},
                         {"status", "UNDER_REVIEW"}});
  putIssue("p1", "sprint", {{"lineItemType", "SPRINT"}, {"name", "Sprint 14"},
                            {"description", "Two weeks on the roof.\n<!-- vorta-meta\n{\"sprintGoal\":\"Roof watertight\"}\nvorta-meta -->"}});
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    // Applied before the screens open, so each is built and pictured in the current theme.
    vortatest::applyTheme(brightness);
    const QString mode = QString::fromLatin1(vortatest::brightnessName(brightness));
    for (const int width : {1280, 800}) {
      window_->resize(width, 800);
      IssueDetailScreen* task = open("task");
      ASSERT_TRUE(waitUntil([&] { return bodyOf(task)->width() == width; }));
      EXPECT_EQ(bodyOf(task)->isWide(), width >= 960);
      vortatest::saveShot(window_.get(), QStringLiteral("issue_task_%1_%2").arg(width).arg(mode));
      // A screen left behind would share the column with the next one and appear in its picture.
      delete task;
    }
    // The loop above ended at 800, below the breakpoint; the bug's due date is looked up in the
    // sidebar, which needs the wide layout.
    window_->resize(1280, 800);
    IssueDetailScreen* bug = open("bug");
    auto* due = bodyOf(bug)->sidebar()->findChild<QWidget*>(QStringLiteral("sidebar_row_due"));
    ASSERT_TRUE(due);
    // The colour is taken from the theme in force, so in both rounds the overdue date must use
    // that theme's error colour.
    EXPECT_TRUE(due->findChild<QLabel*>(QStringLiteral("date_cell_text"))->styleSheet().contains(
        brenk::cssColor(brenk::themeFor(window_.get()).colorScheme.error)));
    vortatest::saveShot(window_.get(), QStringLiteral("issue_bug_overdue_%1").arg(mode));
    delete bug;
    IssueDetailScreen* sprint = open("sprint");
    EXPECT_EQ(sprint->view(), IssueDetailScreen::View::sprintLeaf);
    vortatest::saveShot(window_.get(), QStringLiteral("issue_sprint_%1").arg(mode));
    delete sprint;
  }
}

TEST(IssueDetailText, InitialsHoursAndAges) {
  // Without a name the first letter of the email is used in upper case; without either, a question
  // mark stands in.
  brenk::User z{QStringLiteral("u1")};
  z.email = QStringLiteral("zoe@example.test");
  EXPECT_EQ(userInitials(z), QStringLiteral("Z"));
  EXPECT_EQ(userInitials(brenk::User{QStringLiteral("u2")}), QStringLiteral("?"));
  EXPECT_EQ(formatHours(5400), QStringLiteral("1.5h"));
  EXPECT_EQ(formatHours(0), QStringLiteral("0.0h"));

  const testsupport::FakeClock clock(DateTime::fromParts(2025, 3, 14, 12, 0, 0, 0, 0, true));
  const DateTime now = clock.now();
  // Each age is rounded down to its unit: 86340 seconds are 23 hours 59 minutes and show as "23h
  // ago", 601200 are just under seven days and show as "6d ago". From 604800, exactly seven days,
  // the date is shown day first: 14 March less a week is 07/03/2025. A time 30 seconds ahead, as
  // from a clock that runs fast, counts as "just now".
  const std::pair<qint64, const char*> ages[] = {{59, "just now"},     {60, "1m ago"},          {3600, "1h ago"},
                                                 {86340, "23h ago"},   {86400, "1d ago"},       {601200, "6d ago"},
                                                 {604800, "07/03/2025"}, {-30, "just now"}};
  for (const auto& [seconds, text] : ages) {
    EXPECT_EQ(formatRelativeAge(now.addSeconds(-seconds), clock), QString::fromLatin1(text)) << seconds;
  }
}

}  // namespace
