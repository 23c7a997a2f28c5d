/*
 * Answers whether a compositing manager runs and reports changes by polling: a timer calls
 * recheck(), which compares a fresh answer with the stored one and emits only on a difference. The
 * check is either one supplied by the caller or the X11 lookup, and wherever that lookup does not
 * apply the answer is true.
 */
#include "brenk_common/platform/display/compositing_watch.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace brenk {

namespace {

// The screen number of the X display name ("host:display.screen"); 0 when it names none.
int screenOfDisplayName(const QByteArray& name) {
  const qsizetype colon = name.lastIndexOf(':');
  const qsizetype dot = name.lastIndexOf('.');
  if (colon < 0 || dot < colon) return 0;
  bool ok = false;
  const int screen = name.mid(dot + 1).toInt(&ok);
  return ok ? screen : 0;
}

bool selectionHasOwner(xcb_connection_t* connection, const QByteArray& selection) {
  xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(selection.size()), selection.constData());
  // xcb replies are allocated with malloc, so free() must release them.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
  return owner && owner->owner != XCB_WINDOW_NONE;
}

CompositingWatch::Check& checkSlot() {
  static CompositingWatch::Check check;
  return check;
}

}  // namespace

CompositingWatch::CompositingWatch(Check check, std::chrono::milliseconds recheckInterval) : check_(std::move(check)) {
  // The first answer is stored without a signal, so users read composited() once before relying on
  // changed().
  composited_ = check_ ? check_() : platformComposited();
  timer_.setInterval(recheckInterval);
  connect(&timer_, &QTimer::timeout, this, &CompositingWatch::recheck);
  timer_.start();
}

CompositingWatch& CompositingWatch::instance() {
  // Never deleted, so its timer is not torn down after the application object at exit. The lambda
  // reads the slot on each check, so setCheck() takes effect without a new watch.
  static CompositingWatch* watch = new CompositingWatch([] {
    const Check& replaced = checkSlot();
    return replaced ? replaced() : platformComposited();
  });
  return *watch;
}

void CompositingWatch::setCheck(Check check) {
  checkSlot() = std::move(check);
  instance().recheck();
}

void CompositingWatch::recheck() {
  const bool now = check_ ? check_() : platformComposited();
  if (now == composited_) return;
  composited_ = now;
  emit changed(now);
}

bool CompositingWatch::platformComposited() {
  auto* app = qGuiApp;
  if (!app || QGuiApplication::platformName() != QStringLiteral("xcb")) return true;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return true;
  const int screen = screenOfDisplayName(qgetenv("DISPLAY"));
  return selectionHasOwner(connection, QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen));
}

}  // namespace brenk
