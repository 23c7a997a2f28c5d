#pragma once

#include <QString>
#include <optional>

#include "brenk_common/services/chat/agent_records.h"

namespace brenk {

// One agent session of any user on an assessment, as the service lists it.
struct PeerSession {
  QString sessionId;
  QString userUid;
  QString userName;
  QString userEmail;
  SessionStatus status = SessionStatus::idle;
  bool isActive = false;
  bool hasSubscribers = false;
  qint64 messageCount = 0;
  AgentType agentType = AgentType::build;
  DateTime createdAt;
  DateTime updatedAt;

  // The name, else the e-mail address before its first "@", else the user id.
  QString displayName() const;
  // A copy with `status` and, when given, `isActive`.
  PeerSession copyWith(std::optional<bool> active, SessionStatus newStatus) const;
  // Missing texts are empty, missing dates now.
  static PeerSession fromJson(const Json& json);
};

// A status change of one session on the assessment stream.
struct AssessmentStatusEvent {
  QString sessionId;
  QString status;
  static AssessmentStatusEvent fromJson(const Json& json);
};

}  // namespace brenk
