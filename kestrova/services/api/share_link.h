#pragma once

#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace kestrova {

// A link made for a report: "link" ("" when absent or null). "shareRef", "type" and "authMode"
// must be texts when present; nothing else is kept.
struct ReportShareLink {
  QString link;
  static ReportShareLink fromJson(const brenk::Json& json);
};

// A link made for a voice record; as ReportShareLink, and "expiresAt" must be a text too.
struct RecordShareLink {
  QString link;
  static RecordShareLink fromJson(const brenk::Json& json);
};

// The state of a report's or voice record's public link. "active" must be a truth value
// (absent or null: false), "link" and "shareRef" texts, "expiresAt" a text (any text: an
// unreadable date is accepted and not kept).
struct PublicShareLinkState {
  bool active = false;
  std::optional<QString> link;
  static PublicShareLinkState fromJson(const brenk::Json& json);
};

}  // namespace kestrova
