/*
 * Turns the lines of an event stream into typed agent events. A blank line completes an event,
 * while its type, data and id build up in shared fields in between. Each step also tells the
 * caller's timer what to do, so that an unfinished event can be flushed once the stream goes
 * quiet.
 */
#include "brenk_common/services/chat/go_agent_event_assembler.h"

namespace brenk {

GoAgentEventAssembler::Step GoAgentEventAssembler::feedLine(const QString& line) {
  Step step;
  if (line.isEmpty()) {
    step.timer = FlushTimer::cancel;
    if (!eventType_.isEmpty() && !data_.isEmpty()) step.event = AssembledEvent{eventType_, data_.trimmed(), pendingEventId_};
    eventType_.clear();
    data_.clear();
    pendingEventId_ = 0;
    return step;
  }
  if (line.startsWith(QLatin1String("event:"))) {
    eventType_ = line.mid(6).trimmed();
    step.timer = FlushTimer::restart;
  } else if (line.startsWith(QLatin1String("data:"))) {
    if (!data_.isEmpty()) data_ += QLatin1Char('\n');
    data_ += QStringView(line).mid(5).trimmed();
    step.timer = FlushTimer::restart;
    if (data_.size() > maxDataLength_) {
      // The type goes too, so later data lines of the same event gather without one and the
      // closing blank line yields nothing.
      eventType_.clear();
      data_.clear();
      step.timer = FlushTimer::cancel;
      step.discarded = true;
    }
  } else if (line.startsWith(QLatin1String("id:"))) {
    bool ok = false;
    const qint64 id = QStringView(line).mid(3).trimmed().toLongLong(&ok, 10);
    if (ok && id > 0) pendingEventId_ = id;
  }
  return step;
}

std::optional<AssembledEvent> GoAgentEventAssembler::flushIncomplete() {
  std::optional<AssembledEvent> event;
  if (!eventType_.isEmpty() && !data_.isEmpty()) event = AssembledEvent{eventType_, data_.trimmed(), pendingEventId_};
  // With type and data emptied, a blank line arriving afterwards cannot deliver the event again,
  // though it still zeroes the id.
  eventType_.clear();
  data_.clear();
  return event;
}

void GoAgentEventAssembler::reset() {
  eventType_.clear();
  data_.clear();
  pendingEventId_ = 0;
}

GoAgentEvent parseAssembledEvent(const AssembledEvent& assembled, const QString& sessionId) {
  Json data = json::parse(assembled.data.toUtf8());
  json::requireObject(data, "event data");
  if (!json::find(data, "session_id")) data["session_id"] = sessionId.toStdString();
  return GoAgentEvent::fromSseData(assembled.type, data, assembled.id);
}

}  // namespace brenk
