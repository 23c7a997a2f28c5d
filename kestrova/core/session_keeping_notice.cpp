/*
 * Shows a toast once someone is signed in, saying that the sign-in will not outlast this run. With
 * a persistent store nothing is watched. Otherwise each auth change runs a check that does nothing
 * until there is a user and a window.
 */
#include "kestrova/core/session_keeping_notice.h"

#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

QString SessionKeepingNotice::text() {
  return QStringLiteral("You will sign in again at the next start: this desktop has no keyring to keep your sign-in.");
}

SessionKeepingNotice::SessionKeepingNotice(brenk::ProviderContainer& container, QWidget* window, bool persistentStore,
                                           QObject* parent)
    : QObject(parent), container_(container), window_(window) {
  if (persistentStore) return;
  sessionWatch_ = container_.listen(brenk::authControllerProvider, this, [this](const auto&) { onSession(); }, true);
}

void SessionKeepingNotice::onSession() {
  if (!window_ || !container_.notifier(brenk::authControllerProvider).currentUser()) return;
  const std::shared_ptr<brenk::PreferencesStore> preferences = container_.read(brenk::preferencesStoreProvider);
  const QString key = QString::fromLatin1(kShownKey);
  if (preferences && preferences->getBool(key).value_or(false)) return;
  // Stored so that later starts stay silent. Without a preferences store nothing is remembered,
  // and dropping the watch below still keeps it to one notice per object.
  if (preferences) preferences->setBool(key, true);
  sessionWatch_ = {};
  showInfoToast(window_, text());
}

}  // namespace kestrova
