/*
 * Plays a network address through libmpv and mirrors the player's state into plain fields.
 * Commands go out from the owner's calls; answers come back as mpv events, for which a wakeup
 * callback queues drainEvents on the object's thread. drainEvents updates the fields and, when a
 * load has ended, releases the waiting setUrl through loadEnded. After play, pause or seek the
 * getters therefore change only when mpv has reported back.
 */
#include "brenk_common/platform/audio/mpv_audio_player.h"

#include <QCoroSignal>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <clocale>
#include <cmath>

#include "brenk_common/platform/audio/mpv_library.h"

namespace brenk {
namespace {

AudioPlayer::Factory& factory() {
  static AudioPlayer::Factory instance;
  return instance;
}

// Numbers handed to observeProperty and returned in reply_userdata, by which drainEvents tells the
// properties apart.
enum Observed : uint64_t { kPause = 1, kTimePos, kDuration, kEof, kBuffering };

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create() {
  if (factory()) return factory()();
  return std::make_unique<MpvAudioPlayer>();
}

void AudioPlayer::setFactory(Factory f) { factory() = std::move(f); }

MpvAudioPlayer::MpvAudioPlayer(const QString& audioOutput, QObject* parent) : AudioPlayer(parent) {
  // libmpv refuses to start unless numbers are formatted the C way.
  std::setlocale(LC_NUMERIC, "C");
  calls_ = &mpvLibrary();
  mpv_ = calls_->create();
  if (!mpv_) throw AudioUnavailableError(QStringLiteral("no audio back end"));
  calls_->setOptionString(mpv_, "vo", "null");
  calls_->setOptionString(mpv_, "video", "no");
  calls_->setOptionString(mpv_, "terminal", "no");
  calls_->setOptionString(mpv_, "idle", "yes");
  calls_->setOptionString(mpv_, "keep-open", "yes");
  // Matches the initial paused_ = true: a loaded file waits for play.
  calls_->setOptionString(mpv_, "pause", "yes");
  calls_->setOptionString(mpv_, "config", "no");
  calls_->setOptionString(mpv_, "ytdl", "no");
  // No scripts, no on-screen controller, no key or mouse bindings; the stream layer opens web
  // addresses only (a redirect cannot lead it to a local file or another protocol).
  calls_->setOptionString(mpv_, "load-scripts", "no");
  calls_->setOptionString(mpv_, "osc", "no");
  calls_->setOptionString(mpv_, "input-default-bindings", "no");
  calls_->setOptionString(mpv_, "input-vo-keyboard", "no");
  calls_->setOptionString(mpv_, "input-terminal", "no");
  calls_->setOptionString(mpv_, "stream-lavf-o", "protocol_whitelist=[http,https,tls,tcp]");
  // Without a sound device the address still plays (silently), so position and end still move.
  calls_->setOptionString(mpv_, "audio-fallback-to-null", "yes");
  if (!audioOutput.isEmpty()) calls_->setOptionString(mpv_, "ao", audioOutput.toUtf8().constData());
  if (calls_->initialize(mpv_) < 0) {
    // A constructor that throws gets no destructor call, so the handle has to be released here.
    calls_->terminateDestroy(mpv_);
    mpv_ = nullptr;
    throw AudioUnavailableError(QStringLiteral("the audio back end did not start"));
  }
  calls_->observeProperty(mpv_, kPause, "pause", MPV_FORMAT_FLAG);
  calls_->observeProperty(mpv_, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
  calls_->observeProperty(mpv_, kDuration, "duration", MPV_FORMAT_DOUBLE);
  calls_->observeProperty(mpv_, kEof, "eof-reached", MPV_FORMAT_FLAG);
  calls_->observeProperty(mpv_, kBuffering, "paused-for-cache", MPV_FORMAT_FLAG);
  // mpv may call this on a thread of its own and forbids calls into its API from there, so the
  // callback only queues drainEvents, found by name as a Q_INVOKABLE.
  calls_->setWakeupCallback(
      mpv_, [](void* self) { QMetaObject::invokeMethod(static_cast<MpvAudioPlayer*>(self), "drainEvents", Qt::QueuedConnection); },
      this);
}

MpvAudioPlayer::~MpvAudioPlayer() {
  if (mpv_) {
    // The callback goes first, so that it is not called with this object's pointer while mpv shuts
    // down.
    calls_->setWakeupCallback(mpv_, nullptr, nullptr);
    calls_->terminateDestroy(mpv_);
  }
}

QCoro::Task<> MpvAudioPlayer::setUrl(QString url) {
  QPointer<MpvAudioPlayer> self(this);
  loading_ = true;
  loaded_ = false;
  eof_ = false;
  positionMs_ = 0;
  durationMs_.reset();
  emit stateChanged();
  const QString scheme = QUrl(url).scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    loading_ = false;
    emit stateChanged();
    throw Error(QStringLiteral("Only http and https addresses can be played"));
  }
  const QByteArray address = url.toUtf8();
  const char* command[] = {"loadfile", address.constData(), nullptr};
  const int code = calls_->command(mpv_, command);
  if (code < 0) {
    loading_ = false;
    throw Error(QString::fromUtf8(calls_->errorString(code)));
  }
  // loadfile returns before the file is open. drainEvents runs as a queued call, so it cannot emit
  // loadEnded between the command and this wait. The player may be deleted meanwhile, hence the
  // test of self.
  const QString failure = co_await qCoro(this, &MpvAudioPlayer::loadEnded);
  if (!self) co_return;
  if (!failure.isEmpty()) throw Error(failure);
}

void MpvAudioPlayer::play() {
  // With keep-open mpv stays at the end of the file; the seek is sent ahead of the unpause so that
  // playback begins at 0.
  if (eof_) seek(0);
  int flag = 0;
  calls_->setPropertyAsync(mpv_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvAudioPlayer::pause() {
  int flag = 1;
  calls_->setPropertyAsync(mpv_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvAudioPlayer::seek(qint64 positionMs) {
  // mpv takes seconds as text: 1234 ms becomes "1.234". QByteArray::number writes a point in any
  // locale.
  const QByteArray seconds = QByteArray::number(static_cast<double>(positionMs) / 1000.0, 'f', 3);
  const char* command[] = {"seek", seconds.constData(), "absolute", nullptr};
  calls_->commandAsync(mpv_, 0, command);
}

// The order of the tests matters when several flags are set: a load in progress hides the rest, a
// failed load leaves loaded_ false and reads as idle, and the end of the file outranks buffering.
AudioPlayer::ProcessingState MpvAudioPlayer::processingState() const {
  if (loading_) return ProcessingState::loading;
  if (!loaded_) return ProcessingState::idle;
  if (eof_) return ProcessingState::completed;
  if (buffering_) return ProcessingState::buffering;
  return ProcessingState::ready;
}

void MpvAudioPlayer::drainEvents() {
  // One wakeup may stand for several events, so the queue is emptied until mpv gives
  // MPV_EVENT_NONE; the timeout of 0 keeps this thread from blocking.
  while (mpv_) {
    mpv_event* event = calls_->waitEvent(mpv_, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_FILE_LOADED:
        loading_ = false;
        loaded_ = true;
        emit stateChanged();
        emit loadEnded(QString());
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event->data);
        // Counts only as the outcome of a load; the end of a playing file arrives through
        // eof-reached instead.
        if (loading_ && end) {
          loading_ = false;
          emit stateChanged();
          emit loadEnded(end->reason == MPV_END_FILE_REASON_ERROR ? QString::fromUtf8(calls_->errorString(end->error))
                                                                   : QStringLiteral("loading stopped"));
        }
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<mpv_event_property*>(event->data);
        if (event->reply_userdata == kPause && property->format == MPV_FORMAT_FLAG) {
          paused_ = *static_cast<int*>(property->data) != 0;
          emit stateChanged();
        } else if (event->reply_userdata == kEof) {
          // A property without a value comes with another format and no data, so the format is
          // tested before the pointer is read; it then counts as false.
          eof_ = property->format == MPV_FORMAT_FLAG && *static_cast<int*>(property->data) != 0;
          emit stateChanged();
        } else if (event->reply_userdata == kBuffering) {
          buffering_ = property->format == MPV_FORMAT_FLAG && *static_cast<int*>(property->data) != 0;
          emit stateChanged();
        } else if (event->reply_userdata == kTimePos && property->format == MPV_FORMAT_DOUBLE) {
          // Rounds to the nearest millisecond: 1.2346 s gives 1235, where a plain cast would give
          // 1234.
          positionMs_ = std::llround(*static_cast<double*>(property->data) * 1000);
          emit positionChanged(positionMs_);
        } else if (event->reply_userdata == kDuration) {
          if (property->format == MPV_FORMAT_DOUBLE) {
            durationMs_ = std::llround(*static_cast<double*>(property->data) * 1000);
          } else {
            durationMs_.reset();
          }
          emit durationChanged();
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace brenk
