/*
 * Loads, creates, changes and deletes the signed-in user's company account, and offers the user's
 * role, the members and the open invitations as futures. CompanyNotifier holds the company; each
 * of its service calls is packed into a coroutine lambda and run by holderOperation with an action
 * name, an error code and a message prefix. A changing operation writes the state only after its
 * call has succeeded and only if the notifier still exists. The role, member and invitation
 * providers call the service directly, and the member list takes its company from companyProvider.
 */
#include "kestrova/services/providers/company_providers.h"

#include <QPointer>
#include <functional>

#include "brenk_common/api/api_error.h"
#include "brenk_common/config.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/upload_services.h"
#include "kestrova/services/api/company_data_api.h"
#include "kestrova/services/providers/holder_operation.h"
#include "kestrova/services/shared/s3_image_cache.h"

using namespace brenk;

namespace kestrova {

namespace {

using RoleList = QList<std::shared_ptr<UserRole>>;

// Gives null both when the session has no value yet and when its value is a null user, so callers
// need a single check for "not signed in".
std::shared_ptr<User> userOf(const AsyncValue<std::shared_ptr<User>>& session) {
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

// The first role whose entity is a company account.
std::shared_ptr<UserRole> companyRoleOf(const QList<UserRole>& roles) {
  // The order of the service's list decides when a user has several companies: for a person,
  // company A, company B the role on A is returned. Roles without an entity are skipped. The
  // result is a copy, so it doesn't depend on the list staying alive.
  for (const UserRole& role : roles) {
    if (role.entity && role.entity->userType == UserType::company) return std::make_shared<UserRole>(role);
  }
  return nullptr;
}

// Only an absent text is left out. One that is given but empty is sent as "", which lets a caller
// blank a field.
void put(Json& body, const char* key, const std::optional<QString>& value) {
  if (value) body[key] = value->toStdString();
}

}  // namespace

Json newCompanyBody(const QString& name, const CompanyDetails& d) {
  // The name comes from the parameter, and d.name isn't looked at. With name "North" and no legal
  // name, both "firstName" and "legalName" are "North"; a legal name given as "" stays "", because
  // value_or replaces only an absent one.
  Json body = Json::object();
  body["firstName"] = name.toStdString();
  body["legalName"] = d.legalName.value_or(name).toStdString();
  body["userType"] = "COMPANY";
  put(body, "industry", d.industry);
  put(body, "companySize", d.companySize);
  put(body, "website", d.website);
  put(body, "address", d.address);
  put(body, "telephone", d.telephone);
  put(body, "description", d.description);
  return body;
}

Json companyUpdateBody(const CompanyDetails& d) {
  // Stays an object even when no text is given, so the body is then {} and not null.
  Json body = Json::object();
  put(body, "firstName", d.name);
  put(body, "legalName", d.legalName);
  put(body, "industry", d.industry);
  put(body, "companySize", d.companySize);
  put(body, "website", d.website);
  put(body, "address", d.address);
  put(body, "telephone", d.telephone);
  put(body, "description", d.description);
  return body;
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::build(Ref& ref) {
  (void)ref.read(authControllerProvider);  // the company belongs to the signed-in user
  // The session is read above and not watched, unlike in companyRoleProvider, so that read doesn't
  // tie this holder to later session changes.
  QCoro::Task<std::shared_ptr<User>> loading = loadCompany();
  const std::shared_ptr<User> company = co_await std::move(loading);
  co_return std::shared_ptr<User>(company);
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::loadCompany() {
  // The lambda below captures the container and not the notifier, so the request can finish
  // without touching a notifier that is already gone.
  ProviderContainer* holders = &container();
  const std::shared_ptr<User> user = userOf(holders->read(authControllerProvider));
  // Being signed out is an ordinary result here, an empty company without any request, whereas
  // createCompany and deleteCompany treat it as an error.
  if (!user) co_return std::shared_ptr<User>();
  // A coroutine lambda reads its captures through the closure object, so the closure has to stay
  // alive until the task ends. That is why it is moved into holderOperation and not left as a
  // temporary.
  std::function<QCoro::Task<std::shared_ptr<User>>()> call = [holders]() -> QCoro::Task<std::shared_ptr<User>> {
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const CompanyDataApi api(http);
    const QList<UserRole> roles = co_await api.listCurrentUserCompanies();
    const std::shared_ptr<UserRole> role = companyRoleOf(roles);
    // Only the account is kept from the role. A user without a company role gets null, which is a
    // valid value and not a failure.
    co_return role ? std::shared_ptr<User>(role->entity) : std::shared_ptr<User>();
  };
  QCoro::Task<std::shared_ptr<User>> loading =
      holderOperation(QStringLiteral("load company"), QStringLiteral("COMPANY_LOAD_ERROR"), std::move(call),
                      mappedFailures(QStringLiteral("Error loading company: ")));
  const std::shared_ptr<User> company = co_await std::move(loading);
  co_return std::shared_ptr<User>(company);
}

QCoro::Task<> CompanyNotifier::refresh() {
  // Goes through loadCompany like build does, so a reload picks the company by the same rule as
  // the first load.
  return reloadWith([this] { return loadCompany(); });
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::createCompany(QString name, CompanyDetails details) {
  // The notifier may be destroyed while the request is suspended. QPointer then turns null, and
  // the check before setState keeps the coroutine from using a dead object.
  QPointer<CompanyNotifier> self(this);
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<std::shared_ptr<User>>()> call =
      [holders, name, details]() -> QCoro::Task<std::shared_ptr<User>> {
    // Thrown inside the call, so that this failure passes through holderOperation like one from
    // the service.
    if (!userOf(holders->read(authControllerProvider))) {
      throw ApiError(QStringLiteral("User not logged in"), QStringLiteral("NOT_AUTHENTICATED"));
    }
    const Json body = newCompanyBody(name, details);
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const CompanyDataApi api(http);
    const UserRole role = co_await api.createCompany(body);
    // A reply without the account can't become the held value. The service has answered by then,
    // but the state stays as it was.
    if (!role.entity) throw ApiError(QStringLiteral("The created company was not returned"));
    co_return std::shared_ptr<User>(role.entity);
  };
  QCoro::Task<std::shared_ptr<User>> creating =
      holderOperation(QStringLiteral("create company"), QStringLiteral("COMPANY_CREATE_ERROR"), std::move(call),
                      mappedFailures(QStringLiteral("Error creating company: ")));
  const std::shared_ptr<User> company = co_await std::move(creating);
  // Reached only on success; an exception from the await above skips it and the previous company
  // stays held. The caller gets the company even when the notifier is gone, since it is a local
  // value.
  if (self) setState(AsyncValue<std::shared_ptr<User>>::data(company));
  co_return std::shared_ptr<User>(company);
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::updateCompany(std::shared_ptr<User> company, CompanyDetails details) {
  QPointer<CompanyNotifier> self(this);
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<std::shared_ptr<User>>()> call =
      [holders, company, details]() -> QCoro::Task<std::shared_ptr<User>> {
    // Checked before the client is fetched, because the id in the request's address comes from
    // this object.
    if (!company) throw ArgumentError(QStringLiteral("No company to update"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const CompanyDataApi api(http);
    const Json body = companyUpdateBody(details);
    const User updated = co_await api.updateCompany(company->id, body);
    co_return std::make_shared<User>(updated);
  };
  QCoro::Task<std::shared_ptr<User>> updating =
      holderOperation(QStringLiteral("update company"), QStringLiteral("COMPANY_UPDATE_ERROR"), std::move(call),
                      mappedFailures(QStringLiteral("Error updating company: ")));
  const std::shared_ptr<User> updated = co_await std::move(updating);
  // The held company becomes the service's reply, not the object passed in with the details
  // applied to it.
  if (self) setState(AsyncValue<std::shared_ptr<User>>::data(updated));
  co_return std::shared_ptr<User>(updated);
}

QCoro::Task<> CompanyNotifier::deleteCompany() {
  QPointer<CompanyNotifier> self(this);
  ProviderContainer* holders = &container();
  const std::shared_ptr<User>* held = state().valueOrNull();
  // Taken before the first suspension, so the company deleted is the one held when the call was
  // made, even if the state changes meanwhile. A value held together with an error doesn't count
  // and leads to NO_COMPANY below.
  const std::shared_ptr<User> company = held && !state().hasError() ? *held : nullptr;
  std::function<QCoro::Task<>()> call = [holders, company]() -> QCoro::Task<> {
    if (!userOf(holders->read(authControllerProvider))) {
      throw ApiError(QStringLiteral("User not logged in"), QStringLiteral("NOT_AUTHENTICATED"));
    }
    if (!company) throw ApiError(QStringLiteral("No company to delete"), QStringLiteral("NO_COMPANY"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const CompanyDataApi api(http);
    co_await api.deleteCompany(company->id);
  };
  QCoro::Task<> deleting = holderOperation(QStringLiteral("delete company"), QStringLiteral("COMPANY_DELETE_ERROR"),
                                           std::move(call), mappedFailures(QStringLiteral("Error deleting company: ")));
  co_await std::move(deleting);
  // Null data means "no company", the same value loadCompany gives for a user without one, so no
  // reload is needed.
  if (self) setState(AsyncValue<std::shared_ptr<User>>::data(nullptr));
}

QCoro::Task<std::shared_ptr<User>> CompanyNotifier::uploadCompanyLogo(std::shared_ptr<User> company,
                                                                      brenk::PickedFile file) {
  QPointer<CompanyNotifier> self(this);
  std::function<QCoro::Task<std::shared_ptr<User>>()> call = [company, file]() -> QCoro::Task<std::shared_ptr<User>> {
    if (!company) throw ArgumentError(QStringLiteral("No company for the logo"));
    // The bucket of the present logo is used if there is one, else the configured default. For
    // company "c7" the path cleared is "companies/c7/logo".
    const QString bucket = company->avatar ? company->avatar->bucket : Config::bucket();
    S3ImageCache::shared().clearForPath(bucket, QStringLiteral("companies/") + company->id + QStringLiteral("/logo"));
    // The present logo is also cleared by its own object, since its key need not lie under the
    // path above.
    if (company->avatar) S3ImageCache::shared().clearForS3Object(*company->avatar);
    QCoro::Task<std::shared_ptr<User>> uploading = CompanyLogoUploadService::updateUserLogo(file, company);
    const std::shared_ptr<User> updated = co_await std::move(uploading);
    logInfo(QStringLiteral("Company logo uploaded successfully: ") +
            (updated && updated->avatar ? updated->avatar->key : QString()));
    co_return std::shared_ptr<User>(updated);
  };
  QCoro::Task<std::shared_ptr<User>> uploading =
      holderOperation(QStringLiteral("upload company logo"), QStringLiteral("COMPANY_LOGO_UPLOAD_ERROR"),
                      std::move(call), mappedFailures(QStringLiteral("Error uploading company logo: ")));
  const std::shared_ptr<User> updated = co_await std::move(uploading);
  if (self) {
    // The uploaded result is shown first, then replaced by what the service returns on reload. As
    // refresh reports a failure through the state, a failed reload doesn't make the finished
    // upload fail. After the second await only the local result is used, so the notifier may be
    // gone by then.
    setState(AsyncValue<std::shared_ptr<User>>::data(updated));
    QCoro::Task<> reloading = refresh();
    co_await std::move(reloading);
  }
  co_return std::shared_ptr<User>(updated);
}

const ControllerProvider<CompanyNotifier> companyProvider(QStringLiteral("companyProvider"),
                                                          [] { return std::make_unique<CompanyNotifier>(); });

const FutureProvider<std::shared_ptr<UserRole>> companyRoleProvider(
    QStringLiteral("companyRoleProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<UserRole>> {
      // Watching the session makes this provider run again when the user signs in or out; signed
      // out, it gives null without a request.
      const std::shared_ptr<User> user = userOf(ref.watch(authControllerProvider));
      if (!user) co_return std::shared_ptr<UserRole>();
      std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
      const CompanyDataApi api(http);
      const QList<UserRole> roles = co_await api.listCurrentUserCompanies();
      co_return companyRoleOf(roles);
    });

const FutureProvider<RoleList> companyMembersProvider(
    QStringLiteral("companyMembersProvider"), [](Ref& ref) -> QCoro::Task<RoleList> {
      // Waits for the company to load, so a failed company load fails this provider too, before
      // the handling below comes into play.
      const std::shared_ptr<User> company = co_await ref.readFuture(companyProvider);
      if (!company) co_return RoleList();
      const QString companyId = company->id;
      std::exception_ptr failure;
      bool refused = false;
      RoleList members;
      try {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
        const CompanyDataApi api(http);
        const QList<UserRole> roles = co_await api.listCompanyMembers(companyId);
        for (const UserRole& role : roles) members.append(std::make_shared<UserRole>(role));
      } catch (const AuthorizationError&) {
        // This handler must stay ahead of the catch-all, which would otherwise report a refusal as
        // a failure.
        refused = true;
      } catch (...) {
        failure = std::current_exception();
      }
      if (refused) co_return RoleList();  // a user who may not see the members sees none
      if (failure) {
        logError(QStringLiteral("Failed to fetch company members: ") + errorText(failure));
        CentralizedErrorHandler::instance().handleException(failure, QStringLiteral("companyMembersProvider"));
        // Rethrown after logging and reporting, so that watchers see an error and not an empty
        // list, which would look like a company without members.
        std::rethrow_exception(failure);
      }
      co_return RoleList(members);
    });

const FutureProvider<RoleList> pendingInvitesProvider(
    QStringLiteral("pendingInvitesProvider"), [](Ref& ref) -> QCoro::Task<RoleList> {
      const std::shared_ptr<User> user = userOf(ref.watch(authControllerProvider));
      if (!user) co_return RoleList();
      std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
      const CompanyDataApi api(http);
      const QList<UserRole> invites = co_await api.listPendingInvites();
      RoleList out;
      // Each role is copied into its own shared object, because the list from the service ends
      // with this coroutine.
      for (const UserRole& role : invites) out.append(std::make_shared<UserRole>(role));
      co_return RoleList(out);
    });

}  // namespace kestrova
