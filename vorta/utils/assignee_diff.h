#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// The "set" and "remove" parts of an issue update that turn one assignee list into another.
// Each map, when present, is {"assignedUser": [{"id": …}, …]}.
struct AssigneeDiff {
  std::optional<brenk::Json> set;
  std::optional<brenk::Json> remove;
  bool isEmpty() const { return !set && !remove; }
};

// Added users in `picked` order and removed users in `current` order, compared by id alone.
AssigneeDiff computeAssigneeDiff(const QList<std::shared_ptr<brenk::User>>& current,
                                 const QList<std::shared_ptr<brenk::User>>& picked);

}  // namespace vorta
