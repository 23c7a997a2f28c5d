#pragma once

#include <QString>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// One of the assistant's memories: a named Markdown note the service adds to the assistant's
// context, belonging to the user, the user's company or one assessment.
class Memory {
 public:
  QString uid;
  QString name;
  QString content;  // Markdown
  QString userUid;
  QString assessmentUid;  // empty for memories of the user or the company
  DateTime createdAt;
  DateTime updatedAt;

  // Texts absent or null read as ""; dates absent or null as the time of reading. A key of the
  // wrong kind raises TypeError, a date text that is not ISO-8601 FormatError.
  static Memory fromJson(const Json& json);
  // "uid", "name", "content", "userUid", "assessmentUid", "createdAt", "updatedAt" in that order;
  // the dates as ISO-8601 texts in UTC.
  Json toJson() const;
};

}  // namespace brenk
