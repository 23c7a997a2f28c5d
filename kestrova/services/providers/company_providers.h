#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// The texts of a company's profile; only those given are sent.
struct CompanyDetails {
  std::optional<QString> name;
  std::optional<QString> legalName;
  std::optional<QString> industry;
  std::optional<QString> companySize;
  std::optional<QString> website;
  std::optional<QString> address;
  std::optional<QString> telephone;
  std::optional<QString> description;
};

// The body of a new company: "firstName" and "legalName" (the name unless given), "userType"
// "COMPANY", then the other texts given.
brenk::Json newCompanyBody(const QString& name, const CompanyDetails& details);
// Only the texts given, "firstName" for the name.
brenk::Json companyUpdateBody(const CompanyDetails& details);

// The company account the signed-in user belongs to (none when it belongs to none). Failures
// are ApiError "Failed to <action> company: <cause's message>" with the COMPANY_... codes.
class CompanyNotifier : public brenk::AsyncController<std::shared_ptr<brenk::User>> {
 public:
  QCoro::Task<std::shared_ptr<brenk::User>> build(brenk::Ref& ref) override;
  // Loads again through loading; never raises.
  QCoro::Task<> refresh();
  QCoro::Task<std::shared_ptr<brenk::User>> createCompany(QString name, CompanyDetails details = {});
  QCoro::Task<std::shared_ptr<brenk::User>> updateCompany(std::shared_ptr<brenk::User> company, CompanyDetails details);
  // Deletes the company held as the value.
  QCoro::Task<> deleteCompany();
  // Checks type and size, clears the cached pictures of the company's logo, uploads, then
  // loads the company again.
  QCoro::Task<std::shared_ptr<brenk::User>> uploadCompanyLogo(std::shared_ptr<brenk::User> company,
                                                             brenk::PickedFile file);

 private:
  QCoro::Task<std::shared_ptr<brenk::User>> loadCompany();
};

extern const brenk::ControllerProvider<CompanyNotifier> companyProvider;
// The signed-in user's role on its company (follows the session).
extern const brenk::FutureProvider<std::shared_ptr<brenk::UserRole>> companyRoleProvider;
// The company's members; empty without a company or when the service refuses to list them.
extern const brenk::FutureProvider<QList<std::shared_ptr<brenk::UserRole>>> companyMembersProvider;
// Invitations waiting for the signed-in user's answer (follows the session).
extern const brenk::FutureProvider<QList<std::shared_ptr<brenk::UserRole>>> pendingInvitesProvider;

}  // namespace kestrova
