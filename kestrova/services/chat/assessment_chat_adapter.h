#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/annotation.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/chat/chat_panel_mode.h"
#include "kestrova/services/chat/chat_context_chips.h"
#include "kestrova/services/measurement/measurement_annotation_converter.h"

namespace kestrova {

// The photo workspace's live measurement canvas (none while it is not laid out).
using ChatDrawablesGetter = std::function<std::optional<MeasurementCanvasDrawables>()>;
// The canvas's annotations prepared for the assistant (none when there are none).
using ChatAnnotationsGetter = std::function<std::optional<QList<std::shared_ptr<brenk::Annotation>>>()>;

// What the host that publishes the adapter tells it; the adapter never changes them.
struct AssessmentChatAdapterOptions {
  QString assessmentId;
  brenk::ChatPanelMode mode = brenk::ChatPanelMode::primary;
  std::optional<QString> assessmentImageId;  // the photo selected in the photo workspace
  ChatDrawablesGetter drawablesGetter;       // optional
  ChatAnnotationsGetter annotationsGetter;   // optional
  std::optional<QString> assessmentFileId;   // the document selected in the document workspace
  std::optional<int> pageNumber;             // that document's page, from 1
  // Where external citation addresses open; none: the system browser.
  std::shared_ptr<brenk::BrowserLauncher> browser;
};

// The assistant's adapter for everything that works on one assessment (photo workspace,
// document workspace, report editor): the selected photo or document as context, attachments
// uploaded into the assessment, reloads after the agent's tools, citation links and the other
// users' sessions. Hosts make a new one on every rebuild; it keeps no state of its own. What it
// needs of the workspace comes through the AssessmentWorkspaceLink registered for the assessment.
class AssessmentChatAdapter : public brenk::ChatDomainAdapter {
 public:
  explicit AssessmentChatAdapter(AssessmentChatAdapterOptions options);

  const AssessmentChatAdapterOptions& options() const { return options_; }
  // "image:" + image id; "file:" + file id + ":" + page ("null" without one).
  QString imageContextKey() const;
  QString fileContextKey() const;
  // The chips the next message's context shows, in order (photo, document, line items).
  QList<ChatContextChip> contextChips(brenk::ProviderContainer& container) const;
  // Picks files, uploads them into the assessment and gives the attachments in picker order.
  QCoro::Task<QList<brenk::ChatAttachment>> pickAndUploadFiles(QWidget* context, brenk::ProviderContainer& container) const;

  QString sessionKey() const override { return options_.assessmentId; }
  brenk::ChatSessionParams sessionParams() const override;
  std::optional<QString> contextSignature() const override;
  std::optional<brenk::ChatFingerprintFunction> fingerprint() const override;
  void onFingerprintChanged(brenk::ProviderContainer& container) override;
  brenk::Json buildMessageMetadata(brenk::ProviderContainer& container, const brenk::ChatMessageDraft& draft) override;
  // Follow the panel's dismissed chips and selected line items.
  QList<QWidget*> buildContextChips(QWidget* context, brenk::ProviderContainer& container) override;
  std::optional<brenk::ChatAttachmentPicker> pickAndUploadAttachments() const override;
  void onToolCompleted(brenk::ProviderContainer& container, const QString& toolName) override;
  void handleCitationLink(brenk::ProviderContainer& container, QWidget* context, const QString& address,
                          const QString& text) override;
  std::shared_ptr<brenk::ChatPeerSessionsSource> peerSessions(brenk::ProviderContainer& container) override;

 private:
  AssessmentChatAdapterOptions options_;
};

}  // namespace kestrova
