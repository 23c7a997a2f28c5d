#pragma once

#include <QString>
#include <optional>

#include "brenk_common/providers/providers.h"

namespace kestrova {

// The share link ("/s/...") a signed-out user opened, remembered across sign-in. Signing out
// does not clear it; a later share link replaces it.
class PendingDeepLinkNotifier : public brenk::StateController<std::optional<QString>> {
 public:
  PendingDeepLinkNotifier() : StateController(std::nullopt) {}
  void remember(const QString& location) { setState(location); }
  // The remembered location (or none), cleared in the same step.
  std::optional<QString> consume() {
    std::optional<QString> held = state();
    if (held) setState(std::nullopt);
    return held;
  }
};

extern const brenk::StateControllerProvider<PendingDeepLinkNotifier> pendingDeepLinkProvider;

}  // namespace kestrova
