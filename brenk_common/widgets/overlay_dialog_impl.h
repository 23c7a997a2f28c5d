#pragma once

// Template part of overlay_dialog.h (which includes it at its end).

#include "brenk_common/widgets/overlay_dialog.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>

namespace brenk {

namespace detail {

// Signals the end of one overlay dialog.
class OverlayDone : public QObject {
  Q_OBJECT
 signals:
  void done();
};

}  // namespace detail

namespace detail {

// Runs one overlay to its end: the builder's view goes into `contentParent` and `host` shows
// it; the first call of the complete function (or `dismissed`, or the host's end) removes the
// host and completes the task, later calls do nothing.
template <typename T, typename Host, typename Dismissed>
QCoro::Task<std::optional<T>> runOverlay(Host* host, QWidget* contentParent, Dismissed dismissed,
                                         std::function<QWidget*(QWidget* host, OverlayComplete<T> complete)> builder) {
  struct State {
    bool done = false;
    std::optional<T> result;
    OverlayDone notifier;
  };
  auto state = std::make_shared<State>();
  QPointer<Host> guard(host);
  OverlayComplete<T> complete = [state, guard](std::optional<T> result) {
    if (state->done) return;
    state->done = true;
    state->result = std::move(result);
    if (guard) {
      guard->hide();
      guard->deleteLater();
    }
    emit state->notifier.done();
  };
  QObject::connect(host, dismissed, host, [complete] { complete(std::nullopt); });
  // A window closed under the overlay ends it without a result.
  QObject::connect(host, &QObject::destroyed, &state->notifier, [complete] { complete(std::nullopt); });
  host->setContent(builder(contentParent, complete));
  if (!state->done) co_await qCoro(&state->notifier, &OverlayDone::done);
  co_return std::optional<T>(state->result);
}

}  // namespace detail

template <typename T>
QCoro::Task<std::optional<T>> showOverlayDialog(QWidget* context,
                                                std::function<QWidget*(QWidget* host, OverlayComplete<T> complete)> builder) {
  OverlayDialogHost* host = detail::openOverlayHost(context);
  auto result = co_await detail::runOverlay<T>(host, host, &OverlayDialogHost::barrierClicked, std::move(builder));
  co_return result;
}

}  // namespace brenk
