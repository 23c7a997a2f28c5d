/*
 * Wraps the router in closures a page can keep. Each holds a QPointer, so once the router is gone
 * moves do nothing, the location is empty and canPop answers false. Moves are queued by a zero
 * timer, while location and canPop answer at once, so right after go() the old location is still
 * reported.
 */
#include "kestrova/screens/screen_navigation_support.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>

#include "brenk_common/models/assessment.h"
#include "kestrova/core/router/app_router.h"

namespace kestrova {

namespace {

// A value that converts to neither record type reaches the router as an empty any.
std::any recordOf(const QVariant& extra) {
  if (extra.canConvert<std::shared_ptr<brenk::Assessment>>()) return extra.value<std::shared_ptr<brenk::Assessment>>();
  if (extra.canConvert<std::shared_ptr<brenk::Event>>()) return extra.value<std::shared_ptr<brenk::Event>>();
  return {};
}

}  // namespace

// The two closures copy go and push instead of capturing this, so the result stays usable after
// the ShellRouting it came from is destroyed.
brenk::ScreenNavigation ShellRouting::navigation() const {
  brenk::ScreenNavigation out;
  const auto goNow = go;
  const auto pushNow = push;
  out.go = [goNow](const QString& path) {
    if (goNow) goNow(path, {});
  };
  out.push = [pushNow](const QString& path, const QVariant& extra) {
    if (pushNow) pushNow(path, recordOf(extra));
  };
  out.location = location;
  out.pop = pop;
  out.canPop = canPop;
  out.onLocationChanged = onLocationChanged;
  return out;
}

ShellRouting shellRouting(AppRouter& router) {
  QPointer<AppRouter> target(&router);
  ShellRouting routing;
  routing.go = [target](const QString& path, std::any extra) {
    if (!target) return;
    QTimer::singleShot(0, target.data(), [target, path, extra = std::move(extra)] {
      if (target) target->go(path, extra);
    });
  };
  routing.push = [target](const QString& path, std::any extra) {
    if (!target) return;
    QTimer::singleShot(0, target.data(), [target, path, extra = std::move(extra)] {
      if (target) target->push(path, extra);
    });
  };
  routing.location = [target] { return target ? target->currentLocation() : QString(); };
  routing.pop = [target] {
    if (!target) return;
    QTimer::singleShot(0, target.data(), [target] {
      // Asked again when the timer fires, since an earlier queued move may have changed the stack.
      if (target && target->canPop()) target->pop();
    });
  };
  routing.canPop = [target] { return target && target->canPop(); };
  routing.onLocationChanged = [target](QObject* context, std::function<void()> changed) {
    if (!target) return QMetaObject::Connection();
    return QObject::connect(target.data(), &AppRouter::changed, context, [changed] { changed(); });
  };
  return routing;
}

}  // namespace kestrova
