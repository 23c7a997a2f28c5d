/*
 * Lists, changes and removes the users that a group of files is shared with, matching roles by
 * user id. The two changing operations await one service call at a time, so files are handled
 * strictly in order. They take their arguments by value because a coroutine's references could
 * dangle across a wait.
 */
#include "kestrova/services/files/file_sharing_operations.h"

#include <QSet>

#include "kestrova/services/api/assessment_file_user_role_api.h"

namespace kestrova {

namespace {

QString userIdOf(const std::shared_ptr<brenk::UserRole>& role) {
  return role && role->user ? role->user->id : QString();
}

}  // namespace

QList<std::shared_ptr<brenk::UserRole>> mergedSharedUsers(const SharedFiles& files) {
  QList<std::shared_ptr<brenk::UserRole>> out;
  QSet<QString> seen;
  for (const auto& file : files) {
    if (!file) continue;
    for (const auto& role : file->getAssessmentFileUsers()) {
      const QString id = userIdOf(role);
      // The first role met wins: a user who is editor on the first file and viewer on the second
      // is listed once, as editor.
      if (id.isEmpty() || seen.contains(id)) continue;
      seen.insert(id);
      out << role;
    }
  }
  return out;
}

QCoro::Task<> upsertUserRoleOnFiles(SharedFiles files, brenk::User user, brenk::Role role) {
  for (const auto& file : files) {
    std::shared_ptr<brenk::UserRole> held;
    for (const auto& candidate : file->getAssessmentFileUsers()) {
      if (userIdOf(candidate) == user.id) {
        held = candidate;
        break;
      }
    }
    if (held) {
      co_await AssessmentFileUserRoleApi::updateAssessmentFileUserRole(held, role);
    } else {
      co_await AssessmentFileUserRoleApi::addAssessmentFileUser(file, role, user);
    }
  }
}

QCoro::Task<> removeUserFromFiles(SharedFiles files, std::shared_ptr<brenk::UserRole> chosen) {
  const QString userId = userIdOf(chosen);
  if (userId.isEmpty()) co_return;
  for (const auto& file : files) {
    // The roles are gathered before the first wait, so the file's role list is not being walked
    // while removals run.
    QList<std::shared_ptr<brenk::UserRole>> doomed;
    for (const auto& role : file->getAssessmentFileUsers()) {
      if (userIdOf(role) == userId && role->role != brenk::Role::owner) doomed << role;
    }
    for (const auto& role : doomed) co_await AssessmentFileUserRoleApi::removeAssessmentFileUser(file, role);
  }
}

}  // namespace kestrova
