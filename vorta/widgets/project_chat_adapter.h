#pragma once

#include <QString>

#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace vorta {

// The assistant of one open project: sessions in build mode on the project (a project is an
// assessment record of the service), hold-to-talk input and the persona's avatar from the
// shared defaults, the assistant's notifications as the module's toasts, and the project's
// issue list or the project list reloaded when an agent tool changed them.
//
// The project id is the session key and the context signature, so two adapters of one project
// are the same context wherever adapters are compared.
class ProjectChatAdapter final : public brenk::ChatDomainAdapter {
 public:
  explicit ProjectChatAdapter(QString projectId) : projectId_(std::move(projectId)) {}

  const QString& projectId() const { return projectId_; }

  QString sessionKey() const override { return projectId_; }
  brenk::ChatSessionParams sessionParams() const override;
  std::optional<QString> contextSignature() const override { return projectId_; }
  void notify(QWidget* context, brenk::ChatNotifyLevel level, const QString& message) override;
  void onToolCompleted(brenk::ProviderContainer& container, const QString& toolName) override;

  // Equal to any adapter, of any kind, with the same session key.
  friend bool operator==(const ProjectChatAdapter& a, const brenk::ChatDomainAdapter& b) {
    return a.sessionKey() == b.sessionKey();
  }
  // Two of this kind: the same, with no reversed candidate to choose from.
  friend bool operator==(const ProjectChatAdapter& a, const ProjectChatAdapter& b) {
    return a.sessionKey() == b.sessionKey();
  }

 private:
  QString projectId_;
};

}  // namespace vorta
