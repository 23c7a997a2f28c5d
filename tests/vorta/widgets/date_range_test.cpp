/*
 * Checks how a date range is labelled, coloured, edited and turned into an update payload when
 * days are counted in local time but stored in UTC. The parameterised tests run once per zone,
 * under a clock fixed at 10:00 local time on 15 June 2026. Editor tests open the dialog, pick or
 * clear days through its rows, save, and wait for the result, because it arrives asynchronously.
 * dateRangeUpdatePayload then splits that result into fields to set and fields to remove.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/theme_scope.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/utils/date_range_edit.h"
#include "vorta/widgets/date_range_chip.h"
#include "vorta/widgets/date_range_editor.h"

namespace {

using brenk::DateTime;
using testsupport::waitUntil;
using vorta::DateRangeChip;
using vorta::DateRangeEditorDialog;
using vorta::DateRangeEditResult;

// A local wall-clock time in the zone in force, as the service would store it (UTC).
DateTime local(int y, int m, int d, int hour = 12) { return DateTime::fromParts(y, m, d, hour).toUtc(); }

class DateRangeTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The zone is set before the clock because DateTime::fromParts reads the zone in force. An
  // instant built at 10:00 UTC, for instance, would already be 16 June in Kiritimati (UTC+14), and
  // the cases that count from "today" would shift by a day.
  void SetUp() override {
    zone_ = std::make_unique<testsupport::ScopedTimeZone>(GetParam());
    clock_ = std::make_shared<testsupport::FakeClock>(DateTime::fromParts(2026, 6, 15, 10, 0));
    brenk::Clock::setGlobal(clock_);
    vortatest::applyTheme(brenk::Brightness::light);
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 700);
    column_ = new QVBoxLayout(window_.get());
  }
  void TearDown() override {
    // Widgets go first, and their posted deletions run while the fake clock and the zone still
    // apply; only then are those two withdrawn.
    window_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    brenk::Clock::setGlobal(nullptr);
    zone_.reset();
  }
  template <typename W>
  W* shown() {
    // Without an event loop, processEvents() does not carry out deleteLater() calls. Flushing them
    // here keeps findChild() from returning a dialog that has closed but still awaits deletion.
    // The result is null when no such widget exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return window_->findChild<W*>();
  }
  // Opens the editor and gives its dialog; `result` receives what it completes with.
  DateRangeEditorDialog* openEditor(std::optional<DateTime> start, std::optional<DateTime> end,
                                    std::optional<std::optional<DateRangeEditResult>>& result) {
    window_->show();
    // The outer optional stays empty until the editor completes; the inner one is the value it
    // completed with. The callback writes through a reference, so the caller's variable must
    // outlive the editor's run. Exceptions are dropped, which leaves the outer optional empty.
    brenk::spawnFor(window_.get(), vorta::showDateRangeEditor(window_.get(), start, end),
                    [&result](std::optional<DateRangeEditResult> r) { result = r; }, [](std::exception_ptr) {});
    return shown<DateRangeEditorDialog>();
  }
  // Goes through the real widgets: row, calendar card, OK button. The chosen day must give a text
  // different from the one the row shows, since a changed text is the sign that the pick arrived.
  // A failing ASSERT leaves only this helper, not the calling test.
  void pickInCalendar(vorta::DateRow* row, QDate day) {
    QTest::mouseClick(row->field(), Qt::LeftButton);
    auto* picker = shown<vorta::DayPickerCard>();
    ASSERT_TRUE(picker);
    picker->calendar()->setSelectedDate(day);
    const QString before = row->fieldText();
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    // The pick reaches the editor once the calendar's overlay has completed.
    ASSERT_TRUE(waitUntil([&] { return row->fieldText() != before; }));
  }

  std::unique_ptr<testsupport::ScopedTimeZone> zone_;
  std::shared_ptr<testsupport::FakeClock> clock_;
  std::unique_ptr<QWidget> window_;
  // Owned by window_, so it dangles once TearDown has reset the window.
  QVBoxLayout* column_ = nullptr;
};

TEST_P(DateRangeTest, ChipLabelsFollowTheLocalDays) {
  struct Case {
    std::optional<DateTime> start, end;
    const char* label;
  };
  // Hours 0 and 23 put the UTC value on another day: 5 March 00:00 in Kiritimati is 4 March 10:00
  // UTC, and 12 March 23:00 in Los Angeles is 13 March 06:00 UTC. A year is shown when it differs
  // from the clock's 2026, except in a range within one month, where the 2025 case has none.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Set dates"},
      {local(2026, 3, 5, 0), local(2026, 3, 12, 23), "Mar 5\u201312"},
      {local(2025, 3, 5), local(2025, 3, 12), "Mar 5\u201312"},
      {local(2026, 2, 28, 23), local(2026, 3, 3, 0), "Feb 28 \u2192 Mar 3"},
      {local(2026, 3, 5, 0), std::nullopt, "From Mar 5"},
      {std::nullopt, local(2024, 12, 31, 23), "Due Dec 31, 2024"},
      {local(2025, 12, 30), local(2026, 1, 2), "Dec 30, 2025 \u2192 Jan 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateRangeChip::chipLabel(c.start, c.end), QString::fromUtf8(c.label)) << c.label;
  }
}

TEST_P(DateRangeTest, ChipColourComesFromTheDueDayOnly) {
  const brenk::ThemeData& theme = brenk::themeFor(window_.get());
  struct Case {
    std::optional<DateTime> start, end;
    QColor colour;
    bool emphasised;
  };
  QColor plain = theme.colorScheme.onSurface;
  plain.setAlpha(160);
  // Days are compared, not instants. Due today at 00:00 is ten hours past yet still pending, 23:00
  // yesterday is overdue, and 00:00 tomorrow is plain although only 14 hours away. A start date
  // alone never emphasises the chip.
  const Case cases[] = {
      {std::nullopt, local(2026, 6, 14, 23), theme.colorScheme.error, true},
      {local(2026, 6, 1), local(2026, 6, 15, 0), brenk::semanticColors(theme).statusPending, true},
      {std::nullopt, local(2026, 6, 16, 0), plain, false},
      {std::nullopt, std::nullopt, plain, false},
      {local(2026, 6, 1), std::nullopt, plain, false},
  };
  for (const Case& c : cases) {
    DateRangeChip chip(c.start, c.end, {}, window_.get());
    EXPECT_EQ(chip.foreground(), c.colour) << chip.label().toStdString();
    EXPECT_EQ(chip.isEmphasised(), c.emphasised) << chip.label().toStdString();
    EXPECT_EQ(chip.fillAlpha(), c.emphasised ? 30 : 20);
  }
}

TEST_P(DateRangeTest, APickedDaySendsItsLocalMidnightInUtc) {
  std::optional<std::optional<DateRangeEditResult>> result;
  DateRangeEditorDialog* dialog = openEditor(std::nullopt, local(2025, 3, 20), result);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->startRow()->fieldText(), QStringLiteral("Pick a date"));
  EXPECT_TRUE(dialog->startRow()->clearButton()->isHidden());
  EXPECT_EQ(dialog->endRow()->fieldText(), QStringLiteral("Mar 20, 2025"));
  pickInCalendar(dialog->startRow(), QDate(2025, 3, 7));
  EXPECT_EQ(dialog->startRow()->fieldText(), QStringLiteral("Mar 7, 2025"));
  // Only the part after the last slash is used, so "Pacific/Kiritimati" gives "Kiritimati": no
  // path separator in the name, and a separate picture for each zone.
  vortatest::saveShot(window_.get(), QStringLiteral("task_dates_dialog_%1").arg(QString::fromLatin1(GetParam()).section('/', -1)));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("date_range_save")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  EXPECT_TRUE((*result)->startChanged);
  EXPECT_FALSE((*result)->endChanged);
  const vorta::DateRangeUpdate payload = vorta::dateRangeUpdatePayload(**result);
  const brenk::DateTime midnight = DateTime::fromParts(2025, 3, 7);
  // Comparing the whole object also proves that the untouched due date is not sent. In Los Angeles
  // the expected value is 2025-03-07T08:00 UTC, in Kiritimati 2025-03-06T10:00 UTC.
  EXPECT_EQ(payload.set, (brenk::Json{{"timeStart", midnight.toUtc().toIso8601().toStdString()}}));
  EXPECT_TRUE(payload.remove.empty());
}

TEST_P(DateRangeTest, ClearedDueDateIsRemovedAndAnUnchangedSaveCallsNothing) {
  std::optional<std::optional<DateRangeEditResult>> result;
  DateRangeEditorDialog* dialog = openEditor(local(2026, 6, 1, 9), local(2026, 6, 3, 9), result);
  ASSERT_TRUE(dialog);
  QTest::mouseClick(dialog->endRow()->clearButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->endRow()->fieldText(), QStringLiteral("Pick a date"));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("date_range_save")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  const vorta::DateRangeUpdate cleared = vorta::dateRangeUpdatePayload(**result);
  EXPECT_TRUE(cleared.set.empty());
  // A cleared date travels as a key in remove, not as a null value in set.
  EXPECT_EQ(cleared.remove, (brenk::Json{{"timeEnd", true}}));

  // The chip: Save at once (also after picking another time on the same day) calls nothing;
  // a changed day calls the action once with the result.
  std::vector<DateRangeEditResult> calls;
  auto* chip = new DateRangeChip(local(2026, 6, 1, 9), std::nullopt, [&calls](DateRangeEditResult r) -> QCoro::Task<> {
    calls.push_back(r);
    co_return;
  }, window_.get());
  column_->addWidget(chip);
  QTest::mouseClick(chip, Qt::LeftButton);
  dialog = shown<DateRangeEditorDialog>();
  ASSERT_TRUE(dialog);
  // 09:00 and 18:00 on 1 June are the same local day but, in Los Angeles, different UTC days
  // (16:00 on 1 June and 01:00 on 2 June). A comparison of UTC dates would report a change here.
  dialog->applyStartPick(DateTime::fromParts(2026, 6, 1, 18).toUtc());
  const DateRangeEditResult unchanged = dialog->result();
  EXPECT_FALSE(unchanged.startChanged);
  EXPECT_FALSE(unchanged.endChanged);
  EXPECT_TRUE(vorta::dateRangeUpdatePayload(unchanged).isEmpty());
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("date_range_save")), Qt::LeftButton);
  // Waiting for the dialog to disappear gives a wrongly made call time to arrive before the list
  // is checked for emptiness.
  ASSERT_TRUE(waitUntil([&] { return !shown<DateRangeEditorDialog>(); }));
  EXPECT_TRUE(calls.empty());

  QTest::mouseClick(chip, Qt::LeftButton);
  dialog = shown<DateRangeEditorDialog>();
  pickInCalendar(dialog->endRow(), QDate(2026, 6, 9));
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("date_range_save")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return calls.size() == 1u; }));
  EXPECT_FALSE(calls[0].startChanged);
  EXPECT_TRUE(calls[0].endChanged);
  EXPECT_EQ(*calls[0].end, DateTime::fromParts(2026, 6, 9));
}

TEST_P(DateRangeTest, PicksKeepTheStartBeforeTheDueDateAndThePickerOpensInRange) {
  DateRangeEditorDialog dialog(local(2026, 5, 10), local(2026, 5, 12), [](auto) {}, window_.get());
  // A start after the due date drags the due date along: 20 May against 12 May moves both to 20
  // May, and both count as changed.
  dialog.applyStartPick(DateTime::fromParts(2026, 5, 20));
  EXPECT_EQ(*dialog.workingEnd(), DateTime::fromParts(2026, 5, 20));
  EXPECT_TRUE(dialog.result().startChanged);
  EXPECT_TRUE(dialog.result().endChanged);

  DateRangeEditorDialog startOnly(local(2026, 5, 10), std::nullopt, [](auto) {}, window_.get());
  // The same rule in the other direction: a due date of 1 May pulls the start back from 10 May.
  startOnly.applyEndPick(DateTime::fromParts(2026, 5, 1));
  EXPECT_EQ(*startOnly.workingStart(), DateTime::fromParts(2026, 5, 1));

  DateRangeEditorDialog empty(std::nullopt, std::nullopt, [](auto) {}, window_.get());
  // The argument true asks for the start row, false for the due row. The day comes from the row's
  // own date, else the other row's, else the clock's today, and is kept within the pickable
  // limits.
  EXPECT_EQ(empty.initialPickerDay(true), QDate(2026, 6, 15)) << "today";
  EXPECT_EQ(empty.initialPickerDay(false), QDate(2026, 6, 15));
  DateRangeEditorDialog dueOnly(std::nullopt, local(2026, 8, 2), [](auto) {}, window_.get());
  EXPECT_EQ(dueOnly.initialPickerDay(true), QDate(2026, 8, 2)) << "the other row's date";
  DateRangeEditorDialog outside(local(1990, 1, 1), local(2150, 1, 1), [](auto) {}, window_.get());
  EXPECT_EQ(outside.initialPickerDay(true), vorta::kFirstPickableDay);
  EXPECT_EQ(outside.initialPickerDay(false), vorta::kLastPickableDay);
}

// One zone well ahead of UTC, one behind it, and UTC+2 for the example of the payload.
INSTANTIATE_TEST_SUITE_P(Zones, DateRangeTest,
                         ::testing::Values("Pacific/Kiritimati", "America/Los_Angeles", "Africa/Johannesburg"));

// Needs no fixture, only a zone, which must be in force before fromParts runs. Local midnight on 7
// March minus two hours is 22:00 on 6 March in UTC.
TEST(DateRangePayload, PickAtUtcPlusTwoSendsThePreviousEveningInUtc) {
  const testsupport::ScopedTimeZone zone("Africa/Johannesburg");
  DateRangeEditResult picked{DateTime::fromParts(2025, 3, 7), std::nullopt, true, false};
  EXPECT_EQ(vorta::dateRangeUpdatePayload(picked).set, (brenk::Json{{"timeStart", "2025-03-06T22:00:00.000Z"}}));
}

}  // namespace
