/*
 * Builds a card that loads one audio address and plays it. The constructor makes three pages
 * (loading, error, controls) and starts initPlayer(), which creates the player, ties its signals
 * to refresh() and awaits the load. refresh() picks the page from error_, loading_ and player_ and
 * copies the player's state into the controls. Presses and slider moves go the other way, to the
 * player, whose signals lead back to refresh().
 */
#include "kestrova/screens/records/widgets/audio_player_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {
namespace {

constexpr char16_t kPlayGlyph = 0xE037;
constexpr char16_t kPauseGlyph = 0xE034;
constexpr char16_t kReplayGlyph = 0xE042;
constexpr char16_t kPlayerErrorGlyph = 0xE001;

QFont tabularSmall(const QFont& base) {
  // The program font's figures are all one width, so the times do not jitter as they count.
  return brenk::currentTheme().textTheme.bodySmall.toFont(base);
}

}  // namespace

// Whole seconds only, with the rest dropped and negative times held at zero: 4503500 ms gives 4503
// s, shown as "75:03", and -2000 ms shows "00:00".
QString formatPlayerDuration(std::optional<qint64> durationMs) {
  if (!durationMs) return QStringLiteral("--:--");
  const qint64 seconds = std::max<qint64>(0, *durationMs / 1000);
  return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QWidget* makeAudioLoadingCard(QWidget* parent) {
  auto* card = new brenk::AppCard(parent);
  card->setPadding(QMargins(16, 16, 16, 16));
  auto* row = new QHBoxLayout();
  row->addWidget(new brenk::ProgressRing(24, 2.5, brenk::currentTheme().colorScheme.primary, card));
  row->addWidget(new QLabel(AudioPlayerBar::tr("Loading audio..."), card), 1);
  card->contentLayout()->addLayout(row);
  return card;
}

AudioErrorCard::AudioErrorCard(QWidget* parent) : brenk::AppCard(parent) {
  const QColor error = brenk::currentTheme().colorScheme.error;
  setPadding(QMargins(16, 16, 16, 16));
  auto* row = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(brenk::iconFontIcon(kPlayerErrorGlyph, error, 22).pixmap(22, 22));
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, error);
  text_->setPalette(palette);
  row->addWidget(icon);
  row->addWidget(text_, 1);
  contentLayout()->addLayout(row);
}

void AudioErrorCard::setText(const QString& text) { text_->setText(text); }

AudioPlayerBar::AudioPlayerBar(QString url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_);
  loadingCard_ = makeAudioLoadingCard(stack_);
  errorCard_ = new AudioErrorCard(stack_);

  auto* controls = new brenk::AppCard(stack_);
  controls->setPadding(QMargins(16, 8, 16, 8));
  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  play_ = new QToolButton(controls);
  play_->setAutoRaise(true);
  play_->setIconSize(QSize(28, 28));
  play_->setFixedSize(40, 40);
  connect(play_, &QToolButton::clicked, this, &AudioPlayerBar::pressPlay);
  // While the player loads or buffers, a progress circle stands in place of the control.
  playSlot_ = new QStackedWidget(controls);
  playSlot_->setFixedSize(40, 40);
  // The play button goes in first as index 0 and the busy box second as index 1; showsBusy() and
  // refresh() rely on these numbers.
  playSlot_->addWidget(play_);
  busy_ = new brenk::ProgressRing(40, 3, brenk::currentTheme().colorScheme.primary, playSlot_);
  busy_->setObjectName(QStringLiteral("audioPlayerBusy"));
  auto* busyBox = new QWidget(playSlot_);
  auto* busyColumn = new QVBoxLayout(busyBox);
  busyColumn->setContentsMargins(0, 0, 0, 0);
  busyColumn->addWidget(busy_, 0, Qt::AlignCenter);
  playSlot_->addWidget(busyBox);
  position_ = new QLabel(controls);
  position_->setFont(tabularSmall(font()));
  slider_ = new QSlider(Qt::Horizontal, controls);
  duration_ = new QLabel(controls);
  duration_->setFont(tabularSmall(font()));
  row->addWidget(playSlot_);
  row->addWidget(position_);
  row->addWidget(slider_, 1);
  row->addWidget(duration_);
  controls->contentLayout()->addLayout(row);
  controls_ = controls;
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    // refresh() sets the slider with its signals blocked, so every change here is the user's.
    if (player_ && slider_->isEnabled()) player_->seek(value);
  });
  // setCurrentWidget() accepts only widgets already in the stack, so the pages go in before the
  // first refresh().
  for (QWidget* page : {loadingCard_, static_cast<QWidget*>(errorCard_), controls_}) stack_->addWidget(page);
  refresh();
  brenk::spawn(initPlayer());
}

AudioPlayerBar::~AudioPlayerBar() = default;

// The coroutine can outlive the widget, so the paths after the await check self before touching a
// member. A failure caught here ends in error_, and success and caught failure alike lead to
// refresh() and loadFinished().
QCoro::Task<> AudioPlayerBar::initPlayer() {
  QPointer<AudioPlayerBar> self(this);
  try {
    player_ = brenk::AudioPlayer::create();
    // Connected before setUrl(), so changes during the load are not missed; until loading_ turns
    // false, refresh() answers them with the loading card.
    connect(player_.get(), &brenk::AudioPlayer::stateChanged, this, &AudioPlayerBar::refresh);
    connect(player_.get(), &brenk::AudioPlayer::positionChanged, this, &AudioPlayerBar::refresh);
    connect(player_.get(), &brenk::AudioPlayer::durationChanged, this, &AudioPlayerBar::refresh);
    QCoro::Task<> loading = player_->setUrl(url_);
    co_await std::move(loading);
    if (!self) co_return;
    loading_ = false;
  } catch (const brenk::AudioUnavailableError&) {
    if (!self) co_return;
    loading_ = false;
    error_ = QStringLiteral("Audio playback is not supported on this platform.");
  } catch (const std::exception& e) {
    if (!self) co_return;
    loading_ = false;
    error_ = QStringLiteral("Failed to load audio: ") + brenk::errorText(e);
  }
  refresh();
  emit loadFinished();
}

bool AudioPlayerBar::showsBusy() const { return playSlot_->currentIndex() == 1; }

QString AudioPlayerBar::positionText() const { return position_->text(); }
QString AudioPlayerBar::durationText() const { return duration_->text(); }

// A press while loading or buffering does nothing. Completed is tested before playing(), so a
// press at the end restarts from 0 whatever playing() reports.
void AudioPlayerBar::pressPlay() {
  if (!player_) return;
  using State = brenk::AudioPlayer::ProcessingState;
  const State state = player_->processingState();
  if (state == State::loading || state == State::buffering) return;
  if (state == State::completed) {
    player_->seek(0);
    player_->play();
  } else if (player_->playing()) {
    player_->pause();
  } else {
    player_->play();
  }
}

// The order of the checks matters: a failed load can leave player_ null or set, so error_ comes
// first, and past the second check player_ is known to exist.
void AudioPlayerBar::refresh() {
  if (error_) {
    errorCard_->setText(*error_);
    stack_->setCurrentWidget(errorCard_);
    return;
  }
  if (loading_ || !player_) {
    stack_->setCurrentWidget(loadingCard_);
    return;
  }
  stack_->setCurrentWidget(controls_);
  const QColor primary = brenk::currentTheme().colorScheme.primary;
  using State = brenk::AudioPlayer::ProcessingState;
  const State state = player_->processingState();
  const bool busy = state == State::loading || state == State::buffering;
  play_->setEnabled(!busy);
  playSlot_->setCurrentIndex(busy ? 1 : 0);
  busy_->setColor(primary);
  // Same order as in pressPlay(): completed wins over playing(), so the icon tells what a press
  // will do.
  const char16_t glyph = state == State::completed ? kReplayGlyph : player_->playing() ? kPauseGlyph : kPlayGlyph;
  play_->setIcon(brenk::iconFontIcon(glyph, primary, 28));
  play_->setToolTip(state == State::completed ? tr("Replay") : player_->playing() ? tr("Pause") : tr("Play"));
  position_->setText(formatPlayerDuration(player_->positionMs()));
  const std::optional<qint64> duration = player_->durationMs();
  duration_->setText(formatPlayerDuration(duration));
  // Holds back valueChanged until the function returns; without it, each position update would go
  // back to the player as a seek.
  const QSignalBlocker blocker(slider_);
  if (!duration || *duration <= 0) {
    // With no known length there is nothing to seek over, so the slider rests at 0 in a
    // placeholder range, disabled.
    slider_->setRange(0, 1);
    slider_->setValue(0);
    slider_->setEnabled(false);
  } else {
    // The slider counts milliseconds in an int, so a length is capped at 2147483647 ms, about 24.8
    // days.
    const int maximum = static_cast<int>(std::min<qint64>(*duration, std::numeric_limits<int>::max()));
    slider_->setEnabled(true);
    slider_->setRange(0, maximum);
    // Set after the range, since the old range would clamp the new value. A position of 180200 ms
    // in a 180000 ms track is held at 180000. While the user holds the handle it is left alone, so
    // playback does not pull it away.
    if (!slider_->isSliderDown()) slider_->setValue(static_cast<int>(std::clamp<qint64>(player_->positionMs(), 0, maximum)));
  }
}

}  // namespace kestrova
