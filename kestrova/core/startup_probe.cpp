#include "kestrova/core/startup_probe.h"

#include <unistd.h>

#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace kestrova {

namespace {

// Milliseconds since the process started: from the launch time its starter passed in
// KESTROVA_STARTUP_PROBE_SINCE (seconds since the epoch, with their fraction, taken just before
// the program was executed), else from /proc/self/stat and the boot clock (in clock ticks,
// 10 ms each).
double msSinceProcessStart() {
  bool given = false;
  const double since = qEnvironmentVariable("KESTROVA_STARTUP_PROBE_SINCE").toDouble(&given);
  if (given && since > 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<double>(now.tv_sec) - since) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
  }
  QFile stat(QStringLiteral("/proc/self/stat"));
  QFile uptime(QStringLiteral("/proc/uptime"));
  if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  // Field 22 of the whole line (starttime) is index 19 after the command name.
  const double startTicks = fields.value(19).toDouble();
  const double up = uptime.readAll().split(' ').value(0).toDouble();
  return (up - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(bool bare) : bare_(bare) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!done_ && event->type() == QEvent::Paint && widget && widget->window()->isVisible()) {
      done_ = true;
      QTimer::singleShot(0, qApp, [this] {
        std::printf("startup-probe %s shown_ms=%.1f rss_kb=%ld\n", bare_ ? "bare" : "kestrova", msSinceProcessStart(),
                    residentKb());
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool bare_;
  bool done_ = false;
};

}  // namespace

void installStartupProbe(bool bare) { qApp->installEventFilter(new FirstPaintProbe(bare)); }

}  // namespace kestrova
