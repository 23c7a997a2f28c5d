/*
 * Tests the hold-to-talk button with a scripted speech source and mouse events sent straight to
 * the button. A press held long enough starts the source and puts an overlay over the window;
 * letting go stops the source and passes the final words to the button's callback, unless the
 * pointer is over the cancel zone. The fixture shares the source with the button, so tests can
 * read its counters even after the button is deleted. The remaining tests cover the label and zone
 * rules, the defaults an adapter gets, and pictures of the button and overlay in both
 * brightnesses.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoroTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/chat/chat_adapter_view_defaults.h"
#include "brenk_common/widgets/chat/speech_input_button.h"
#include "brenk_common/widgets/daily_wisp_avatar.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/widgets/theme_restorer.h"
#include "tests/support/run_sync.h"
#include "tests/support/timer_turns.h"

using namespace brenk;
using namespace std::chrono_literals;

namespace {

TranscriptSegment seg(const QString& text, bool isPartial) {
  return TranscriptSegment(text, QStringLiteral("Speaker 1"), 0, isPartial);
}

// Listening that the test scripts: whether it starts, how long starting takes, what stopping gives.
class ScriptedListeningSource : public SpeechListeningSource {
 public:
  bool isConfigured() const override { return configured; }
  void warmUp() override { ++warmUps; }
  // The start is counted before the delay, so a test can wait for starts == 1 and act while
  // listening has not begun. Error and listening are both set before the signal, so whoever reacts
  // to it sees the final outcome.
  QCoro::Task<> startSimpleListening() override {
    ++starts;
    error.clear();
    if (startDelay > 0ms) {
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(startDelay);
      // Awaiting the timer hands control back to the event loop; a release can be handled in
      // between, which a blocking sleep would prevent.
      co_await timer;
    }
    listening = startError.isEmpty();
    error = startError;
    emit stateChanged();
  }
  // Stopping is counted and gives the scripted segments even when listening never began; the
  // button has to decide whether to use them.
  QCoro::Task<QList<TranscriptSegment>> stopListening() override {
    ++stops;
    listening = false;
    emit stateChanged();
    co_return segments;
  }
  bool isListening() const override { return listening; }
  QString errorMessage() const override { return error; }

  bool configured = true;
  std::chrono::milliseconds startDelay{0};
  QString startError;
  QList<TranscriptSegment> segments;
  bool listening = false;
  QString error;
  int warmUps = 0, starts = 0, stops = 0;
};

class SpeechInputButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::light, AppStyle::material));
    source = std::make_shared<ScriptedListeningSource>();
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->addStretch();  // the button sits above it, clear of the overlay's zones
    makeButton(true);
    window->show();
    QCoreApplication::processEvents();
  }
  // The window goes first and takes the button with it, while the source is still there. The
  // notifier is global and one test's notifier refers to a local of that test, so it must not stay
  // installed.
  void TearDown() override {
    window.reset();
    setChatNotifier({});
  }
  void makeButton(bool enabled) {
    // Deleting through the QPointer is harmless on the first call, when it is still null, and
    // clears it afterwards. Inserting into the layout then makes the window the owner of the new
    // button.
    delete button.data();
    button = new SpeechInputButton(enabled, [this](const QString& text) { results.append(text); }, source);
    static_cast<QVBoxLayout*>(window->layout())->insertWidget(0, button);
    QCoreApplication::processEvents();
  }
  QPoint centre() const { return button->rect().center(); }
  // Positions are given in window coordinates and mapped to the button, which receives the event
  // even when the point lies outside it, as the widget that took the press does in Qt. A move has
  // no button of its own, and after a release none is held.
  void sendMouse(QEvent::Type type, QPoint windowPosition, Qt::MouseButton button_ = Qt::LeftButton) {
    const QPoint global = window->mapToGlobal(windowPosition);
    const QPointF local = button->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : button_, held, Qt::NoModifier);
    QApplication::sendEvent(button, &event);
  }
  QPoint buttonCentreInWindow() const { return button->mapTo(window.get(), centre()); }
  // Presses the button and holds it until the recording shows.
  void holdUntilRecording() {
    sendMouse(QEvent::MouseButtonPress, buttonCentreInWindow());
    // A failed ASSERT ends only this helper, not the calling test.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->isRecording(); }));
  }

  std::shared_ptr<ScriptedListeningSource> source;
  std::unique_ptr<QWidget> window;
  QPointer<SpeechInputButton> button;
  QStringList results;
};

TEST_F(SpeechInputButtonTest, HoldingRecordsAndReleasingSendsTheFinalWords) {
  EXPECT_EQ(button->label(), QStringLiteral("Hold to talk"));
  EXPECT_TRUE(testsupport::waitUntil([&] { return source->warmUps == 1; }));
  // Partial and empty segments are left out and the rest joined with one space: "Hello" and
  // "world" remain.
  source->segments = {seg(QStringLiteral("Hello"), false),
                      seg(QStringLiteral("hel"), true),
                      seg(QString(), false),
                      seg(QStringLiteral("world"), false)};
  holdUntilRecording();
  ASSERT_TRUE(button->overlay());
  EXPECT_EQ(button->overlay()->geometry(), window->rect());
  EXPECT_FALSE(button->overlay()->cancelArmed());
  sendMouse(QEvent::MouseButtonRelease, buttonCentreInWindow());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !results.isEmpty(); }));
  EXPECT_EQ(results, QStringList{QStringLiteral("Hello world")});
  EXPECT_EQ(source->stops, 1);
  EXPECT_FALSE(button->overlay());
}

TEST_F(SpeechInputButtonTest, ReleasingOverTheCancelZoneSendsNothing) {
  source->segments = {seg(QStringLiteral("Hello"), false)};
  holdUntilRecording();
  // In a 1200 x 800 window the cancel zone covers x up to 600 and y from 700, so (10, 790) is
  // inside and (700, 790) is not.
  const QPoint cancel(10, 790);
  sendMouse(QEvent::MouseMove, cancel);
  EXPECT_TRUE(button->overlay()->cancelArmed());
  sendMouse(QEvent::MouseMove, QPoint(700, 790));  // over "Send"
  EXPECT_FALSE(button->overlay()->cancelArmed());
  sendMouse(QEvent::MouseMove, cancel);
  sendMouse(QEvent::MouseButtonRelease, cancel);
  // The source is stopped on cancel as well, or it would go on listening; only the words are
  // dropped.
  ASSERT_TRUE(testsupport::waitUntil([&] { return source->stops == 1; }));
  EXPECT_FALSE(button->isRecording());
  // The next recording's words are the first to arrive: the cancelled one sent nothing.
  source->segments = {seg(QStringLiteral("world"), false)};
  holdUntilRecording();
  sendMouse(QEvent::MouseButtonRelease, buttonCentreInWindow());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !results.isEmpty(); }));
  EXPECT_EQ(results, QStringList{QStringLiteral("world")});
}

TEST_F(SpeechInputButtonTest, AClickTooShortForAHoldAndAReleaseWhileStartingRecordNothing) {
  sendMouse(QEvent::MouseButtonPress, buttonCentreInWindow());
  sendMouse(QEvent::MouseButtonRelease, buttonCentreInWindow());
  // Waits out the platform's press-and-hold time, so a hold timer that the release had not
  // cancelled would have fired by now.
  testsupport::runPastTimersOf(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
  EXPECT_EQ(source->starts, 0);

  source->startDelay = 300ms;
  sendMouse(QEvent::MouseButtonPress, buttonCentreInWindow());
  ASSERT_TRUE(testsupport::waitUntil([&] { return source->starts == 1; }));
  // Released while the 300 ms start is still running: the source must be stopped all the same, and
  // no recording shown.
  sendMouse(QEvent::MouseButtonRelease, buttonCentreInWindow());
  ASSERT_TRUE(testsupport::waitUntil([&] { return source->stops == 1; }));
  EXPECT_FALSE(button->isRecording());
  EXPECT_FALSE(button->overlay());
  EXPECT_TRUE(results.isEmpty());
}

TEST_F(SpeechInputButtonTest, ListeningThatCannotStartShowsTheMicError) {
  QList<std::pair<ChatNotifyLevel, QString>> notes;
  setChatNotifier([&](QWidget*, ChatNotifyLevel level, const QString& text) { notes.append({level, text}); });
  source->startError = QStringLiteral("no microphone");
  sendMouse(QEvent::MouseButtonPress, buttonCentreInWindow());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !notes.isEmpty(); }));
  EXPECT_EQ(notes[0].first, ChatNotifyLevel::error);
  EXPECT_EQ(notes[0].second, QStringLiteral("Mic error: no microphone"));
  EXPECT_FALSE(button->overlay());
}

TEST_F(SpeechInputButtonTest, DisabledAndUnconfiguredButtonsTakeNoPress) {
  makeButton(false);
  testsupport::nextTurn();  // a button warms the service up on the turn after it was made
  EXPECT_EQ(source->warmUps, 1);  // only the first, enabled button warmed up
  sendMouse(QEvent::MouseButtonPress, buttonCentreInWindow());
  testsupport::runPastTimersOf(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
  EXPECT_EQ(source->starts, 0);

  source->configured = false;
  makeButton(true);
  EXPECT_EQ(button->label(), QStringLiteral("Speech unavailable"));
  sendMouse(QEvent::MouseButtonPress, buttonCentreInWindow());
  testsupport::runPastTimersOf(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval()));
  EXPECT_EQ(source->starts, 0);

  // Without any speech service the button is unavailable too.
  SpeechInputButton none(true, {}, nullptr);
  EXPECT_EQ(none.label(), QStringLiteral("Speech unavailable"));
}

TEST_F(SpeechInputButtonTest, ARemovedButtonStopsItsRecording) {
  holdUntilRecording();
  // The source is shared, so it outlives the button and can still count the stop. The QPointer
  // turns null here, so button must not be used below.
  delete button.data();
  ASSERT_TRUE(testsupport::waitUntil([&] { return source->stops == 1; }));
  // The overlay may be waiting for its deferred delete, which is delivered here before the window
  // is searched.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->findChildren<SpeechRecordingOverlay*>().size(), 0);
}

TEST_F(SpeechInputButtonTest, TheOverlayCountsTheSeconds) {
  holdUntilRecording();
  EXPECT_EQ(button->elapsedTimer().interval(), 1000);
  EXPECT_EQ(button->levelTimer().interval(), 150);
  button->elapsedTimer().setInterval(1);  // a second per millisecond
  // At least 65 rather than exactly: several ticks may pass between two looks at the count.
  ASSERT_TRUE(testsupport::waitUntil([&] { return button->overlay()->elapsedSeconds() >= 65; }));
  sendMouse(QEvent::MouseButtonRelease, buttonCentreInWindow());
  // The count stops with the recording.
  ASSERT_TRUE(testsupport::waitUntil([&] { return source->stops == 1; }));
  EXPECT_FALSE(button->elapsedTimer().isActive());
}

TEST(SpeechRecordingRules, TimerLabelsAndTheCancelZone) {
  EXPECT_EQ(speechTimerLabel(0), QStringLiteral("00:00"));
  EXPECT_EQ(speechTimerLabel(7), QStringLiteral("00:07"));
  // 135 s is 2 x 60 + 15. Minutes are not folded into hours, so 6000 s reads 100:00.
  EXPECT_EQ(speechTimerLabel(135), QStringLiteral("02:15"));
  EXPECT_EQ(speechTimerLabel(6000), QStringLiteral("100:00"));
  const QSizeF area(1200, 800);
  struct Case {
    QPointF at;
    bool cancel;
  };
  // The edges of the zone: both limits belong to it, so (600, 700) cancels, while one pixel up or
  // to the right does not.
  for (const Case& c : {Case{{600, 700}, true}, Case{{600, 699}, false}, Case{{601, 700}, false}, Case{{0, 800}, true},
                        Case{{1200, 800}, false}}) {
    EXPECT_EQ(isInSpeechCancelZone(c.at, area), c.cancel) << c.at.x() << "," << c.at.y();
  }
  EXPECT_EQ(joinFinalTranscript({seg(QStringLiteral("a"), false), seg(QStringLiteral("b"), true), seg(QStringLiteral("c"), false)}),
            QStringLiteral("a c"));
  EXPECT_EQ(joinFinalTranscript({seg(QStringLiteral("b"), true)}), QString());
}

// Overrides only the key and the session parameters, so everything else comes from the base class
// and the installed defaults.
class KeyOnlyChatAdapter : public ChatDomainAdapter {
 public:
  QString sessionKey() const override { return QStringLiteral("k"); }
  ChatSessionParams sessionParams() const override { return {}; }
};

TEST(ChatAdapterViewDefaultsTest, AnAdapterWithOnlyAKeyGetsTheSpeechButtonTheAvatarAndToasts) {
  installChatAdapterViewDefaults();
  KeyOnlyChatAdapter adapter;
  std::unique_ptr<QWidget> speech(adapter.buildSpeechInput(false, [](const QString&) {}));
  ASSERT_NE(qobject_cast<SpeechInputButton*>(speech.get()), nullptr);
  std::unique_ptr<QWidget> mascot(adapter.buildEmptyStateMascot());
  ASSERT_NE(qobject_cast<DailyWispAvatar*>(mascot.get()), nullptr);
  EXPECT_EQ(mascot->size(), QSize(48, 48));
  QList<std::pair<ChatNotifyLevel, QString>> notes;
  setChatNotifier([&](QWidget*, ChatNotifyLevel level, const QString& text) { notes.append({level, text}); });
  adapter.notify(nullptr, ChatNotifyLevel::warning, QStringLiteral("Careful"));
  // Removed before notes goes out of scope, as the notifier refers to it.
  setChatNotifier({});
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0].first, ChatNotifyLevel::warning);
  ProviderContainer container;
  adapter.onToolCompleted(container, QStringLiteral("create_line_items"));  // no reaction, no failure
  adapter.handleCitationLink(container, nullptr, QStringLiteral("citation://x"), QStringLiteral("x"));
}

// Pictures of the button and the overlay, light and dark, for looking at.
TEST(SpeechInputButtonPictures, ButtonsAndOverlayInBothBrightnesses) {
  // The theme set in the loop belongs to the whole process; this guard lives to the end of the
  // test, also when an assertion leaves it early.
  const testsupport::ThemeRestorer restoreTheme;
  const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    ThemeManager::instance().apply(AppTheme::build(std::nullopt, brightness, AppStyle::material));
    const QString suffix = brightness == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    auto source = std::make_shared<ScriptedListeningSource>();
    auto unconfigured = std::make_shared<ScriptedListeningSource>();
    unconfigured->configured = false;
    QWidget panel;
    panel.setAutoFillBackground(true);
    panel.resize(360, 200);
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(new SpeechInputButton(true, {}, source));
    layout->addWidget(new SpeechInputButton(false, {}, source));
    layout->addWidget(new SpeechInputButton(true, {}, unconfigured));
    panel.show();
    QCoreApplication::processEvents();
    const QImage buttons = panel.grab().toImage();
    EXPECT_FALSE(buttons.isNull());

    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(1200, 800);
    // A stack object on a parent window: declared after the window, it is destroyed first. The
    // other way round, the window would try to delete it as a child.
    SpeechRecordingOverlay overlay(&window, {});
    overlay.setLevels({0.2, 0.5, 0.9, 0.4, 0.7, 1.0, 0.3, 0.6, 0.8, 0.2, 0.5, 0.9});
    overlay.setElapsedSeconds(65);
    window.show();
    // The picture is taken once the overlay has come to rest, so a half-finished transition cannot
    // distort the comparison.
    ASSERT_TRUE(testsupport::waitUntil([&] { return overlay.isSettled(); }));
    const QImage sending = window.grab().toImage();
    overlay.setCancelArmed(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return overlay.isSettled(); }));
    const QImage cancelling = window.grab().toImage();
    // The armed zone is drawn in its own colour: the two pictures differ at the "Cancel" zone.
    EXPECT_NE(sending.pixel(100, 750), cancelling.pixel(100, 750));
    // Files are written only when the variable names a directory; otherwise the test just draws
    // and compares.
    if (!dir.isEmpty()) {
      buttons.save(dir + QStringLiteral("/speech_buttons_") + suffix + QStringLiteral(".png"));
      sending.save(dir + QStringLiteral("/speech_overlay_send_") + suffix + QStringLiteral(".png"));
      cancelling.save(dir + QStringLiteral("/speech_overlay_cancel_") + suffix + QStringLiteral(".png"));
    }
  }
}

}  // namespace
