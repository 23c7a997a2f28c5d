/*
 * Runs the requests behind the creation dialog and keeps their outcome as state that a view reads
 * again after each changed() signal. The two loads are independent of each other. Creation goes in
 * a fixed order: the described property if there is one, then the assessment, then the sharing.
 * Once created_ is set, a further createAssessment call only resumes the sharing, so a retry makes
 * no second assessment. The flow can be destroyed while a request is under way, so its members are
 * touched after a wait only once a QPointer shows that it still exists.
 */
#include "kestrova/services/shared/assessment_creation_flow.h"

#include <QPointer>
#include <algorithm>
#include <exception>

#include "brenk_common/api/api_error.h"
#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/property.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/assessments_api.h"
#include "kestrova/services/api/company_data_api.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/properties_providers.h"

namespace kestrova {

namespace {

// Waits until the provider has a client. A failure to get one comes out of the co_await and so
// reaches the caller's own error handling.
QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> clientOf(brenk::ProviderContainer& container) {
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container.future(brenk::httpClientProvider);
  const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
  co_return std::shared_ptr<brenk::HttpClientWrapper>(client);
}

}  // namespace

AssessmentCreationFlow::AssessmentCreationFlow(brenk::ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {}

QList<std::shared_ptr<brenk::User>> AssessmentCreationFlow::availableShareUsers(const QList<brenk::UserRole>& roles,
                                                                                const QString& signedInUserId) {
  QList<std::shared_ptr<brenk::User>> users;
  for (const brenk::UserRole& role : roles) {
    if (!role.user) continue;
    // Roles for users a, b and a again leave two entries, with the later a object in the first
    // position. That position still counts after sorting, but only between users whose e-mails
    // compare equal.
    const auto same = std::find_if(users.begin(), users.end(),
                                   [&](const std::shared_ptr<brenk::User>& u) { return u->id == role.user->id; });
    if (same != users.end()) {
      *same = role.user;
    } else {
      users.push_back(role.user);
    }
  }
  users.erase(std::remove_if(users.begin(), users.end(),
                             [&](const std::shared_ptr<brenk::User>& u) { return u->id == signedInUserId; }),
              users.end());
  // The sort has to be stable: users without an e-mail all compare equal and keep the order of
  // their roles.
  std::stable_sort(users.begin(), users.end(), [](const auto& a, const auto& b) {
    // Plain character-code order; a missing e-mail sorts as empty text.
    return QString::compare(a->email.value_or(QString()), b->email.value_or(QString()), Qt::CaseSensitive) < 0;
  });
  return users;
}

QCoro::Task<> AssessmentCreationFlow::loadMembers() {
  QPointer<AssessmentCreationFlow> self = this;
  brenk::ProviderContainer* container = &container_;
  // Read before the first wait, so the list is filtered by the user who was signed in when loading
  // began.
  const std::shared_ptr<brenk::User> me = container->notifier(brenk::authControllerProvider).currentUser();
  QList<brenk::UserRole> members;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = clientOf(*container);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    CompanyDataApi api(client);
    QCoro::Task<QList<brenk::UserRole>> listing = api.listCurrentUserCompanies();
    const QList<brenk::UserRole> companies = co_await std::move(listing);
    QString companyId;
    // The first company with a non-empty id is used and later ones are ignored: ids "", "c7" and
    // "c9" give "c7". With no such company no member request is sent, and the load ends as loaded
    // with an empty list.
    for (const brenk::UserRole& role : companies) {
      if (role.entity && !role.entity->id.isEmpty()) {
        companyId = role.entity->id;
        break;
      }
    }
    if (!companyId.isEmpty()) {
      QCoro::Task<QList<brenk::UserRole>> reading = api.listCompanyMembers(companyId);
      members = co_await std::move(reading);
    }
  } catch (const brenk::AuthorizationError&) {
    members.clear();  // not allowed to see the members: nobody to offer
  } catch (const brenk::AuthenticationError&) {
    // Leaves failure unset, as above, so a refused request ends as loaded with nobody to offer,
    // not as failed.
    members.clear();
  } catch (...) {
    // Kept for later instead of being handled here, because the flow may already be gone. The
    // check below has to come before any member is written, on failure as well as on success.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    brenk::logError(QStringLiteral("Failed to fetch company members: ") + brenk::errorText(failure));
    membersState_ = LoadState::failed;
    membersError_ = brenk::errorText(failure);
  } else {
    // With nobody signed in the id is empty, so no user with a real id is filtered out.
    shareUsers_ = availableShareUsers(members, me ? me->id : QString());
    membersState_ = LoadState::loaded;
  }
  emit changed();
}

QCoro::Task<> AssessmentCreationFlow::loadProperties() {
  QPointer<AssessmentCreationFlow> self = this;
  brenk::ProviderContainer* container = &container_;
  QList<brenk::UserRole> roles;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = clientOf(*container);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    PropertiesApi api(client);
    QCoro::Task<QList<brenk::UserRole>> listing = api.listCurrentUserPropertyRoles();
    roles = co_await std::move(listing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    propertiesState_ = LoadState::failed;
    propertiesError_ = brenk::errorText(failure);
  } else {
    // The list is replaced only on success, so a failed load leaves the earlier entries in place.
    // Roles without a property are skipped, and a property reached through two roles is listed
    // twice.
    properties_.clear();
    for (const brenk::UserRole& role : roles) {
      if (role.property) properties_.push_back(role.property);
    }
    propertiesState_ = LoadState::loaded;
  }
  emit changed();
}

void AssessmentCreationFlow::toggleShareUser(const QString& userId) {
  // removeOne reports whether the id was there, which decides between removing and adding. As ids
  // are added only here, none occurs twice. With a and b selected, toggling a twice gives b, a.
  if (!selection_.removeOne(userId)) selection_ << userId;
  emit changed();
}

// Both fields are set before the signal, so a listener sees a matching pair. Passing no error
// clears the previous message.
void AssessmentCreationFlow::setBusy(bool busy, std::optional<QString> error) {
  busy_ = busy;
  error_ = std::move(error);
  emit changed();
}

// The form and the property are taken by value because the coroutine still reads them after its
// first wait, when the caller's objects may be gone.
QCoro::Task<bool> AssessmentCreationFlow::createAssessment(AssessmentForm form, PropertySectionModel property) {
  if (busy_) co_return false;
  // On this path the form and property arguments are ignored: the assessment exists already and
  // only its sharing is left to do.
  if (created_) {
    QCoro::Task<bool> finishing = finishCreatedAssessment();
    const bool finished = co_await std::move(finishing);
    co_return bool(finished);
  }
  QPointer<AssessmentCreationFlow> self = this;
  // The creation request below uses this local after waiting for the new property, when the flow
  // itself may be gone. The container therefore has to outlive the running request.
  brenk::ProviderContainer* container = &container_;
  setBusy(true, std::nullopt);
  std::shared_ptr<brenk::Assessment> assessment;
  std::exception_ptr failure;
  try {
    // Thrown inside the try, so a missing sign-in is reported through the same error text as a
    // failed request.
    if (!container->notifier(brenk::authControllerProvider).currentUser()) {
      throw brenk::ApiError(QStringLiteral("User not authenticated"), QStringLiteral("AUTH_ERROR"));
    }
    // The property: the chosen one, or the described one created first. Both creations go
    // through the holders, so every list and figure that shows them loads again.
    std::shared_ptr<brenk::Property> chosen =
        property.selectedProperty ? std::make_shared<brenk::Property>(*property.selectedProperty) : nullptr;
    if (const std::optional<NewPropertyRequest> request = property.newPropertyRequest(form.detailsShown)) {
      QCoro::Task<std::shared_ptr<brenk::Property>> adding =
          container->notifier(propertiesProvider).addProperty(request->address, request->type, request->details);
      chosen = co_await std::move(adding);
      // Stops here, because going on would create the assessment without the property the user
      // described.
      if (!chosen) {
        throw brenk::ApiError(QStringLiteral("Failed to add property: the service answered no property"),
                              QStringLiteral("PROPERTY_CREATION_ERROR"));
      }
    }

    brenk::Json data = brenk::Json::object();
    // An empty name is replaced by the type's text. Weather is left out when empty, whereas the
    // description is sent even then.
    data["name"] = (form.name.isEmpty() ? brenk::toString(form.type) : form.name).toStdString();
    data["category"] = brenk::toWire(form.type).toStdString();
    data["dateInspected"] = form.dateInspected.toLocal().toIso8601().toStdString();
    data["description"] = form.description.toStdString();
    if (!form.weather.isEmpty()) data["weather"] = form.weather.toStdString();
    data["status"] = "DRAFT";
    QCoro::Task<std::shared_ptr<brenk::Assessment>> creating =
        container->notifier(assessmentControllerProvider).createAssessment(data, chosen);
    assessment = co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the flow has gone, the assessment may already exist on the service, but no sharing is
  // started for it.
  if (!self) co_return false;
  if (failure) {
    setBusy(false, QStringLiteral("Failed to create assessment: ") + brenk::errorText(failure));
    co_return false;
  }
  // Stored before sharing starts, so that a failure there still leaves an assessment for the next
  // attempt to continue with. The flow is still busy when this signal goes out.
  created_ = assessment;
  emit changed();

  std::exception_ptr shareFailure;
  try {
    QCoro::Task<> sharing = shareCreatedAssessment(assessment);
    co_await std::move(sharing);
  } catch (...) {
    shareFailure = std::current_exception();
  }
  if (!self) co_return false;
  if (shareFailure) {
    setBusy(false, QStringLiteral("Assessment created, but failed to share with selected users: ") +
                       brenk::errorText(shareFailure));
    co_return false;
  }
  // Sharing returns normally when it is cut short by abandon(), so the flag has to be tested here;
  // otherwise an incomplete sharing would be reported as true.
  if (abandoned_) co_return false;
  setBusy(false, std::nullopt);
  co_return true;
}

QCoro::Task<bool> AssessmentCreationFlow::finishCreatedAssessment() {
  if (!created_ || busy_) co_return false;
  // Nothing selected counts as done, so after a failed sharing the user can deselect everyone and
  // still finish.
  if (selection_.isEmpty()) co_return true;
  QPointer<AssessmentCreationFlow> self = this;
  setBusy(true, std::nullopt);
  std::exception_ptr failure;
  try {
    QCoro::Task<> sharing = shareCreatedAssessment(created_);
    co_await std::move(sharing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    setBusy(false, QStringLiteral("Failed to share with selected users: ") + brenk::errorText(failure));
    co_return false;
  }
  setBusy(false, std::nullopt);
  co_return !abandoned_;
}

// Adds the selected users one after another and records each success on the assessment itself. The
// pointer is held by value, which keeps the assessment alive even if the flow is destroyed during
// a request.
QCoro::Task<> AssessmentCreationFlow::shareCreatedAssessment(std::shared_ptr<brenk::Assessment> assessment) {
  QPointer<AssessmentCreationFlow> self = this;
  brenk::ProviderContainer* container = &container_;
  // A copy, so that toggling a user during a wait does not disturb the loop, and the loop can go
  // on without reading the flow.
  const QStringList selection = selection_;
  QStringList holders;
  for (const auto& role : assessment->userRoles) {
    if (role && role->user) holders << role->user->id;
  }
  QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = clientOf(*container);
  const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
  AssessmentsApi api(client);
  // A failed request throws and ends the loop. With a, b and c selected and b failing, a is
  // already recorded, so the next attempt skips a and sends b and c.
  for (const QString& userId : selection) {
    if (holders.contains(userId)) continue;
    // Once the dialog is gone no further request goes out.
    if (!self || abandoned_) co_return;
    QCoro::Task<brenk::UserRole> adding = api.addUserRole(assessment->id, brenk::Role::admin, userId);
    const brenk::UserRole role = co_await std::move(adding);
    auto added = std::make_shared<brenk::UserRole>(role);
    // The reply may carry no user. Without this entry the next attempt would not find the id among
    // the holders and would send the request again.
    if (!added->user) added->user = std::make_shared<brenk::User>(userId);
    assessment->userRoles.push_back(added);
    holders << userId;
  }
}

}  // namespace kestrova
