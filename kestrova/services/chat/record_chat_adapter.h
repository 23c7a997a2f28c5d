#pragma once

#include <QString>

#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "kestrova/services/providers/records_providers.h"

namespace kestrova {

// The assistant's adapter for the detail screen of one voice record: the session is keyed by the
// record's file record, and every message names that file and the record's title.
class RecordChatAdapter : public brenk::ChatDomainAdapter {
 public:
  explicit RecordChatAdapter(const RecordItem& record);

  const QString& fileId() const { return fileId_; }
  const QString& displayTitle() const { return displayTitle_; }

  QString sessionKey() const override { return QStringLiteral("record:") + fileId_; }
  brenk::ChatSessionParams sessionParams() const override;
  brenk::Json buildMessageMetadata(brenk::ProviderContainer& container, const brenk::ChatMessageDraft& draft) override;

 private:
  QString fileId_;
  QString displayTitle_;
};

}  // namespace kestrova
