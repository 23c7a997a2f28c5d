/*
 * Loads, creates, changes and deletes the signed-in user's company account through CompanyApi, and
 * builds the list of people from the company that is held. Each company operation catches its
 * exception inside the coroutine, leaves the try block, and only then wraps and raises it, so a
 * new state is set only after the request has succeeded. CompanyUsersNotifier watches
 * companyProvider, so a company set by CompanyNotifier feeds the people list. The role provider
 * asks for the roles with its own request and shares only firstCompanyRole with the rest.
 */
#include "vorta/providers/company_providers.h"

#include <QPointer>
#include <QSet>

#include "brenk_common/api/api_error.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/company_members_api.h"
#include "vorta/providers/module_session.h"

using namespace brenk;

namespace vorta {

namespace {

// One company operation's failure: logged, mapped to an ApiError, and raised as
// "Failed to <action> company: " + the cause's message with the operation's code.
[[noreturn]] void raiseCompanyFailure(std::exception_ptr cause, const char* logPrefix, const char* action,
                                      const char* code) {
  logError(QString::fromLatin1(logPrefix) + errorText(cause));
  const std::shared_ptr<const ApiError> mapped = ApiErrorHandler::handleException(cause);
  // Raising the mapped error and catching it again is how it becomes an exception_ptr of its own
  // concrete type. The new error then carries it as details; the original cause stays in place
  // only if raise() should return.
  std::exception_ptr details = cause;
  try {
    mapped->raise();
  } catch (...) {
    details = std::current_exception();
  }
  throw ApiError(QStringLiteral("Failed to %1 company: ").arg(QLatin1String(action)) + mapped->message(),
                 QString::fromLatin1(code), details);
}

// Called inside the callers' try blocks, so NOT_AUTHENTICATED belongs to the cause: the error that
// reaches the outside has the operation's own code, such as COMPANY_DELETE_ERROR.
void requireSignedIn(Ref& ref) {
  if (!signedInUser(ref)) throw ApiError(QStringLiteral("User not logged in"), QStringLiteral("NOT_AUTHENTICATED"));
}

}  // namespace

// The match is copied into a new shared object, so the result outlives the reply's list. Roles
// without an entity are passed over.
std::shared_ptr<UserRole> firstCompanyRole(const QList<UserRole>& roles) {
  for (const UserRole& role : roles) {
    if (role.entity && role.entity->userType == UserType::company) return std::make_shared<UserRole>(role);
  }
  return nullptr;
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::build(Ref& ref) { return load(ref); }

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::load(Ref& ref) {
  // Being signed out is a normal result, not a failure: the value is a null company and no request
  // is made.
  if (!signedInUser(ref)) co_return std::shared_ptr<User>();
  // Declared outside the try block because both are read after it. A user without a company role
  // leaves both null, which ends in a null company rather than an error.
  std::exception_ptr failure;
  std::shared_ptr<User> company;
  try {
    const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
    const CompanyApi api(http);
    const QList<UserRole> roles = co_await api.listOwnRoles();
    const std::shared_ptr<UserRole> role = firstCompanyRole(roles);
    if (role) company = role->entity;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) raiseCompanyFailure(failure, "Error loading company: ", "load", "COMPANY_LOAD_ERROR");
  co_return std::shared_ptr<User>(company);
}

QCoro::Task<> CompanyNotifier::refresh() {
  Ref& session = ref();
  return reloadWith([this, &session] { return load(session); });
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::createCompany(QString name, CompanyFields fields) {
  // A QPointer becomes null when its object is destroyed. The notifier may go while the request is
  // pending, so after the awaits it is reached only through `self`.
  QPointer<CompanyNotifier> self(this);
  Ref& session = ref();
  std::exception_ptr failure;
  std::shared_ptr<User> company;
  try {
    requireSignedIn(session);
    const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
    const CompanyApi api(http);
    const UserRole role = co_await api.create(name, fields);
    // A reply without an entity is treated as a failed creation, so a null company is never set as
    // if it had been created.
    if (!role.entity) throw ApiError(QStringLiteral("The created company was not returned"));
    company = role.entity;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) raiseCompanyFailure(failure, "Error creating company: ", "create", "COMPANY_CREATE_ERROR");
  // With the notifier gone only the state change is skipped; the caller still gets the created
  // company.
  if (self) self->setState(AsyncValue<std::shared_ptr<User>>::data(company));
  co_return std::shared_ptr<User>(company);
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::updateCompany(std::shared_ptr<User> company,
                                                                  std::optional<QString> name, CompanyFields fields) {
  QPointer<CompanyNotifier> self(this);
  Ref& session = ref();
  std::exception_ptr failure;
  std::shared_ptr<User> updated;
  try {
    // The company to change comes from the caller, not from the held state. A null one fails
    // inside the try block, so it is reported as COMPANY_UPDATE_ERROR like a failed request.
    if (!company) throw ArgumentError(QStringLiteral("No company to update"));
    const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
    const CompanyApi api(http);
    updated = std::make_shared<User>(co_await api.update(company->id, name, fields));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) raiseCompanyFailure(failure, "Error updating company: ", "update", "COMPANY_UPDATE_ERROR");
  if (self) self->setState(AsyncValue<std::shared_ptr<User>>::data(updated));
  co_return std::shared_ptr<User>(updated);
}

QCoro::Task<> CompanyNotifier::deleteCompany() {
  QPointer<CompanyNotifier> self(this);
  Ref& session = ref();
  // Read before the first suspension and kept as a shared pointer, so a state set while the
  // request runs can't change which company is deleted. A state with an error counts as no
  // company, even if it still gives a value.
  const std::shared_ptr<User>* held = state().valueOrNull();
  const std::shared_ptr<User> company = held && !state().hasError() ? *held : nullptr;
  std::exception_ptr failure;
  try {
    requireSignedIn(session);
    if (!company) throw ApiError(QStringLiteral("No company to delete"), QStringLiteral("NO_COMPANY"));
    const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
    const CompanyApi api(http);
    co_await api.remove(company->id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) raiseCompanyFailure(failure, "Error deleting company: ", "delete", "COMPANY_DELETE_ERROR");
  if (self) self->setState(AsyncValue<std::shared_ptr<User>>::data(nullptr));
}

QCoro::Task<QList<std::shared_ptr<User>>> CompanyUsersNotifier::build(Ref& ref) {
  // The user and the company are both watched before the early return below, so a result without a
  // company still depends on the two of them.
  const std::shared_ptr<User> user = watchedUser(ref);
  const std::shared_ptr<User> company = co_await ref.watchFuture(companyProvider);
  QList<std::shared_ptr<User>> people;
  QSet<QString> listed;
  if (user) {
    people.push_back(user);
    listed.insert(user->id);
  }
  if (!company) co_return QList<std::shared_ptr<User>>(people);
  const QString companyId = company->id;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const CompanyMembersApi api(http);
  const QList<UserRole> roles = co_await api.list(companyId);
  // `listed` holds the ids already taken. With signed-in user u1 and members u1, u2, u2 the result
  // is u1, u2, and the entry for u1 is the signed-in user's own object, not the reply's. Roles
  // without a user are skipped.
  for (const UserRole& role : roles) {
    if (!role.user || listed.contains(role.user->id)) continue;
    listed.insert(role.user->id);
    people.push_back(role.user);
  }
  co_return QList<std::shared_ptr<User>>(people);
}

const ControllerProvider<CompanyNotifier> companyProvider(
    QStringLiteral("vortaCompanyProvider"), [] { return std::make_unique<CompanyNotifier>(); }, Lifetime::KeepAlive);

const FutureProvider<std::shared_ptr<UserRole>> companyRoleProvider(
    QStringLiteral("vortaCompanyRoleProvider"),
    [](Ref& ref) -> QCoro::Task<std::shared_ptr<UserRole>> {
      // Watching the user is what ties this provider to sign-in changes. Failures of the request
      // leave here as they are, without the wrapping that CompanyNotifier adds.
      if (!watchedUser(ref)) co_return std::shared_ptr<UserRole>();
      const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
      const CompanyApi api(http);
      const QList<UserRole> roles = co_await api.listOwnRoles();
      co_return firstCompanyRole(roles);
    },
    Lifetime::KeepAlive);

const ControllerProvider<CompanyUsersNotifier> companyUsersProvider(
    QStringLiteral("companyUsersProvider"), [] { return std::make_unique<CompanyUsersNotifier>(); },
    Lifetime::KeepAlive);

}  // namespace vorta
