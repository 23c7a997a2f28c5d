#include "brenk_common/platform/audio/sound_system_messages.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMetaObject>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "brenk_common/logging/logging.h"

namespace brenk {

namespace {

// The handler type of snd_lib_error_set_handler.
using SoundErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetSoundErrorHandler = int (*)(SoundErrorHandler handler);

std::atomic<bool> reported{false};

// Called by the sound library on whichever thread met the error; only the first is logged, on
// the application's thread.
void onSoundSystemError(const char*, int, const char*, int, const char* fmt, ...) {
  if (reported.exchange(true)) return;
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt ? fmt : "", args);
  va_end(args);
  const QString line = soundSystemMessageLogLine(QString::fromLocal8Bit(text));
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, [line] { logWarning(line); }, Qt::QueuedConnection);
  }
}

}  // namespace

void forgetSoundSystemReport() { reported = false; }

QString soundSystemMessageLogLine(const QString& message) {
  return QStringLiteral("[Audio] The sound system reported: ") + message +
         QStringLiteral("; further messages of the sound system this run are left out");
}

void routeSoundSystemMessagesToLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The process's one copy of the library: the players and the microphone use the same.
    static QLibrary library(QStringLiteral("asound"), 2);
    if (!library.load()) return;
    const auto set = reinterpret_cast<SetSoundErrorHandler>(library.resolve("snd_lib_error_set_handler"));
    if (set) set(&onSoundSystemError);
  });
}

}  // namespace brenk
