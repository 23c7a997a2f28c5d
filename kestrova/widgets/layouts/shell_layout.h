#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/periodic_ticker.h"
#include "kestrova/core/router/route_table.h"
#include "kestrova/services/system_notifications/new_notification_toast.h"
#include "kestrova/services/system_notifications/system_notification_state.h"

namespace kestrova {

class AppRouter;
class GlobalChatPanelSlot;
class MobileNavigationMenu;
class SystemNotificationStreamController;
class UnifiedAppBar;

// Views other areas put into the shell's content column: the recording strip, above the
// update notice.
struct ShellExtensions {
  std::function<QWidget*(brenk::ProviderContainer&, QWidget* parent)> recorderBar;
};
void setShellExtensions(ShellExtensions extensions);

// Frames one branch's page stack for the shell's life (the module's own navigation around its
// pages): given the stack, it gives the widget the shell shows for the branch, the stack inside.
using BranchFrame = std::function<QWidget*(QStackedWidget* stack, brenk::ProviderContainer&, AppRouter&)>;
void setBranchFrame(int branch, BranchFrame frame);

// The frame around the shell's ten branches: the unified app bar on top, the drawer on windows
// narrower than 1024 (opened by the bar's menu button below 768, or by dragging from the
// window's left edge), and the active branch's page under the content column's strips (the
// recording strip, the update notice, and on "/dashboard" the notification banner). A
// required update covers the whole shell, bar included. After its first frame a shell checks
// for an update once, refreshes the notification feed, connects its change stream and
// refreshes it every 600 s; new notifications raise a toast. The assistant panel of a
// shell-hosted screen lies over the content column. Its end stops the timer and the
// stream.
class ShellLayout : public QWidget {
  Q_OBJECT
 public:
  ShellLayout(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
  ~ShellLayout() override;
  // The feed's periodic refresh (every 600 s by the clock once the shell has shown).
  brenk::PeriodicTicker& notificationRefreshTicker() { return refreshTicker_; }

  void setFlags(const ShellFlags& flags);
  const ShellFlags& flags() const { return flags_; }
  // The page stack of a branch, made (in the branch's frame, if it has one) the first time it is
  // asked for.
  QStackedWidget* branchStack(int branch);
  void setActiveBranch(int branch);
  int activeBranch() const;

  UnifiedAppBar* appBar() const { return appBar_; }
  // The assistant panel of shell-hosted screens.
  GlobalChatPanelSlot* chatSlot() const { return chatSlot_; }
  // The drawer, when the window is narrow enough to have one (null otherwise).
  MobileNavigationMenu* drawer() const;
  bool drawerOpen() const;
  void openDrawer();
  void closeDrawer();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshDrawer();
  void placeOverlays();
  void refreshBanner();

  brenk::ProviderContainer& container_;
  AppRouter& router_;
  ShellFlags flags_;
  UnifiedAppBar* appBar_ = nullptr;
  QWidget* column_ = nullptr;
  GlobalChatPanelSlot* chatSlot_ = nullptr;
  QStackedWidget* branches_ = nullptr;
  // Each branch's page stack and the view of it in the branches (its frame, or the stack), once
  // made.
  std::array<QStackedWidget*, kShellBranchCount> branchStacks_{};
  std::array<QWidget*, kShellBranchCount> branchViews_{};
  QPointer<MobileNavigationMenu> drawer_;
  QWidget* scrim_ = nullptr;
  QWidget* edge_ = nullptr;
  int edgePressX_ = -1;
  void startAfterFirstFrame();
  void startNotificationUpdates();
  void onNotificationFeed(const SystemNotificationState& next);
  void refreshUpdateNotice();
  QWidget* makeNoticeHost(QWidget* parent, const QString& name);

  bool started_ = false;
  bool updateCheckStarted_ = false;
  bool notificationUpdatesStarted_ = false;
  brenk::ProviderSubscription activeRoute_;
  QWidget* bannerHost_ = nullptr;
  QWidget* columnNotice_ = nullptr;
  QWidget* requiredNotice_ = nullptr;
  brenk::ProviderSubscription updateStatus_;
  // The feed's stream controller, read once and kept for the shell's life.
  brenk::ProviderSubscription streamHold_;
  QPointer<SystemNotificationStreamController> stream_;
  brenk::ProviderSubscription feed_;
  std::optional<SystemNotificationState> lastFeed_;
  NewNotificationWatch watch_;
  brenk::PeriodicTicker refreshTicker_;
};

}  // namespace kestrova
