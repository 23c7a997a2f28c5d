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

template <typename T>
QCoro::Task<std::optional<T>> showOverlayDialog(QWidget* context,
                                                std::function<QWidget*(QWidget* host, OverlayComplete<T> complete)> builder) {
  struct State {
    bool done = false;
    std::optional<T> result;
    detail::OverlayDone notifier;
  };
  auto state = std::make_shared<State>();
  OverlayDialogHost* host = detail::openOverlayHost(context);
  QPointer<OverlayDialogHost> guard(host);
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
  QObject::connect(host, &OverlayDialogHost::barrierClicked, host, [complete] { complete(std::nullopt); });
  // A window closed under the dialog ends it without a result.
  QObject::connect(host, &QObject::destroyed, &state->notifier, [complete] { complete(std::nullopt); });
  host->setContent(builder(host, complete));
  if (!state->done) co_await qCoro(&state->notifier, &detail::OverlayDone::done);
  co_return std::optional<T>(state->result);
}

}  // namespace brenk
