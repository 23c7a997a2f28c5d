#pragma once

#include "brenk_common/models/line_item.h"

namespace vorta {

// Progress of an issue over its leaf work items: every TASK or BUG without children under it
// (or the issue itself when it is such a leaf), each id counted once.
struct IssueRollup {
  int total = 0;
  int done = 0;        // SUCCEEDED or APPROVED
  int inProgress = 0;  // TODAY_ACTIVE or IN_PROGRESS

  bool isEmpty() const { return total == 0 && done == 0 && inProgress == 0; }
  static IssueRollup of(const brenk::LineItem& issue);

  friend bool operator==(const IssueRollup&, const IssueRollup&) = default;
};

}  // namespace vorta
