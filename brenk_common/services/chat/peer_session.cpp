/*
 * Builds session and status records from JSON, with defaults for missing fields, and derives a
 * display name and changed copies from them.
 */
#include "brenk_common/services/chat/peer_session.h"

namespace brenk {

QString PeerSession::displayName() const {
  if (!userName.isEmpty()) return userName;
  // Without an "@" the section is the whole text.
  if (!userEmail.isEmpty()) return userEmail.section(QLatin1Char('@'), 0, 0);
  return userUid;
}

PeerSession PeerSession::copyWith(std::optional<bool> active, SessionStatus newStatus) const {
  PeerSession copy = *this;
  // The status is replaced on every call, while `isActive` changes only when a value is given, so
  // false differs from "leave as it is".
  copy.status = newStatus;
  if (active) copy.isActive = *active;
  return copy;
}

PeerSession PeerSession::fromJson(const Json& json) {
  json::requireObject(json, "peer session");
  PeerSession session;
  session.sessionId = json::optionalString(json, "session_id").value_or(QString());
  session.userUid = json::optionalString(json, "user_uid").value_or(QString());
  session.userName = json::optionalString(json, "user_name").value_or(QString());
  session.userEmail = json::optionalString(json, "user_email").value_or(QString());
  session.status = sessionStatusFromString(json::optionalString(json, "status"));
  session.isActive = json::optionalBool(json, "is_active").value_or(false);
  session.hasSubscribers = json::optionalBool(json, "has_subscribers").value_or(false);
  session.messageCount = json::optionalInt(json, "message_count").value_or(0);
  session.agentType = agentTypeFromString(json::optionalString(json, "agent_type"));
  // Each missing date reads the clock by itself, so two missing dates can differ slightly.
  session.createdAt = agentjson::optionalDate(json, "created_at").value_or(DateTime::now());
  session.updatedAt = agentjson::optionalDate(json, "updated_at").value_or(DateTime::now());
  return session;
}

AssessmentStatusEvent AssessmentStatusEvent::fromJson(const Json& json) {
  // Anything but an object is refused, while missing members become empty. The status stays plain
  // text here and is not mapped to a SessionStatus.
  json::requireObject(json, "assessment status event");
  return AssessmentStatusEvent{json::optionalString(json, "session_id").value_or(QString()),
                               json::optionalString(json, "status").value_or(QString())};
}

}  // namespace brenk
