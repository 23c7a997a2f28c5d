/*
 * Asks the desktop's screen saver over D-Bus to hold off idling and keeps the cookie it answers
 * with. That cookie is the whole state: enable fills it, disable hands it back, and the destructor
 * goes through disable, so the inhibition does not outlast the object.
 */
#include "brenk_common/platform/power/wake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

constexpr int kScreenSaverCallTimeoutMs = 2000;

QDBusMessage screenSaverCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

}  // namespace

ScreenSaverWakeLock::ScreenSaverWakeLock(QString reason) : reason_(std::move(reason)) {}

ScreenSaverWakeLock::~ScreenSaverWakeLock() { disable(); }

void ScreenSaverWakeLock::enable() {
  if (cookie_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) throw StateError(QStringLiteral("No D-Bus session bus is available"));
  QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
  const QString application = QCoreApplication::applicationName();
  call << (application.isEmpty() ? QStringLiteral("kestrova") : application) << reason_;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kScreenSaverCallTimeoutMs);
  // A timed-out call comes back as an error message, so it ends here too. The throw leaves cookie_
  // empty, and a later enable asks again.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    throw StateError(QStringLiteral("The screen saver refused the inhibition: ") + reply.errorMessage());
  }
  cookie_ = reply.arguments().constFirst().toUInt();
}

void ScreenSaverWakeLock::disable() {
  if (!cookie_) return;
  const quint32 cookie = *cookie_;
  // Cleared before the bus is checked, so a second disable sends nothing even when the session bus
  // has gone.
  cookie_.reset();
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
  call << cookie;
  // Sent without waiting for an answer, which keeps the destructor from blocking.
  bus.call(call, QDBus::NoBlock);
}

}  // namespace brenk
