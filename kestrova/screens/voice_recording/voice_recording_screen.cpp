/*
 * Shows one shared recorder state and turns the user's presses into calls on the notifier that
 * owns it. The constructor builds the widgets, subscribes render() to the state and queues open(),
 * which looks for a recording left from before. Presses don't change the labels themselves: they
 * start notifier tasks, and the resulting state comes back through render(). Saving and leaving
 * run as coroutines that can outlive the screen, so they hold it by QPointer and test it after
 * each wait. The recorder belongs to the container, so it goes on when the screen is gone.
 */
#include "kestrova/screens/voice_recording/voice_recording_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/core/router/screen_keys.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/screens/voice_recording/ambient_record_area.h"
#include "kestrova/screens/voice_recording/recording_recovery_dialog.h"
#include "kestrova/screens/voice_recording/recording_transcript_view.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/widgets/mini_recorder_bar.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

using Status = VoiceRecordingStatus;

// Private use code points: they show a picture only when drawn with the icon font.
constexpr char16_t kInfoGlyph = 0xE88E;
constexpr char16_t kNotesGlyph = 0xE8D2;  // subject (lines of text)
constexpr char16_t kSaveGlyph = 0xE161;
constexpr char16_t kCheckCircleGlyph = 0xE86C;

// The switch has no default, so a compiler can warn when a new status lacks a text; a value
// outside the enum gives an empty string.
QString statusText(Status status) {
  switch (status) {
    case Status::idle: return QStringLiteral("Tap to record");
    case Status::preparing: return QStringLiteral("Preparing…");
    case Status::recording: return QStringLiteral("Recording");
    case Status::paused: return QStringLiteral("Paused — tap to continue");
    case Status::saving: return QStringLiteral("Saving…");
    case Status::transcribing: return QStringLiteral("Finalizing transcription…");
    case Status::saved: return QStringLiteral("Saved");
    case Status::error: return QStringLiteral("Error");
  }
  return QString();
}

}  // namespace

QString formatRecordingTimer(int seconds) {
  // A negative count shows as "00:00".
  const int clamped = std::max(0, seconds);
  return QStringLiteral("%1:%2").arg(clamped / 60, 2, 10, QLatin1Char('0')).arg(clamped % 60, 2, 10, QLatin1Char('0'));
}

VoiceRecordingScreen::VoiceRecordingScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent)
    : QWidget(parent), container_(container), routing_(std::move(routing)) {
  setObjectName(QStringLiteral("voiceRecordingScreen"));
  setAutoFillBackground(true);
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;

  area_ = new AmbientRecordArea(this);
  connect(area_->button(), &QAbstractButton::clicked, this, [this] { onRecordPressed(); });

  // The column is a see-through layer as large as the screen, lying over the record area;
  // placeLayers() sets both geometries, as no layout holds them.
  column_ = new QWidget(this);
  column_->setObjectName(QStringLiteral("voiceRecordingColumn"));
  column_->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(16, 8, 16, 24);
  layout->setSpacing(8);

  auto* bar = new QHBoxLayout();
  QToolButton* back = pageIconButton(brenk::IconGlyph::arrowBack, QStringLiteral("Back"), cs.onSurface, 22, column_);
  back->setObjectName(QStringLiteral("voiceRecordingBack"));
  connect(back, &QToolButton::clicked, this, [this] { leave(); });
  bar->addWidget(back);
  auto* title = new QLabel(QStringLiteral("Voice Recording"), column_);
  title->setFont(theme.textTheme.titleLarge.toFont(font()));
  bar->addWidget(title, 1);
  layout->addLayout(bar);

  timer_ = new QLabel(formatRecordingTimer(0), column_);
  timer_->setObjectName(QStringLiteral("recordingTimer"));
  timer_->setAlignment(Qt::AlignCenter);
  QFont digits = font();
  digits.setPixelSize(72);
  digits.setWeight(QFont::Light);
  timer_->setFont(digits);
  layout->addWidget(timer_);

  auto* statusRow = new QHBoxLayout();
  statusRow->addStretch(1);
  dot_ = new BlinkingDot(cs.error, column_);
  statusRow->addWidget(dot_);
  status_ = new QLabel(column_);
  status_->setObjectName(QStringLiteral("recordingStatus"));
  statusRow->addWidget(status_);
  statusRow->addStretch(1);
  layout->addLayout(statusRow);

  banner_ = new QWidget(column_);
  banner_->setObjectName(QStringLiteral("modelStatusBanner"));
  banner_->setStyleSheet(QStringLiteral("QWidget#modelStatusBanner { background: %1; border-radius: 8px; }")
                             .arg(brenk::cssColor(cs.errorContainer)));
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(12, 8, 12, 8);
  bannerRow->addWidget(pageIcon(kInfoGlyph, cs.onErrorContainer, 18, banner_));
  auto* bannerText = new QLabel(
      QStringLiteral("On-device processing unavailable — cloud transcription will be used."), banner_);
  bannerText->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(cs.onErrorContainer)));
  bannerRow->addWidget(bannerText, 1);
  banner_->hide();
  layout->addWidget(banner_, 0, Qt::AlignHCenter);

  auto* toggleRow = new QHBoxLayout();
  toggleRow->addStretch(1);
  toggleRow->addWidget(pageIcon(kNotesGlyph, cs.onSurfaceVariant, 18, column_));
  toggleRow->addWidget(new QLabel(QStringLiteral("Show transcript"), column_));
  toggle_ = new brenk::ToggleSwitch(column_);
  toggle_->setObjectName(QStringLiteral("transcriptToggle"));
  toggle_->setCheckable(true);
  toggleRow->addWidget(toggle_);
  toggleRow->addStretch(1);
  layout->addLayout(toggleRow);

  transcript_ = new RecordingTranscriptView(column_);
  transcriptSpace_ = new QWidget(column_);
  // This spacer keeps the transcript clear of the lowered button; clicks on it pass through.
  transcriptSpace_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // With the transcript shown, spare height is split 5 : 4 : 1 between text, spacer and the
  // stretch below, so 500 pixels give about 250, 200 and 50. While both are hidden the stretch
  // takes it all.
  layout->addWidget(transcript_, 5);
  layout->addWidget(transcriptSpace_, 4);
  transcript_->hide();
  transcriptSpace_->hide();
  layout->addStretch(1);

  save_ = pageButton(QStringLiteral("Save Recording"), "filled", kSaveGlyph, column_);
  save_->setObjectName(QStringLiteral("saveRecordingButton"));
  connect(save_, &QPushButton::clicked, this, [this] { onSavePressed(); });
  layout->addWidget(save_, 0, Qt::AlignHCenter);
  savedNote_ = new QWidget(column_);
  savedNote_->setObjectName(QStringLiteral("recordingSavedNote"));
  auto* savedRow = new QHBoxLayout(savedNote_);
  savedRow->addWidget(pageIcon(kCheckCircleGlyph, cs.primary, 20, savedNote_));
  savedRow->addWidget(new QLabel(QStringLiteral("Saved — processing in background"), savedNote_));
  savedNote_->hide();
  layout->addWidget(savedNote_, 0, Qt::AlignHCenter);

  // The button is drawn above the column (the area keeps placing it).
  area_->button()->setParent(this);
  // setParent() hides a widget, so the button needs an explicit show() after the move.
  area_->button()->show();

  // The transcript, its spacer and the button's lowered position change together; otherwise the
  // button would cover the text.
  connect(toggle_, &QAbstractButton::toggled, this, [this](bool on) {
    transcript_->setVisible(on);
    transcriptSpace_->setVisible(on);
    area_->setLowered(on);
  });

  VoiceRecordingNotifier& notifier = recorder();
  // The microphone level goes straight to the halo and bypasses render(), so a level change does
  // not rebuild the transcript.
  connect(&notifier, &VoiceRecordingNotifier::levelDbChanged, area_, &AmbientRecordArea::setLevelDb);
  hold_ = container_.listen(voiceRecordingProvider, this, [this](const VoiceRecordingState& s) { render(s); });
  // Fills the widgets from the current state at once, since a recording may already be running
  // when the screen is built.
  render(notifier.state());
  QPointer<VoiceRecordingScreen> self(this);
  // open() may show a dialog over this screen, so it waits for the event loop, when the
  // constructor has finished.
  QTimer::singleShot(0, this, [self] {
    if (self) self->open();
  });
}

VoiceRecordingNotifier& VoiceRecordingScreen::recorder() const { return container_.notifier(voiceRecordingProvider); }

void VoiceRecordingScreen::resizeEvent(QResizeEvent*) { placeLayers(); }

// Runs on every resize. The order from back to front is area, column, button.
void VoiceRecordingScreen::placeLayers() {
  area_->setGeometry(rect());
  column_->setGeometry(rect());
  area_->lower();
  // The button stays above the column so the column's empty parts never take its taps.
  area_->button()->raise();
}

// Runs once per screen. An error with 0 seconds recorded holds nothing worth keeping and is
// cleared. A paused recording with some length brings up the prompt; one that is still recording
// is left alone and simply shown.
void VoiceRecordingScreen::open() {
  brenk::spawn(recorder().warmUp());
  // A copy, so the checks below judge one moment even if the recorder moves on.
  const VoiceRecordingState s = recorder().state();
  if (s.status == Status::error && s.durationSec == 0) {
    recorder().clear();
    return;
  }
  if (!recoveryShown_ && s.status == Status::paused && s.durationSec > 0) {
    recoveryShown_ = true;
    showRecoveryPrompt(false);
  }
}

// Asks whether to keep or discard, without blocking: dialog->open() returns at once and the answer
// arrives as a signal. With startAfterDiscard, discarding also begins a new recording, which is
// what the record button was pressed for. Nothing is connected to keepChosen here, so keeping
// leaves the recorder as it is.
void VoiceRecordingScreen::showRecoveryPrompt(bool startAfterDiscard) {
  // One prompt at a time. The dialog deletes itself on closing and recovery_ then turns null by
  // itself, so a later call can create a new one.
  if (recovery_ && recovery_->isVisible()) return;
  auto* dialog = new RecordingRecoveryDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  recovery_ = dialog;
  QPointer<VoiceRecordingScreen> self(this);
  connect(dialog, &RecordingRecoveryDialog::discardChosen, this, [self, startAfterDiscard] {
    if (!self) return;
    self->recorder().clear();
    if (startAfterDiscard) brenk::spawn(self->recorder().startRecording());
  });
  dialog->open();
}

// Sets every state-dependent widget from the given state alone, so it can run at any time and any
// number of times. Only the error toast depends on the call before, through lastError_.
void VoiceRecordingScreen::render(const VoiceRecordingState& s) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  area_->setStatus(s.status);
  timer_->setText(formatRecordingTimer(s.durationSec));
  status_->setText(statusText(s.status));
  const QColor statusColor = s.status == Status::recording || s.status == Status::error ? cs.error
                             : s.status == Status::saved                                ? cs.primary
                                                                                        : cs.onSurfaceVariant;
  status_->setStyleSheet(QStringLiteral("color: %1;").arg(brenk::cssColor(statusColor)));
  dot_->setVisible(s.status == Status::recording);
  banner_->setVisible(s.modelStatus == brenk::ModelStatus::error);
  transcript_->setTranscript(s.segments, s.status);
  const bool saved = s.status == Status::saved;
  save_->setVisible(!saved);
  savedNote_->setVisible(saved);
  const bool saving = s.status == Status::saving;
  save_->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save Recording"));
  save_->setIcon(saving ? QIcon() : brenk::iconFontIcon(kSaveGlyph, cs.onPrimary, 18));
  // Saving also disables the button, so a second press can't start another save of the same
  // recording.
  save_->setEnabled(s.canSave() && !saving);
  // render() runs again with the same error still in the state, for example when another field
  // changes, so only a message that differs from the last one is shown. Once a state without an
  // error has passed, the same message counts as new.
  if (s.errorMessage && !s.errorMessage->isEmpty() && s.errorMessage != lastError_) {
    showErrorToast(this, *s.errorMessage);
  }
  lastError_ = s.errorMessage;
}

// One button, with its meaning taken from the status: recording pauses, paused resumes, and the
// three busy states ignore the press. Idle, saved and error lead to a fresh start, unless that
// would lose a recording.
void VoiceRecordingScreen::onRecordPressed() {
  VoiceRecordingNotifier& r = recorder();
  const VoiceRecordingState s = r.state();
  switch (s.status) {
    case Status::recording: brenk::spawn(r.pauseRecording()); return;
    case Status::paused: brenk::spawn(r.resumeRecording()); return;
    case Status::preparing:
    case Status::transcribing:
    case Status::saving: return;
    default: break;
  }
  // A fresh start would abandon a recording that was never saved: ask first.
  if (s.durationSec > 0 && (s.status == Status::idle || (s.status == Status::error && s.hasRecording))) {
    showRecoveryPrompt(true);
    return;
  }
  brenk::spawn(r.startRecording());
}

void VoiceRecordingScreen::onSavePressed() {
  QPointer<VoiceRecordingScreen> self(this);
  // The pointer is passed as a parameter, not captured: parameters are copied into the coroutine's
  // frame, while the lambda object and its captures are gone once this statement ends.
  brenk::spawn([](QPointer<VoiceRecordingScreen> screen) -> QCoro::Task<> {
    VoiceRecordingNotifier& r = screen->recorder();
    co_await r.save();
    // The screen may have been destroyed during the save, so it is tested before anything else. If
    // the status is not saved, the user stays here with the recording and render() shows the
    // state.
    if (!screen || r.state().status != Status::saved) co_return;
    // Marks the records list as outdated before going home, so that it is loaded again with the
    // new recording in it.
    screen->container_.invalidate(recordsListProvider);
    showSuccessToast(screen, QStringLiteral("Recording saved"));
    r.clear();
    screen->routing_.go(QStringLiteral("/"), {});
  }(self));
}

// Goes home, first saving a recording that is idle but has a length. A running or paused one is
// not touched and stays with the recorder. leaving_ blocks a second press during the save.
void VoiceRecordingScreen::leave() {
  if (leaving_) return;
  leaving_ = true;
  QPointer<VoiceRecordingScreen> self(this);
  brenk::spawn([](QPointer<VoiceRecordingScreen> screen) -> QCoro::Task<> {
    VoiceRecordingNotifier& r = screen->recorder();
    if (r.state().status == Status::idle && r.state().durationSec > 0) {
      co_await r.save();
      if (!screen) co_return;
      if (r.state().status != Status::saved) {
        // The save did not succeed: stay on the screen and free the back arrow for another try.
        screen->leaving_ = false;
        co_return;
      }
      screen->container_.invalidate(recordsListProvider);
      r.clear();
      showSuccessToast(screen, QStringLiteral("Recording saved"));
    }
    screen->routing_.go(QStringLiteral("/"), {});
  }(self));
}

void registerVoiceRecordingScreens(ScreenRegistry& registry) {
  // The route match is unused, as the screen takes nothing from the address; its state comes from
  // the container.
  registry.add(screens::kVoiceRecordingScreen, [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
    return new VoiceRecordingScreen(context.container, shellRouting(context.router));
  });
}

}  // namespace kestrova
