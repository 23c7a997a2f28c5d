#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <array>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/core/router/route_table.h"

namespace kestrova {

class AppRouter;
class MobileNavigationMenu;
class UnifiedAppBar;

// Views other areas put into the shell's content column, and what they start with a shell:
// the recording strip, the update notice, the dashboard's notification banner, and the
// notification feed / update check that run while a shell exists.
struct ShellExtensions {
  std::function<QWidget*(brenk::ProviderContainer&, QWidget* parent)> recorderBar;
  std::function<QWidget*(brenk::ProviderContainer&, QWidget* parent)> updateNotice;
  std::function<QWidget*(brenk::ProviderContainer&, QWidget* parent)> dashboardBanner;
  // After the shell's first frame; the returned function runs when the shell goes.
  std::function<std::function<void()>(brenk::ProviderContainer&, QWidget* shell)> started;
};
void setShellExtensions(ShellExtensions extensions);

// The frame around the shell's ten branches: the unified app bar on top, the drawer on windows
// narrower than 1024 (opened by the bar's menu button below 768, or by dragging from the
// window's left edge), and the active branch's page under the content column's strips.
class ShellLayout : public QWidget {
  Q_OBJECT
 public:
  ShellLayout(brenk::ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
  ~ShellLayout() override;

  void setFlags(const ShellFlags& flags);
  const ShellFlags& flags() const { return flags_; }
  // The page stack of a branch.
  QStackedWidget* branchStack(int branch) const { return branchStacks_.at(branch); }
  void setActiveBranch(int branch);
  int activeBranch() const;

  UnifiedAppBar* appBar() const { return appBar_; }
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
  QWidget* banner_ = nullptr;
  QStackedWidget* branches_ = nullptr;
  std::array<QStackedWidget*, kShellBranchCount> branchStacks_{};
  QPointer<MobileNavigationMenu> drawer_;
  QWidget* scrim_ = nullptr;
  QWidget* edge_ = nullptr;
  int edgePressX_ = -1;
  bool started_ = false;
  std::function<void()> stop_;
  brenk::ProviderSubscription activeRoute_;
};

}  // namespace kestrova
