#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "brenk_common/providers/chat/peer_sessions_provider.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace kestrova {

// The other users' sessions on one assessment, as the assistant panel shows them: every value
// read from the assessment's peer-sessions holder, which the source keeps alive while it lives.
class AssessmentPeerSessionsSource : public brenk::ChatPeerSessionsSource {
 public:
  AssessmentPeerSessionsSource(brenk::ProviderContainer& container, QString assessmentId);

  QList<brenk::PeerSession> sessions() const override;
  std::optional<brenk::PeerSession> selectedPeer() const override;
  bool isProcessing() const override;
  bool isLoading() const override;
  std::optional<brenk::SessionStateBuffer> stateBuffer() const override;
  QString streamingMessage() const override;
  void selectPeer(std::optional<brenk::PeerSession> session) override;
  QMetaObject::Connection onChanged(QObject* context, std::function<void()> callback) override;

 private:
  brenk::PeerSessionsState current() const;

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  brenk::ProviderSubscription hold_;
};

// Relays changes of one assessment's peer-sessions holder as a signal; it goes away once nothing
// is connected to it any more.
class PeerSessionsChangeRelay : public QObject {
  Q_OBJECT
 public:
  PeerSessionsChangeRelay(brenk::ProviderContainer& container, const QString& assessmentId, QObject* parent);

 signals:
  void changed();

 protected:
  void disconnectNotify(const QMetaMethod& signal) override;

 private:
  brenk::ProviderSubscription subscription_;
};

}  // namespace kestrova
