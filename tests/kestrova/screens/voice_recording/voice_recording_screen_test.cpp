/*
 * Tests the voice recording screen on a recorder whose microphone, files and preferences come from
 * a test rig. Most cases write the draft of an interrupted recording first and then open the
 * screen, which finds the recorder paused and offers to keep or discard it. The recorder lives in
 * the provider container and not in the screen, so its state outlasts a screen that is closed and
 * opened again. One group photographs each stage in both tones, and the last case runs the screen
 * inside the full shell to check the mini bar and the return to a paused recording.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QFileInfo>
#include <QPushButton>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/app_startup.h"
#include "kestrova/core/voice_recording_wiring.h"
#include "kestrova/screens/voice_recording/ambient_record_area.h"
#include "kestrova/screens/voice_recording/recording_recovery_dialog.h"
#include "kestrova/screens/voice_recording/recording_transcript_view.h"
#include "kestrova/screens/voice_recording/voice_recording_screen.h"
#include "kestrova/widgets/layouts/shell_layout.h"
#include "kestrova/widgets/mini_recorder_bar.h"
#include "tests/kestrova/services/voice_recording/recorder_test_support.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using Status = kestrova::VoiceRecordingStatus;
using testsupport::waitUntil;

namespace {

// Holds one rig and at most one free-standing screen. The shell test at the end leaves screen_
// empty and uses the page inside the window.
class VoiceRecordingScreenTest : public testsupport::ShellTest {
 protected:
  // The rig is installed before a test first asks for recorder(), so that the recorder is set up
  // with the rig's options.
  void SetUp() override {
    ShellTest::SetUp();
    rig_ = std::make_unique<testsupport::RecorderRig>();
    rig_->installForProvider();
  }
  // The order matters: the screen goes first because it was built on the container, and the rig
  // goes last because the recorder works with its files and preferences until the base class has
  // finished. The shell extensions are reset in between, so those set by one test don't reach the
  // next.
  void TearDown() override {
    screen_.reset();
    setShellExtensions({});
    ShellTest::TearDown();
    rig_.reset();
  }
  VoiceRecordingNotifier& recorder() { return container().notifier(voiceRecordingProvider); }
  Status status() { return recorder().state().status; }
  // A cut-off run's draft: `seconds` of audio and the given transcript.
  void writeDraft(int seconds, const Json& segments = Json::array()) {
    const QString dir = QDir(rig_->folder.path()).filePath(QStringLiteral("voice_records"));
    QDir().mkpath(dir);
    const QString m4a = dir + QStringLiteral("/recording_draft-1.m4a");
    QFile wav(recordingWavPathFor(m4a));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    // The clip is cut at the same length whatever `seconds` says. The time shown comes from
    // durationAtLastTick instead: 42 there gives "00:42" on the timer.
    wav.write(testsupport::wavOfPcm(rig_->pcm.left(32000)));
    wav.close();
    const Json draft{{"uuid", "draft-1"}, {"m4aPath", m4a.toStdString()}, {"wavPath", recordingWavPathFor(m4a).toStdString()},
                     {"durationAtLastTick", seconds}, {"segments", segments}};
    // The entry in the preferences is what makes the draft known to the recorder, so it is written
    // last, once the audio file is complete.
    rig_->preferences->setString(QString::fromLatin1(kRecordingDraftKey), QString::fromStdString(draft.dump()));
  }
  // Builds the screen without a shell: navigation is only noted in wentTo_, and nothing leaves the
  // page. Assigning to screen_ would destroy an old screen only after the new one is built, so a
  // test that reopens the screen resets it first.
  VoiceRecordingScreen& openScreen(int width = 1200) {
    ShellRouting routing;
    routing.go = [this](const QString& path, std::any) { wentTo_ << path; };
    screen_ = std::make_unique<VoiceRecordingScreen>(container(), routing);
    screen_->resize(width, 800);
    screen_->show();
    settle();
    return *screen_;
  }
  void signInWithStorage() {
    knowAnnBySignInSubject();
    useStandinStorage();
    signIn(kAnn);
  }
  // Returns the visible recovery dialog, or null. It searches the top-level widgets because a
  // dialog is a window of its own, and skips hidden ones, so a dialog that has closed but is not
  // yet destroyed counts as gone. Call it again after each step and don't keep the pointer.
  RecordingRecoveryDialog* prompt() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<RecordingRecoveryDialog*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
  }

  std::unique_ptr<testsupport::RecorderRig> rig_;
  std::unique_ptr<VoiceRecordingScreen> screen_;
  QStringList wentTo_;
};

Json segment(const char* speaker, const char* text, double start, bool partial) {
  return Json{{"text", text}, {"speaker", speaker}, {"startTime", start}, {"isPartial", partial}};
}

TEST(VoiceRecordingScreenTexts, TheTimer) {
  // Minutes run on past the hour: 3725 seconds are 62 * 60 + 5, hence "62:05", and 7507 are 125 *
  // 60 + 7, hence "125:07".
  const std::pair<int, const char*> cases[] = {{0, "00:00"}, {65, "01:05"}, {3725, "62:05"}, {7507, "125:07"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(formatRecordingTimer(seconds), QString::fromLatin1(text));
}

// An error with nothing recorded leaves nothing to recover, so opening the screen resets the
// recorder to idle and shows no prompt.
TEST_F(VoiceRecordingScreenTest, OpeningInErrorWithoutSecondsClearsTheRecorder) {
  auto failing = rig_->options();
  // Only the microphone of the rig's options is replaced; it throws as a machine without one
  // would.
  failing.makeMicrophone = []() -> std::unique_ptr<brenk::PcmSource> {
    throw brenk::StateError(QStringLiteral("No microphone is available"));
  };
  VoiceRecordingNotifier::setOptionsFactory([failing](brenk::ProviderContainer&) { return failing; });
  testsupport::runSync(recorder().startRecording());
  ASSERT_EQ(status(), Status::error);
  openScreen();
  EXPECT_TRUE(waitUntil([&] { return status() == Status::idle; }));
  EXPECT_FALSE(prompt());
}

// Keeping the recording closes the prompt but leaves it unsaved, so the next opening has to ask
// again until it is discarded.
TEST_F(VoiceRecordingScreenTest, APausedRecordingIsOfferedOnEveryOpening) {
  writeDraft(42);
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
  EXPECT_EQ(prompt()->windowTitle(), QStringLiteral("Unsaved recording found"));
  EXPECT_EQ(screen_->timerLabel()->text(), QStringLiteral("00:42"));
  EXPECT_EQ(screen_->statusLabel()->text(), QStringLiteral("Paused — tap to continue"));
  EXPECT_TRUE(screen_->saveButton()->isEnabled());
  prompt()->reject();  // Escape or a click beside it
  // reject() must leave the dialog open, which forces a choice between keeping and discarding.
  ASSERT_TRUE(prompt()) << "only its buttons close it";
  prompt()->keepButton()->click();
  EXPECT_TRUE(waitUntil([&] { return prompt() == nullptr; }));
  EXPECT_EQ(status(), Status::paused);
  EXPECT_EQ(recorder().state().durationSec, 42);

  // Only the screen is destroyed. The recorder stays paused with its 42 seconds, and the new
  // screen offers them again.
  screen_.reset();
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; })) << "offered again at the next opening";
  // Read before discarding, since the recorder is cleared by then and the path is needed to check
  // that the file is gone.
  const QString wav = recorder().wavPath();
  prompt()->discardButton()->click();
  EXPECT_TRUE(waitUntil([&] { return status() == Status::idle; }));
  EXPECT_EQ(recorder().state().durationSec, 0);
  EXPECT_FALSE(rig_->preferences->getString(QString::fromLatin1(kRecordingDraftKey)));
  EXPECT_FALSE(QFileInfo::exists(wav));
}

// A stopped recording is idle but still has its seconds, so the status alone doesn't tell whether
// a new start would lose something. The record button therefore asks when there are seconds left.
TEST_F(VoiceRecordingScreenTest, AFreshStartOverAnUnsavedRecordingAsksFirst) {
  writeDraft(5);
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
  prompt()->keepButton()->click();
  // Stopped: idle with its seconds, not yet saved.
  testsupport::runSync(recorder().stopRecording());
  ASSERT_EQ(status(), Status::idle);
  ASSERT_EQ(recorder().state().durationSec, 5);
  screen_->recordArea()->button()->click();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
  // Keeping here also means that no new recording starts: the recorder stays idle with its 5
  // seconds.
  prompt()->keepButton()->click();
  EXPECT_TRUE(waitUntil([&] { return prompt() == nullptr; }));
  EXPECT_EQ(status(), Status::idle);
  EXPECT_EQ(recorder().state().durationSec, 5) << "kept";
  screen_->recordArea()->button()->click();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
  prompt()->discardButton()->click();
  EXPECT_TRUE(waitUntil([&] { return status() == Status::recording; }));
  EXPECT_EQ(recorder().state().durationSec, 0);
  // A new id shows that this is a recording of its own and not the draft carried on.
  EXPECT_NE(recorder().recordingId(), QStringLiteral("draft-1"));
}

// Runs the screen tests' setup once for each tone, given as the test parameter.
class VoiceRecordingScreenshots : public VoiceRecordingScreenTest,
                                  public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  // The theme is applied before a test builds its screen, so the widgets start out in the right
  // tone.
  void SetUp() override {
    VoiceRecordingScreenTest::SetUp();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
  }
  // The theme manager is shared by the whole process, so the light theme is put back for the tests
  // that follow.
  void TearDown() override {
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    VoiceRecordingScreenTest::TearDown();
  }
  // Takes the current stage at both widths, so "paused" in dark gives voice_paused_700_dark and
  // voice_paused_1200_dark. An open prompt is taken as well; its name carries no width.
  void shoot(const QString& what) {
    for (const int width : {700, 1200}) {
      screen_->resize(width, 800);
      settle();
      const QString tone = GetParam() == brenk::Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
      widgettest::grab(*screen_, QStringLiteral("voice_%1_%2_%3").arg(what).arg(width).arg(tone));
      if (RecordingRecoveryDialog* d = prompt()) widgettest::grab(*d, QStringLiteral("voice_%1_prompt_%2").arg(what, tone));
    }
  }
};

// Goes through the stages in one run, each starting from the state the last one left, so the steps
// can't be reordered freely.
TEST_P(VoiceRecordingScreenshots, IdleRecordingPausedTranscriptSavingAndSaved) {
  signInWithStorage();
  // Two segments of one speaker in a row, the second still partial, and then another speaker. The
  // transcript joins the first two on one line and starts a new line at the change of speaker.
  writeDraft(3, Json::array({segment("Speaker 1", "The north valley has two cracked tiles.", 0.5, false),
                             segment("Speaker 1", "and the flashing", 3.0, true),
                             segment("Speaker 2", "Is water getting in?", 4.0, false)}));
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
  shoot(QStringLiteral("paused"));
  prompt()->keepButton()->click();
  ASSERT_TRUE(waitUntil([&] { return prompt() == nullptr; }));

  screen_->transcriptToggle()->click();
  settle();
  ASSERT_TRUE(screen_->transcriptView()->isVisible());
  const QString html = screen_->transcriptView()->document().toHtml();
  EXPECT_TRUE(html.contains(QStringLiteral("font-style:italic"))) << "the partial text is in italics";
  EXPECT_EQ(screen_->transcriptView()->document().toPlainText(),
            QStringLiteral("Speaker 1  The north valley has two cracked tiles. and the flashing\nSpeaker 2  Is water getting in?"));
  shoot(QStringLiteral("transcript"));

  // Saving, held at the summary request.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/records/summarize");
  screen_->saveButton()->click();
  // Waiting for the held request shows that the save has really got as far as the summary.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  EXPECT_EQ(status(), Status::saving);
  EXPECT_FALSE(screen_->saveButton()->isEnabled());
  EXPECT_EQ(screen_->saveButton()->text(), QStringLiteral("Saving..."));
  shoot(QStringLiteral("saving"));
  // Letting the request go completes the save; the screen then clears the recorder and navigates
  // to "/".
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return wentTo_.contains(QStringLiteral("/")); })) << "saved, cleared and left";
  EXPECT_EQ(status(), Status::idle);

  // A fresh recording with its halo.
  rig_->realTime = true;
  screen_->transcriptToggle()->click();
  screen_->recordArea()->button()->click();
  // Two waits in turn: first a level above -45 dB at the recorder, then the halo that follows from
  // it. A picture taken earlier could show the button without its halo.
  ASSERT_TRUE(waitUntil([&] { return status() == Status::recording && recorder().levelDb() > -45; }));
  ASSERT_TRUE(waitUntil([&] { return screen_->recordArea()->intensity() > 0.2; }));
  EXPECT_EQ(screen_->statusLabel()->text(), QStringLiteral("Recording"));
  shoot(QStringLiteral("recording"));
  // Paused before it is cleared, so no running recording adds seconds to a recorder that should be
  // idle.
  testsupport::runSync(recorder().pauseRecording());
  recorder().clear();
  settle();
  EXPECT_EQ(screen_->statusLabel()->text(), QStringLiteral("Tap to record"));
  shoot(QStringLiteral("idle"));
}

INSTANTIATE_TEST_SUITE_P(Tones, VoiceRecordingScreenshots, ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark));

// Checks the saved state, in which a note takes the place of the save button.
TEST_F(VoiceRecordingScreenTest, SavedShowsItsNote) {
  signInWithStorage();
  writeDraft(2);
  openScreen();
  ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
  prompt()->keepButton()->click();
  // Saved but not yet cleared: the screen's own save clears at once, so save from the recorder.
  testsupport::runSync(recorder().save());
  ASSERT_EQ(status(), Status::saved);
  settle();
  EXPECT_FALSE(screen_->saveButton()->isVisible());
  EXPECT_TRUE(screen_->findChild<QWidget*>(QStringLiteral("recordingSavedNote"))->isVisible());
  EXPECT_EQ(screen_->statusLabel()->text(), QStringLiteral("Saved"));
  widgettest::grab(*screen_, QStringLiteral("voice_saved_1200_light"));
}

// Follows one recording through the shell: hidden bar on the recorder's page, visible bar
// elsewhere, and a return to the page when the window is restored while paused.
TEST_F(VoiceRecordingScreenTest, TheShellShowsTheRecordingElsewhereAndBringsThePausedOneBack) {
  // Set before signing in, so that the shell is built with the mini bar.
  setShellExtensions(ShellExtensions{&makeShellRecorderBar});
  rig_->realTime = true;
  signInToDashboard();
  // Ties the window's state to the app's lifecycle; the minimising and restoring below relies on
  // it.
  watchRootLifecycle(container(), &window());
  router().go(QStringLiteral("/voice-recording"));
  ASSERT_TRUE(waitUntil([&] { return window().findChild<VoiceRecordingScreen*>() != nullptr; }));
  auto* page = window().findChild<VoiceRecordingScreen*>();
  page->recordArea()->button()->click();
  ASSERT_TRUE(waitUntil([&] { return status() == Status::recording; }));
  auto* bar = window().findChild<MiniRecorderBar*>();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isVisibleTo(&window())) << "not on the recorder's own page";

  qobject_cast<QAbstractButton*>(window().findChild<QWidget*>(QStringLiteral("voiceRecordingBack")))->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }));
  EXPECT_EQ(status(), Status::recording) << "leaving keeps recording";
  // The bar is looked up again at each use, so the checks hold even if navigation has replaced it.
  ASSERT_TRUE(waitUntil([&] { return window().findChild<MiniRecorderBar*>() && window().findChild<MiniRecorderBar*>()->view().visible; }));
  EXPECT_EQ(window().findChild<MiniRecorderBar*>()->view().text, QStringLiteral("Recording"));
  screenshot(QStringLiteral("voice_mini_bar_dashboard"));

  // The return to the recorder is tied to a paused recording, so it has to be paused before the
  // window is minimised.
  testsupport::runSync(recorder().pauseRecording());
  ASSERT_EQ(status(), Status::paused);
  window().setWindowState(Qt::WindowMinimized);
  window().setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/voice-recording"); }))
      << "resuming while paused goes to the recorder";
  // A paused recording still counts as active.
  EXPECT_TRUE(voiceRecordingActive(container()));
}

}  // namespace
