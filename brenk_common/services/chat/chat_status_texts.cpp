/*
 * Turns the state of a chat session into the short texts, dot colours and ordering that the chat
 * views show. Apart from the replaceable random source behind the spinner verbs, the results
 * depend on the arguments alone. The caller draws a verb, keeps it and passes it to
 * chatThinkingText, which puts it wherever no fixed wording applies. That function decides in a
 * set order: subagent first, then the running tool, then the status. The session functions
 * likewise test the strongest condition first, so reordering their checks changes what users see.
 */
#include "brenk_common/services/chat/chat_status_texts.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>

namespace brenk {

namespace {

// Holds the one random source shared by setSpinnerVerbRandom, which writes it, and
// drawSpinnerIndex, which reads it. It starts as an empty function, which stands for the default
// generator.
SpinnerVerbRandom& spinnerRandomSlot() {
  static SpinnerVerbRandom random;
  return random;
}

int drawSpinnerIndex(int bound) {
  const SpinnerVerbRandom& random = spinnerRandomSlot();
  // The clamp keeps an index from a replaced source inside the list: with a bound of 44, a
  // returned 44 becomes 43 and -1 becomes 0. The bound must be at least 1.
  if (random) return std::clamp(random(bound), 0, bound - 1);
  return static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

std::optional<qint64> metadataInt(const std::optional<Json>& metadata, const char* key) {
  if (!metadata || !metadata->is_object()) return std::nullopt;
  const auto it = metadata->find(key);
  // A number counts when it is stored as an integer; a text "2" or a fractional 2.0 is treated
  // like a missing key, so callers have one "not known" case to handle.
  if (it == metadata->end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

// An empty text counts as absent, so a cleared tool name does not hold the line on the tool
// wording.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString subagentStatusText(const std::optional<QString>& status, const QString& verb) {
  static const QHash<QString, QString> texts{
      {QStringLiteral("calling_ai"), QStringLiteral("Subagent: Waiting for AI response...")},
      {QStringLiteral("streaming"), QStringLiteral("Subagent: Writing response...")},
      {QStringLiteral("reasoning"), QStringLiteral("Subagent: Processing results...")},
      {QStringLiteral("analyzing"), QStringLiteral("Subagent: Analyzing...")},
      {QStringLiteral("continuing"), QStringLiteral("Subagent: Continuing...")},
      {QStringLiteral("compacting"), QStringLiteral("Subagent: Compacting context...")},
      {QStringLiteral("retrying"), QStringLiteral("Subagent: Retrying...")},
      {QStringLiteral("saving"), QStringLiteral("Subagent: Saving...")},
  };
  // A missing status shares the end iterator with an unknown one, so both fall through to the
  // verb, as in "Subagent: Brewing...".
  const auto it = status ? texts.find(*status) : texts.end();
  if (it != texts.end()) return *it;
  return QStringLiteral("Subagent: ") + verb + QStringLiteral("...");
}

}  // namespace

const QStringList& spinnerVerbs() {
  static const QStringList verbs{
      "Accomplishing", "Analyzing",     "Architecting", "Baking",       "Brewing",       "Calculating",
      "Cascading",     "Cerebrating",   "Churning",     "Coalescing",   "Cogitating",    "Computing",
      "Concocting",    "Contemplating", "Cooking",      "Crafting",     "Crunching",     "Crystallizing",
      "Deciphering",   "Deliberating",  "Distilling",   "Formulating",  "Hatching",      "Ideating",
      "Imagining",     "Incubating",    "Inferring",    "Marinating",   "Mulling",       "Musing",
      "Noodling",      "Orchestrating", "Percolating",  "Pondering",    "Processing",    "Puzzling",
      "Reasoning",     "Ruminating",    "Simmering",    "Synthesizing", "Tinkering",     "Unravelling",
      "Whirring",      "Working"};
  return verbs;
}

void setSpinnerVerbRandom(SpinnerVerbRandom random) { spinnerRandomSlot() = std::move(random); }

QString getRandomSpinnerVerb(const std::optional<QString>& exclude) {
  const QStringList& verbs = spinnerVerbs();
  // indexOf gives -1 for a word that is not in the list; such an exclusion has no effect and the
  // draw covers the whole list.
  const int excluded = exclude ? static_cast<int>(verbs.indexOf(*exclude)) : -1;
  if (excluded < 0) return verbs.at(drawSpinnerIndex(static_cast<int>(verbs.size())));
  // Draw among the others and step over the excluded one, so each remaining verb is equally likely.
  int index = drawSpinnerIndex(static_cast<int>(verbs.size()) - 1);
  // With "Architecting" (index 2) excluded, the draw among the 43 others gives 0 to 42: 1 stays 1,
  // 2 becomes 3 and 42 becomes 43, the last verb.
  if (index >= excluded) ++index;
  return verbs.at(index);
}

std::optional<QString> chatToolLabel(const QString& toolName) {
  static const QHash<QString, QString> labels{
      {"create_line_items", "Creating line items"},
      {"get_line_items", "Loading line items"},
      {"update_line_items", "Updating line items"},
      {"delete_line_items", "Removing line items"},
      {"search_line_items", "Searching line items"},
      {"get_line_item_details", "Loading line item details"},
      {"get_line_item_tree", "Loading line item tree"},
      {"move_line_items", "Moving line items"},
      {"clone_line_items", "Cloning line items"},
      {"calculate_costs", "Calculating costs"},
      {"create_damage_items", "Recording damage"},
      {"get_damage_items", "Loading damage items"},
      {"update_damage_items", "Updating damage"},
      {"delete_damage_items", "Removing damage"},
      {"search_damage_items", "Searching damage"},
      {"get_damage_item_details", "Loading damage details"},
      {"get_damage_items_by_uids", "Loading damage items"},
      {"clone_damage_items", "Cloning damage items"},
      {"get_assessment_files", "Loading files"},
      {"read_file_index", "Reading file"},
      {"update_assessment_file", "Updating file"},
      {"search_file_content", "Searching documents"},
      {"download_assessment_file", "Downloading file"},
      {"save_file", "Saving file"},
      {"get_assessment_images", "Loading images"},
      {"read_assessment_image", "Analyzing image"},
      {"update_assessment_image", "Updating image"},
      {"render_pdf_page", "Rendering PDF page"},
      {"update_assessment", "Updating assessment"},
      {"get_workflow_metadata", "Loading workflow"},
      {"get_assessment_summary", "Loading summary"},
      {"update_report", "Updating report"},
      {"do_product_search", "Searching products"},
      {"do_rate_search", "Searching rates"},
      {"do_web_search", "Searching web"},
      {"search_knowledge", "Searching knowledge base"},
      {"skill", "Running"},
      {"get_prompt", "Loading prompt"},
      {"context_compression", "Optimizing conversation"},
  };
  const auto it = labels.find(toolName);
  // The lookup is exact and case-sensitive. Returning none instead of a default lets
  // chatThinkingText put the current verb in the label's place.
  if (it == labels.end()) return std::nullopt;
  return *it;
}

bool isSpinnerVerbInUse(const ChatThinkingInputs& in) {
  // A subagent or a named tool takes the line over, whatever the status says.
  if (in.isSubagentActive || hasText(in.currentTool)) return false;
  // Without a status there is nothing more precise to say, so the verb stands in.
  if (!in.status) return true;
  const QString& s = *in.status;
  if (s == QLatin1String("thinking") || s == QLatin1String("processing")) return true;
  if (s == QLatin1String("calling_ai")) {
    const auto iteration = metadataInt(in.stateMetadata, "iteration");
    // The first AI call shows the verb, also when the iteration is unknown; from iteration 2 on,
    // chatThinkingText names the step instead.
    return !iteration || *iteration <= 1;
  }
  return false;
}

QString chatThinkingText(const ChatThinkingInputs& in, const QString& verb) {
  const QString dots = QStringLiteral("...");
  // This case has to come first: it leaves the next branch with a subagent tool that is present
  // and not empty, which that branch dereferences unchecked.
  if (in.isSubagentActive && !hasText(in.subagentTool)) return subagentStatusText(in.subagentStatus, verb);
  if (in.isSubagentActive) {
    return QStringLiteral("Subagent: ") + chatToolLabel(*in.subagentTool).value_or(verb) + dots;
  }
  if (hasText(in.currentTool)) {
    const QString label = chatToolLabel(*in.currentTool).value_or(verb);
    // The context outranks the parallel count: "read_file_index" with the context "offer.pdf"
    // gives "Reading file: offer.pdf...", even when several calls run.
    if (hasText(in.currentToolContext)) return label + QStringLiteral(": ") + *in.currentToolContext + dots;
    const auto parallel = metadataInt(in.stateMetadata, "parallel_count");
    // A count of 3 gives "Reading file (3 parallel)..."; 1 or less adds nothing. arg() works on
    // the literal before the label is joined, so a percent sign in the label is left alone.
    if (parallel && *parallel > 1) return label + QStringLiteral(" (%1 parallel)...").arg(*parallel);
    return label + dots;
  }
  // Beyond this line a status is present and neither a subagent nor a tool is active, because
  // isSpinnerVerbInUse or the branches above have taken those cases.
  if (isSpinnerVerbInUse(in)) return verb + dots;
  const QString status = in.status.value_or(QString());
  const auto iteration = metadataInt(in.stateMetadata, "iteration");
  static const QHash<QString, QString> fixed{
      {"reconnecting", "Reconnecting..."},
      {"starting", "Starting response..."},
      {"generating", "Generating content..."},
      {"sending", "Sending message..."},
      {"analyzing", "Analyzing your request..."},
      {"streaming", "Writing response..."},
      {"tool_calling", "Calling tool..."},
      {"executing_tool", "Executing action..."},
      {"continuing", "Continuing response..."},
      {"resuming", "Resuming after optimization..."},
      {"compacting", "Compacting context..."},
      {"retrying", "Retrying request..."},
      {"saving", "Saving results..."},
  };
  if (status == QLatin1String("calling_ai") && iteration && *iteration > 1) {
    return QStringLiteral("Waiting for AI response (step %1)...").arg(*iteration);
  }
  if (status == QLatin1String("reasoning")) {
    // Steps are named from 2 on: iteration 2 reads "Processing results (step 2)...", while 1 or an
    // unknown iteration gets the wording without a number.
    if (!iteration || *iteration < 2) return QStringLiteral("Processing tool results...");
    return QStringLiteral("Processing results (step %1)...").arg(*iteration);
  }
  const auto it = fixed.find(status);
  if (it != fixed.end()) return *it;
  // A status with no wording of its own still gives a readable line.
  return verb + dots;
}

ChatConnectionBanner chatConnectionBannerFor(SseConnectionStatus streamStatus, GoAgentSessionPhase phase,
                                             bool workerConnected) {
  // A connected stream with a connected worker settles the matter and hides a phase that lags
  // behind. Both are required: a connected stream without its worker in phase streamConnected is
  // still shown as connecting, with "waiting for worker".
  if (workerConnected && streamStatus == SseConnectionStatus::connected) return {SseConnectionStatus::connected, {}};
  const auto connecting = [](const char* text) {
    return ChatConnectionBanner{SseConnectionStatus::connecting, QString::fromUtf8(text)};
  };
  switch (phase) {
    // These phases add no news of their own, so the stream's status passes through without a
    // message.
    case GoAgentSessionPhase::idle:
    case GoAgentSessionPhase::ready: return {streamStatus, {}};
    case GoAgentSessionPhase::creatingSession: return connecting("Creating session...");
    case GoAgentSessionPhase::sessionCreated: return connecting("Session created");
    case GoAgentSessionPhase::connectingStream: return connecting("Connecting session...");
    case GoAgentSessionPhase::streamConnected: return connecting("Session connected, waiting for worker...");
    case GoAgentSessionPhase::reconnecting: return connecting("Reconnecting session...");
    case GoAgentSessionPhase::disconnected:
      return {SseConnectionStatus::disconnected, QStringLiteral("Session disconnected")};
    case GoAgentSessionPhase::workerOffline:
      return {SseConnectionStatus::disconnected,
              QString::fromUtf8("Worker offline \u2014 start the worker to resume this session.")};
  }
  // Covers a phase value that none of the cases names; the stream's status is then the best answer
  // left.
  return {streamStatus, {}};
}

ChatSessionDot ownSessionDot(bool connected, bool workerConnected, bool processing) {
  // The checks run from the outermost link inwards, so "processing" shows only while both the
  // session and its worker are connected.
  if (!connected) return {QStringLiteral("Your session (disconnected)"), ChatDotColor::disconnected};
  if (!workerConnected) return {QStringLiteral("Your session (waiting for worker)"), ChatDotColor::busy};
  if (processing) return {QStringLiteral("Your session (processing)"), ChatDotColor::busy};
  return {QStringLiteral("Your session (ready)"), ChatDotColor::ready};
}

bool isPeerSessionBusy(const PeerSession& peer) {
  // A closed session is not busy, even if its last recorded status was processing.
  return peer.isActive && (peer.status == SessionStatus::processing || peer.status == SessionStatus::waiting ||
                           peer.status == SessionStatus::compacting);
}

ChatSessionDot peerSessionDot(const PeerSession& peer, bool selectedAndProcessing) {
  QString label;
  ChatDotColor color;
  // The same three statuses as in isPeerSessionBusy; keep the two lists in step, or the dot and
  // the busy check will disagree.
  const bool working = peer.status == SessionStatus::processing || peer.status == SessionStatus::waiting ||
                       peer.status == SessionStatus::compacting;
  // Closed is tested first, so selectedAndProcessing can turn an idle or online peer busy but not
  // an inactive one.
  if (!peer.isActive) {
    label = QStringLiteral("closed");
    color = ChatDotColor::closed;
  } else if (selectedAndProcessing || working) {
    label = QStringLiteral("processing");
    color = ChatDotColor::busy;
  } else if (peer.hasSubscribers) {
    label = QStringLiteral("online");
    color = ChatDotColor::ready;
  } else {
    label = QStringLiteral("idle");
    color = ChatDotColor::idle;
  }
  return {peer.displayName() + QStringLiteral(" (") + label + QStringLiteral(")"), color};
}

QList<PeerSession> sortedPeerSessions(QList<PeerSession> peers) {
  const auto rank = [](const PeerSession& p) {
    if (p.isActive && p.status == SessionStatus::processing) return 0;
    if (p.isActive && p.hasSubscribers) return 1;
    if (p.isActive) return 2;
    return 3;
  };
  // The stable sort keeps peers of equal rank in their incoming order, so they don't swap places
  // between refreshes. Incoming inactive A, idle B, subscribed C, idle D comes out as C, B, D, A.
  // The list is taken by value, so the caller's own stays as it was.
  std::stable_sort(peers.begin(), peers.end(),
                   [&](const PeerSession& a, const PeerSession& b) { return rank(a) < rank(b); });
  return peers;
}

QString planStripCollapsedTitle(const std::optional<GoAgentPlanSummary>& plan) {
  if (plan && !plan->name.isEmpty()) return QStringLiteral("Plan: ") + plan->name;
  return QStringLiteral("Tasks");
}

PlanStripHeading planStripExpandedTitle(const std::optional<GoAgentPlanSummary>& plan) {
  // The plan's text decides whether the heading opens anything: a named plan without text keeps
  // its name but gives false, and a plan with text but no name becomes "Plan" with true.
  if (!plan || plan->markdown.isEmpty()) {
    return {plan && !plan->name.isEmpty() ? plan->name : QStringLiteral("Tasks"), false};
  }
  return {plan->name.isEmpty() ? QStringLiteral("Plan") : plan->name, true};
}

QString joinedChoiceAnswer(const QStringList& chosenInOrder) { return chosenInOrder.join(QStringLiteral(", ")); }

}  // namespace brenk
