/*
 * Checks the picture that changes with the day, and dialogs laid over a window that give their
 * answer later. The day's picture is tested first as plain functions of a date or time, then
 * through avatars that follow a fake global clock. The dialog test opens one overlay after another
 * on the same window, answers each in its own way, and collects the result after the answer has
 * been given.
 */
#include <gtest/gtest.h>

#include <QTimeZone>
#include <QPushButton>
#include <QTest>

#include "brenk_common/widgets/daily_wisp_avatar.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;

TEST(DailyWisp, PictureByDayOfTheMonthAndTheNextLocalMidnight) {
  EXPECT_EQ(DailyWisp::assetPathFor(QDate(2026, 3, 1)), QStringLiteral("assets/images/wisps/wisp_capybara_sleepy_eye.png"));
  EXPECT_EQ(DailyWisp::assetPathFor(QDate(2026, 3, 11)), QStringLiteral("assets/images/wisps/wisp_capybara_calm.png"));
  EXPECT_EQ(DailyWisp::assetPathFor(QDate(2026, 3, 22)), QStringLiteral("assets/images/wisps/wisp_capybara_calm.png"));
  EXPECT_EQ(DailyWisp::assetPathFor(QDate(2026, 3, 31)), QStringLiteral("assets/images/wisps/wisp_with_mug_tb.png"));
  // January has 31 days, so each day number that can occur must lead to a picture that loads.
  for (int day = 1; day <= 31; ++day) {
    EXPECT_FALSE(QPixmap(DailyWisp::resourcePath(DailyWisp::assetPathFor(QDate(2026, 1, day)))).isNull()) << day;
  }

  const QTimeZone sydney("Australia/Sydney");
  const QDateTime evening(QDate(2026, 6, 10), QTime(23, 59, 30), sydney);
  EXPECT_EQ(DailyWisp::untilNextMidnight(evening), std::chrono::milliseconds(30'000));
  // The night daylight saving ends (25 hours): from the first midnight to the next is 25 h.
  const QDateTime dayStart(QDate(2026, 4, 5), QTime(0, 0), sydney);
  EXPECT_EQ(DailyWisp::untilNextMidnight(dayStart), std::chrono::hours(25));
}

TEST(DailyWisp, AvatarSwitchesWhenRefreshedOnAnotherDay) {
  auto clock = std::make_shared<testsupport::FakeClock>(
      DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59))));
  // The clock has to be in place before the avatars are made, as their first picture and timer are
  // checked against it without a refresh.
  Clock::setGlobal(clock);
  DailyWispAvatar first;
  DailyWispAvatar second;
  EXPECT_EQ(first.assetPath(), DailyWisp::assetPathFor(QDate(2026, 3, 10)));
  EXPECT_EQ(first.assetPath(), second.assetPath());
  EXPECT_TRUE(first.midnightTimerActive());
  EXPECT_LE(first.midnightTimerInterval(), std::chrono::milliseconds(1000));
  clock->set(DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 11), QTime(0, 0, 1))));
  first.refresh();
  EXPECT_EQ(first.assetPath(), DailyWisp::assetPathFor(QDate(2026, 3, 11)));
  EXPECT_GT(first.midnightTimerInterval(), std::chrono::hours(23));
  // The global clock is shared with tests that run after this one, so the fake one may not stay
  // set.
  Clock::setGlobal(nullptr);
}

TEST(OverlayConfirmation, ClearIsTrueOutsideIsFalseAndOnlyTheFirstAnswerCounts) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  auto clickIn = [&](const char* name) {
    QPushButton* button = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (button = window.findChild<QPushButton*>(QLatin1String(name))) != nullptr; }));
    // EXPECT does not stop the lambda, hence the null check. The second press goes through the
    // same pointer, so the button must not be deleted during its first click.
    if (!button) return;
    button->click();
    button->click();  // a second press does nothing more
  };

  auto clear = showOverlayConfirmation(&window);
  clickIn("clearButton");
  EXPECT_TRUE(runSync(std::move(clear)));

  testsupport::nextTurn();
  // Deletes what the last dialog left to deleteLater(); otherwise a search by name or type could
  // still find a widget of that dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto cancel = showOverlayConfirmation(&window);
  clickIn("cancelButton");
  EXPECT_FALSE(runSync(std::move(cancel)));

  testsupport::nextTurn();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto outside = showOverlayConfirmation(&window);
  OverlayDialogHost* host = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (host = window.findChild<OverlayDialogHost*>()) != nullptr; }));
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(runSync(std::move(outside)));

  // A generic dialog completes once with the first result.
  testsupport::nextTurn();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto generic = showOverlayDialog<int>(&window, [](QWidget* parent, OverlayComplete<int> complete) -> QWidget* {
    // Both calls come before the dialog's widget exists, so an answer must be accepted that early;
    // 7 is kept and 8 dropped.
    complete(7);
    complete(8);
    return new QWidget(parent);
  });
  EXPECT_EQ(runSync(std::move(generic)), std::optional<int>(7));
}
