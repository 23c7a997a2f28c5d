#pragma once

#include <QString>
#include <optional>

#include "brenk_common/services/chat/go_agent_event.h"

namespace brenk {

// One complete event of an agent stream as it arrived: its type name, its data text (data lines
// joined by "\n", trimmed) and its id (0 when none).
struct AssembledEvent {
  QString type;
  QString data;
  qint64 id = 0;
};

// Gathers the lines of an agent event stream into events. Only "event:", "data:" and "id:" lines
// count; an event needs both a type and data ("message" is never assumed). A data buffer longer
// than `maxDataLength` UTF-16 code units is discarded with the event being assembled.
class GoAgentEventAssembler {
 public:
  static constexpr qsizetype kMaxDataLength = 1048576;

  enum class FlushTimer { keep, restart, cancel };
  struct Step {
    std::optional<AssembledEvent> event;  // the line ended a complete event
    FlushTimer timer = FlushTimer::keep;  // what the incomplete-event timer must do
    bool discarded = false;               // the data grew past the limit and was dropped
  };

  explicit GoAgentEventAssembler(qsizetype maxDataLength = kMaxDataLength) : maxDataLength_(maxDataLength) {}

  Step feedLine(const QString& line);
  // The event assembled so far when it has a type and data (the stream went quiet); type and
  // data are emptied in any case, the pending id stays.
  std::optional<AssembledEvent> flushIncomplete();
  // Forgets everything of the event being assembled (a new stream starts).
  void reset();

  const QString& eventType() const { return eventType_; }
  qsizetype dataLength() const { return data_.size(); }
  qint64 pendingEventId() const { return pendingEventId_; }

 private:
  qsizetype maxDataLength_;
  QString eventType_;
  QString data_;
  qint64 pendingEventId_ = 0;
};

// Decodes an assembled event's data (it must be a JSON object), names `sessionId` in it when the
// service left "session_id" out, and parses it. Raises on any failure.
GoAgentEvent parseAssembledEvent(const AssembledEvent& assembled, const QString& sessionId);

}  // namespace brenk
