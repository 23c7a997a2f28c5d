#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace kestrova {

using SharedFiles = QList<std::shared_ptr<brenk::AssessmentFile>>;

// The people several files are shared with: one role per user (the first met, walking the files
// in order and each file's roles in order); roles without a user id are skipped.
QList<std::shared_ptr<brenk::UserRole>> mergedSharedUsers(const SharedFiles& files);
// For each file in order: changes the user's first role there to `role`, or shares the file with
// the user when they hold none. A failure stops the walk (earlier files keep their change).
QCoro::Task<> upsertUserRoleOnFiles(SharedFiles files, brenk::User user, brenk::Role role);
// Takes every role of the chosen record's user off each file, except "OWNER" roles. A failure
// stops the walk; a record without a user id removes nothing.
QCoro::Task<> removeUserFromFiles(SharedFiles files, std::shared_ptr<brenk::UserRole> chosen);

}  // namespace kestrova
