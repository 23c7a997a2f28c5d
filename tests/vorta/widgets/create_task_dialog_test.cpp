#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "brenk_common/utils/spawn_for.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/quick_add_subtask_row.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using brenk::LineItemType;
using testsupport::waitUntil;

namespace {

std::shared_ptr<brenk::LineItem> parentOf(const char* id, const char* type) {
  auto parent = std::make_shared<brenk::LineItem>(QString::fromLatin1(id));
  parent->lineItemType = QString::fromLatin1(type);
  return parent;
}

brenk::PickedFile file(const char* name, const char* bytes) {
  brenk::PickedFile out;
  out.name = QString::fromLatin1(name);
  // The bytes are read up to the first NUL, so this suits text only. The size is taken from the
  // stored bytes to keep the two in agreement.
  out.bytes = QByteArray(bytes);
  out.size = out.bytes->size();
  return out;
}

class CreateTaskTest : public vortatest::TaskViewTest {
 protected:
  // Opens the form over the window and returns it; `result` gets what it closes with.
  CreateTaskDialog* open(std::shared_ptr<brenk::LineItem> parent) {
    // Cleared before the form starts, so the end of an earlier form is not taken for the end of
    // this one.
    done_ = false;
    // The error callback drops the exception: a form that ends in one leaves done_ false, and the
    // test's wait on done_ reports it.
    brenk::spawnFor(window_.get(),
                    showCreateTask(window_.get(), container(), std::make_shared<brenk::Assessment>(QStringLiteral("p1")),
                                   std::move(parent)),
                    [this](std::shared_ptr<brenk::LineItem> issue) {
                      result_ = issue;
                      done_ = true;
                    },
                    [](std::exception_ptr) {});
    return find<CreateTaskDialog>();
  }
  std::vector<Json> creates() { return bodies("POST", "/go-api/pm/projects/p1/issues"); }

  // Closing without creating leaves result_ null, just as an open form does, so this flag is what
  // tells the two apart.
  bool done_ = false;
  std::shared_ptr<brenk::LineItem> result_;
};

TEST_F(CreateTaskTest, FromABugTheFormOffersTaskAloneAndAssignsTheSignedInUser) {
  putIssue("p1", "bug-1", {{"lineItemType", "BUG"}});
  signIn(kAnn);
  showWindow();
  CreateTaskDialog* dialog = open(parentOf("bug-1", "BUG"));
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->isPage());
  EXPECT_EQ(dialog->title(), QStringLiteral("Add investigation tasks"));
  // A bug allows a single child type, so there is nothing to choose and a fixed chip takes the
  // place of the dropdown.
  EXPECT_FALSE(dialog->typeDropdown());
  ASSERT_TRUE(dialog->fixedTypeChip());
  EXPECT_EQ(dialog->assigneeText(), QStringLiteral("Ann Lee"));
  // Focus arrives through the event loop after the window is shown, hence the polling.
  EXPECT_TRUE(waitUntil([&] { return dialog->nameField()->hasFocus(); })) << "the name field has the focus on opening";
  vortatest::saveShot(window_.get(), QStringLiteral("create_task_dialog_1000_light"));

  // Blank names create nothing.
  dialog->nameField()->setText(QStringLiteral("   "));
  QTest::keyClick(dialog->nameField(), Qt::Key_Return);
  QApplication::processEvents();
  // An empty request list alone could mean that the request is still on its way; not submitting
  // rules that out.
  EXPECT_FALSE(dialog->isSubmitting());
  EXPECT_TRUE(creates().empty());

  dialog->nameField()->setText(QStringLiteral("  Check the seal  "));
  dialog->setDescription(QStringLiteral("   "));
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done_; }));
  ASSERT_EQ(creates().size(), 1u);
  const Json body = creates().front();
  // The spaces around the name are trimmed, and the blank description is left out of the body
  // instead of being sent as an empty string.
  EXPECT_EQ(body["name"], "Check the seal");
  EXPECT_EQ(body["lineItemType"], "TASK");
  EXPECT_FALSE(body.contains("description"));
  EXPECT_EQ(body["assignedUser"], Json::array({{{"id", "ann"}}}));
  EXPECT_EQ(body["parentLineItem"], (Json{{"id", "bug-1"}}));
  ASSERT_TRUE(result_);
  EXPECT_EQ(result_->name, std::optional<QString>(QStringLiteral("Check the seal")));
}

TEST_F(CreateTaskTest, AfterUnassignTheBodyHasNoAssignee) {
  signIn(kAnn);
  showWindow();
  CreateTaskDialog* dialog = open(nullptr);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title(), QStringLiteral("New task"));
  ASSERT_TRUE(dialog->typeDropdown());
  EXPECT_EQ(dialog->typeDropdown()->count(), 6);
  EXPECT_EQ(dialog->type(), LineItemType::task);
  // Someone is picked explicitly first, so the unassign button is visible and has an assignee to
  // remove.
  dialog->setPickedAssignees({brenk::User(QStringLiteral("ann"))});
  ASSERT_TRUE(dialog->findChild<QToolButton*>(QStringLiteral("create_task_unassign"))->isVisibleTo(dialog));
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("create_task_unassign")), Qt::LeftButton);
  EXPECT_EQ(dialog->assigneeText(), QStringLiteral("Unassigned"));
  dialog->setType(LineItemType::story);
  dialog->nameField()->setText(QStringLiteral("Nobody's story"));
  dialog->submit();
  ASSERT_TRUE(waitUntil([&] { return done_; }));
  ASSERT_EQ(creates().size(), 1u);
  // The key must be absent altogether: after an unassign the form may not fall back to the
  // signed-in user, as it does when nobody touches the assignee.
  EXPECT_FALSE(creates().front().contains("assignedUser"));
  EXPECT_EQ(creates().front()["lineItemType"], "STORY");
}

TEST_F(CreateTaskTest, FilesAreLinkedInOrderAndAFailedLinkIsRetriedAloneOnTheSameIssue) {
  signIn(kAnn);
  openStorage();
  showWindow();
  CreateTaskDialog* dialog = open(nullptr);
  ASSERT_TRUE(dialog);
  dialog->nameField()->setText(QStringLiteral("With files"));
  dialog->addPendingFiles({file("one.txt", "first"), file("two.txt", "second")});
  // The first link waits until the second is set to fail.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/pm/issues/.*/attachments");
  dialog->submit();
  // One held request means the first link has reached the service, so the 400 injected next meets
  // the second link. Without the hold both links could pass before the fault is in place.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  standin().injectStatus("POST", "/go-api/pm/issues/.*/attachments", 400, R"({"message":"link refused"})");
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting(); }));
  // A failed link keeps the form open, and the issue already made stays in createdIssue() for the
  // next submit to use.
  EXPECT_FALSE(done_);
  ASSERT_TRUE(dialog->createdIssue());
  const QString id = dialog->createdIssue()->id;
  const std::string links = "/go-api/pm/issues/" + id.toStdString() + "/attachments";
  // Both links were sent, but only one.txt went through, so the pending list shrinks from two
  // files to one.
  ASSERT_EQ(bodies("POST", links).size(), 2u);
  EXPECT_EQ(bodies("POST", links)[0]["name"], "one.txt");
  EXPECT_EQ(bodies("POST", links)[1]["name"], "two.txt");
  EXPECT_EQ(dialog->pendingFiles().size(), 1);
  EXPECT_TRUE(SnackBarHost::of(window_.get())->text().startsWith(QStringLiteral("Failed to create task: ")));

  dialog->submit();
  ASSERT_TRUE(waitUntil([&] { return done_; }));
  // The retry creates no second issue and sends one more link, making 2 + 1 = 3 link requests in
  // all.
  EXPECT_EQ(creates().size(), 1u);
  ASSERT_EQ(bodies("POST", links).size(), 3u);
  EXPECT_EQ(bodies("POST", links)[2]["name"], "two.txt");
  ASSERT_TRUE(result_);
  EXPECT_EQ(result_->id, id);
  // The closing result carries the file linked in the first attempt as well as the retried one.
  ASSERT_EQ(result_->attachments.size(), 2);
}

TEST_F(CreateTaskTest, ANarrowWindowGetsTheFullWindowPage) {
  signIn(kAnn);
  showWindow(800, 700);
  CreateTaskDialog* dialog = open(parentOf("story-1", "STORY"));
  ASSERT_TRUE(dialog);
  // At 800 pixels the form becomes a page, where the default window size gave a dialog over the
  // window.
  EXPECT_TRUE(dialog->isPage());
  EXPECT_EQ(dialog->title(), QStringLiteral("Add tasks"));
  EXPECT_TRUE(waitUntil([&] { return dialog->nameField()->hasFocus(); })) << "the name field has the focus on opening";
  EXPECT_EQ(dialog->window()->findChild<FullWindowPageHost*>()->geometry(), window_->rect());
  vortatest::saveShot(window_.get(), QStringLiteral("create_task_page_800_light"));
  QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("create_task_close")), Qt::LeftButton);
  // Closing ends the task normally with a null issue, so done_ turns true although nothing was
  // created.
  ASSERT_TRUE(waitUntil([&] { return done_; }));
  EXPECT_FALSE(result_);
  EXPECT_TRUE(creates().empty());
}

TEST_F(CreateTaskTest, DatesLabelReadsTheSetDates) {
  const auto march = brenk::DateTime::fromParts(2031, 3, 5);
  const auto april = brenk::DateTime::fromParts(2031, 4, 9);
  // datesLabel is static and needs no open form. A single date gets a word in front, \"Due\" or
  // \"From\", while two dates are joined by an arrow without either word.
  EXPECT_EQ(CreateTaskDialog::datesLabel(std::nullopt, std::nullopt), QStringLiteral("Set start / due dates"));
  EXPECT_EQ(CreateTaskDialog::datesLabel(std::nullopt, april), QStringLiteral("Due Apr 9, 2031"));
  EXPECT_EQ(CreateTaskDialog::datesLabel(march, std::nullopt), QStringLiteral("From Mar 5, 2031"));
  EXPECT_EQ(CreateTaskDialog::datesLabel(march, april), QStringLiteral("Mar 5, 2031 \u2192 Apr 9, 2031"));
}

class QuickAddTest : public vortatest::TaskViewTest {};

TEST_F(QuickAddTest, TypesHintsAndDatesFollowTheParent) {
  struct Case {
    const char* parentType;
    LineItemType initial;
    int offered;
    bool menuEnabled;
    const char* hint;
  };
  // A bug offers one type, so its menu is disabled; an epic offers four. Both begin with task,
  // which is why the hints are equal.
  for (const Case& c : {Case{"BUG", LineItemType::task, 1, false, "Add a task\u2026"},
                        Case{"EPIC", LineItemType::task, 4, true, "Add a task\u2026"}}) {
    QuickAddSubtaskRow row(container(), parentOf("x", c.parentType), QStringLiteral("p1"));
    EXPECT_EQ(row.type(), c.initial) << c.parentType;
    EXPECT_EQ(row.allowedTypes().size(), c.offered) << c.parentType;
    EXPECT_EQ(row.typeMenuButton()->isEnabled(), c.menuEnabled) << c.parentType;
    EXPECT_EQ(row.nameField()->placeholderText(), QString::fromUtf8(c.hint)) << c.parentType;
  }
  QuickAddSubtaskRow epic(container(), parentOf("e", "EPIC"), QStringLiteral("p1"));
  epic.setType(LineItemType::story);
  EXPECT_EQ(epic.nameField()->placeholderText(), QStringLiteral("Add a story\u2026"));
  EXPECT_EQ(epic.submitButton()->toolTip(), QStringLiteral("Add story"));
  // The start never lies after the due date.
  epic.applyPickedDue(QDate(2031, 5, 10));
  // The date picked last wins and the other follows it. With the due date on 10 May, a start on 20
  // May moves the due date to 20 May; a due date on 2 May then pulls the start back to 2 May.
  epic.applyPickedStart(QDate(2031, 5, 20));
  EXPECT_EQ(epic.dueDate(), std::optional<QDate>(QDate(2031, 5, 20)));
  epic.applyPickedDue(QDate(2031, 5, 2));
  EXPECT_EQ(epic.startDate(), std::optional<QDate>(QDate(2031, 5, 2)));

  // This parent type allows no children, so the row has no name field, and code using nameField()
  // has to expect null.
  QuickAddSubtaskRow estimate(container(), parentOf("m", "MATERIAL"), QStringLiteral("p1"));
  EXPECT_TRUE(estimate.allowedTypes().isEmpty());
  EXPECT_FALSE(estimate.nameField());
}

TEST_F(QuickAddTest, EnterCreatesOneChildAndClearsTheForm) {
  putIssue("p1", "story-1", {{"lineItemType", "STORY"}});
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  auto parent = parentOf("story-1", "STORY");
  window_->show();
  auto* row = new QuickAddSubtaskRow(container(), parent, QStringLiteral("p1"), window_.get());
  row->show();
  row->applyPickedDue(QDate(2031, 6, 3));
  row->nameField()->setText(QStringLiteral("  Seal the edge "));
  QTest::keyClick(row->nameField(), Qt::Key_Return);
  // The second Return comes while the first create may still be running and must not post again,
  // as the count of one below checks.
  QTest::keyClick(row->nameField(), Qt::Key_Return);
  // The new child is added to the parent object shared with the row, so its list is part of the
  // wait.
  ASSERT_TRUE(waitUntil([&] { return !row->isSubmitting() && !parent->childLineItems.isEmpty(); }));
  const auto posted = bodies("POST", "/go-api/pm/projects/p1/issues");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["name"], "Seal the edge");
  EXPECT_EQ(posted[0]["parentLineItem"], (Json{{"id", "story-1"}}));
  // The picked day is sent as the start of that day in local time, converted to UTC.
  EXPECT_EQ(posted[0]["timeEnd"], brenk::DateTime::fromParts(2031, 6, 3).toUtc().toIso8601().toStdString());
  EXPECT_TRUE(row->nameField()->text().isEmpty());
  EXPECT_FALSE(row->dueDate());
  // The parent is fetched after the create; the request may come once the form is already free
  // again, so it is polled.
  EXPECT_TRUE(waitUntil([&] { return sent(std::string("GET"), std::string("/go-api/pm/issues/story-1")) > 0; }));

  // A refused create keeps the text for another try and says why.
  standin().injectStatus("POST", "/go-api/pm/projects/p1/issues", 400, R"({"message":"no"})");
  row->nameField()->setText(QStringLiteral("Again"));
  row->submit();
  // The message is awaited together with the end of the submit, because it is read on the next
  // line.
  ASSERT_TRUE(waitUntil([&] { return !row->isSubmitting() && !SnackBarHost::of(row)->text().isEmpty(); }));
  EXPECT_TRUE(SnackBarHost::of(row)->text().startsWith(QStringLiteral("Failed to create subtask: ")));
  EXPECT_EQ(row->nameField()->text(), QStringLiteral("Again"));
}

TEST_F(QuickAddTest, TheDatePickerIsLimitedAndOpensOnTodayOutsideTheRange) {
  showWindow();
  // The outer optional says whether the picker has closed, the inner one whether a day was chosen.
  // Cancelling fills the outer and leaves the inner empty.
  std::optional<std::optional<QDate>> picked;
  // 1990 lies before the earliest allowed day, 1 January 2000, so the calendar falls back to
  // today.
  brenk::spawnFor(window_.get(), pickCalendarDate(window_.get(), QDate(1990, 1, 1)),
                  [&](std::optional<QDate> day) { picked = day; }, [](std::exception_ptr) {});
  auto* calendar = find<QCalendarWidget>();
  ASSERT_TRUE(calendar);
  EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
  EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
  QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("date_picker_cancel")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
  EXPECT_FALSE(picked->has_value());
}

TEST(ProgressChipTest, TextAndRing) {
  vortatest::applyTheme(brenk::Brightness::light);
  // An empty rollup has nothing to divide, so the chip shows a dash and the ring stays at zero.
  ProgressChip none(IssueRollup{});
  EXPECT_EQ(none.text(), QStringLiteral("\u2014"));
  EXPECT_EQ(none.ringValue(), 0.0);
  // The second number is shown over the first: 1 of 4 gives the text 1/4 and a ring of 0.25.
  ProgressChip quarter(IssueRollup{4, 1, 0});
  EXPECT_EQ(quarter.text(), QStringLiteral("1/4"));
  EXPECT_DOUBLE_EQ(quarter.ringValue(), 0.25);
}

}  // namespace
