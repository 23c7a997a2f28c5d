#include "kestrova/widgets/system_notifications/system_notification_banner.h"

#include <QVBoxLayout>

#include "kestrova/services/system_notifications/system_notification_controllers.h"
#include "kestrova/widgets/system_notifications/system_notification_item_banner.h"

namespace kestrova {

SystemNotificationBanner::SystemNotificationBanner(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  subscription_ = container_.listen(systemNotificationControllerProvider, this,
                                    [this](const SystemNotificationState&) { rebuild(); });
  rebuild();
}

void SystemNotificationBanner::setLauncher(ExternalLinkLauncher launcher) {
  launcher_ = std::move(launcher);
  rebuild();
}

int SystemNotificationBanner::bannerCount() const { return layout_->count(); }

void SystemNotificationBanner::rebuild() {
  while (QLayoutItem* item = layout_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  const auto state = container_.read(systemNotificationControllerProvider);
  for (const auto& n : state.activeNotifications) {
    if (n.type != brenk::SystemNotificationType::maintenance && n.type != brenk::SystemNotificationType::dashboard) {
      continue;
    }
    auto* banner = new SystemNotificationItemBanner(n, this);
    banner->setLauncher(launcher_);
    layout_->addWidget(banner);
  }
  setVisible(layout_->count() > 0);
}

}  // namespace kestrova
