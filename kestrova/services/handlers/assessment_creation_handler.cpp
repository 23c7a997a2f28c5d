/*
 * Creates an assessment from a creation context along two paths, both of which first fill in the
 * user's country and validate. One shows the host's dialog and opens what it returns; the other
 * creates the assessment straight from the claim event, opens it and then leaves a photo copy and
 * a generated summary running. Coroutine failures are kept in an exception_ptr and turned into a
 * log entry or an error callback once the try block has ended. The follow-up work is static or
 * free-standing and owns its arguments through shared pointers and values, so it needs no handler.
 */
#include "kestrova/services/handlers/assessment_creation_handler.h"

#include <QRegularExpression>
#include <exception>
#include <vector>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/api/assessments_api.h"

namespace kestrova {

namespace {

// The name under which the stored prompt is looked up, not the prompt's text; the claim's own data
// comes from buildSummaryPrompt.
const QString kClaimSummaryPrompt = QStringLiteral("claim_summary");

// The plain text form of an extracted-details value.
QString plainText(const brenk::Json& value) {
  // A string is taken as it is because dump() would keep its JSON quotes. Other kinds use their
  // JSON text, so the number 3 becomes "3" and a list becomes "[1,2]".
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// Runs the callback at most once.
std::shared_ptr<AssessmentCreationHandler::SuccessCallback> once(AssessmentCreationHandler::SuccessCallback callback) {
  // The flag lives on the heap so that copies of the callback share it; a flag captured by value
  // would let each copy run once.
  auto done = std::make_shared<bool>(false);
  return std::make_shared<AssessmentCreationHandler::SuccessCallback>([done, callback = std::move(callback)] {
    // The flag is raised before the call, so a callback that throws or leads back here does not
    // run a second time.
    if (*done) return;
    *done = true;
    if (callback) callback();
  });
}

// Adds an image record that points at the photo's existing S3 object by id; no image bytes are
// moved. The caller must pass a photo that has an s3Object, as both are dereferenced unchecked. A
// failure ends here as a log entry, so one bad photo does not stop the others.
QCoro::Task<> copyOnePhoto(std::shared_ptr<brenk::HttpClientWrapper> client, std::shared_ptr<brenk::ClaimPhoto> photo,
                           QString assessmentId) {
  brenk::Json fields = brenk::Json::object();
  fields["assessment"] = brenk::Json{{"id", assessmentId.toStdString()}};
  fields["image"] = brenk::Json{{"id", photo->s3Object->id.toStdString()}};
  fields["name"] = photo->displayName().toStdString();
  // Without a description the key is left out altogether instead of being sent as null.
  if (photo->description) fields["description"] = photo->description->toStdString();
  fields["status"] = "SUCCEEDED";
  fields["isChecked"] = true;
  std::exception_ptr failure;
  try {
    AssessmentImagesApi api(client);
    QCoro::Task<brenk::AssessmentImage> request = api.create(fields);
    co_await std::move(request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("Failed to copy claim photo ") + photo->id + QStringLiteral(": ") +
                    brenk::errorText(failure));
  }
}

// Gets the conversation in two steps, first the event's build session and then its messages. Any
// failure yields an empty list, so the summary can still be written from the event's own fields.
QCoro::Task<QList<brenk::AgentMessage>> fetchAgentMessages(std::shared_ptr<const brenk::Event> event,
                                                           std::shared_ptr<brenk::HttpClientWrapper> client) {
  QList<brenk::AgentMessage> messages;
  std::exception_ptr failure;
  try {
    brenk::GoAgentRestService agent(client);
    QCoro::Task<brenk::AgentSession> creating = agent.createSession(brenk::AgentType::build, event->id);
    const brenk::AgentSession session = co_await std::move(creating);
    // A session that reports no messages saves the second request.
    if (session.messageCount != 0) {
      QCoro::Task<QList<brenk::AgentMessage>> reading = agent.getMessages(session.sessionId);
      messages = co_await std::move(reading);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("Failed to fetch agent messages for event ") + event->id + QStringLiteral(": ") +
                    brenk::errorText(failure));
    co_return QList<brenk::AgentMessage>();
  }
  co_return QList<brenk::AgentMessage>(messages);
}

// Takes over a task that is already running and absorbs its exception into the log, so whoever
// awaits the wrapper sees it end normally.
QCoro::Task<> runLogged(QCoro::Task<> task, QString prefix) {
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(prefix + brenk::errorText(failure));
}

// Both follow-ups at once; complete when both have ended.
QCoro::Task<> runFollowUps(QCoro::Task<> copy, QCoro::Task<> summary) {
  // QCoro tasks start when they are created, so both are under way by now and the order here only
  // decides when this one ends. An exception from the first would skip the wait for the second,
  // which is why the claim path wraps both in runLogged.
  co_await std::move(copy);
  co_await std::move(summary);
}

}  // namespace

AssessmentCreationHandler::AssessmentCreationHandler(brenk::ProviderContainer& container, Host host)
    : container_(container), host_(std::move(host)), service_(container.read(assessmentCreationServiceProvider)) {}

// A country already in the context wins: with "NZ" there and "AU" on the user, "NZ" stays. Without
// a signed-in user, or with no country on that user, the context comes back unchanged, so callers
// cannot count on a country being set.
AssessmentCreationContext AssessmentCreationHandler::augmentContextWithUserCountry(
    const AssessmentCreationContext& context) const {
  if (context.userCountry()) return context;
  const std::shared_ptr<brenk::User> user = container_.notifier(brenk::authControllerProvider).currentUser();
  if (!user || !user->country || user->country->isEmpty()) return context;
  return context.withUserCountry(*user->country);
}

// The log entry is written even when no callback was given, so an empty ErrorCallback is allowed.
void AssessmentCreationHandler::handleError(const QString& message, const ErrorCallback& onError) const {
  brenk::logError(QStringLiteral("Assessment creation error: ") + message);
  if (onError) onError(message);
}

QCoro::Task<> AssessmentCreationHandler::handleAssessmentCreation(AssessmentCreationContext context,
                                                                  ErrorCallback onError, SuccessCallback onSuccess) {
  const AssessmentCreationContext augmented = augmentContextWithUserCountry(context);
  QCoro::Task<ValidationResult> validating = service_->validateCreationContext(augmented);
  const ValidationResult validation = co_await std::move(validating);
  if (!validation.isValid) {
    // Only the first error is reported. value(0) gives an empty text for an empty list, where
    // first() would need at least one element.
    handleError(validation.errors.value(0), onError);
    co_return;
  }
  // Warnings do not stop the creation, and only the first is shown. The view may have closed while
  // validation was awaited, hence the mounted() check.
  if (!validation.warnings.isEmpty() && mounted() && host_.showWarning) {
    host_.showWarning(QStringLiteral("Warning: ") + validation.warnings.first());
  }
  QString prefix;
  // This prefix serves failures after the dialog stage, such as an onSuccess that throws. Dialog
  // failures have their own text further down.
  switch (augmented.type()) {
    case AssessmentCreationType::standalone:
      prefix = QStringLiteral("Failed to prepare standalone assessment creation: ");
      break;
    case AssessmentCreationType::event:
      prefix = QStringLiteral("Failed to prepare event assessment creation: ");
      break;
    case AssessmentCreationType::property:
      prefix = QStringLiteral("Failed to prepare assessment creation: ");
      break;
  }

  // onSuccess runs once however the dialog reports the creation.
  const auto success = once(std::move(onSuccess));
  std::shared_ptr<brenk::Assessment> created;
  std::exception_ptr showFailure;
  std::exception_ptr otherFailure;
  try {
    // The inner try separates a failing dialog from a failure in the steps after it, so that each
    // gets its own message.
    try {
      // Thrown inside the try so that a host without a dialog reports through onError like any
      // other dialog failure.
      if (!host_.showDialog) throw brenk::StateError(QStringLiteral("No creation dialog is available"));
      // The assessment handed to this callback is ignored; the one to open is the dialog task's
      // result.
      CreatedCallback onCreated = [success](std::shared_ptr<brenk::Assessment>) { (*success)(); };
      QCoro::Task<std::shared_ptr<brenk::Assessment>> dialog = host_.showDialog(augmented, std::move(onCreated));
      created = co_await std::move(dialog);
    } catch (...) {
      showFailure = std::current_exception();
    }
    if (showFailure) {
      handleError(QStringLiteral("Failed to show assessment creation dialog: ") + brenk::errorText(showFailure),
                  onError);
      co_return;
    }
    // Leaving the dialog without a result goes to onError too. If the dialog had already called
    // onCreated, the caller gets onSuccess first and then this message.
    if (!created) {
      handleError(QStringLiteral("Assessment creation cancelled"), onError);
      co_return;
    }
    (*success)();
    // Opening comes after onSuccess, so the caller's callback runs before the screen changes.
    navigateToAssessment(created);
  } catch (...) {
    otherFailure = std::current_exception();
  }
  if (otherFailure) handleError(prefix + brenk::errorText(otherFailure), onError);
}

void AssessmentCreationHandler::navigateToAssessment(const std::shared_ptr<brenk::Assessment>& assessment) {
  if (!assessment || !mounted()) return;
  const bool tender = assessment->category && *assessment->category == QStringLiteral("TENDERASSESSMENT");
  const QString path = (tender ? QStringLiteral("/assessments/tender/") : QStringLiteral("/assessments/")) +
                       assessment->id;
  const brenk::ScreenNavigation& nav = host_.navigation;
  std::exception_ptr failure;
  try {
    // push is preferred because it hands the assessment to the new page, while go passes only the
    // path. With neither set, nothing opens.
    if (nav.push) {
      nav.push(path, QVariant::fromValue(assessment));
    } else if (nav.go) {
      nav.go(path);
    }
    // Returning here leaves the code below to the case where navigation threw.
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  brenk::logError(QStringLiteral("Navigation error: ") + brenk::errorText(failure));
  // The second attempt goes by path alone, and asks again whether the view is still there.
  if (mounted() && nav.go) nav.go(QStringLiteral("/assessments/") + assessment->id);
}

QCoro::Task<> AssessmentCreationHandler::handleDirectClaimAssessmentCreation(AssessmentCreationContext context,
                                                                             ErrorCallback onError,
                                                                             SuccessCallback onSuccess) {
  const AssessmentCreationContext augmented = augmentContextWithUserCountry(context);
  QCoro::Task<ValidationResult> validating = service_->validateCreationContext(augmented);
  const ValidationResult validation = co_await std::move(validating);
  if (!validation.isValid) {
    handleError(validation.errors.value(0), onError);
    co_return;
  }
  // This local share keeps the service alive across the awaits below.
  std::shared_ptr<AssessmentCreationService> service = service_;
  std::exception_ptr failure;
  std::shared_ptr<brenk::Assessment> assessment;
  std::shared_ptr<brenk::HttpClientWrapper> client;
  try {
    QCoro::Task<brenk::Json> loading = service->loadDefaultConfigs(augmented.country());
    const brenk::Json defaults = co_await std::move(loading);
    // The defaults must be loaded first, as the assessment data is prepared from them together
    // with the context.
    brenk::Json data = service->prepareDefaultAssessmentData(augmented, defaults);
    // Checked before the client is fetched, so no create request goes out without a signed-in
    // user.
    if (!container_.notifier(brenk::authControllerProvider).currentUser()) {
      handleError(QStringLiteral("User not authenticated"), onError);
      co_return;
    }
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container_.future(brenk::httpClientProvider);
    client = co_await std::move(reaching);
    // Set after the data is prepared, so it replaces any "event" already in there. The context
    // must carry an event on this path, since the pointer is not checked.
    data["event"] = brenk::Json{{"id", augmented.event()->id.toStdString()}};
    AssessmentsApi api(client);
    // The API answers with a user role; the new assessment is the one inside it and may be absent,
    // which is handled below.
    QCoro::Task<brenk::UserRole> creating = api.create(data);
    const brenk::UserRole role = co_await std::move(creating);
    assessment = role.assessment;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    handleError(QStringLiteral("Failed to create claim assessment: ") + brenk::errorText(failure), onError);
    co_return;
  }
  if (!assessment) {
    handleError(QStringLiteral("Assessment was not returned from API"), onError);
    co_return;
  }
  try {
    if (onSuccess) onSuccess();
    navigateToAssessment(assessment);
  } catch (...) {
    failure = std::current_exception();
  }
  // An onSuccess that throws ends the flow here: the assessment exists by now, but neither the
  // photo copy nor the summary is started.
  if (failure) {
    handleError(QStringLiteral("Failed to create claim assessment: ") + brenk::errorText(failure), onError);
    co_return;
  }

  // In the background, after the new page has opened: both follow-ups at once.
  const std::shared_ptr<const brenk::Event> event = augmented.event();
  SummaryChatSource summaryChat = host_.summaryChat;
  if (!summaryChat) {
    // Container and factory are captured as plain pointers, so both must outlive the summary task,
    // which may run longer than this method.
    brenk::ProviderContainer* container = &container_;
    brenk::AIServiceFactory* factory = host_.aiServices ? host_.aiServices : &brenk::AIServiceFactory::shared();
    summaryChat = [container, factory](std::shared_ptr<brenk::HttpClientWrapper>) {
      return claimSummaryChatService(*container, *factory);
    };
  }
  // The copy starts with this call and runs to its first suspension before the summary below
  // begins.
  QCoro::Task<> copy = runLogged(copyEventImagesToAssessment(event, assessment->id, client),
                                 QStringLiteral("Failed to copy event images to assessment: "));
  QCoro::Task<> summary = runLogged(generateAndSetSummary(event, assessment->id, client, summaryChat),
                                    QStringLiteral("Failed to generate assessment summary: "));
  // Kept so that the work can be awaited later. The next claim creation replaces this pointer, so
  // it stands for the latest run.
  followUps_ = std::make_shared<QCoro::Task<>>(runFollowUps(std::move(copy), std::move(summary)));
}

QCoro::Task<> AssessmentCreationHandler::copyEventImagesToAssessment(std::shared_ptr<const brenk::Event> event,
                                                                     QString assessmentId,
                                                                     std::shared_ptr<brenk::HttpClientWrapper> client) {
  QList<std::shared_ptr<brenk::ClaimPhoto>> photos;
  for (const auto& photo : event->images) {
    // Photos without a stored object have nothing to point at. Of five images with one null and
    // one lacking an s3Object, three are copied.
    if (photo && photo->s3Object) photos.push_back(photo);
  }
  if (photos.isEmpty()) co_return;
  brenk::logInfo(QStringLiteral("Copying %1 event images to assessment %2").arg(photos.size()).arg(assessmentId));
  std::vector<QCoro::Task<>> copies;
  copies.reserve(size_t(photos.size()));
  // Each call starts its request at once, so all of them overlap and the loop below waits about as
  // long as the slowest one, not for their sum.
  for (const auto& photo : photos) copies.push_back(copyOnePhoto(client, photo, assessmentId));
  for (auto& copy : copies) co_await std::move(copy);
  // Copies log their own failures and do not throw them, so this line is reached and logged even
  // if some photos failed.
  brenk::logInfo(QStringLiteral("Finished copying event images to assessment ") + assessmentId);
}

// An empty result means that the event has nothing to summarise, and generateAndSetSummary stops
// on it. Keep it free of fixed introductory text, or that check would no longer work.
QString AssessmentCreationHandler::buildSummaryPrompt(const brenk::Event& event,
                                                      const QList<brenk::AgentMessage>& messages) {
  QStringList sections;
  // Drops the heading along with an empty body. A description "Burst pipe" gives "## Incident
  // Description", a line break and "Burst pipe".
  const auto add = [&](const QString& heading, const QString& body) {
    if (!body.isEmpty()) sections << heading + QLatin1Char('\n') + body;
  };
  add(QStringLiteral("## Incident Description"), event.description.value_or(QString()));
  add(QStringLiteral("## Claim Summary"), event.claimSummary.value_or(QString()));
  QStringList details;
  // Held in a local so that begin() and end() belong to the same living object.
  const brenk::Json extracted = event.extractedDetailsMap();
  for (auto it = extracted.begin(); it != extracted.end(); ++it) {
    // Nulls are skipped before conversion, as plainText would turn them into the word "null". From
    // {"cause": "", "note": null, "rooms": 3} only "- **rooms**: 3" remains.
    if (it.value().is_null()) continue;
    const QString value = plainText(it.value());
    if (value.isEmpty()) continue;
    details << QStringLiteral("- **") + QString::fromStdString(it.key()) + QStringLiteral("**: ") + value;
  }
  add(QStringLiteral("## Extracted Details"), details.join(QLatin1Char('\n')));
  QStringList conversation;
  for (const brenk::AgentMessage& message : messages) {
    if (!message.content.isEmpty()) conversation << message.role + QStringLiteral(": ") + message.content;
  }
  add(QStringLiteral("## Conversation History"), conversation.join(QLatin1Char('\n')));
  return sections.join(QStringLiteral("\n\n"));
}

// Collects the conversation, builds the prompt, asks the chat service and stores the answer.
// Exceptions from the chat or the update pass to the awaiter; on the claim path that is runLogged.
QCoro::Task<> AssessmentCreationHandler::generateAndSetSummary(std::shared_ptr<const brenk::Event> event,
                                                               QString assessmentId,
                                                               std::shared_ptr<brenk::HttpClientWrapper> client,
                                                               SummaryChatSource summaryChat) {
  brenk::logInfo(QStringLiteral("Generating summary for assessment ") + assessmentId + QStringLiteral(" from event ") +
                 event->id);
  QCoro::Task<QList<brenk::AgentMessage>> fetching = fetchAgentMessages(event, client);
  const QList<brenk::AgentMessage> messages = co_await std::move(fetching);
  const QString prompt = buildSummaryPrompt(*event, messages);
  if (prompt.isEmpty()) {
    brenk::logWarning(QStringLiteral("No event data available for summary generation"));
    co_return;
  }
  // The chat service is requested only now, so an event without data never causes one to be built.
  QCoro::Task<std::shared_ptr<brenk::AIServiceInterface>> building = summaryChat(client);
  const std::shared_ptr<brenk::AIServiceInterface> chat = co_await std::move(building);
  QCoro::Task<std::shared_ptr<const brenk::AIResponse>> asking = chat->getChatResponse({}, QString(), prompt);
  const std::shared_ptr<const brenk::AIResponse> reply = co_await std::move(asking);
  // A missing reply counts as an empty one, and either leaves the assessment's summary untouched.
  const QString text = reply ? reply->content() : QString();
  if (text.isEmpty()) co_return;
  AssessmentsApi api(client);
  QCoro::Task<brenk::Assessment> updating = api.update(assessmentId, brenk::Json{{"summary", text.toStdString()}});
  co_await std::move(updating);
  brenk::logInfo(QStringLiteral("Assessment summary generated for ") + assessmentId);
}

QCoro::Task<std::shared_ptr<brenk::AIServiceInterface>> claimSummaryChatService(brenk::ProviderContainer& container,
                                                                               brenk::AIServiceFactory& factory) {
  // Shared ownership is handed on to the factory call, so the access object does not depend on
  // this coroutine's frame.
  auto access = std::make_shared<brenk::ContainerAIServiceAccess>(container);
  QCoro::Task<std::shared_ptr<brenk::AIServiceInterface>> building =
      factory.createFromPromptName(kClaimSummaryPrompt, std::move(access));
  const std::shared_ptr<brenk::AIServiceInterface> service = co_await std::move(building);
  co_return std::shared_ptr<brenk::AIServiceInterface>(service);
}

}  // namespace kestrova
