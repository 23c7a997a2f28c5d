#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/models/board_column_model.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/board_tab.h"
#include "vorta/widgets/board_body.h"
#include "vorta/widgets/board_card_delegate.h"
#include "vorta/widgets/board_column_view.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using brenk::ProcessingStatus;
using testsupport::waitUntil;

namespace {

// A missing column gives an empty list, so a comparison fails with readable ids instead of a
// crash.
QStringList boardCardIds(BoardColumnView* column) {
  QStringList out;
  if (!column) return out;
  for (const auto& card : column->model()->cards()) out << card->id;
  return out;
}

class BoardTabTest : public vortatest::TaskViewTest {
 protected:
  void TearDown() override {
    // A test may install a handler that writes into its own local list, so the handler is removed
    // before the rest is torn down.
    brenk::setEscapedExceptionHandler(nullptr);
    TaskViewTest::TearDown();
  }
  // Issues have to be stored before this call, because the tab starts loading here. It returns
  // once the board exists; until then board() is null. The sign-in happens on the first call
  // alone, so a test can open the tab repeatedly.
  BoardTab* open(int width = 1900, int height = 800) {
    if (!signedIn_) signIn(kAnn);
    signedIn_ = true;
    tab_ = new BoardTab(container(), navigation_.navigation(), QStringLiteral("p1"), window_.get());
    tab_->setGeometry(0, 0, width, height);
    showWindow(width, height);
    tab_->show();
    EXPECT_TRUE(waitUntil([&] { return tab_->board() != nullptr; })) << tab_->bodyState().toStdString();
    return tab_;
  }
  BoardBody* board() { return tab_->board(); }
  // Gives null when there is no board yet or the board has no column of that title, so callers
  // have to check before using it.
  BoardColumnView* column(const char* title) {
    BoardBody* body = board();
    return body ? body->column(QString::fromLatin1(title)) : nullptr;
  }
  // Returns the very record that the board holds. A status put back after a refusal can therefore
  // be read from it later.
  std::shared_ptr<brenk::LineItem> card(const char* id) {
    return board() ? issueIn(board()->issues(), id) : nullptr;
  }
  static std::shared_ptr<brenk::LineItem> issueIn(const IssueRecords& issues, const char* id) {
    for (const auto& issue : issues) {
      if (issue->id == QLatin1String(id)) return issue;
    }
    return nullptr;
  }
  bool columnHolds(const char* title, const char* id) { return boardCardIds(column(title)).contains(QLatin1String(id)); }
  std::vector<Json> updates(const char* id) { return bodies("PUT", std::string("/go-api/pm/projects/p1/issues/") + id); }
  // A card dragged over a column and, when `drop`, let go there; tells whether the column took it.
  bool dragOnto(const char* title, const char* id, bool drop,
                const std::function<void(BoardColumnView*)>& whileHovering = {}) {
    // A missing column reports false, just as a refused card does.
    BoardColumnView* target = column(title);
    if (!target) return false;
    QMimeData mime;
    // No real drag is started. The events are sent straight to the column, and the card's id is
    // all the drag data carries.
    mime.setData(QString::fromLatin1(kIssueMimeType), QByteArray(id));
    QDragEnterEvent enter(QPoint(40, 60), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The column decides on entry, and sendEvent returns after the event was handled, so the
    // answer can be read at once. A refused card gets no drop event.
    if (!enter.isAccepted()) return false;
    EXPECT_TRUE(target->isHovered());
    // Runs between entry and release, the one stretch in which the column counts as hovered.
    if (whileHovering) whileHovering(target);
    if (drop) {
      QDropEvent release(QPointF(40, 60), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &release);
    } else {
      // Leaving ends the hover in place of a drop, so the column never receives the card.
      QDragLeaveEvent leave;
      QApplication::sendEvent(target, &leave);
    }
    EXPECT_FALSE(target->isHovered());
    return true;
  }
  // Clicks a zone of a card as laid out by its column's delegate.
  void clickCard(const char* title, const char* id, QRect BoardCardLayout::*zone) {
    // `zone` picks one rectangle of the card layout, such as the pill, the assignees or the name,
    // so one helper can click any of them.
    BoardColumnView* view = column(title);
    ASSERT_TRUE(view);
    // The cards are drawn by a delegate and are not widgets, so the place to click has to be
    // worked out: first the card's rectangle in the list, then the zone inside it. An empty
    // rectangle means the card is not in this column.
    const QRect row = view->list()->cardRect(QString::fromLatin1(id));
    ASSERT_FALSE(row.isEmpty()) << id;
    const QRect box = view->delegate()->cardLayout(row, *card(id)).*zone;
    // The click goes to the viewport, which is the widget that receives a list's mouse events.
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, box.center());
  }
  template <typename W>
  W* waitShown(const QString& name) {
    W* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      // Pending deletions are carried out first, so a closed picker that is still waiting for
      // deletion is not found in place of the new one.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      found = window_->findChild<W*>(name);
      return found && found->isVisible();
    })) << name.toStdString();
    // After a timeout the test has already failed, and the pointer may be null.
    return found;
  }
  // Waits until the widget is deleted; a hidden one still counts as present.
  void waitGone(const QString& name) {
    EXPECT_TRUE(waitUntil([&] {
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !window_->findChild<QWidget*>(name);
    })) << name.toStdString();
  }

  vortatest::FakeNavigation navigation_;
  BoardTab* tab_ = nullptr;
  // Survives a change of tab, so a second open() does not sign in again.
  bool signedIn_ = false;
};

TEST_F(BoardTabTest, CardsStandInTheirColumnsAndADropWritesTheColumnsFirstStatus) {
  // Several statuses share a column: EXPIRED stands in "Backlog", and QUEUED stands with
  // IN_PROGRESS in "In Progress".
  putIssue("p1", "expired", {{"status", "EXPIRED"}});
  putIssue("p1", "queued", {{"status", "QUEUED"}});
  putIssue("p1", "submitted", {{"status", "SUBMITTED"}});
  putIssue("p1", "doing", {{"status", "IN_PROGRESS"}});
  putIssue("p1", "doing2", {{"status", "IN_PROGRESS"}});
  putIssue("p1", "today", {{"status", "TODAY_ACTIVE"}});
  // An epic is a container and gets no card, so seven stored issues make six items.
  putIssue("p1", "epic", {{"lineItemType", "EPIC"}});
  open();
  EXPECT_EQ(boardCardIds(column("Backlog")), (QStringList{"expired"}));
  EXPECT_EQ(boardCardIds(column("In Progress")), (QStringList{"queued", "doing", "doing2"}));
  EXPECT_EQ(board()->countText(), QStringLiteral("6 items"));
  EXPECT_EQ(column("In Progress")->countText(), QStringLiteral("3"));
  EXPECT_EQ(statusPillLabel(card("today")->status), QStringLiteral("Today"));
  // The drag image is the card at 264 px.
  BoardCardList* list = column("In Progress")->list();
  EXPECT_EQ(list->dragPixmap(*card("doing")).deviceIndependentSize().width(), 264.0);

  // A card is refused by its own column: a QUEUED card never becomes IN_PROGRESS by a drop.
  EXPECT_FALSE(dragOnto("In Progress", "queued", true));
  // SUBMITTED already belongs to "Review", so dropping it there would only swap one status of that
  // column for another.
  EXPECT_FALSE(dragOnto("Review", "submitted", true));
  // Hovering without a drop writes nothing; the tint fades in and out again.
  EXPECT_TRUE(dragOnto("Done", "doing", false, [&](BoardColumnView* done) {
    EXPECT_TRUE(waitUntil([&] { return done->hoverLevel() == 1.0; })) << done->hoverLevel();
  }));
  // The level fades over time, so the end value has to be waited for.
  EXPECT_TRUE(waitUntil([&] { return column("Done")->hoverLevel() == 0.0; }));
  EXPECT_TRUE(updates("doing").empty());

  struct Drop {
    const char* id;
    const char* column;
    const char* written;
  };
  // `written` is the one status that a drop on the column stores, even where the column shows
  // several. "Backlog" takes the EXPIRED card that it already displays and writes BACKLOG, so
  // standing in a column is not by itself a reason for refusal.
  for (const Drop& d : {Drop{"doing", "Review", "UNDER_REVIEW"}, Drop{"submitted", "Done", "SUCCEEDED"},
                        Drop{"doing2", "Closed", "CANCELLED"}, Drop{"expired", "Backlog", "BACKLOG"},
                        Drop{"queued", "Today", "TODAY_ACTIVE"}}) {
    ASSERT_TRUE(dragOnto(d.column, d.id, true)) << d.id;
    // Each write is awaited before the next drag. The update has to hold the status and nothing
    // else.
    ASSERT_TRUE(waitUntil([&] { return !updates(d.id).empty(); })) << d.id;
    EXPECT_EQ(updates(d.id).front(), (Json{{"set", {{"status", d.written}}}})) << d.id;
  }
  // The board rebuilds from the answers: the reviewed card is in "Review"; the closed ones left
  // the board with the default status filter.
  ASSERT_TRUE(waitUntil([&] { return columnHolds("Review", "doing") && !columnHolds("Closed", "doing2"); }));
  EXPECT_TRUE(columnHolds("Today", "queued"));
  EXPECT_FALSE(columnHolds("Done", "submitted"));
  EXPECT_TRUE(column("Closed")->showsEmptyText());
}

TEST_F(BoardTabTest, ARefusedDropPutsTheCardBackAndSaysWhy) {
  putIssue("p1", "doing", {{"status", "IN_PROGRESS"}});
  open();
  // Fetched before the drop, so the same record can be watched through the move and its return.
  const auto issue = card("doing");
  standin().injectStatus("PUT", "/go-api/pm/projects/p1/issues/doing", 500, R"({"message":"store down"})", -1);
  ASSERT_TRUE(dragOnto("Review", "doing", true));
  // The card moves at once and comes back once the service refused.
  EXPECT_TRUE(columnHolds("Review", "doing"));
  // Both parts are needed: the request shows that the write was tried, and the status shows that
  // its refusal has been handled.
  ASSERT_TRUE(waitUntil([&] { return !updates("doing").empty() && issue->status == ProcessingStatus::inProgress; }));
  EXPECT_EQ(updates("doing").front(), (Json{{"set", {{"status", "UNDER_REVIEW"}}}}));
  EXPECT_TRUE(columnHolds("In Progress", "doing"));
  EXPECT_FALSE(columnHolds("Review", "doing"));
  const QString text = SnackBarHost::of(window_.get())->text();
  // The message has a fixed beginning followed by the reason, and for a 500 that reason includes
  // "Server error".
  EXPECT_TRUE(text.startsWith(QStringLiteral("Failed to move task: "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Server error"))) << text.toStdString();
}

// The four container types get no cards, yet the columns stay, each with its empty text and a
// count of 0.
TEST_F(BoardTabTest, AProjectOfContainersShowsSixEmptyColumns) {
  int n = 0;
  for (const char* type : {"SPRINT", "EPIC", "STORY", "FEATURE"}) {
    putIssue("p1", "c" + std::to_string(n++), {{"lineItemType", type}});
  }
  open();
  EXPECT_EQ(board()->countText(), QStringLiteral("0 items"));
  ASSERT_EQ(board()->columns().size(), 6);
  for (BoardColumnView* view : board()->columns()) {
    EXPECT_TRUE(view->showsEmptyText()) << view->column().title.toStdString();
    EXPECT_EQ(view->countText(), QStringLiteral("0"));
  }
}

TEST_F(BoardTabTest, PillAndAssigneeWritesSendOnlyChangesAndPutTheOldValuesBackOnARefusal) {
  putIssue("p1", "doing", {{"status", "IN_PROGRESS"}});
  open();
  std::vector<QString> escaped;
  // The picker writes are not awaited by the test, so their failures arrive here. The length of
  // the list tells when a refusal has been handled.
  brenk::setEscapedExceptionHandler([&](std::exception_ptr failure) { escaped.push_back(brenk::errorText(failure)); });
  const auto issue = card("doing");

  // The present status again: nothing is written.
  clickCard("In Progress", "doing", &BoardCardLayout::pill);
  // The row for the present status closes the picker like any other choice. That it sent nothing
  // is proved further down, where the first real change is the single update.
  QTest::mouseClick(waitShown<PickerRow>(QStringLiteral("status_option_IN_PROGRESS")), Qt::LeftButton);
  waitGone(QStringLiteral("status_option_IN_PROGRESS"));

  // A refused status write: the old status comes back and the card stays where it was.
  standin().injectStatus("PUT", "/go-api/pm/projects/p1/issues/doing", 400, R"({"message":"refused"})");
  clickCard("In Progress", "doing", &BoardCardLayout::pill);
  QTest::mouseClick(waitShown<PickerRow>(QStringLiteral("status_option_TODAY_ACTIVE")), Qt::LeftButton);
  // Waits for the failure, not for the request. The request alone could be seen before the old
  // status is back.
  ASSERT_TRUE(waitUntil([&] { return escaped.size() == 1; }));
  ASSERT_EQ(updates("doing").size(), 1u);
  EXPECT_EQ(updates("doing").front(), (Json{{"set", {{"status", "TODAY_ACTIVE"}}}}));
  EXPECT_EQ(issue->status, std::optional<ProcessingStatus>(ProcessingStatus::inProgress));
  EXPECT_TRUE(columnHolds("In Progress", "doing"));
  EXPECT_FALSE(columnHolds("Today", "doing"));

  // A refused assignee change: Ann is put back.
  standin().injectStatus("PUT", "/go-api/pm/projects/p1/issues/doing", 400, R"({"message":"refused"})");
  clickCard("In Progress", "doing", &BoardCardLayout::assignees);
  // The picker is confirmed with nobody chosen, which takes away Ann, the one assignee that
  // putIssue set.
  QTest::mouseClick(waitShown<QPushButton>(QStringLiteral("user_picker_clear")), Qt::LeftButton);
  QTest::mouseClick(waitShown<QPushButton>(QStringLiteral("user_picker_done")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return escaped.size() == 2; }));
  ASSERT_EQ(updates("doing").size(), 2u);
  // Taking away the last assignee is sent as a "remove" part.
  EXPECT_TRUE(updates("doing").back().contains("remove")) << updates("doing").back().dump();
  ASSERT_EQ(issue->assignedUser.size(), 1);
  EXPECT_EQ(issue->assignedUser.front()->id, QStringLiteral("ann"));
}

TEST_F(BoardTabTest, GroupsCollapsePerColumnAndATapOnACardOpensTheIssue) {
  // Builds epic > feature > story with the cards "done" and "doing" below the story, and a
  // separate sprint that holds "loose". The cards lie several levels deep, so grouping has to
  // climb through their parents.
  putIssue("p1", "epic", {{"lineItemType", "EPIC"}, {"name", "Roof"}});
  putIssue("p1", "feature", {{"lineItemType", "FEATURE"}, {"parentLineItem", {{"id", "epic"}}}});
  putIssue("p1", "story", {{"lineItemType", "STORY"}, {"parentLineItem", {{"id", "feature"}}}});
  putIssue("p1", "done", {{"status", "APPROVED"}, {"parentLineItem", {{"id", "story"}}}});
  putIssue("p1", "doing", {{"status", "IN_PROGRESS"}, {"parentLineItem", {{"id", "story"}}}});
  putIssue("p1", "sprint", {{"lineItemType", "SPRINT"}});
  putIssue("p1", "loose", {{"status", "IN_PROGRESS"}, {"parentLineItem", {{"id", "sprint"}}}});
  open();
  auto* modes = board()->findChild<brenk::SegmentedButton*>(QStringLiteral("board_group_mode"));
  ASSERT_TRUE(modes);
  QTest::mouseClick(modes->findChildren<QPushButton*>().at(1), Qt::LeftButton);  // "× Epic"
  ASSERT_EQ(board()->mode(), BoardGroupMode::statusByEpic);
  const auto headers = [&](const char* title) {
    QStringList out;
    // Headers and cards share one flat list of rows. The added "+" marks a folded group, so one
    // comparison covers order and folding.
    for (const BoardColumnRow& row : column(title)->model()->rows()) {
      if (row.kind == BoardColumnRow::Kind::groupHeader) out << row.groupKey + (row.collapsed ? "+" : "");
    }
    return out;
  };
  // "doing" is grouped under the feature, the level above its story, although an epic stands over
  // both. "loose" has only a sprint above it and lands in the "none" group.
  EXPECT_EQ(headers("In Progress"), (QStringList{"anc_In Progress_feature", "anc_In Progress_none"}));
  // A tap on the "Done" group's header folds it there only.
  BoardCardList* done = column("Done")->list();
  // Row 0 of the column is the group's header.
  QTest::mouseClick(done->viewport(), Qt::LeftButton, {}, done->visualRect(column("Done")->model()->index(0)).center());
  // The column's title is part of the group key, which is what lets the same feature be folded in
  // "Done" and stay open in "In Progress".
  EXPECT_EQ(headers("Done"), (QStringList{"anc_Done_feature+"}));
  // Folding hides the card but does not change the count.
  EXPECT_EQ(column("Done")->countText(), QStringLiteral("1"));
  EXPECT_EQ(headers("In Progress"), (QStringList{"anc_In Progress_feature", "anc_In Progress_none"}));
  // A new list keeps the folds; a mode change opens every group again.
  brenk::spawn(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
  // The refresh makes a new board object. Comparing pointers tells when it has arrived, and the
  // fold has to be carried over to it.
  BoardBody* before = board();
  ASSERT_TRUE(waitUntil([&] { return board() != before; }));
  EXPECT_EQ(headers("Done"), (QStringList{"anc_Done_feature+"}));
  board()->setMode(BoardGroupMode::statusBySprint);
  // By sprint the roles swap: "loose" gets the sprint's group, and "doing" has no sprint above it.
  EXPECT_EQ(headers("In Progress"), (QStringList{"anc_In Progress_sprint", "anc_In Progress_none"}));
  board()->setMode(BoardGroupMode::statusByEpic);
  // Going to another mode and back has opened the folded group.
  EXPECT_EQ(headers("Done"), (QStringList{"anc_Done_feature"}));

  // The zone clicked is the name; the pill and the assignees open pickers instead.
  clickCard("In Progress", "loose", &BoardCardLayout::name);
  EXPECT_EQ(navigation_.moves, (QStringList{"/projects/p1/issues/loose"}));
}

TEST_F(BoardTabTest, AListArrivingDuringADragWaitsForTheDragsEnd) {
  putIssue("p1", "doing", {{"status", "IN_PROGRESS"}});
  open();
  BoardBody* during = board();
  // The address of the first record serves as a mark of the old list. The board on show still
  // holds that record, so a new record cannot get the same address.
  const brenk::LineItem* shown = during->issues().front().get();
  // Reads the list held by the provider, not the one on the board. It gives null while there is no
  // list or the list is empty.
  const auto heldRecord = [&] {
    const IssueList* list = container().read(issueProvider(QStringLiteral("p1"))).valueOrNull();
    return list && !list->isEmpty() ? list->front().get() : nullptr;
  };
  // A card held in a drag (let go when the test ends, whatever happens).
  struct HeldDrag {
    // Each begin() needs its matching end(), because the tracker is shared by the whole program.
    // The destructor covers an assertion that leaves the test early.
    HeldDrag() { BoardDragTracker::instance().begin(); }
    ~HeldDrag() { release(); }
    void release() {
      // The exchange lets release() run twice, once in the test and once from the destructor, with
      // a single end().
      if (std::exchange(held, false)) BoardDragTracker::instance().end();
    }
    bool held = true;
  } drag;
  brenk::spawn(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
  ASSERT_TRUE(waitUntil([&] { return heldRecord() && heldRecord() != shown; }));
  // The new list is in the holder; the board the drag started from stays until the drag ends.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Pending deletions were carried out just before, so this also shows that the board was not put
  // aside for deletion.
  EXPECT_EQ(board(), during);
  drag.release();
  EXPECT_TRUE(waitUntil([&] { return board() != during; }));
}

// The project's issues loading again (a write elsewhere invalidated them) keep the board's
// filters: the filtered view stays and its search still applies to the new list.
TEST_F(BoardTabTest, AReloadOfTheIssuesKeepsTheFilteredViewAndItsSearch) {
  // Both issues have the same status, so the search text alone separates them.
  putIssue("p1", "gutter", {{"name", "Fix the gutter"}, {"status", "TODAY_ACTIVE"}});
  putIssue("p1", "fence", {{"name", "Paint the fence"}, {"status", "TODAY_ACTIVE"}});
  open();
  FilteredIssuesView* filtered = tab_->filteredView();
  ASSERT_TRUE(filtered);
  filtered->setSearch(QStringLiteral("gutter"));
  ASSERT_EQ(filtered->filteredIssues().size(), 1);
  // Counted before the invalidation, so the new request can be told from the first load.
  const std::size_t gets = requests("GET", "/go-api/pm/projects/p1/issues").size();
  container().invalidate(issueProvider(QStringLiteral("p1")));
  // All three conditions are needed: the old list is settled and on show right after the
  // invalidation, so without the rise in requests the wait could end too early.
  ASSERT_TRUE(waitUntil([&] {
    return requests("GET", "/go-api/pm/projects/p1/issues").size() > gets &&
           !container().read(issueProvider(QStringLiteral("p1"))).isLoading() && tab_->bodyState() == QLatin1String("board");
  })) << tab_->bodyState().toStdString();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The same pointer means that the view was kept, not rebuilt with a copied filter.
  EXPECT_EQ(tab_->filteredView(), filtered);
  EXPECT_TRUE(filtered->isVisible());
  EXPECT_EQ(filtered->filter().search, QStringLiteral("gutter"));
  EXPECT_EQ(filtered->filteredIssues().size(), 1);
}

TEST_F(BoardTabTest, TheProjectScreenTabIsTheBoardAndAScopedOneShowsWhatItIsGiven) {
  installBoardTab();
  // The store holds "a" while the context supplies "given", so the card on the board tells which
  // source was used.
  putIssue("p1", "a");
  signIn(kAnn);
  auto leaf = std::make_shared<brenk::LineItem>(QStringLiteral("given"));
  leaf->lineItemType = QStringLiteral("TASK");
  leaf->status = ProcessingStatus::todayActive;
  ProjectTabContext context;
  context.container = &container();
  context.projectId = QStringLiteral("p1");
  context.scopedIssues = IssueRecords{leaf};
  auto* scoped = qobject_cast<BoardTab*>(projectTabFactory(QStringLiteral("tab_board"))(context, window_.get()));
  ASSERT_TRUE(scoped);
  // There is no wait here: a scoped board has its issues from the start and has to exist as soon
  // as the tab is made.
  ASSERT_TRUE(scoped->board());
  EXPECT_EQ(boardCardIds(scoped->board()->column(QStringLiteral("Today"))), (QStringList{"given"}));
  EXPECT_TRUE(requests("GET", "/go-api/pm/projects/p1/issues").empty()) << "a scoped board loads nothing";
  // The factory table is global, so the entry is taken out again for the tests that follow.
  setProjectTabFactory(QStringLiteral("tab_board"), {});
}

TEST_F(BoardTabTest, AFailedLoadSaysSo) {
  standin().injectStatus("GET", "/go-api/pm/projects/p1/issues", 500, R"({"message":"down"})", -1);
  signIn(kAnn);
  // The tab is made directly because open() waits for a board and would fail the test when the
  // load fails.
  tab_ = new BoardTab(container(), navigation_.navigation(), QStringLiteral("p1"), window_.get());
  ASSERT_TRUE(waitUntil([&] { return tab_->bodyState() == QLatin1String("error"); }));
  EXPECT_TRUE(tab_->errorText().startsWith(QStringLiteral("Failed to load board: "))) << tab_->errorText().toStdString();
}

TEST_F(BoardTabTest, ScreenshotsOfTheFlatAndEpicBoards) {
  putIssue("p1", "e1", {{"lineItemType", "EPIC"}, {"name", "Roof replacement"}});
  putIssue("p1", "e2", {{"lineItemType", "EPIC"}, {"name", "Water damage repairs in the kitchen and laundry"}});
  putIssue("p1", "f1", {{"lineItemType", "FEATURE"}, {"name", "Gutters"}, {"parentLineItem", {{"id", "e1"}}}});
  // Uses the global clock, so the due dates keep their distance from the "now" that the
  // application sees.
  const auto day = [](int offset) {
    return brenk::Clock::global().now().addSeconds(static_cast<qint64>(offset) * 86400).toUtc().toIso8601().toStdString();
  };
  struct Card {
    const char* id;
    const char* name;
    const char* type;
    const char* status;
    const char* parent;
    int due;  // days from now; 99: none
  };
  // The cards vary in parent, type, due date and name length, so the pictures show long text,
  // overdue and missing dates, and a card without a group.
  for (const Card& c : {Card{"t1", "Strip old tiles", "TASK", "BACKLOG", "e1", 3},
                        Card{"t2", "Order replacement gutter brackets and downpipes for the north side", "TASK",
                             "NOT_STARTED", "f1", 99},
                        Card{"t3", "Moisture readings", "TASK", "TODAY_ACTIVE", "e2", 0},
                        Card{"t4", "Dry out the subfloor", "TASK", "IN_PROGRESS", "e2", -2},
                        Card{"t5", "Leak at the skylight", "BUG", "QUEUED", "f1", 8},
                        Card{"t6", "Insurer walkthrough", "TASK", "UNDER_REVIEW", nullptr, 5},
                        Card{"t7", "Quote for cabinets", "TASK", "APPROVED", "e2", 40},
                        Card{"t8", "Old flashing report", "TASK", "ERRORED", "e1", 99}}) {
    Json extra{{"name", c.name}, {"lineItemType", c.type}, {"status", c.status}};
    if (c.parent) extra["parentLineItem"] = {{"id", c.parent}};
    if (c.due != 99) extra["timeEnd"] = day(c.due);
    // QByteArray compares the characters; comparing the bare pointers would compare addresses.
    // This card gets two assignees in place of the default one.
    if (QByteArray(c.id) == "t4") {
      extra["assignedUser"] = Json::array({{{"id", "ann"}, {"firstName", "Ann"}, {"lastName", "Lee"}},
                                           {{"id", "bob"}, {"firstName", "Bob"}, {"lastName", "Stone"}}});
    }
    putIssue("p1", c.id, extra);
  }
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    // The theme is set before the tab is made, so the tab is built with it.
    vortatest::applyTheme(brightness);
    open(1820, 720);
    const QString suffix = QString::fromLatin1(vortatest::brightnessName(brightness));
    vortatest::saveShot(window_.get(), QStringLiteral("board_status_") + suffix);
    board()->setMode(BoardGroupMode::statusByEpic);
    vortatest::saveShot(window_.get(), QStringLiteral("board_epic_") + suffix);
    // Eleven issues are stored; without the two epics and the feature, eight cards remain.
    EXPECT_EQ(board()->countText(), QStringLiteral("8 items"));
    // The tab is deleted before the next theme, so the window does not hold two tabs at once.
    // Clearing the pointer keeps the helpers from reaching the deleted one.
    delete tab_;
    tab_ = nullptr;
  }
}

}  // namespace
