#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace brenk {

// Whether a compositing manager blends the program's windows, so see-through parts of a window
// (rounded corners, shadows) show what lies behind them. Without one (a bare X server, many
// lightweight desktops) those parts come out black. On X11 a compositing manager owns the
// "_NET_WM_CM_S<screen>" selection; the owner is looked up again every `recheckInterval`, and
// `changed` tells when it came or went. Offscreen and Wayland always count as composited.
class CompositingWatch : public QObject {
  Q_OBJECT

 public:
  // Tells whether a compositing manager runs now.
  using Check = std::function<bool()>;

  explicit CompositingWatch(Check check = {}, std::chrono::milliseconds recheckInterval = std::chrono::seconds(2));

  // The watch of the run, made on first use with the platform's own check.
  static CompositingWatch& instance();
  // Replaces the check of the run's watch (tests, screen grabs); an empty check puts the
  // platform's own back. Re-checks at once.
  static void setCheck(Check check);

  bool composited() const { return composited_; }
  // Asks the check again and tells `changed` when the answer differs.
  void recheck();

  // The platform's own answer: on xcb the owner of the compositing selection of the display's
  // screen, elsewhere true.
  static bool platformComposited();

 signals:
  void changed(bool composited);

 private:
  Check check_;
  bool composited_ = true;
  QTimer timer_;
};

}  // namespace brenk
