#pragma once

#include <QMainWindow>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

class AppRouter;
class RouterView;

// The program's top-level window: the router's pages, with the toasts at the top right.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Without a container the window shows only its title (start-up failed before there was one).
  explicit MainWindow(QWidget* parent = nullptr);
  MainWindow(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  RouterView* routerView() const { return routerView_; }
  AppRouter* router() const { return router_; }

 private:
  void setUpWindow();
  RouterView* routerView_ = nullptr;
  AppRouter* router_ = nullptr;
};

}  // namespace kestrova
