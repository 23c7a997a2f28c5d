/*
 * Puts issue cards in a window, works them as a user would and checks three things: the layout,
 * the requests sent and the shared issue record. A test stores an issue, signs in, shows the
 * window and then loads the record through the provider; the card needs that order, since it is
 * built around the loaded record. Edits go through a popover picker, change the record and send a
 * PUT, whose body the tests read back. The theme tests switch brightness under a living card and
 * compare what it paints.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "brenk_common/utils/clock.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/date_range_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/timer_controls.h"
#include "vorta/utils/issue_metadata.h"

using namespace vorta;
using brenk::Json;
using brenk::ProcessingStatus;
using testsupport::waitUntil;

namespace {

class IssueCardTest : public vortatest::TaskViewTest {
 protected:
  // Watches the provider and returns the record it holds, not a copy. Tests keep this pointer and
  // read it after an edit to see what the card did to the record. An unknown id gives a null
  // pointer.
  std::shared_ptr<brenk::LineItem> loaded(const char* id) {
    watch(issueProvider(QStringLiteral("p1")));
    for (const auto& issue : dataOf(issueProvider(QStringLiteral("p1")))) {
      if (issue->id == QLatin1String(id)) return issue;
    }
    return nullptr;
  }
  // The window owns the card, so a test that makes several deletes each one before the next. No
  // layout manages it: its width is exactly the one asked for, and heightFor supplies the height
  // that goes with that width and depth.
  IssueCard* card(std::shared_ptr<brenk::LineItem> issue, int width, int depth = 0) {
    auto* out = new IssueCard(TaskViewEnv{&container(), {}}, std::move(issue), QStringLiteral("p1"), depth, false, false, {},
                              window_.get());
    out->setGeometry(0, 0, width, IssueCard::heightFor(width, depth));
    out->show();
    QApplication::processEvents();
    return out;
  }
  // The bodies of the PUT requests made so far for this issue, oldest first. The list keeps
  // growing within a test, so a second edit shows as a size of 2.
  std::vector<Json> updates(const char* id) { return bodies("PUT", std::string("/go-api/pm/projects/p1/issues/") + id); }
  // Clicks the picker row once the popover shows it.
  void choose(const QString& rowName) {
    PickerRow* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      // processEvents does not deliver deferred deletes by itself. Without this call the row of an
      // earlier popover, already on its way out, could be found under the same name.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      row = window_->findChild<PickerRow*>(rowName);
      return row && row->isVisible();
    }));
    QTest::mouseClick(row, Qt::LeftButton);
    // The popover is gone once its choice is taken.
    ASSERT_TRUE(waitUntil([&] {
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // Waiting for the row to go lets a test open the same picker again at once, without clicking
      // a row of the old popover. The row pointer above must not be used from here on.
      return !window_->findChild<PickerRow*>(rowName);
    }));
  }
};

TEST_F(IssueCardTest, LayoutFollowsTheWidthInsideThePadding) {
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow(1400, 700);
  const auto issue = loaded("t");
  struct Case {
    int inner;
    bool wide, updatedInRow;
  };
  // The limits apply to the width inside the padding, 28 pixels less than the card at depth 0. A
  // card of 587 leaves 559 and is narrow, while 588 leaves 560 and is wide; the updated time joins
  // the main row from 1200 inside.
  for (const Case& c : {Case{559, false, false}, Case{560, true, false}, Case{1199, true, false}, Case{1200, true, true}}) {
    IssueCard* shown = card(issue, c.inner + 28);
    EXPECT_EQ(shown->isWide(), c.wide) << c.inner;
    EXPECT_EQ(shown->updatedAtInMainRow(), c.updatedInRow) << c.inner;
    delete shown;
  }
  IssueCard* deep = card(issue, 900, 2);
  EXPECT_EQ(IssueCard::leftPadding(2), 48);
  // One guide line for each of the two levels above, 16 pixels apart and both inside the 48 pixels
  // of left padding.
  EXPECT_EQ(deep->guideXs(), (QList<int>{24, 40}));
  delete deep;
  // A task shows its timer in the wide form; a story its progress.
  IssueCard* task = card(issue, 900);
  EXPECT_TRUE(task->findChild<TimerControls*>());
  EXPECT_FALSE(task->findChild<ProgressChip*>());
  vortatest::saveShot(task, QStringLiteral("issue_card_wide_light"));
}

TEST_F(IssueCardTest, TheDescriptionPreviewShowsTheMarkdownsWordsWithoutItsMarkersOrItsBlock) {
  IssueMetadata meta;
  meta.sprintGoal = QStringLiteral("Dry roof by Friday");
  // embed stores the metadata inside the description text itself, so the preview has to remove
  // that block as well as the markdown signs. The blank line and dash of the list come out as a
  // bullet between the two sentences.
  const QString description = meta.embed(QStringLiteral("Replace the **terracotta** tiles\n\n- check the `ridge` caps"));
  putIssue("p1", "t", {{"description", description.toStdString()}});
  signIn(kAnn);
  showWindow(1400, 700);
  IssueCard* shown = card(loaded("t"), 900);
  auto* preview = shown->findChild<QLabel*>(QStringLiteral("issue_description"));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->text(), QStringLiteral("Replace the terracotta tiles • check the ridge caps"));
  vortatest::saveShot(shown, QStringLiteral("issue_card_markdown_description_light"));
}

TEST_F(IssueCardTest, ANarrowWideRowLeavesTheNameAReadableShareAndKeepsTheDatesAndStatus) {
  // A long name, both dates, a creator and two assignees make every part of the row compete for
  // width.
  putIssue("p1", "t",
           {{"name", "Replace the kitchen cornice along the north wall"},
            {"status", "IN_PROGRESS"},
            {"priority", "HIGH"},
            {"timeStart", "2026-12-28T09:00:00Z"},
            {"timeEnd", "2027-01-01T09:00:00Z"},
            {"createdBy", {{"id", "bob"}, {"firstName", "Bob"}, {"lastName", "Stone"}}},
            {"assignedUser", Json::array({{{"id", "ann"}, {"firstName", "Ann"}, {"lastName", "Lee"}},
                                          {{"id", "bob"}, {"firstName", "Bob"}, {"lastName", "Stone"}}})}});
  signIn(kAnn);
  showWindow(1400, 700);
  const auto issue = loaded("t");
  vortatest::applyTheme(brenk::Brightness::dark);
  // isVisibleTo asks whether the part would show if the card did, so a part the card has hidden
  // counts as absent, and so does one it never made.
  const auto shownIn = [](QWidget* card, const char* name) {
    auto* part = card->findChild<QWidget*>(QString::fromLatin1(name));
    return part && part->isVisibleTo(card);
  };
  // Widths of the card from the narrowest wide row up: the name always keeps its share, and
  // at 1280 every part is in the row.
  for (const int width : {588, 640, 700, 900, 1280}) {
    IssueCard* shown = card(issue, width);
    ASSERT_TRUE(shown->isWide()) << width;
    auto* name = shown->findChild<QLabel*>(QStringLiteral("issue_name"));
    ASSERT_TRUE(name);
    EXPECT_GE(name->width(), IssueCard::kReadableNameWidth) << width;
    EXPECT_TRUE(shownIn(shown, "issue_dates_t")) << width;
    EXPECT_TRUE(shownIn(shown, "issue_status_t")) << width;
    if (width == 640) vortatest::saveShot(shown, QStringLiteral("issue_card_640_dark"));
    if (width == 1280) {
      for (const char* part : {"issue_priority_t", "issue_creator_t", "issue_assignees_t", "issue_timer_slot_t", "postpone_t"}) {
        EXPECT_TRUE(shownIn(shown, part)) << part;
      }
    }
    delete shown;
  }
}

TEST_F(IssueCardTest, PriorityEditsSendOnlyRealChanges) {
  putIssue("p1", "t", {{"priority", "HIGH"}});
  signIn(kAnn);
  showWindow(1000, 400);
  const auto issue = loaded("t");
  IssueCard* shown = card(issue, 900);
  // Picks the value the issue already has. Nothing may be sent for it, which the count of one
  // request further down confirms.
  shown->pickPriority(shown);
  choose(QStringLiteral("priority_option_HIGH"));
  // Gives a wrongly sent request a chance to go out before the real change is made.
  QApplication::processEvents();
  shown->pickPriority(shown);
  choose(QStringLiteral("priority_option_clear"));
  ASSERT_TRUE(waitUntil([&] { return !updates("t").empty(); }));
  ASSERT_EQ(updates("t").size(), 1u);
  // Clearing a priority names the old value under "remove" and leaves "set" as an empty object, so
  // the body tells removal apart from setting a blank.
  EXPECT_EQ(updates("t").front(), (Json{{"set", Json::object()}, {"remove", {{"priority", "HIGH"}}}}));
  EXPECT_FALSE(issue->priority);
}

TEST_F(IssueCardTest, AFailedStatusWritePutsTheOldStatusBack) {
  putIssue("p1", "t", {{"status", "BACKLOG"}});
  signIn(kAnn);
  showWindow(1000, 400);
  const auto issue = loaded("t");
  IssueCard* shown = card(issue, 900);
  // The refusal meets the first PUT; the second pick further down goes through without any reset.
  standin().injectStatus("PUT", "/go-api/pm/projects/p1/issues/t", 400, R"({"message":"refused"})");
  shown->pickStatus(shown);
  choose(QStringLiteral("status_option_IN_PROGRESS"));
  // The status is backlog before the pick too, so that test alone would pass at once. Requiring a
  // recorded request first makes the wait end on the status being put back.
  ASSERT_TRUE(waitUntil([&] { return !updates("t").empty() && issue->status == ProcessingStatus::backlog; }));
  EXPECT_EQ(updates("t").front(), (Json{{"set", {{"status", "IN_PROGRESS"}}}}));
  // A write that goes through keeps the new status.
  shown->pickStatus(shown);
  choose(QStringLiteral("status_option_TODAY_ACTIVE"));
  // The refused request is still in the list, so the accepted one makes two.
  ASSERT_TRUE(waitUntil([&] { return updates("t").size() == 2; }));
  EXPECT_EQ(issue->status, std::optional<ProcessingStatus>(ProcessingStatus::todayActive));
}

TEST_F(IssueCardTest, PostponeSendsTheNewDueDate) {
  const auto now = brenk::Clock::global().now();
  // Today comes from the application's clock, in local time, so the test counts days from the same
  // moment as the rest of the program.
  const QDate today = now.toLocal().toQDateTime().date();
  const auto day = [](QDate d) { return brenk::DateTime::fromParts(d.year(), d.month(), d.day()); };
  // The issue is three days overdue, which separates two ways of counting: seven days from today
  // gives today + 7, seven from the old due date would give today + 4. The test expects the
  // former.
  putIssue("p1", "t", {{"timeEnd", day(today.addDays(-3)).toUtc().toIso8601().toStdString()},
                       {"timeStart", day(today.addDays(-5)).toUtc().toIso8601().toStdString()}});
  signIn(kAnn);
  showWindow(1000, 400);
  const auto issue = loaded("t");
  IssueCard* shown = card(issue, 900);
  const QString before = shown->findChild<DateRangeChip*>()->label();
  shown->findChild<PostponeMenuButton*>()->postpone(7);
  ASSERT_TRUE(waitUntil([&] { return !updates("t").empty(); }));
  // The card shows the new dates at once.
  ASSERT_TRUE(waitUntil([&] {
    // The chip is looked up again on every poll, so the check also holds if the card replaces the
    // chip when its dates change.
    auto* chip = shown->findChild<DateRangeChip*>();
    return chip && chip->label() != before;
  }));
  // Just the due date is sent. The start, five days back, does not move along and is absent from
  // the body.
  EXPECT_EQ(updates("t").front(), (Json{{"set", {{"timeEnd", day(today.addDays(7)).toUtc().toIso8601().toStdString()}}}}));
  // The same instant whether the record still holds the date as picked or already the service's answer.
  ASSERT_TRUE(issue->timeEnd);
  EXPECT_EQ(issue->timeEnd->toUtc().toIso8601(), day(today.addDays(7)).toUtc().toIso8601());
}

// A card made in the light theme draws its glyphs (postpone, add subtask, the updated-at mark,
// the chevron) in the dark theme's colours after a live switch, not in the light theme's dark ink.
TEST_F(IssueCardTest, GlyphsTakeTheNewThemesColoursAfterALiveSwitch) {
  if (brenk::iconFontFamily().isEmpty()) GTEST_SKIP() << "the icon font is not installed";
  putIssue("p1", "t");
  signIn(kAnn);
  showWindow(1000, 400);
  // Built directly because card() passes false and an empty callback, while this test passes true
  // and a callable one, then requires the add-subtask button and the chevron to exist.
  auto* shown = new IssueCard(TaskViewEnv{&container(), {}}, loaded("t"), QStringLiteral("p1"), 0, true, false,
                              [] {}, window_.get());
  shown->setGeometry(0, 0, 900, IssueCard::heightFor(900, 0));
  shown->show();
  QApplication::processEvents();
  auto* postpone = shown->findChild<PostponeMenuButton*>(QStringLiteral("postpone_t"));
  auto* addSubtask = shown->findChild<QToolButton*>(QStringLiteral("add_subtask_t"));
  auto* updated = shown->findChild<QWidget*>(QStringLiteral("issue_updated_t"));
  QWidget* chevron = shown->findChild<QWidget*>(QStringLiteral("issue_chevron_t"));
  ASSERT_TRUE(postpone && addSubtask && updated && chevron);
  QLabel* updatedMark = updated->findChildren<QLabel*>().value(0);
  ASSERT_TRUE(updatedMark);
  const auto picture = [](const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); };
  // Renders the expected icon in the theme that is current at the time of the call, so it must be
  // called after applyTheme. Called earlier it would yield the light theme's ink.
  const auto drawn = [&](char16_t glyph, int alpha, int size) {
    return picture(brenk::iconFontIcon(glyph, withAlpha255(brenk::currentTheme().colorScheme.onSurface, alpha), size), size);
  };

  vortatest::applyTheme(brenk::Brightness::dark);
  const QImage darkPostpone = drawn(taskglyphs::snooze, 140, 16);
  const QImage darkAddSubtask = drawn(taskglyphs::addTask, 140, 16);
  const QImage darkUpdated = drawn(taskglyphs::update, 150, 12);
  // Images are compared pixel for pixel, so glyph, size and alpha must agree as well as colour.
  // The wait allows the card to take up the new theme through the event loop.
  EXPECT_TRUE(waitUntil([&] {
    return picture(postpone->icon(), 16) == darkPostpone && picture(addSubtask->icon(), 16) == darkAddSubtask &&
           updatedMark->pixmap().toImage() == darkUpdated;
  }));
  // The chevron is painted in the theme of the moment: light ink on the dark card, not the light
  // theme's dark ink.
  const QImage chevronShown = chevron->grab().toImage();
  int brightest = 0;
  for (int y = 0; y < chevronShown.height(); ++y) {
    for (int x = 0; x < chevronShown.width(); ++x) brightest = std::max(brightest, qGray(chevronShown.pixel(x, y)));
  }
  EXPECT_GT(brightest, 128);
  vortatest::saveShot(shown, QStringLiteral("issue_card_after_switch_dark"));
}

TEST_F(IssueCardTest, AvatarsAndTheStatusPillTakeTheNewThemesColoursAfterALiveSwitch) {
  putIssue("p1", "t",
           {{"createdBy", {{"id", "bob"}, {"firstName", "Bob"}, {"lastName", "Stone"}}},
            {"assignedUser", Json::array({{{"id", "ann"}, {"firstName", "Ann"}, {"lastName", "Lee"}}})}});
  signIn(kAnn);
  showWindow(1000, 400);
  IssueCard* shown = card(loaded("t"), 900);
  QWidget* creator = shown->findChild<QWidget*>(QStringLiteral("issue_creator_t"));
  auto* assignees = shown->findChild<AssigneeAvatarStack*>();
  QWidget* status = shown->findChild<QWidget*>(QStringLiteral("issue_status_t"));
  ASSERT_TRUE(creator && assignees && status);
  // A point inside each circle, left of its initials.
  const auto fillOf = [](QWidget* avatar, QPoint at) { return QColor(avatar->grab().toImage().pixel(at)); };
  // Allows a difference of 2 in each channel, for rounding when colours are blended.
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  // One card goes through both switches, so it must follow the theme into dark and back again, not
  // just show the colours it was made with.
  for (const brenk::Brightness brightness : {brenk::Brightness::dark, brenk::Brightness::light}) {
    SCOPED_TRACE(vortatest::brightnessName(brightness));
    vortatest::applyTheme(brightness);
    const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
    // The pill's dot is drawn in its status colour.
    const QColor statusColor = semanticEntry(shown, statusPillEntry(ProcessingStatus::backlog));
    EXPECT_TRUE(waitUntil([&] {
      return near(fillOf(creator, QPoint(2, 9)), scheme.surfaceContainerHighest) &&
             near(fillOf(assignees, QPoint(3, 11)), scheme.primaryContainer) &&
             near(fillOf(status, QPoint(11, 11)), statusColor);
    })) << fillOf(creator, QPoint(2, 9)).name().toStdString() << " " << fillOf(assignees, QPoint(3, 11)).name().toStdString()
        << " " << fillOf(status, QPoint(11, 11)).name().toStdString() << " " << statusColor.name().toStdString();
  }
  vortatest::saveShot(shown, QStringLiteral("issue_card_avatars_after_switch"));
}

}  // namespace
