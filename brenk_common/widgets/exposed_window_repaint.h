#pragma once

#include <QObject>

namespace brenk {

// Paints every top-level window once more, in full, right after the window system first shows
// it (its first exposure after each mapping). An X server without a compositing manager drops
// what a client draws into a window before the window is viewable, and a window whose first
// frame went there stays black until something repaints it; this makes the first frame the one
// drawn once the window is on the screen. One extra paint per opening, nothing while it stays.
class ExposedWindowRepaint : public QObject {
 public:
  // Installs the watch on the application (once).
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace brenk
