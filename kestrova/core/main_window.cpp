#include "kestrova/core/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include "brenk_common/api/curl_multi.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/enter_activates_buttons.h"
#include "brenk_common/widgets/popup_placement.h"

#include "kestrova/core/router/app_router.h"
#include "kestrova/core/router_view.h"
#include "kestrova/widgets/layouts/global_chat_overlay.h"
#include "kestrova/widgets/shared/unsaved_changes_dialog.h"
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
  routerView_->start();
}

namespace {

QCoro::Task<> settleThenClose(QPointer<MainWindow> window, UnsavedWork* work, bool* asking, bool* settled) {
  const bool leave = co_await work->settleUnsavedChanges();
  if (!window) co_return;
  *asking = false;
  if (!leave) co_return;
  *settled = true;
  window->close();
}

}  // namespace

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closeSettled_) {
    for (QWidget* child : findChildren<QWidget*>()) {
      auto* work = dynamic_cast<UnsavedWork*>(child);
      if (!work || !child->isVisible() || !work->hasUnsavedChanges()) continue;
      event->ignore();
      if (!closeAsking_) {
        closeAsking_ = true;
        brenk::spawn(settleThenClose(this, work, &closeAsking_, &closeSettled_));
      }
      return;
    }
  }
  QMainWindow::closeEvent(event);
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest) {
    if (!frameHeld_ && brenk::CurlMulti::takeInArrivedAnswers() > 0) {
      // Painted on a later turn, after what the answers posted (laid out, shown); once only, so
      // that answers arriving before every frame never hold the window's painting.
      frameHeld_ = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
      return true;
    }
    frameHeld_ = false;
    // A widget shown since the last frame asked for its repaint by a posted event as well as
    // having its area marked: taken in now, those repaints are part of this frame; left queued,
    // each would mark its area again after the frame and the next frame would paint it all anew
    // (the whole shell, once it has been shown).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  }
  return QMainWindow::event(event);
}

void MainWindow::setUpWindow() {
  brenk::installEnterActivatesButtons();
  brenk::installDialogPlacement();
  setWindowTitle(QStringLiteral("Kestrova"));
  setMinimumSize(360, 480);
  resize(1280, 800);
}

}  // namespace kestrova
