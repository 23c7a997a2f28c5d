#pragma once

#include <QList>

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The companies the signed-in user belongs to, their members, and new companies. A membership
// is a role record whose `entity` is the company and whose `user` is the member.
class CompanyDataApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The signed-in user's roles on its accounts, from the reply's "userRoles".
  QCoro::Task<QList<brenk::UserRole>> listCurrentUserCompanies() const;
  // The company's members (brenk::CompanyMembersApi, which also changes and removes them).
  QCoro::Task<QList<brenk::UserRole>> listCompanyMembers(QString companyId) const;
  // The creator's role on the new company (its `entity`).
  QCoro::Task<brenk::UserRole> createCompany(brenk::Json fields) const;
  // The company account as the service answers it after the change.
  QCoro::Task<brenk::User> updateCompany(QString companyId, brenk::Json fields) const;
  QCoro::Task<> deleteCompany(QString companyId) const;
  // The invitations waiting for the signed-in user's answer, from the reply's "invites".
  QCoro::Task<QList<brenk::UserRole>> listPendingInvites() const;
  // Accepts or declines an invitation (POST ".../accept" or ".../decline" without a body).
  QCoro::Task<> answerInvite(QString roleId, bool accept) const;
};

}  // namespace kestrova
