#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>

#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/provider_container.h"

class QToolButton;
class QVBoxLayout;

namespace kestrova {

// The company name an invitation shows: its account's name, else "Unknown Company".
QString invitationCompanyName(const brenk::UserRole& invite);

// The "Invites" tab: the invitations waiting for the user's answer (a table, cards below
// 768 px), each accepted or declined with one request; an accept loads the company again.
class PendingInvitesTab : public QWidget {
  Q_OBJECT
 public:
  explicit PendingInvitesTab(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QToolButton* refreshButton() const { return refresh_; }
  const QList<std::shared_ptr<brenk::UserRole>>& shownInvites() const { return shown_; }
  void respond(const QString& inviteId, bool accept);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildTable();
  QWidget* buildCards();
  QCoro::Task<> runAnswer(std::shared_ptr<brenk::UserRole> invite, bool accept);

  brenk::ProviderContainer& container_;
  QToolButton* refresh_;
  QVBoxLayout* body_;
  QWidget* view_ = nullptr;
  QList<std::shared_ptr<brenk::UserRole>> shown_;
  bool narrow_ = false;
  brenk::ProviderSubscription invites_;
};

}  // namespace kestrova
