#pragma once

#include <QMainWindow>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

class AppRouter;
class GlobalChatOverlay;
class RouterView;

// The program's top-level window: the router's pages under the assistant's overlay, with the
// toasts at the top right.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Without a container the window shows only its title (start-up failed before there was one).
  explicit MainWindow(QWidget* parent = nullptr);
  MainWindow(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  RouterView* routerView() const { return routerView_; }
  AppRouter* router() const { return router_; }
  GlobalChatOverlay* chatOverlay() const { return chatOverlay_; }

 protected:
  // A page with unsaved work is asked first; the window closes once it is saved or discarded.
  void closeEvent(QCloseEvent* event) override;
  // Before a frame is painted, answers that arrived meanwhile are taken in (they may make what
  // the frame is to show); when some ended, the frame waits once for the layouts and shows they
  // set off.
  bool event(QEvent* event) override;

 private:
  void setUpWindow();
  bool closeSettled_ = false;
  bool frameHeld_ = false;
  bool closeAsking_ = false;
  RouterView* routerView_ = nullptr;
  GlobalChatOverlay* chatOverlay_ = nullptr;
  AppRouter* router_ = nullptr;
};

}  // namespace kestrova
