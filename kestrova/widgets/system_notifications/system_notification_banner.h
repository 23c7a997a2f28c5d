#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/utils/system_notification_links.h"

class QVBoxLayout;

namespace kestrova {

// The active maintenance and dashboard notifications, one banner each, 4 px apart; hidden
// (taking no space) when there are none. Rebuilds whenever the notification state changes.
class SystemNotificationBanner : public QWidget {
  Q_OBJECT

 public:
  explicit SystemNotificationBanner(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  void setLauncher(ExternalLinkLauncher launcher);
  int bannerCount() const;

 private:
  void rebuild();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription subscription_;
  QVBoxLayout* layout_;
  ExternalLinkLauncher launcher_;
};

}  // namespace kestrova
