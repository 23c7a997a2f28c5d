/*
 * Keeps a set of chosen ids and an on/off flag in step while a list is used and reloaded.
 */
#include "vorta/utils/task_selection.h"

namespace vorta {

void TaskSelection::start() {
  active_ = true;
  ids_.clear();
}

void TaskSelection::enter(const QString& id) {
  active_ = true;
  ids_.insert(id);
}

void TaskSelection::toggle(const QString& id) {
  // `remove` reports whether the id was there, so a failed removal means it has to be added.
  if (!ids_.remove(id)) ids_.insert(id);
  if (ids_.isEmpty()) active_ = false;
}

// Leaves the on/off flag as it is.
void TaskSelection::chooseAll(const QSet<QString>& all) { ids_ = all; }

void TaskSelection::end() {
  active_ = false;
  ids_.clear();
}

void TaskSelection::keepOnly(const QSet<QString>& present) {
  for (auto it = ids_.begin(); it != ids_.end();) {
    it = present.contains(*it) ? std::next(it) : ids_.erase(it);
  }
  if (ids_.isEmpty()) active_ = false;
}

}  // namespace vorta
