#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include "brenk_common/services/chat/go_agent_session_state.h"
#include "kestrova/services/chat/assessment_chat_adapter.h"

namespace kestrova {

// The files the document panel's attach button offers (documents, pictures, audio and video,
// mail and archives).
QStringList assessmentChatDocumentExtensions();
// "jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff", "svg".
bool isAssessmentChatImageExtension(const QString& extension);

// The attach button of the assessment adapter: picks several files (pictures only in primary
// mode), stores each and makes it a photo or a file of the assessment (the extension decides),
// has new files indexed, reloads the assessment's files and gives the workspace its new photos,
// then tells the user how it went. The attachments follow the picker's order; a file that did
// not get through has none. Nothing is attached once `context` has gone.
QCoro::Task<QList<brenk::ChatAttachment>> pickAndUploadAssessmentFiles(AssessmentChatAdapterOptions options,
                                                                       QWidget* context,
                                                                       brenk::ProviderContainer& container);

}  // namespace kestrova
