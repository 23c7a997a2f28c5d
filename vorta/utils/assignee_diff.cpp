/*
 * Works out an assignee change as two differences over user ids: picked without current is the
 * part to set, current without picked the part to remove. One helper produces both, called with
 * the lists swapped.
 */
#include "vorta/utils/assignee_diff.h"

#include <QSet>

namespace vorta {

namespace {

QSet<QString> assigneeIds(const QList<std::shared_ptr<brenk::User>>& users) {
  QSet<QString> ids;
  for (const auto& user : users) {
    if (user) ids.insert(user->id);
  }
  return ids;
}

// {"assignedUser": [{"id": …}, …]} of the users whose id is not in `others`, or none.
std::optional<brenk::Json> assigneesMissingFrom(const QList<std::shared_ptr<brenk::User>>& users,
                                                const QSet<QString>& others) {
  brenk::Json list = brenk::Json::array();
  for (const auto& user : users) {
    if (!user || others.contains(user->id)) continue;
    brenk::Json entry = brenk::Json::object();
    entry["id"] = user->id.toStdString();
    list.push_back(std::move(entry));
  }
  // No value, rather than an empty array, is what lets AssigneeDiff::isEmpty() recognise an
  // unchanged list.
  if (list.empty()) return std::nullopt;
  brenk::Json map = brenk::Json::object();
  map["assignedUser"] = std::move(list);
  return map;
}

}  // namespace

// Current [a, b] and picked [b, c] give set [c] and remove [a]. Null users are ignored on both
// sides.
AssigneeDiff computeAssigneeDiff(const QList<std::shared_ptr<brenk::User>>& current,
                                 const QList<std::shared_ptr<brenk::User>>& picked) {
  return AssigneeDiff{assigneesMissingFrom(picked, assigneeIds(current)),
                      assigneesMissingFrom(current, assigneeIds(picked))};
}

}  // namespace vorta
