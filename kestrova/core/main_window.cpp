#include "kestrova/core/main_window.h"

#include <QLabel>

#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router_view.h"
#include "kestrova/widgets/layouts/global_chat_overlay.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setUpWindow();
  auto* welcome = new QLabel(QStringLiteral("Kestrova"), this);
  welcome->setAlignment(Qt::AlignCenter);
  welcome->setTextFormat(Qt::PlainText);
  setCentralWidget(welcome);
}

MainWindow::MainWindow(brenk::ProviderContainer& container, QWidget* parent) : QMainWindow(parent) {
  setUpWindow();
  router_ = container.read(authRouterProvider).get();
  routerView_ = new RouterView(container, *router_);
  chatOverlay_ = new GlobalChatOverlay(container, routerView_, this);
  setCentralWidget(chatOverlay_);
  ToastOverlay::of(this);
}

void MainWindow::setUpWindow() {
  setWindowTitle(QStringLiteral("Kestrova"));
  setMinimumSize(360, 480);
  resize(1280, 800);
}

}  // namespace kestrova
