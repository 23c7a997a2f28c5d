#pragma once

#include <memory>

#include "brenk_common/services/chat/chat_domain_adapter.h"

namespace kestrova {

// The assistant of the user's files library: one session for the whole library ("user-files"),
// told the folder the library shows with every message and showing it as a chip. The library
// reloads by its own means; agent tools refresh nothing here.
class FilesChatAdapter final : public brenk::ChatDomainAdapter {
 public:
  static inline const QString kSessionKey = QStringLiteral("user-files");

  QString sessionKey() const override { return kSessionKey; }
  brenk::ChatSessionParams sessionParams() const override;
  brenk::Json buildMessageMetadata(brenk::ProviderContainer& container, const brenk::ChatMessageDraft& draft) override;
  QList<QWidget*> buildContextChips(QWidget* context, brenk::ProviderContainer& container) override;
};

// The one adapter of the library, made on first use.
std::shared_ptr<FilesChatAdapter> filesChatAdapter();

}  // namespace kestrova
