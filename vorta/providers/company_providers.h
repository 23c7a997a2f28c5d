#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/providers.h"
#include "vorta/services/company_api.h"

namespace vorta {

// The module's own state of the signed-in user's company account (separate from the program's):
// the first role's entity that is a company, or none (signed out, or no company). Every
// operation fails with ApiError "Failed to <load|create|update|delete> company: <cause>" and
// the code COMPANY_<LOAD|CREATE|UPDATE|DELETE>_ERROR; a failed change leaves the value as it was.
class CompanyNotifier : public brenk::AsyncController<std::shared_ptr<brenk::User>> {
 public:
  QCoro::Task<std::shared_ptr<brenk::User>> build(brenk::Ref& ref) override;
  // Loading, then the company or the failure as the value; never raises.
  QCoro::Task<> refresh();
  QCoro::Task<std::shared_ptr<brenk::User>> createCompany(QString name, CompanyFields fields = {});
  QCoro::Task<std::shared_ptr<brenk::User>> updateCompany(std::shared_ptr<brenk::User> company,
                                                         std::optional<QString> name, CompanyFields fields = {});
  // Deletes the company held as the value; the value becomes none.
  QCoro::Task<> deleteCompany();

 private:
  QCoro::Task<std::shared_ptr<brenk::User>> load(brenk::Ref& ref);
};

// The people who can be assigned to issues: the signed-in user first, then the company's members
// in the reply's order, each id once. Computed again when the user or the company changes.
class CompanyUsersNotifier : public brenk::AsyncController<QList<std::shared_ptr<brenk::User>>> {
 public:
  QCoro::Task<QList<std::shared_ptr<brenk::User>>> build(brenk::Ref& ref) override;
};

// The first role on a company account, in reply order; none when there is none.
std::shared_ptr<brenk::UserRole> firstCompanyRole(const QList<brenk::UserRole>& roles);

// All kept for the run.
extern const brenk::ControllerProvider<CompanyNotifier> companyProvider;
// The signed-in user's role on its company (follows the signed-in user).
extern const brenk::FutureProvider<std::shared_ptr<brenk::UserRole>> companyRoleProvider;
extern const brenk::ControllerProvider<CompanyUsersNotifier> companyUsersProvider;

}  // namespace vorta
