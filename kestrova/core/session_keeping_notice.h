#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// Where the desktop has no credential store (no Secret Service keyring), the sign-in is kept in
// memory for the run only and is never written anywhere in the clear. The first time someone
// signs in on such a desktop they are told, once for this installation, why the next start asks
// them to sign in again.
class SessionKeepingNotice : public QObject {
  Q_OBJECT

 public:
  // The text of the notice.
  static QString text();
  // The preference that remembers the notice was given.
  static constexpr const char* kShownKey = "session_not_kept_notice_shown";

  // `persistentStore`: whether the credential store keeps the sign-in between starts; nothing is
  // watched when it does.
  SessionKeepingNotice(brenk::ProviderContainer& container, QWidget* window, bool persistentStore,
                       QObject* parent = nullptr);

 private:
  void onSession();

  brenk::ProviderContainer& container_;
  QPointer<QWidget> window_;
  brenk::ProviderSubscription sessionWatch_;
};

}  // namespace kestrova
