/*
 * Parses share link replies, checking the object and its texts before building a result, so a
 * malformed reply yields no partly filled value.
 */
#include "kestrova/services/api/share_link.h"

using namespace brenk;

namespace kestrova {

namespace {
// Each key must hold a text, null or nothing.
void requireTexts(const Json& json, std::initializer_list<const char*> keys) {
  // Called for its type check alone; the value is dropped. {"shareRef": 7} is refused although
  // shareRef is never kept.
  for (const char* key : keys) json::optionalString(json, key);
}
}  // namespace

ReportShareLink ReportShareLink::fromJson(const Json& json) {
  json::requireObject(json, "share link");
  requireTexts(json, {"shareRef", "type", "authMode"});
  return ReportShareLink{json::optionalString(json, "link").value_or(QString())};
}

RecordShareLink RecordShareLink::fromJson(const Json& json) {
  json::requireObject(json, "share link");
  requireTexts(json, {"shareRef", "type", "authMode", "expiresAt"});
  return RecordShareLink{json::optionalString(json, "link").value_or(QString())};
}

PublicShareLinkState PublicShareLinkState::fromJson(const Json& json) {
  json::requireObject(json, "public share link");
  requireTexts(json, {"shareRef", "expiresAt"});
  PublicShareLinkState state;
  state.active = json::optionalBool(json, "active").value_or(false);
  // Stays optional, so an absent link remains distinct from "", which the two structs above merge.
  state.link = json::optionalString(json, "link");
  return state;
}

}  // namespace kestrova
