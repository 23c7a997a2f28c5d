/*
 * Draws a service's continuation of the typed text as ghost text in the input field. schedule
 * restarts a pause as the text changes, the end of the pause starts fetch, and fetch gives the
 * answer to set, which keeps it beside the text it continues. accept writes the completion into
 * the field, and clear drops it. Requests are numbered through requestSeq_, so a late answer can
 * be told from the current one.
 */
#include "brenk_common/widgets/chat/chat_inline_completion.h"

#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/chat/chat_input_field.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"

namespace brenk {

namespace {

QString withoutLeadingSpace(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  return text.mid(i);
}

}  // namespace

ChatInlineCompletion::ChatInlineCompletion(FloatingChatPanel* panel, ChatInputField* field)
    : QObject(field), panel_(panel), field_(field), debounce_(kDebounce, [this] {
        // One pause, one request.
        debounce_.stop();
        spawn(fetch(debounceText_));
      }) {}

void ChatInlineCompletion::schedule(const QString& text) {
  if (withoutLeadingSpace(text).startsWith(QLatin1Char('/'))) {
    cancelDebounce();
    clear();
    return;
  }
  if (completion_ && prefix_ && !text.startsWith(*prefix_)) clear();
  // A cursor move arrives here with the text unchanged: the completion already fits, so it stays
  // and no request follows.
  if (completion_ && prefix_ && text == *prefix_) return;
  cancelDebounce();
  if (text.trimmed().size() >= 2) {
    debounceText_ = text;
    debounce_.start();
  }
}

void ChatInlineCompletion::cancelDebounce() { debounce_.stop(); }

void ChatInlineCompletion::clear() {
  if (completion_ || prefix_) set(std::nullopt, std::nullopt);
}

void ChatInlineCompletion::set(std::optional<QString> completion, std::optional<QString> prefix) {
  completion_ = std::move(completion);
  prefix_ = std::move(prefix);
  field_->setGhostText(completion_.value_or(QString()));
}

bool ChatInlineCompletion::accept() {
  if (!completion_) return false;
  const QString text = field_->toPlainText() + *completion_;
  clear();
  field_->setTextWithCursorAtEnd(text);
  field_->setFocus();
  return true;
}

// The text is taken by value, because debounceText_ can change while the coroutine waits.
QCoro::Task<> ChatInlineCompletion::fetch(QString text) {
  if (panel_->mirror().isProcessing) co_return;
  const GoAgentSessionState state = panel_->sessionState();
  if (!state.session) co_return;
  const QString sessionId = state.session->sessionId;
  const int request = ++requestSeq_;
  QPointer<ChatInlineCompletion> self(this);
  ProviderContainer& container = panel_->container();
  try {
    const std::shared_ptr<GoAgentRestService> rest = co_await container.future(goAgentRestServiceProvider);
    if (!self) co_return;
    const QString answer = co_await rest->getCompletion(sessionId, text);
    // The wait may have outlived this object, a newer request or the text itself; self is tested
    // first because the other tests read members.
    if (!self || requestSeq_ != request || field_->toPlainText() != text) co_return;
    if (answer.isEmpty()) {
      set(std::nullopt, std::nullopt);
    } else {
      set(answer, text);
    }
  } catch (...) {
    // A completion that cannot be had is simply not shown.
  }
}

}  // namespace brenk
