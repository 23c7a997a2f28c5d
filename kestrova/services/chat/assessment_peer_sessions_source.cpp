/*
 * Serves the panel's view of other users' sessions by reading the provider afresh on each call, so
 * no copy can go stale. Change callbacks run through a small relay object made for each
 * registration, which turns provider notifications into a Qt signal and removes itself after its
 * last disconnect.
 */
#include "kestrova/services/chat/assessment_peer_sessions_source.h"

#include <QMetaMethod>

#include "brenk_common/utils/spawn.h"

namespace kestrova {

// hold_ is built from the member assessmentId_, since the parameter has been moved from; this
// works because assessmentId_ is declared before hold_.
AssessmentPeerSessionsSource::AssessmentPeerSessionsSource(brenk::ProviderContainer& container, QString assessmentId)
    : container_(&container),
      assessmentId_(std::move(assessmentId)),
      hold_(container.subscribe(brenk::peerSessionsProvider(assessmentId_))) {}

brenk::PeerSessionsState AssessmentPeerSessionsSource::current() const {
  // Once the container is gone, the getters report a default state instead of failing.
  if (!container_) return {};
  return container_->read(brenk::peerSessionsProvider(assessmentId_));
}

QList<brenk::PeerSession> AssessmentPeerSessionsSource::sessions() const { return current().sessions; }
std::optional<brenk::PeerSession> AssessmentPeerSessionsSource::selectedPeer() const { return current().selectedPeer; }
bool AssessmentPeerSessionsSource::isProcessing() const { return current().isProcessing(); }
bool AssessmentPeerSessionsSource::isLoading() const { return current().isLoading; }
std::optional<brenk::SessionStateBuffer> AssessmentPeerSessionsSource::stateBuffer() const {
  return current().stateBuffer;
}
QString AssessmentPeerSessionsSource::streamingMessage() const { return current().streamingMessage; }

void AssessmentPeerSessionsSource::selectPeer(std::optional<brenk::PeerSession> session) {
  if (!container_) return;
  // The selection runs as a detached task, so it may not be finished when this returns.
  brenk::spawn(container_->notifier(brenk::peerSessionsProvider(assessmentId_)).selectPeer(std::move(session)));
}

QMetaObject::Connection AssessmentPeerSessionsSource::onChanged(QObject* context, std::function<void()> callback) {
  if (!container_ || !context) return {};
  // The context is the relay's parent, so the relay goes with it at the latest.
  auto* relay = new PeerSessionsChangeRelay(*container_, assessmentId_, context);
  return QObject::connect(relay, &PeerSessionsChangeRelay::changed, context, std::move(callback));
}

PeerSessionsChangeRelay::PeerSessionsChangeRelay(brenk::ProviderContainer& container, const QString& assessmentId,
                                                 QObject* parent)
    : QObject(parent) {
  subscription_ = container.listen(brenk::peerSessionsProvider(assessmentId), this, [this](const auto&) { emit changed(); });
}

void PeerSessionsChangeRelay::disconnectNotify(const QMetaMethod& signal) {
  // Qt holds its connection lock here, so whether anyone is left is asked on the next turn.
  if (signal != QMetaMethod::fromSignal(&PeerSessionsChangeRelay::changed)) return;
  // With this as the target, Qt drops the queued call if the relay is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A receiver connected in the meantime keeps the relay alive.
        if (isSignalConnected(QMetaMethod::fromSignal(&PeerSessionsChangeRelay::changed))) return;
        subscription_.release();
        deleteLater();
      },
      Qt::QueuedConnection);
}

}  // namespace kestrova
