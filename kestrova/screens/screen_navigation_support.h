#pragma once

#include <QString>
#include <any>
#include <functional>

#include "brenk_common/navigation/screen_navigation.h"

namespace kestrova {

class AppRouter;

// Moves of a shell page through the router, run on the next turn (a move can replace the very
// page that asks for it). `go` carries an optional extra value.
struct ShellRouting {
  std::function<void(const QString& path, std::any extra)> go;
  std::function<void(const QString& path, std::any extra)> push;
  std::function<QString()> location;
  std::function<void()> pop;
  std::function<bool()> canPop;
  // Calls `changed` after every navigation while `context` lives.
  std::function<QMetaObject::Connection(QObject* context, std::function<void()> changed)> onLocationChanged;
  // The same moves as a ScreenNavigation: records handed over as QVariant are passed on as the
  // record itself (an assessment as std::shared_ptr<brenk::Assessment>).
  brenk::ScreenNavigation navigation() const;
};

ShellRouting shellRouting(AppRouter& router);

}  // namespace kestrova
