/*
 * Exercises four small input widgets: a phone number field, a recorder bar, a details toggle and a
 * confirmation dialog. The tests act through simulated keys, clicks and signals and read the
 * result from the widget or from a signal spy. For the recorder bar, the function that turns state
 * and location into a view is checked first, then the widget itself. The confirmation dialog
 * answers through a task, which is kept while its buttons are pressed and awaited afterwards.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "kestrova/widgets/mini_recorder_bar.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/details_mode_toggle.h"
#include "kestrova/widgets/shared/phone_number_field.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

TEST(PhoneNumberField, DigitsOnlyOptionalAndEightOrMore) {
  PhoneNumberField field;
  // The count and both end entries pin the order of the list, at indexes 0 and 39.
  EXPECT_EQ(field.codeSelector()->count(), 40);
  EXPECT_EQ(field.codeSelector()->itemText(0), QStringLiteral("+1"));
  EXPECT_EQ(field.codeSelector()->itemText(39), QStringLiteral("+972"));
  EXPECT_FALSE(field.callingCode());
  EXPECT_TRUE(field.validate());  // empty passes
  // The letter, the hyphen and the space are dropped, which leaves seven digits, one too few; the
  // next key brings the eighth and clears the error.
  QTest::keyClicks(field.numberEdit(), QStringLiteral("12a3-4 567"));
  EXPECT_EQ(field.number(), QStringLiteral("1234567"));
  EXPECT_FALSE(field.validate());
  EXPECT_EQ(field.error(), QStringLiteral("Enter a valid phone number"));
  QTest::keyClicks(field.numberEdit(), QStringLiteral("8"));
  EXPECT_TRUE(field.validate());
  EXPECT_FALSE(field.error());

  // Picking a code signals it; setting it does not.
  QSignalSpy picked(&field, &PhoneNumberField::codeChanged);
  field.setCallingCode(brenk::CountryCallingCode::nz);
  EXPECT_EQ(field.callingCode(), brenk::CountryCallingCode::nz);
  EXPECT_EQ(picked.size(), 0);
  const int ie = field.codeSelector()->findText(QStringLiteral("+353"));
  field.codeSelector()->setCurrentIndex(ie);
  // Qt sends activated only when a person picks an entry, not from setCurrentIndex, so the pick is
  // completed by hand.
  emit field.codeSelector()->activated(ie);
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0][0].value<brenk::CountryCallingCode>(), brenk::CountryCallingCode::ie);
}

TEST(MiniRecorderBar, ShowsOnlyForARunningPausedOrUnsavedRecordingAwayFromItsPage) {
  using S = RecorderBarStatus;
  using M = MiniRecorderBarView::Mark;
  // One row for each combination of status, seconds and location. An idle recorder shows with 3
  // seconds on the clock but not with 0, and a running one is hidden on the recording page itself.
  struct Case {
    S status;
    int seconds;
    const char* location;
    bool visible;
    M mark;
    const char* text;
  } cases[] = {
      {S::recording, 125, "/dashboard", true, M::blinkingDot, "Recording"},
      {S::paused, 0, "/dashboard", true, M::pause, "Paused"},
      {S::idle, 3, "/records", true, M::save, "Ready to save"},
      {S::idle, 0, "/records", false, M::blinkingDot, ""},
      {S::recording, 10, "/voice-recording", false, M::blinkingDot, ""},
      {S::preparing, 10, "/", false, M::blinkingDot, ""},
      {S::transcribing, 10, "/", false, M::blinkingDot, ""},
      {S::saving, 10, "/", false, M::blinkingDot, ""},
      {S::saved, 10, "/", false, M::blinkingDot, ""},
      {S::error, 10, "/", false, M::blinkingDot, ""},
  };
  for (const Case& c : cases) {
    const MiniRecorderBarView view = miniRecorderBarView({c.status, c.seconds}, QString::fromLatin1(c.location));
    EXPECT_EQ(view.visible, c.visible) << static_cast<int>(c.status) << " " << c.location;
    // Mark and text of a hidden bar have no meaning, so the values in those rows are only fillers.
    if (!c.visible) continue;
    EXPECT_EQ(view.mark, c.mark);
    EXPECT_EQ(view.text.toStdString(), c.text);
  }
  // 125 seconds are 2 minutes and 5 seconds. There is no hours part: 6000 seconds give 100
  // minutes, and the minutes grow to three digits.
  EXPECT_EQ(formatRecorderElapsed(125), QStringLiteral("02:05"));
  EXPECT_EQ(formatRecorderElapsed(6000), QStringLiteral("100:00"));
  EXPECT_EQ(formatRecorderElapsed(0), QStringLiteral("00:00"));

  MiniRecorderBar bar;
  bar.setLocation(QStringLiteral("/dashboard"));
  EXPECT_EQ(bar.height(), 0);
  // Setting the location may already have caused a rebuild, so only the difference from here on is
  // checked.
  const int before = bar.rebuildCount();
  bar.setState({S::recording, 1});
  bar.setState({S::recording, 1});  // nothing changed: no rebuild
  EXPECT_EQ(bar.rebuildCount(), before + 1);
  EXPECT_EQ(bar.height(), 38);
  QSignalSpy open(&bar, &MiniRecorderBar::openRecordingRequested);
  bar.show();
  QTest::mouseClick(&bar, Qt::LeftButton);
  ASSERT_EQ(open.size(), 1);
  EXPECT_EQ(open[0][0].toString(), QStringLiteral("/voice-recording"));
}

TEST(DetailsModeToggle, LabelsAndTurnFollowTheHostsFlag) {
  DetailsModeToggle toggle(false);
  toggle.resize(240, 44);
  toggle.show();
  EXPECT_EQ(toggle.label(), QStringLiteral("Fill Details"));
  QSignalSpy toggled(&toggle, &DetailsModeToggle::toggled);
  // A click only sends the signal; label and state change when the host calls setShown.
  QTest::mouseClick(&toggle, Qt::LeftButton);
  EXPECT_EQ(toggled.size(), 1);
  EXPECT_FALSE(toggle.isShown());  // the host decides
  toggle.setShown(true);
  EXPECT_EQ(toggle.label(), QStringLiteral("Hide Details"));
  // The turn is reached over time, hence the wait. The exact comparison works because 0.5 has an
  // exact binary form.
  EXPECT_TRUE(waitUntil([&] { return toggle.turn() == 0.5; }, std::chrono::seconds(2)));
}

TEST(ConfirmationDialog, ConfirmCancelAndDismissal) {
  QWidget window;
  window.show();
  struct Case {
    const char* press;  // "confirm", "cancel" or "dismiss"
    // Dismissal gives no value at all, which keeps it apart from a pressed Cancel, which gives
    // false.
    std::optional<bool> result;
  } cases[] = {{"confirm", true}, {"cancel", false}, {"dismiss", std::nullopt}};
  for (const Case& c : cases) {
    // Kept unfinished while the dialog is open; it completes once the dialog is closed below.
    auto task = DialogUtils::showConfirmationDialog(&window);
    ConfirmationDialog* dialog = nullptr;
    // The dialog may exist before it is visible, so the condition asks for both and leaves the
    // pointer set for the lines after it.
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<ConfirmationDialog*>()) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Clear chat?"));
    const std::string press = c.press;
    if (press == "confirm") dialog->confirmButton()->click();
    if (press == "cancel") dialog->cancelButton()->click();
    if (press == "dismiss") dialog->reject();
    EXPECT_EQ(runSync(std::move(task)), c.result) << c.press;
    testsupport::nextTurn();
    // Deletions put off with deleteLater are carried out here, so the next case does not find the
    // old dialog under the same window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
