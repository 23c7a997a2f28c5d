/*
 * Carries out what the user asks of the document workspace: header commands, line item changes,
 * jumps between tabs, uploads and other work on files. Dialogs and the assistant are reached
 * through a replaceable set of functions, data through the assessment's controller, and outcomes
 * mostly come back as toasts. The long operations are coroutines with a common shape: they take a
 * weak pointer to this object, wait, and then test what may have gone in the meantime before
 * touching it. start() runs tasks that no caller awaits and logs whatever escapes them.
 */
#include "kestrova/screens/assessments/tender/tender_workspace_actions.h"

#include <QUrl>
#include <QWidget>

#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/utils/unit_system.h"
#include "brenk_common/widgets/icon_font.h"
#include "kestrova/screens/assessments/line_items/add_line_item_dialog.h"
#include "kestrova/screens/assessments/line_items/edit_line_item_dialog.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_dialog.h"
#include "kestrova/screens/assessments/tender/widgets/record_picker_dialog.h"
#include "kestrova/screens/assessments/tender/widgets/upload_progress_dialog.h"
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"
#include "kestrova/screens/assessments/widgets/run_detection_prompt_dialog.h"
#include "kestrova/screens/assessments/workspace_assistant.h"
#include "kestrova/services/api/line_items_api.h"
#include "kestrova/services/line_items/line_item_save.h"
#include "kestrova/services/providers/agent_operations_provider.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/services/providers/tender_assessment_provider.h"
#include "brenk_common/services/file_download.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Treats a missing name and an empty one alike. With the fallback "file", both nullopt and "" give
// "file", while "plan.pdf" comes back unchanged.
QString tenderNameOr(const std::optional<QString>& name, const QString& fallback) {
  return name && !name->isEmpty() ? *name : fallback;
}

// Opens the dialog without blocking and suspends until it finishes. The dialog belongs to the
// context's window and may be destroyed with it during the wait, hence the QPointer and the answer
// "no" when it is gone. The choice is compared with true, so anything but an explicit yes counts
// as a refusal.
QCoro::Task<bool> tenderConfirm(QWidget* context, QString title, QString message, QString confirmLabel) {
  QPointer<ConfirmationDialog> dialog =
      new ConfirmationDialog(std::move(title), std::move(message), std::move(confirmLabel), QStringLiteral("Cancel"),
                             brenk::IconGlyph::deleteIcon, context ? context->window() : nullptr);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return false;
  const bool confirmed = dialog->choice() == true;
  // This code may be running inside the dialog's own finished signal, so the dialog is destroyed
  // on a later turn of the event loop rather than deleted here.
  dialog->deleteLater();
  co_return confirmed;
}

// Reads the whole file into memory before offering it for saving. The shared pointer parameter
// keeps the object alive across both waits, even if a reload replaces the assessment's files
// meanwhile. An exception from either step travels to downloadFile(), which turns it into a toast.
QCoro::Task<> tenderSaveDownload(std::shared_ptr<brenk::S3Object> object, QString name) {
  QCoro::Task<QByteArray> reading = object->getBinary();
  const QByteArray bytes = co_await std::move(reading);
  QCoro::Task<bool> saving = brenk::triggerBrowserDownload(bytes, name);
  (void)co_await std::move(saving);
}

}  // namespace

// Wires the entries to the real dialogs, to workspaceNeighbours() and to the providers. Where an
// entry returns an optional answer, the callers below take an empty one to mean that the user
// backed out.
TenderWorkspaceServices TenderWorkspaceServices::defaults() {
  TenderWorkspaceServices s;
  s.askRunPrompt = [](brenk::ProviderContainer& container, QWidget* context) {
    return RunDetectionPromptDialog::show(container, context);
  };
  s.askReportOptions = [](QWidget* context) { return ReportGenerationOptionsDialog::show(context); };
  // Snapshots belong to the export and snapshots area; its dialog is installed with the photo
  // workspace's neighbours, so both workspaces open the same one.
  s.showSnapshots = [](QWidget* context, brenk::ProviderContainer& container, brenk::Assessment assessment,
                       std::function<void()> onRestored, std::function<void()> onCreated) {
    // The neighbour takes the created callback before the restored one, the reverse of this
    // entry's own parameters. Both have the same type, so the compiler would not notice a swap.
    workspaceNeighbours().showSnapshots(context, container, std::move(assessment), std::move(onCreated),
                                        std::move(onRestored));
  };
  s.showExportDialog = [](QWidget* context, brenk::ProviderContainer& container, QString assessmentId) {
    return workspaceNeighbours().showExportDialog(context, container, std::move(assessmentId));
  };
  s.confirmClearChat = [](QWidget* context) { return DialogUtils::showConfirmationDialog(context); };
  s.confirm = [](QWidget* context, QString title, QString message, QString confirmLabel) {
    return tenderConfirm(context, std::move(title), std::move(message), std::move(confirmLabel));
  };
  s.runAssessmentInChat = [](brenk::ProviderContainer& container, QString assessmentId,
                             std::optional<QString> category, std::optional<QString> prompt) -> QCoro::Task<> {
    // The provider's call yields a string that the callers here have no use for. Awaiting it
    // inside this wrapper drops the value but still lets a failure reach runScopeGeneration().
    QCoro::Task<QString> starting = container.notifier(agentOperationsProvider)
                                        .runAssessmentInChat(std::move(assessmentId), std::move(category), std::move(prompt));
    co_await std::move(starting);
  };
  s.assistantSession = &holderAssistantSession;
  s.isChatPanelMinimized = [](brenk::ProviderContainer& container) {
    return container.read(brenk::floatingChatPanelControllerProvider).isMinimized;
  };
  s.restoreChatPanel = [](brenk::ProviderContainer& container) {
    container.notifier(brenk::floatingChatPanelControllerProvider).setMinimized(false);
  };
  s.showAddLineItem = [](QWidget* context, std::function<void(LineItemPtr)> onSave, std::optional<QString> unitSystem) {
    // open() returns at once, so the new item arrives only through onSave. The dialog deletes
    // itself on closing and is otherwise owned by the window, so the pointer must not be kept
    // beyond this function.
    auto* dialog = new lineitems::AddLineItemDialog(std::move(onSave), std::move(unitSystem), {},
                                                    context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
  s.showEditLineItem = [](QWidget* context, brenk::ProviderContainer& container, LineItemPtr item,
                          std::function<void(const brenk::Json&)> onSaved, std::optional<QString>,
                          std::optional<QString> unitSystem) {
    auto* dialog = new lineitems::EditLineItemDialog(container, std::move(item), std::move(onSaved),
                                                     std::move(unitSystem), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
  s.pickLibraryFiles = [](QWidget* context) { return FilePickerDialog::show(context); };
  s.pickRecord = [](QWidget* context) { return RecordPickerDialog::show(context); };
  return s;
}

// There is one set per process, built on first use and returned by mutable reference, so a
// replaced entry takes effect in workspaces that are already open. Operations that use several
// entries across waits copy the set first and finish with the functions they began with.
TenderWorkspaceServices& tenderWorkspaceServices() {
  static TenderWorkspaceServices services = TenderWorkspaceServices::defaults();
  return services;
}

// Extensions are written without the dot and serve as the picker's custom filter in uploadFiles().
// The list is built once and then shared by reference.
const QStringList& tenderUploadExtensions() {
  static const QStringList extensions{
      QStringLiteral("pdf"),  QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
      QStringLiteral("xlsx"), QStringLiteral("csv"),  QStringLiteral("txt"),  QStringLiteral("rtf"),
      QStringLiteral("zip"),  QStringLiteral("7z"),   QStringLiteral("tar"),  QStringLiteral("gz"),
      QStringLiteral("tgz"),  QStringLiteral("rar"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
      QStringLiteral("png"),  QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp"),
      QStringLiteral("tiff"), QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("flac"),
      QStringLiteral("ogg"),  QStringLiteral("m4a"),  QStringLiteral("amr"),  QStringLiteral("mp4"),
      QStringLiteral("webm"), QStringLiteral("msg")};
  return extensions;
}

// For an item named Paint the text reads: Are you sure you want to delete "Paint"? An item with a
// missing or empty name is quoted as "this item" instead.
QString deleteLineItemQuestion(const brenk::LineItem& item) {
  return QStringLiteral("Are you sure you want to delete \"") + tenderNameOr(item.name, QStringLiteral("this item")) +
         QStringLiteral("\"?");
}

// As a QObject child of the screen, this object is destroyed with it, which is why the coroutines
// below hold a QPointer to themselves. The container is not owned and can go separately, so it has
// tests of its own.
TenderWorkspaceActions::TenderWorkspaceActions(QWidget* screen, brenk::ProviderContainer& container,
                                               QString assessmentId, std::function<void(int)> switchToTab)
    : QObject(screen),
      screen_(screen),
      container_(&container),
      assessmentId_(std::move(assessmentId)),
      switchToTab_(std::move(switchToTab)) {}

// Looks the controller up by assessment id at each call instead of caching a reference. It
// dereferences container_ without a test, so the container must exist when this is called.
TenderAssessmentController& TenderWorkspaceActions::controller() {
  return container_->notifier(tenderAssessmentControllerProvider(assessmentId_));
}

// Returns a copy, so what a caller read before a wait stays as it was while the controller moves
// on. Code that needs the outcome of a reload has to call this again, as refresh() does.
TenderAssessmentState TenderWorkspaceActions::state() {
  return container_->read(tenderAssessmentControllerProvider(assessmentId_));
}

// Until the assessment has loaded, its country and its own unit setting are unknown, and the
// resolver gets only the signed-in user to go by. Afterwards it weighs all three. The line item
// dialogs receive the result as it stands when they open.
std::optional<QString> TenderWorkspaceActions::unitSystem() {
  const TenderAssessmentState current = state();
  const std::shared_ptr<brenk::User> user = container_->notifier(brenk::authControllerProvider).currentUser();
  if (!current.assessment) return brenk::units::resolveAssessmentUnitSystem(std::nullopt, std::nullopt, user);
  return brenk::units::resolveAssessmentUnitSystem(current.assessment->country, current.assessment->unitSystem, user);
}

// Lets plain callbacks, which cannot await, launch a coroutine. An exception that the handler lets
// through ends in the log and not on the screen, so a handler whose failure the user should see
// has to show it itself.
void TenderWorkspaceActions::start(QCoro::Task<> handler) {
  brenk::spawnFor(this, std::move(handler), [] {}, [](std::exception_ptr failure) {
    brenk::logError(QStringLiteral("Document workspace action failed: ") + brenk::errorText(failure));
  });
}

// The QPointer test skips dialogs already destroyed, and isFinished() those whose upload has
// ended. With three uploads recorded and one finished, two dialogs are returned. The caller does
// not own them.
QList<UploadProgressDialog*> TenderWorkspaceActions::openProgressDialogs() const {
  QList<UploadProgressDialog*> open;
  for (const QPointer<UploadProgressDialog>& dialog : progress_) {
    if (dialog && !dialog->isFinished()) open.append(dialog.data());
  }
  return open;
}

// ---- the header

QCoro::Task<> TenderWorkspaceActions::refresh() {
  QPointer<TenderWorkspaceActions> self(this);
  showInfoToast(screen_, QStringLiteral("Refreshing..."));
  // The exception is stored and examined after the catch block, so that a single test for a
  // vanished screen covers both outcomes.
  std::exception_ptr failure;
  try {
    QCoro::Task<> refreshing = controller().refresh();
    co_await std::move(refreshing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !screen_) co_return;
  // The controller keeps a failed reload's error in its state instead of raising it.
  std::optional<QString> failureText;
  if (failure) {
    // A thrown error takes precedence. The state is read afresh only when nothing was thrown,
    // since a copy taken before the wait could not show the reload's error.
    failureText = brenk::errorText(failure);
  } else if (const TenderAssessmentState after = state(); after.error) {
    failureText = *after.error;
  }
  if (failureText) {
    showErrorToast(screen_, QStringLiteral("Refresh failed: ") + *failureText);
  } else {
    showInfoToast(screen_, QStringLiteral("Data refreshed"));
  }
}

QCoro::Task<> TenderWorkspaceActions::runScopeGeneration() {
  QPointer<TenderWorkspaceActions> self(this);
  const TenderAssessmentState current = state();
  if (!current.assessment) {
    showErrorToast(screen_, QStringLiteral("Assessment not loaded"));
    co_return;
  }
  const QString id = current.assessment->id;
  const std::optional<QString> category = current.assessment->category;
  // The id, the category and the services are all fixed before the prompt opens, so a reload while
  // the user is typing does not change which run is started.
  const TenderWorkspaceServices services = tenderWorkspaceServices();
  QCoro::Task<std::optional<QString>> asking = services.askRunPrompt(*container_, screen_);
  const std::optional<QString> prompt = co_await std::move(asking);
  // No value means the prompt was cancelled, but an empty string is an answer. "" is passed on as
  // nullopt and starts a run without a custom prompt, while "check the gutters" is passed on as
  // typed.
  if (!prompt || !self || !container_) co_return;
  brenk::logInfo(QStringLiteral("Tender scope generation: Starting with custom prompt: ") + *prompt);
  std::exception_ptr failure;
  try {
    QCoro::Task<> starting =
        services.runAssessmentInChat(*container_, id, category, prompt->isEmpty() ? std::nullopt : prompt);
    co_await std::move(starting);
    // Comes after the awaited start, so the panel is opened and success announced only once the
    // run has been accepted. The tests are repeated because the screen may have been left during
    // that wait.
    if (self && screen_ && container_) {
      if (services.isChatPanelMinimized(*container_)) services.restoreChatPanel(*container_);
      showInfoToast(screen_, QStringLiteral("Analysis started in chat"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self && screen_) {
    showErrorToast(screen_, QStringLiteral("Scope generation failed: ") + brenk::errorText(failure));
  }
}

QCoro::Task<> TenderWorkspaceActions::generateReport() {
  QPointer<TenderWorkspaceActions> self(this);
  const TenderWorkspaceServices services = tenderWorkspaceServices();
  QCoro::Task<std::optional<ReportGenerationOptions>> asking = services.askReportOptions(screen_);
  const std::optional<ReportGenerationOptions> options = co_await std::move(asking);
  if (!options || !self || !screen_ || !container_) co_return;
  // Here the panel is restored before anything is sent, unlike in scope generation, so the chat is
  // in view while the message is on its way and also when sending fails.
  if (services.isChatPanelMinimized(*container_)) services.restoreChatPanel(*container_);
  const std::shared_ptr<AssistantSession> session = services.assistantSession(*container_, assessmentId_);
  std::exception_ptr failure;
  try {
    // The chosen options travel as an ordinary chat message: toPrompt() turns them into text, and
    // the assistant's session for this assessment receives it.
    QCoro::Task<> sending = session->sendMessage(options->toPrompt());
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self && screen_) {
    showErrorToast(screen_, QStringLiteral("Failed to start report generation: ") + brenk::errorText(failure));
  }
}

void TenderWorkspaceActions::showSnapshots() {
  const TenderAssessmentState current = state();
  if (!current.assessment) return;
  QPointer<TenderWorkspaceActions> self(this);
  // Restoring and creating a snapshot lead to the same reload, so one callback serves both. The
  // dialog may call it after the workspace has closed; the weak pointer then turns it into a
  // no-op.
  const auto reload = [self] {
    if (self && self->container_) self->start(self->controller().refresh());
  };
  if (!container_) return;
  tenderWorkspaceServices().showSnapshots(screen_, *container_, *current.assessment, reload, reload);
}

void TenderWorkspaceActions::showExport() {
  if (!container_) return;
  // Needs only the id, so unlike showSnapshots() it does not require a loaded assessment. The
  // dialog's task goes to start() because this method returns without waiting.
  start(tenderWorkspaceServices().showExportDialog(screen_, *container_, assessmentId_));
}

QCoro::Task<> TenderWorkspaceActions::clearChat() {
  QPointer<TenderWorkspaceActions> self(this);
  const TenderWorkspaceServices services = tenderWorkspaceServices();
  // The session is fetched once and held by a shared pointer, so the second processing test looks
  // at the very session that will be cleared. While the assistant is busy the question is not even
  // asked.
  const std::shared_ptr<AssistantSession> session = services.assistantSession(*container_, assessmentId_);
  if (session->isProcessing()) co_return;
  QCoro::Task<std::optional<bool>> asking = services.confirmClearChat(screen_);
  const std::optional<bool> answer = co_await std::move(asking);
  // The assistant may have started working while the question was open.
  if (!self || !screen_ || answer != true || session->isProcessing()) co_return;
  QCoro::Task<> clearing = session->clearSession();
  co_await std::move(clearing);
}

// ---- line items

void TenderWorkspaceActions::addLineItem() {
  if (!state().assessment) return;
  QPointer<TenderWorkspaceActions> self(this);
  // The dialog only collects the item. Creating it is a separate task launched from the callback,
  // which is a plain function and cannot await. The null parent makes it a top-level item.
  tenderWorkspaceServices().showAddLineItem(
      screen_,
      [self](LineItemPtr item) {
        if (self && item) self->start(self->createLineItem(std::move(item), nullptr));
      },
      unitSystem());
}

void TenderWorkspaceActions::addChildLineItem(LineItemPtr parent) {
  if (!state().assessment || !parent) return;
  QPointer<TenderWorkspaceActions> self(this);
  // The callback holds the parent by shared pointer, which keeps it alive while the dialog is
  // open. createLineItem() later appends the child to this same object, so other holders of the
  // pointer see it too.
  tenderWorkspaceServices().showAddLineItem(
      screen_,
      [self, parent](LineItemPtr item) {
        if (self && item) self->start(self->createLineItem(std::move(item), parent));
      },
      unitSystem());
}

// Creates the item on the service, adds it to its parent in memory, announces the change and then
// reloads the list. A null parent means a top-level item. The container and the id are copied to
// locals because this object may be destroyed during the requests, after which its members must
// not be read.
QCoro::Task<> TenderWorkspaceActions::createLineItem(LineItemPtr item, LineItemPtr parent) {
  QPointer<TenderWorkspaceActions> self(this);
  QPointer<brenk::ProviderContainer> container = container_;
  const QString id = assessmentId_;
  std::exception_ptr failure;
  try {
    if (!container) co_return;
    const std::shared_ptr<brenk::User> user = container->notifier(brenk::authControllerProvider).currentUser();
    brenk::Json body = lineitems::buildLineItemCreateData(*item, user);
    // Links are sent as nested objects holding just an id, such as {"assessment": {"id": "a1"}}. A
    // child's request differs from a top-level item's only by the further parentLineItem entry.
    body["assessment"] = brenk::Json{{"id", id.toStdString()}};
    if (parent) body["parentLineItem"] = brenk::Json{{"id", parent->id.toStdString()}};
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = readSharedClient(*container);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const LineItemsApi api(http);
    QCoro::Task<brenk::LineItem> creating = api.create(std::move(body));
    brenk::LineItem created = co_await std::move(creating);
    if (parent) {
      // Runs only after the service has returned the created item, so a refused request leaves the
      // parent as it was. A parent with two children has three from here on, before the reload has
      // begun.
      QList<std::shared_ptr<brenk::LineItem>> children = parent->childLineItems;
      children.append(std::make_shared<brenk::LineItem>(std::move(created)));
      parent->childLineItems = children;
    }
    // The container may have gone during the request, so it is tested again. The announcement
    // comes before the test of self, so listeners elsewhere hear of the new item even if this
    // workspace has been closed. Only the reload and the toasts depend on it still being open.
    if (!container) co_return;
    notifyLineItemsChangedFromWidget(*container, id);
    if (!self) co_return;
    QCoro::Task<> reloading = container->notifier(tenderAssessmentControllerProvider(id)).refreshLineItems();
    co_await std::move(reloading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !screen_) co_return;
  if (failure) {
    showErrorToast(screen_, (parent ? QStringLiteral("Failed to add child line item: ")
                                    : QStringLiteral("Failed to add line item: ")) +
                                brenk::errorText(failure));
  } else {
    showInfoToast(screen_, parent ? QStringLiteral("Child line item added") : QStringLiteral("Line item added"));
  }
}

void TenderWorkspaceActions::editLineItem(LineItemPtr item) {
  if (!item || !container_) return;
  const std::shared_ptr<brenk::User> user = container_->notifier(brenk::authControllerProvider).currentUser();
  const std::optional<QString> taxName = user ? user->taxName : std::nullopt;
  QPointer<TenderWorkspaceActions> self(this);
  // The callback ignores the JSON it is given and reloads the line items through the controller
  // instead of patching the edited one in place. It may fire after the workspace has closed, hence
  // the tests at its start.
  tenderWorkspaceServices().showEditLineItem(
      screen_, *container_, std::move(item),
      [self](const brenk::Json&) {
        if (!self || !self->container_) return;
        notifyLineItemsChangedFromWidget(*self->container_, self->assessmentId_);
        self->start(self->controller().refreshLineItems());
      },
      taxName, unitSystem());
}

QCoro::Task<> TenderWorkspaceActions::deleteLineItem(LineItemPtr item) {
  if (!item) co_return;
  QPointer<TenderWorkspaceActions> self(this);
  // The item is held by shared pointer throughout the question, so its id can still be read
  // afterwards even if a reload has replaced the list.
  QCoro::Task<bool> asking = tenderWorkspaceServices().confirm(screen_, QStringLiteral("Delete Line Item"),
                                                                deleteLineItemQuestion(*item), QStringLiteral("Delete"));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self || !container_) co_return;
  // The result carries a flag and an error text, so a refused delete is handled as a value and not
  // as an exception.
  QCoro::Task<LineItemDeletion> deleting = controller().deleteLineItem(item->id);
  const LineItemDeletion deletion = co_await std::move(deleting);
  if (!self || !screen_) co_return;
  // The controller keeps a refused delete to itself; only a delete the service made is news.
  if (!deletion.deleted) {
    showErrorToast(screen_, QStringLiteral("Failed to delete line item: ") + deletion.error);
    co_return;
  }
  showInfoToast(screen_, QStringLiteral("Line item deleted"));
  // Launched separately instead of awaited: the deletion has already been reported, and the
  // outcome of the reload does not alter that.
  start(controller().refresh());
}

void TenderWorkspaceActions::showCustomerQuotes() { switchToTab_(kCustomerQuotesTab); }

void TenderWorkspaceActions::showQuoteRequests() { switchToTab_(kQuoteRequestsTab); }

// ---- jumps

void TenderWorkspaceActions::jumpToMeasurement(const brenk::MeasurementRef& ref, QSet<QString> annotationIds) {
  // The target goes to the controller before the tab switches, so the Measure tab is not first
  // shown with the earlier selection. navigateToFile() keeps the same order.
  controller().jumpToMeasurement(ref, std::move(annotationIds));
  switchToTab_(kMeasureTab);
}

void TenderWorkspaceActions::jumpToCitation(const brenk::LineItemCitation& citation) {
  const bool hasFile = citation.fileId && !citation.fileId->isEmpty();
  const bool hasAddress = citation.sourceUrl && !citation.sourceUrl->isEmpty();
  // A file id takes precedence over a web address. A citation with both goes to the controller,
  // one with only an address goes to the browser, and one with neither also goes to the
  // controller, whose result decides the message.
  if (hasFile || !hasAddress) {
    switch (controller().jumpToCitation(citation)) {
      case CitationJumpResult::documentPage:
      case CitationJumpResult::documentFile:
      case CitationJumpResult::highlightedMeasurement:
        switchToTab_(kMeasureTab);
        break;
      case CitationJumpResult::unsupportedImage:
        showErrorToast(screen_, QStringLiteral("Image citation navigation is unavailable"));
        break;
      case CitationJumpResult::missingFile:
        showErrorToast(screen_, QStringLiteral("Citation file is unavailable"));
        break;
      case CitationJumpResult::missingTarget:
        showErrorToast(screen_, QStringLiteral("Citation target is unavailable"));
        break;
      case CitationJumpResult::lineItem:
        // The controller's navigation request brings the Line Items tab.
        break;
      case CitationJumpResult::photo:
        // Only the photo workspace answers with a photo it selected; nothing to switch here.
        break;
    }
    return;
  }
  // Only web addresses leave the program, and only to the browser.
  const QUrl url(*citation.sourceUrl, QUrl::StrictMode);
  // Past the branch above the address is known to be present and not empty. Text such as
  // "plans/a1.pdf" can parse as a relative URL, but it has no scheme or host, so it ends in the
  // toast without reaching openContentLink().
  const bool opened = url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && brenk::openContentLink(url);
  if (!opened) showErrorToast(screen_, QStringLiteral("Could not open citation link"));
}

// ---- documents

void TenderWorkspaceActions::navigateToFile(std::shared_ptr<brenk::AssessmentFile> file) {
  controller().selectFile(std::move(file));
  switchToTab_(kMeasureTab);
}

QCoro::Task<> TenderWorkspaceActions::downloadFile(brenk::AssessmentFile file) {
  // An entry without a stored object ends quietly. The file is taken by value, so its name and
  // object outlast any change to the list during the download. Success shows no toast; only a
  // failure does.
  if (!file.file) co_return;
  QPointer<TenderWorkspaceActions> self(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<> saving = tenderSaveDownload(file.file, tenderNameOr(file.name, QStringLiteral("file")));
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self && screen_) {
    showErrorToast(screen_, QStringLiteral("Failed to download: ") + brenk::errorText(failure));
  }
}

// Runs one upload behind its own progress dialog and reports how it ended. The upload function is
// a by-value parameter and so lives in this coroutine's frame. That matters because the callers
// pass lambdas that are coroutines themselves: their captures live in the lambda object and must
// outlast every wait inside it.
QCoro::Task<> TenderWorkspaceActions::uploadWithProgress(int count, std::function<QCoro::Task<>()> upload) {
  QPointer<TenderWorkspaceActions> self(this);
  // Each upload closes the dialog it opened, however many run at once.
  QPointer<UploadProgressDialog> dialog = new UploadProgressDialog(count, screen_ ? screen_->window() : nullptr);
  progress_.append(dialog);
  dialog->open();
  std::exception_ptr failure;
  try {
    QCoro::Task<> uploading = upload();
    co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  // The dialog is finished before the tests of self and screen, so it closes after success and
  // failure alike. Its own QPointer covers the case where the window has already destroyed it.
  if (dialog) dialog->finish();
  if (self) self->progress_.removeAll(dialog);
  if (!self || !screen_) co_return;
  if (failure) {
    showErrorToast(screen_, QStringLiteral("Upload failed: ") + brenk::errorText(failure));
    brenk::CentralizedErrorHandler::instance().handleException(failure, QStringLiteral("File upload failed"));
    co_return;
  }
  showInfoToast(screen_, QStringLiteral("%1 file(s) uploaded successfully").arg(count));
}

QCoro::Task<> TenderWorkspaceActions::uploadFiles() {
  // Set before the picker opens and cleared on each way out while this object exists, so a second
  // request is ignored both during picking and during the upload. An exit added later has to clear
  // it as well, or picking files stays blocked in this workspace.
  if (uploading_) co_return;
  uploading_ = true;
  QPointer<TenderWorkspaceActions> self(this);
  std::exception_ptr failure;
  std::optional<QList<brenk::PickedFile>> picked;
  try {
    QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking =
        brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::custom, tenderUploadExtensions(), true, true);
    picked = co_await std::move(picking);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the object gone there is no flag left to clear, so this test has to come before any use
  // of uploading_.
  if (!self) co_return;
  if (failure) {
    uploading_ = false;
    if (!screen_) co_return;
    showErrorToast(screen_, QStringLiteral("Upload failed: ") + brenk::errorText(failure));
    brenk::CentralizedErrorHandler::instance().handleException(failure, QStringLiteral("File upload failed"));
    co_return;
  }
  // A cancelled picker and an empty selection are treated alike: no dialog, no toast, and the flag
  // is released.
  if (!picked || picked->isEmpty() || !screen_) {
    uploading_ = false;
    co_return;
  }
  const QList<brenk::PickedFile> files = *picked;
  QCoro::Task<> uploading = uploadWithProgress(int(files.size()), [self, files]() -> QCoro::Task<> {
    if (!self || !self->container_) co_return;
    QCoro::Task<> storing = self->controller().uploadFiles(files);
    co_await std::move(storing);
  });
  // uploadWithProgress() catches what the upload throws, so a failed upload also gets as far as
  // clearing the flag below.
  co_await std::move(uploading);
  if (self) self->uploading_ = false;
}

QCoro::Task<> TenderWorkspaceActions::filesDropped(QList<DroppedFile> files) {
  if (!screen_ || files.isEmpty()) co_return;
  QPointer<TenderWorkspaceActions> self(this);
  // Drops do not consult uploading_, so several can run at once or beside a picked upload. This is
  // why progress_ is a list and each run removes only its own dialog.
  QCoro::Task<> uploading = uploadWithProgress(int(files.size()), [self, files]() -> QCoro::Task<> {
    if (!self || !self->container_) co_return;
    QCoro::Task<> storing = self->controller().uploadXFiles(files);
    co_await std::move(storing);
  });
  co_await std::move(uploading);
}

QCoro::Task<> TenderWorkspaceActions::appendFromFiles() {
  QPointer<TenderWorkspaceActions> self(this);
  QCoro::Task<std::optional<QList<PickedLibraryFile>>> picking = tenderWorkspaceServices().pickLibraryFiles(screen_);
  const std::optional<QList<PickedLibraryFile>> picked = co_await std::move(picking);
  // Cancelling and choosing nothing both end quietly. The object and the container are tested here
  // because the library dialog may have been open for a long time.
  if (!picked || picked->isEmpty() || !self || !container_) co_return;
  std::exception_ptr failure;
  try {
    QCoro::Task<> adding = controller().appendFromFiles(*picked);
    co_await std::move(adding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !screen_) co_return;
  if (failure) {
    // The failure goes to the central handler with a description; unlike the upload path, this one
    // adds no toast of its own. The test above means that nothing is reported once the workspace
    // has closed.
    brenk::CentralizedErrorHandler::instance().handleException(failure, QStringLiteral("Failed to add files from Files"));
    co_return;
  }
  showInfoToast(screen_, QStringLiteral("%1 file(s) added").arg(picked->size()));
}

QCoro::Task<> TenderWorkspaceActions::appendFromRecords() {
  QPointer<TenderWorkspaceActions> self(this);
  QCoro::Task<std::optional<RecordItem>> picking = tenderWorkspaceServices().pickRecord(screen_);
  const std::optional<RecordItem> record = co_await std::move(picking);
  // No record means the picker was cancelled. The chosen one is kept in this coroutine, so its
  // display date is still at hand for the closing message.
  if (!record || !self || !container_) co_return;
  std::exception_ptr failure;
  try {
    QCoro::Task<> adding = controller().appendFromRecord(*record);
    co_await std::move(adding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !screen_) co_return;
  if (failure) {
    brenk::CentralizedErrorHandler::instance().handleException(failure, QStringLiteral("Failed to add recording"));
    co_return;
  }
  showInfoToast(screen_, QStringLiteral("Recording \"") + record->displayDate() + QStringLiteral("\" added"));
}

// Shows no toast for either outcome: an exception from the controller is only logged by start().
void TenderWorkspaceActions::regenerateSummary() { start(controller().regenerateSummary()); }

QCoro::Task<> TenderWorkspaceActions::retryIndex(brenk::AssessmentFile file) {
  QPointer<TenderWorkspaceActions> self(this);
  // The name has to be copied first, because the file is moved into the controller's call below
  // and must not be read afterwards, yet the toast needs it.
  const QString name = tenderNameOr(file.name, QStringLiteral("file"));
  std::exception_ptr failure;
  try {
    QCoro::Task<> retrying = controller().retryIndexFile(std::move(file));
    co_await std::move(retrying);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !screen_) co_return;
  if (failure) {
    showErrorToast(screen_, QStringLiteral("Retry failed: ") + brenk::errorText(failure));
  } else {
    // Says only that the retry was accepted; the indexing itself is not awaited as far as this
    // message is concerned.
    showInfoToast(screen_, QStringLiteral("Retrying index for %1...").arg(name));
  }
}

QCoro::Task<> TenderWorkspaceActions::deleteFile(brenk::AssessmentFile file) {
  QPointer<TenderWorkspaceActions> self(this);
  // Taken before the file is moved away, as in retryIndex(). The fallback is capitalised because
  // it opens the message: a nameless file gives "File deleted".
  const QString name = tenderNameOr(file.name, QStringLiteral("File"));
  std::exception_ptr failure;
  try {
    QCoro::Task<> deleting = controller().deleteFile(std::move(file));
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !screen_) co_return;
  if (failure) {
    showErrorToast(screen_, QStringLiteral("Delete failed: ") + brenk::errorText(failure));
  } else {
    showInfoToast(screen_, QStringLiteral("%1 deleted").arg(name));
  }
}

}  // namespace kestrova
