#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/ai/ai_service_factory.h"
#include "brenk_common/ai/interfaces/ai_service_interface.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/event.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "kestrova/services/shared/assessment_creation_service.h"

namespace kestrova {

// Runs the creation of a new assessment for a creation context: adds the user's country,
// validates, shows the creation dialog and opens the created assessment. Claims also have a path
// without the dialog that creates the assessment from the event, then in the background copies
// the claim's photos into it and writes an AI summary of the claim. Failures that reach the user
// are logged and handed to the caller's error callback as text, never thrown.
class AssessmentCreationHandler {
 public:
  using ErrorCallback = std::function<void(const QString& message)>;
  using SuccessCallback = std::function<void()>;
  using CreatedCallback = std::function<void(std::shared_ptr<brenk::Assessment>)>;
  // Shows the creation dialog for the context; completes with the created assessment, or none
  // when the user left it without one. `onCreated` is the dialog's created-callback.
  using DialogRunner = std::function<QCoro::Task<std::shared_ptr<brenk::Assessment>>(AssessmentCreationContext context,
                                                                                    CreatedCallback onCreated)>;
  // The chat service that writes claim summaries.
  using SummaryChatSource = std::function<QCoro::Task<std::shared_ptr<brenk::AIServiceInterface>>(
      std::shared_ptr<brenk::HttpClientWrapper> client)>;

  // What the handler needs of the view it was made for.
  struct Host {
    std::function<bool()> isMounted;                     // the view is still on screen
    std::function<void(const QString& text)> showWarning;  // a warning toast
    brenk::ScreenNavigation navigation;
    DialogRunner showDialog;
    SummaryChatSource summaryChat;  // the stored prompt "claim_summary" when unset
    // Where that prompt's chat service is built and kept; AIServiceFactory::shared() when unset.
    brenk::AIServiceFactory* aiServices = nullptr;
  };

  AssessmentCreationHandler(brenk::ProviderContainer& container, Host host);

  // The dialog path. Completes when the flow has ended. `onSuccess` runs once when an
  // assessment was created (also when the dialog was left after a creation whose sharing did not
  // finish); the new assessment is then opened.
  QCoro::Task<> handleAssessmentCreation(AssessmentCreationContext context, ErrorCallback onError,
                                         SuccessCallback onSuccess);

  // The claim path: no dialog. Creates the assessment from the event, calls `onSuccess`, opens
  // it, and starts the photo copy and the summary without awaiting them.
  QCoro::Task<> handleDirectClaimAssessmentCreation(AssessmentCreationContext context, ErrorCallback onError,
                                                    SuccessCallback onSuccess = {});

  // Opens the assessment: "/assessments/tender/<id>" for tender assessments, else
  // "/assessments/<id>", the assessment as the extra value. Nothing once the view is gone.
  void navigateToAssessment(const std::shared_ptr<brenk::Assessment>& assessment);

  // The follow-ups of the claim path, each complete when its work has ended (failures only
  // logged). Public so the background work can be awaited where that matters.
  static QCoro::Task<> copyEventImagesToAssessment(std::shared_ptr<const brenk::Event> event, QString assessmentId,
                                                   std::shared_ptr<brenk::HttpClientWrapper> client);
  static QCoro::Task<> generateAndSetSummary(std::shared_ptr<const brenk::Event> event, QString assessmentId,
                                             std::shared_ptr<brenk::HttpClientWrapper> client,
                                             SummaryChatSource summaryChat);

  // The prompt of the claim summary: incident description, claim summary, extracted details and
  // conversation, each section only when it has a body.
  static QString buildSummaryPrompt(const brenk::Event& event, const QList<brenk::AgentMessage>& messages);

  // The background follow-ups of the last claim creation (tests await them).
  const std::shared_ptr<QCoro::Task<>>& lastFollowUps() const { return followUps_; }

 private:
  AssessmentCreationContext augmentContextWithUserCountry(const AssessmentCreationContext& context) const;
  void handleError(const QString& message, const ErrorCallback& onError) const;
  bool mounted() const { return !host_.isMounted || host_.isMounted(); }

  brenk::ProviderContainer& container_;
  Host host_;
  std::shared_ptr<AssessmentCreationService> service_;
  std::shared_ptr<QCoro::Task<>> followUps_;
};

// The chat service of the stored prompt "claim_summary" from the factory, which builds it once
// (its model, temperature, maximum tokens and thinking budget, billed as agent chat to the
// signed-in user of `container`) and keeps it for later summaries. "Prompt not found:
// claim_summary" when the service has none; "Invalid prompt configuration: claim_summary"
// without a usable model.
QCoro::Task<std::shared_ptr<brenk::AIServiceInterface>> claimSummaryChatService(
    brenk::ProviderContainer& container, brenk::AIServiceFactory& factory = brenk::AIServiceFactory::shared());

}  // namespace kestrova
