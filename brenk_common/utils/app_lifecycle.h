#pragma once

#include <QString>
#include <Qt>

namespace brenk {

// The lifecycle name of an application state: "resumed", "inactive", "hidden" or "paused".
inline QString appLifecycleName(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return QStringLiteral("resumed");
    case Qt::ApplicationInactive: return QStringLiteral("inactive");
    case Qt::ApplicationHidden: return QStringLiteral("hidden");
    case Qt::ApplicationSuspended: return QStringLiteral("paused");
  }
  return QStringLiteral("inactive");
}

}  // namespace brenk
