/*
 * Adapts the assistant chat to one assessment: it turns the host's options and the shared chat
 * panel state into context chips and message metadata, and turns the agent's finished tools and
 * clicked citations into reloads and navigation. Dismissed chips and selected line items live in
 * the panel state under the assessment id, so what a chip's close action writes there is what the
 * next message's metadata reads. Callbacks handed out to the panel carry copies of the options or
 * the id instead of the adapter, which hosts replace on every rebuild. Workspace files and
 * citation jumps go through the link registered for the assessment, which may be absent.
 */
#include "kestrova/services/chat/assessment_chat_adapter.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "kestrova/services/chat/assessment_chat_attachments.h"
#include "kestrova/services/chat/assessment_peer_sessions_source.h"
#include "kestrova/services/chat/assessment_workspace_link.h"
#include "kestrova/services/providers/assessment_files_providers.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/events_providers.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/report_providers.h"

namespace kestrova {

namespace {

// An absent value becomes the word "null", so the keys and signatures built from it keep the same
// number of parts whether or not a photo, file or page is set.
QString assessmentChatNullable(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }
QString assessmentChatNullable(const std::optional<int>& number) {
  return number ? QString::number(*number) : QStringLiteral("null");
}

// What the agent's tools changed, by tool name.
enum class AssessmentToolEffect { none, lineItems, damageItems, files, reports, measurements, claims };

// Names are matched exactly, including case. A tool that is in none of the sets gives none, and
// onToolCompleted then reloads nothing, so a new agent tool that changes data has to be added here
// before its results show up.
AssessmentToolEffect assessmentToolEffect(const QString& tool) {
  // The sets are built on the first call and shared by later ones.
  static const QSet<QString> lineItems{"create_line_items", "update_line_items", "delete_line_items"};
  static const QSet<QString> damageItems{"create_damage_items", "update_damage_items", "delete_damage_items"};
  static const QSet<QString> reports{"create_report", "update_report", "get_reports"};
  static const QSet<QString> measurements{"save_pdf_measurement", "save_image_measurement"};
  static const QSet<QString> claims{"save_property_address",  "save_property_owner",
                                    "save_policy_details",    "save_contact_info",
                                    "save_incident_description", "save_date_of_loss",
                                    "save_claim_type",        "save_vehicle_details",
                                    "save_driver_info",       "save_accident_location",
                                    "save_other_party_info",  "save_item_details",
                                    "save_theft_details",     "update_claim_step",
                                    "mark_claim_ready_for_submission", "save_image_analysis"};
  if (lineItems.contains(tool)) return AssessmentToolEffect::lineItems;
  if (damageItems.contains(tool)) return AssessmentToolEffect::damageItems;
  if (tool == QLatin1String("save_file")) return AssessmentToolEffect::files;
  if (reports.contains(tool)) return AssessmentToolEffect::reports;
  if (measurements.contains(tool)) return AssessmentToolEffect::measurements;
  if (claims.contains(tool)) return AssessmentToolEffect::claims;
  return AssessmentToolEffect::none;
}

// toStdString gives UTF-8, the encoding JSON text uses, so names and ids outside ASCII survive the
// conversion.
brenk::Json assessmentChatTextArray(const QStringList& texts) {
  brenk::Json out = brenk::Json::array();
  for (const QString& text : texts) out.push_back(text.toStdString());
  return out;
}

// The canvas's annotations for the message: the prepared ones when the host gives them, else the
// drawables converted; an empty result counts as none.
QList<std::shared_ptr<brenk::Annotation>> annotationsForChat(const AssessmentChatAdapterOptions& options) {
  // A host that sets annotationsGetter has the last word: when it returns nothing, the result is
  // an empty list and the drawables are not consulted as a fallback.
  if (options.annotationsGetter) return options.annotationsGetter().value_or(QList<std::shared_ptr<brenk::Annotation>>{});
  if (!options.drawablesGetter) return {};
  const std::optional<MeasurementCanvasDrawables> canvas = options.drawablesGetter();
  if (!canvas) return {};
  return MeasurementAnnotationConverter::drawablesToAnnotations(canvas->drawables, canvas->imageSize,
                                                                canvas->fittedRect);
}

// The chips and the message metadata both take their keys from here. If the two ever built them
// differently, a chip the user closed would vanish while its photo still went out with the
// message.
QString imageContextKeyOf(const AssessmentChatAdapterOptions& o) {
  return QStringLiteral("image:") + assessmentChatNullable(o.assessmentImageId);
}
// The page is part of the key, so a dismissal belongs to one page: closing the chip of file f1 on
// page 3 stores "file:f1:3", while page 4 asks for "file:f1:4" and shows its chip again. Without a
// page the key is "file:f1:null".
QString fileContextKeyOf(const AssessmentChatAdapterOptions& o) {
  return QStringLiteral("file:") + assessmentChatNullable(o.assessmentFileId) + QLatin1Char(':') +
         assessmentChatNullable(o.pageNumber);
}

// The selected line items without empty uids and repeats, first occurrence kept.
QStringList distinctLineItemUids(const QStringList& uids) {
  // The list keeps the selection order and the set only answers whether a uid was seen: "b", "",
  // "a", "b" gives "b", "a".
  QStringList out;
  QSet<QString> seen;
  for (const QString& uid : uids) {
    if (uid.isEmpty() || seen.contains(uid)) continue;
    seen.insert(uid);
    out.append(uid);
  }
  return out;
}

constexpr char16_t kAssessmentChipImageGlyph = 0xE3F4;  // image
constexpr char16_t kAssessmentChipFileGlyph = 0xE24D;   // insert_drive_file
constexpr char16_t kAssessmentChipListGlyph = 0xE896;   // list

brenk::FloatingChatPanelController& assessmentChipPanel(brenk::ProviderContainer& container) {
  return container.notifier(brenk::floatingChatPanelControllerProvider);
}

// The photo, document and line-item chips of the adapter's context as things stand now.
QList<ChatContextChip> assessmentContextChips(const AssessmentChatAdapterOptions& o, brenk::ProviderContainer& container) {
  const brenk::FloatingChatPanelState panel = container.read(brenk::floatingChatPanelControllerProvider);
  const QString sessionKey = o.assessmentId;
  // Chip actions can run long after this call, so they hold the container weakly and do nothing
  // once it is gone.
  const QPointer<brenk::ProviderContainer> owner(&container);
  // Builds the close action for one context key. The key is taken by value because each action
  // outlives the loop of calls that made it.
  auto dismissing = [owner, sessionKey](QString key) -> std::function<void()> {
    return [owner, sessionKey, key] {
      if (owner) assessmentChipPanel(*owner).dismissChatContext(sessionKey, key);
    };
  };
  QList<ChatContextChip> chips;
  // An empty id is treated like an absent one, and a chip is left out once its key is dismissed
  // for this session.
  if (o.assessmentImageId && !o.assessmentImageId->isEmpty() &&
      !panel.isContextDismissed(sessionKey, imageContextKeyOf(o))) {
    const QString text = QStringLiteral("Image UID: ") + *o.assessmentImageId;
    chips.append(ChatContextChip{kAssessmentChipImageGlyph, text, text, dismissing(imageContextKeyOf(o))});
  }
  if (o.assessmentFileId && !o.assessmentFileId->isEmpty() &&
      !panel.isContextDismissed(sessionKey, fileContextKeyOf(o))) {
    QString text = QStringLiteral("File UID: ") + *o.assessmentFileId;
    // File f1 on page 3 reads "File UID: f1 • Page 3"; without a page the text ends after the id.
    if (o.pageNumber) text += QStringLiteral(" \u2022 Page ") + QString::number(*o.pageNumber);
    chips.append(ChatContextChip{kAssessmentChipFileGlyph, text, text, dismissing(fileContextKeyOf(o))});
  }
  // The joined text is empty both when nothing is selected and when the selection holds nothing
  // but empty uids, so one test covers both cases.
  const QString joined = distinctLineItemUids(panel.selectedLineItemUidsFor(sessionKey)).join(QStringLiteral(", "));
  if (!joined.isEmpty()) {
    const QString text = QStringLiteral("Line item UIDs: ") + joined;
    // Closing this chip empties the selection itself instead of recording a dismissal, so it comes
    // back as soon as line items are selected again.
    chips.append(ChatContextChip{kAssessmentChipListGlyph, text, text, [owner, sessionKey] {
                                   if (owner) assessmentChipPanel(*owner).setSelectedLineItemUidsForChat(sessionKey, {});
                                 }});
  }
  return chips;
}

}  // namespace

AssessmentChatAdapter::AssessmentChatAdapter(AssessmentChatAdapterOptions options) : options_(std::move(options)) {
  // handleCitationLink uses the browser without a null check, so the constructor guarantees that
  // one is set.
  if (!options_.browser) options_.browser = std::make_shared<brenk::SystemBrowserLauncher>();
}

QString AssessmentChatAdapter::imageContextKey() const { return imageContextKeyOf(options_); }
QString AssessmentChatAdapter::fileContextKey() const { return fileContextKeyOf(options_); }

// The assessment id is both the session key and the session's assessmentUid, so hosts showing the
// same assessment address the same panel state.
brenk::ChatSessionParams AssessmentChatAdapter::sessionParams() const {
  brenk::ChatSessionParams params;
  params.agentType = brenk::AgentType::build;
  params.assessmentUid = options_.assessmentId;
  return params;
}

// Changes whenever the photo, file or page changes, for example from "null|f1|3" to "null|f1|4".
// Annotations and selected line items are not part of it.
std::optional<QString> AssessmentChatAdapter::contextSignature() const {
  return assessmentChatNullable(options_.assessmentImageId) + QLatin1Char('|') +
         assessmentChatNullable(options_.assessmentFileId) + QLatin1Char('|') +
         assessmentChatNullable(options_.pageNumber);
}

// Gives the panel a way to notice line-item changes; onFingerprintChanged is the matching
// reaction. The function captures a copy of the id, so it does not need this adapter to stay
// alive.
std::optional<brenk::ChatFingerprintFunction> AssessmentChatAdapter::fingerprint() const {
  const QString assessmentId = options_.assessmentId;
  return brenk::ChatFingerprintFunction(
      [assessmentId](brenk::ProviderContainer& container) -> QCoro::Task<brenk::ChatFingerprint> {
        QCoro::Task<LineItemsFingerprint> fetching = fetchLineItemsFingerprint(container, assessmentId);
        const LineItemsFingerprint value = co_await std::move(fetching);
        // The text spells out the same two values the fingerprint is made of, such as "count=3
        // totalCost=" followed by the total.
        const QString text = QStringLiteral("count=%1 totalCost=%2").arg(value.count).arg(value.totalCost);
        co_return brenk::ChatFingerprint::of(value, text);
      });
}

// Sends the same notification as a finished line-item tool, so both routes reload the same data.
void AssessmentChatAdapter::onFingerprintChanged(brenk::ProviderContainer& container) {
  notifyLineItemsChanged(container, options_.assessmentId);
}

brenk::Json AssessmentChatAdapter::buildMessageMetadata(brenk::ProviderContainer& container,
                                                        const brenk::ChatMessageDraft& draft) {
  // The panel state is read once, so the dismissals and the selection in one message come from the
  // same moment.
  const brenk::FloatingChatPanelState panel = container.read(brenk::floatingChatPanelControllerProvider);
  const QString key = sessionKey();
  // Starting from an object makes a message without any context carry {} instead of a JSON null.
  brenk::Json metadata = brenk::Json::object();
  // The mode decides which context may go out: document mode sends the file and never the photo,
  // and the other modes do the reverse, even if the options hold both.
  if (options_.mode == brenk::ChatPanelMode::document) {
    if (options_.assessmentFileId && !panel.isContextDismissed(key, fileContextKey())) {
      std::shared_ptr<brenk::AssessmentFile> found;
      // The link is needed only to find the file's name. With no workspace registered, or the file
      // not in its list, the id and page still go out and file_name is left out.
      if (const auto link = container.read(assessmentWorkspaceLinksProvider)->lookup(key)) {
        for (const auto& file : link->files()) {
          if (file && file->id == *options_.assessmentFileId) {
            found = file;
            break;
          }
        }
      }
      metadata["assessment_file_id"] = options_.assessmentFileId->toStdString();
      if (options_.pageNumber) metadata["page_number"] = *options_.pageNumber;
      if (found && found->name) metadata["file_name"] = found->name->toStdString();
    }
  } else if (options_.assessmentImageId && !panel.isContextDismissed(key, imageContextKey())) {
    metadata["assessment_image_id"] = options_.assessmentImageId->toStdString();
    const QList<std::shared_ptr<brenk::Annotation>> annotations = annotationsForChat(options_);
    // The annotations key is present only when there is something to send; null entries are
    // skipped while the array is filled.
    if (!annotations.isEmpty()) {
      brenk::Json list = brenk::Json::array();
      for (const auto& annotation : annotations) {
        if (annotation) list.push_back(annotation->toAIAnalysisFormat());
      }
      metadata["annotations"] = std::move(list);
      brenk::logInfo(QStringLiteral("Auto-syncing %1 annotations with chat").arg(annotations.size()));
    }
  }
  // Attachments and selected line items are added in every mode and do not depend on a dismissed
  // photo or file.
  if (!draft.attachmentUids.isEmpty()) metadata["attachment_uids"] = assessmentChatTextArray(draft.attachmentUids);
  const QStringList selected = panel.selectedLineItemUidsFor(key);
  if (!selected.isEmpty()) metadata["selected_line_item_uids"] = assessmentChatTextArray(selected);
  return metadata;
}

QList<ChatContextChip> AssessmentChatAdapter::contextChips(brenk::ProviderContainer& container) const {
  return assessmentContextChips(options_, container);
}

QList<QWidget*> AssessmentChatAdapter::buildContextChips(QWidget*, brenk::ProviderContainer& container) {
  // The source recomputes the chips from the panel state each time it is asked, using its own copy
  // of the options because the widgets can outlive this adapter.
  ChatContextChipsSource source;
  source.chips = [o = options_](brenk::ProviderContainer& c) { return assessmentContextChips(o, c); };
  source.watch = [](brenk::ProviderContainer& c, QObject* owner, std::function<void()> changed) {
    std::vector<brenk::ProviderSubscription> held;
    // The subscription is handed back to the caller, which has to keep it for as long as it wants
    // to hear of changes.
    held.push_back(c.listen(brenk::floatingChatPanelControllerProvider, owner, [changed](const auto&) { changed(); }));
    return held;
  };
  return buildChatContextChips(std::move(source), container);
}

std::optional<brenk::ChatAttachmentPicker> AssessmentChatAdapter::pickAndUploadAttachments() const {
  // The picker may be called after the host has replaced this adapter, so it captures the options
  // and not this.
  const AssessmentChatAdapterOptions o = options_;
  return brenk::ChatAttachmentPicker([o](QWidget* context, brenk::ProviderContainer& container) {
    return pickAndUploadAssessmentFiles(o, context, container);
  });
}

QCoro::Task<QList<brenk::ChatAttachment>> AssessmentChatAdapter::pickAndUploadFiles(
    QWidget* context, brenk::ProviderContainer& container) const {
  return pickAndUploadAssessmentFiles(options_, context, container);
}

void AssessmentChatAdapter::onToolCompleted(brenk::ProviderContainer& container, const QString& toolName) {
  switch (assessmentToolEffect(toolName)) {
    case AssessmentToolEffect::lineItems:
      notifyLineItemsChanged(container, options_.assessmentId);
      break;
    case AssessmentToolEffect::damageItems:
      notifyDamageItemsChanged(container);
      break;
    case AssessmentToolEffect::files:
      notifyFilesChanged(container, options_.assessmentId);
      break;
    case AssessmentToolEffect::reports:
      // The notification takes an assessment, and one made from the id alone is passed since the
      // adapter holds no loaded one.
      notifyReportsChanged(container, brenk::Assessment(options_.assessmentId));
      break;
    case AssessmentToolEffect::measurements:
      notifyMeasurementsChanged(container);
      break;
    case AssessmentToolEffect::claims:
      // The list is gathered once by its controller; gathering it again is what reloads it.
      container.invalidate(allEventsControllerProvider);
      container.invalidate(eventsProvider);
      break;
    case AssessmentToolEffect::none:
      break;
  }
}

void AssessmentChatAdapter::handleCitationLink(brenk::ProviderContainer& container, QWidget* context,
                                               const QString& address, const QString& text) {
  // An address that does not parse as a citation is ignored without a message.
  const std::optional<brenk::LineItemCitation> citation = brenk::LineItemCitation::fromDeepLink(QUrl(address), text);
  if (!citation) return;
  // External sources are settled first and need neither a registered workspace nor a context
  // widget.
  if (citation->hasExternalTarget()) {
    options_.browser->openUrl(QUrl(citation->sourceUrl.value_or(QString()).trimmed()));
    return;
  }
  const std::shared_ptr<AssessmentWorkspaceLink> link =
      container.read(assessmentWorkspaceLinksProvider)->lookup(options_.assessmentId);
  // No registered workspace counts as a missing target, so the user still gets an answer to the
  // click.
  const CitationJumpResult result = link ? link->jumpToCitation(*citation) : CitationJumpResult::missingTarget;
  // The jump has already been made here; without a widget only the message about its outcome is
  // dropped.
  if (!context) return;
  switch (result) {
    case CitationJumpResult::unsupportedImage:
      notify(context, brenk::ChatNotifyLevel::warning, QStringLiteral("Image citation navigation is unavailable"));
      break;
    case CitationJumpResult::missingFile:
      notify(context, brenk::ChatNotifyLevel::error, QStringLiteral("Citation file is unavailable"));
      break;
    case CitationJumpResult::missingTarget:
      notify(context, brenk::ChatNotifyLevel::error, QStringLiteral("Citation target is unavailable"));
      break;
    // The remaining results need no message.
    default:
      break;
  }
}

// Each call makes a separate source with its own subscription, so the sessions stay held until the
// last of them is released.
std::shared_ptr<brenk::ChatPeerSessionsSource> AssessmentChatAdapter::peerSessions(brenk::ProviderContainer& container) {
  return std::make_shared<AssessmentPeerSessionsSource>(container, options_.assessmentId);
}

}  // namespace kestrova
