#pragma once

#include <QDialog>
#include <QFrame>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/utils/system_notification_links.h"

class QLabel;
class QVBoxLayout;

namespace kestrova {

// The unread count as a red pill: the number below 100, "99+" above.
class CountPill : public QWidget {
  Q_OBJECT

 public:
  CountPill(int count, bool compact, QWidget* parent = nullptr);
  void setCount(int count);
  QString text() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont pillFont() const;
  int count_;
  bool compact_;
};

enum class NotificationTitleStyle { desktop, mobile };

// The announcements and maintenance notices as banners, or "No active notifications.".
// Follows the state while open.
class SystemNotificationsContent : public QWidget {
  Q_OBJECT

 public:
  SystemNotificationsContent(brenk::ProviderContainer& container, NotificationTitleStyle style,
                             ExternalLinkLauncher launcher, QWidget* parent = nullptr);
  int itemCount() const;

 private:
  void rebuild();
  brenk::ProviderContainer& container_;
  ExternalLinkLauncher launcher_;
  brenk::ProviderSubscription subscription_;
  QVBoxLayout* list_;
  QWidget* scroll_;
  QLabel* empty_;
};

// The popover under the bell: a 360 px card at most 70 % of the screen tall.
class SystemNotificationsPopover : public QFrame {
  Q_OBJECT

 public:
  SystemNotificationsPopover(brenk::ProviderContainer& container, ExternalLinkLauncher launcher,
                             QWidget* parent = nullptr);
  // Places the top right corner at the anchor's bottom right corner.
  void placeBelow(QWidget* anchor);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The list as a standard modal dialog with 20 px spacing.
class SystemNotificationsDialog : public QDialog {
  Q_OBJECT

 public:
  SystemNotificationsDialog(brenk::ProviderContainer& container, ExternalLinkLauncher launcher,
                            QWidget* parent = nullptr);
  SystemNotificationsContent* content() const { return content_; }

 private:
  SystemNotificationsContent* content_;
};

// Marks the active announcements and maintenance notices read (nothing when there are none).
void markActiveNotificationsRead(brenk::ProviderContainer& container);
// A modal dialog with the list; completes when it closes.
void showSystemNotificationsDialog(brenk::ProviderContainer& container, QWidget* parent,
                                   ExternalLinkLauncher launcher = {});

// The bell with the unread pill. A press marks the list read, then opens it as a popover, or as
// a dialog when the dialog flag is set.
class SystemNotificationMenuButton : public QToolButton {
  Q_OBJECT

 public:
  SystemNotificationMenuButton(brenk::ProviderContainer& container, QColor foreground, bool useDialog,
                               QWidget* parent = nullptr);
  void setLauncher(ExternalLinkLauncher launcher) { launcher_ = std::move(launcher); }
  int unreadCount() const { return count_; }
  CountPill* pill() const { return pill_; }
  // The popover while it is open.
  SystemNotificationsPopover* popover() const { return popover_; }
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void open();
  void placePill();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription subscription_;
  bool useDialog_;
  int count_ = 0;
  CountPill* pill_;
  QPointer<SystemNotificationsPopover> popover_;
  ExternalLinkLauncher launcher_;
};

// The drawer's entry: bell, "Notifications" and the regular pill, in the look of the drawer's
// other entries. A tap marks read, asks the drawer to close and opens the dialog.
class SystemNotificationDrawerTile : public QPushButton {
  Q_OBJECT

 public:
  explicit SystemNotificationDrawerTile(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  CountPill* pill() const { return pill_; }
  void setLauncher(ExternalLinkLauncher launcher) { launcher_ = std::move(launcher); }

 signals:
  void closeDrawerRequested();

 private:
  void open();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription subscription_;
  CountPill* pill_;
  ExternalLinkLauncher launcher_;
};

}  // namespace kestrova
