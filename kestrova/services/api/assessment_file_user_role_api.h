#pragma once

#include <QCoroTask>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace kestrova {

// Who may see a file of the library: roles on the file. Each operation reaches the signed-in
// client through the program's one provider container, so it works outside any view; the file's
// own role list is changed in place, so every holder of the file sees the change.
class AssessmentFileUserRoleApi {
 public:
  // PATCH "/go-api/user-roles/<roleId>/role" {"role": …}; the record takes the new role.
  static QCoro::Task<> updateAssessmentFileUserRole(std::shared_ptr<brenk::UserRole> userRole, brenk::Role role);
  // DELETE "/go-api/user-roles/<roleId>"; every role with that id leaves the file's list.
  static QCoro::Task<> removeAssessmentFileUser(std::shared_ptr<brenk::AssessmentFile> file,
                                                std::shared_ptr<brenk::UserRole> userRole);
  // POST "/go-api/user-roles/invite" {"entityId", "targetEmail", "role"}; the new role joins the
  // file's list. A user without an e-mail address is refused before anything is sent.
  static QCoro::Task<std::shared_ptr<brenk::UserRole>> addAssessmentFileUser(std::shared_ptr<brenk::AssessmentFile> file,
                                                                             brenk::Role role, brenk::User user);
};

}  // namespace kestrova
