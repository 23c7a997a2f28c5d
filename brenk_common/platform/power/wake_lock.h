#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Keeps the machine from idling (screen saver, suspend on idle) while held.
class WakeLock {
 public:
  virtual ~WakeLock() = default;
  // Takes the lock; raises brenk::Error when the platform refuses. Taking it twice holds it once.
  virtual void enable() = 0;
  // Gives the lock back; never fails. Without the lock it does nothing.
  virtual void disable() = 0;
};

// The session's screen saver over D-Bus (org.freedesktop.ScreenSaver Inhibit / UnInhibit).
// Without a session bus or screen-saver service, enable raises.
class ScreenSaverWakeLock final : public WakeLock {
 public:
  explicit ScreenSaverWakeLock(QString reason);
  ~ScreenSaverWakeLock() override;
  void enable() override;
  void disable() override;

 private:
  QString reason_;
  std::optional<quint32> cookie_;
};

}  // namespace brenk
