/*
 * Binds a chat session to one voice record. The file id and title are copied at construction, so a
 * later change to the record item does not reach the session or its messages.
 */
#include "kestrova/services/chat/record_chat_adapter.h"

namespace kestrova {

RecordChatAdapter::RecordChatAdapter(const RecordItem& record)
    : fileId_(record.fileId), displayTitle_(record.displayTitle()) {}

brenk::ChatSessionParams RecordChatAdapter::sessionParams() const {
  brenk::ChatSessionParams params;
  params.agentType = brenk::AgentType::build;
  params.assessmentCategory = QStringLiteral("record");
  params.recordFileUid = fileId_;
  return params;
}

brenk::Json RecordChatAdapter::buildMessageMetadata(brenk::ProviderContainer& container,
                                                    const brenk::ChatMessageDraft& draft) {
  brenk::Json metadata = brenk::Json::object();
  metadata["assessment_file_id"] = fileId_.toStdString();
  metadata["file_name"] = displayTitle_.toStdString();
  // Of the base class's metadata only the attachment ids are carried over, and only when present;
  // its other keys do not reach the message.
  const brenk::Json attachments = ChatDomainAdapter::buildMessageMetadata(container, draft);
  if (attachments.contains("attachment_uids")) metadata["attachment_uids"] = attachments["attachment_uids"];
  return metadata;
}

}  // namespace kestrova
