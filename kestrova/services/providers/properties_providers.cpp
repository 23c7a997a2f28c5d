/*
 * Loads, changes and filters the signed-in user's properties, with the lists held by providers and
 * the data kept by the service. Each change runs inside holderOperation, which gets the request as
 * a function and the failure handling beside it. Once the request succeeds, reloadAfterChange
 * loads the user's list again and then starts the reload of the paged list. The recent and
 * filtered lists send no request of their own: they watch propertiesProvider and are worked out
 * again from what it holds. The team's list is loaded separately and turns a failure into an empty
 * list.
 */
#include "kestrova/services/providers/properties_providers.h"

#include <QPointer>
#include <algorithm>
#include <functional>

#include "brenk_common/api/api_error.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/providers/holder_operation.h"
#include "kestrova/services/providers/paginated_properties_provider.h"

using namespace brenk;

namespace kestrova {

namespace {

// Shared by the load and all the changes of the user's list, so their failures are reported under
// one context; only the log text differs between them.
const QString kPropertiesContext = QStringLiteral("Property operation failed");

// Gives null in two cases that callers treat alike as signed out: the session holds no value yet,
// or it holds a value whose user pointer is null.
std::shared_ptr<User> userOfPropertiesProviders(const AsyncValue<std::shared_ptr<User>>& session) {
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

// Roles without a property are skipped, so the list has no null entries; the sorting and filtering
// below dereference each entry and rely on this. Repeats are not merged: two roles carrying the
// same property give two entries, in the order of the roles.
PropertyList propertiesOf(const QList<UserRole>& roles) {
  PropertyList out;
  for (const UserRole& role : roles) {
    if (role.property) out.append(role.property);
  }
  return out;
}

// Lets the derived lists work without caring about the load state. An error gives an empty list,
// as does a first load with no value yet. A state that still has a value and no error gives that
// value, even if a reload is running.
PropertyList dataOf(const AsyncValue<PropertyList>& value) {
  if (value.hasError() || !value.hasValue()) return {};
  return *value.valueOrNull();
}

// The paged list is reloaded only while something keeps it alive; otherwise there is nothing on
// show to bring up to date.
QCoro::Task<> refreshPagedList(ProviderContainer* holders) {
  if (!holders->isAlive(paginatedPropertiesProvider)) co_return;
  QCoro::Task<> refreshing = holders->notifier(paginatedPropertiesProvider).refresh();
  co_await std::move(refreshing);
}

// After a change, while the holder lives: its list reloaded, then the paged list's reload started.
QCoro::Task<> reloadAfterChange(QPointer<PropertiesNotifier> self, ProviderContainer* holders) {
  // The notifier may have been destroyed while the change was on its way. The QPointer is then
  // null, and both reloads are dropped.
  if (!self) co_return;
  QCoro::Task<> refreshing = self->refresh();
  // Waits for the user's own list, so a caller awaiting the change finds it reloaded. From here on
  // only the container is used, not the notifier, which may be gone after the wait.
  co_await std::move(refreshing);
  // Started without waiting, so a slow reload of the paged list doesn't hold up the change that
  // caused it.
  spawn(refreshPagedList(holders));
}

// A change of the lists: failures reported, both lists reloaded after it succeeded.
FailureHandling listChange(QPointer<PropertiesNotifier> self, ProviderContainer* holders,
                           QString logText = QString()) {
  FailureHandling handling = reportedFailures(kPropertiesContext, std::move(logText));
  // Captures the guarded pointer by value instead of a bare this, because the function runs after
  // the request, when the notifier may no longer exist.
  handling.afterwards = [self, holders] { return reloadAfterChange(self, holders); };
  return handling;
}

}  // namespace

// Address and type are assigned directly and so are in each body, while the optional facts go
// through the json helpers. The statements follow the service's key order, so a new key belongs at
// its place in that order and not simply at the end.
Json newPropertyBody(const QString& address, PropertyType type, const NewPropertyDetails& d) {
  Json body = Json::object();
  json::putString(body, "name", d.name);
  body["address"] = address.toStdString();
  json::putString(body, "insurer", d.insurer);
  json::putString(body, "policyNumber", d.policyNumber);
  json::putValue(body, "yearBuilt", d.yearBuilt);
  body["propertyType"] = toWire(type).toStdString();
  json::putString(body, "country", d.country);
  json::putValue(body, "roomHeight", d.roomHeight);
  json::putValue(body, "squareMeter", d.squareMeter);
  json::putValue(body, "bedrooms", d.bedrooms);
  json::putValue(body, "bathrooms", d.bathrooms);
  return body;
}

// The first load and a later refresh both go through load, so they treat a missing user and a
// failed request in the same way.
QCoro::Task<PropertyList> PropertiesNotifier::build(Ref& ref) {
  (void)ref.read(authControllerProvider);  // the list belongs to the signed-in user
  QCoro::Task<PropertyList> loading = load();
  const PropertyList list = co_await std::move(loading);
  co_return PropertyList(list);
}

// Takes the user from the session at the moment of loading, then asks for that user's roles and
// keeps the property of each. The request names no user: the user found here decides whether to
// ask at all and appears in the log.
QCoro::Task<PropertyList> PropertiesNotifier::load() {
  ProviderContainer* holders = &container();
  const std::shared_ptr<User> user = userOfPropertiesProviders(holders->read(authControllerProvider));
  // Signed out is not a failure: the list is empty, no request is sent and nothing is reported.
  if (!user) co_return PropertyList();
  // The captures live in the function object and not in the coroutine's frame, so whoever runs the
  // call must keep that object until the task has finished. This holds for each call function in
  // this class, and it is why they capture copies and not references to locals.
  std::function<QCoro::Task<PropertyList>()> call = [holders, user]() -> QCoro::Task<PropertyList> {
    logInfo(QStringLiteral("🔍 Loading properties for user: ") + user->email.value_or(QString()));
    // Waits until the client is ready, which matters when the list is loaded early, before
    // anything else has needed it.
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PropertiesApi api(http);
    const QList<UserRole> roles = co_await api.listCurrentUserPropertyRoles();
    co_return propertiesOf(roles);
  };
  QCoro::Task<PropertyList> loading =
      holderOperation(QStringLiteral("load properties"), QStringLiteral("PROPERTY_LOAD_ERROR"), std::move(call),
                      reportedFailures(kPropertiesContext, QStringLiteral("❌ Error loading properties: ")));
  const PropertyList list = co_await std::move(loading);
  co_return PropertyList(list);
}

QCoro::Task<> PropertiesNotifier::refresh() {
  // Hands back the reload's task directly. The loading state is derived from the present state
  // before the new load replaces it.
  return reloadWith([this] { return load(); }, state().asLoading());
}

// Creates the property on the service and gives back the record found in the reply. The parameters
// are taken by value because the coroutine goes on after the caller's statement has ended.
QCoro::Task<std::shared_ptr<Property>> PropertiesNotifier::addProperty(QString address, PropertyType type,
                                                                      NewPropertyDetails details) {
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<std::shared_ptr<Property>>()> call = [holders, address, type,
                                                                  details]() -> QCoro::Task<std::shared_ptr<Property>> {
    // Checked inside the call, not before it, so a missing user takes the same failure path as a
    // failed request and the reload after a change doesn't happen.
    if (!userOfPropertiesProviders(holders->read(authControllerProvider))) {
      throw ApiError(QStringLiteral("User not logged in"), QStringLiteral("NOT_AUTHENTICATED"));
    }
    const Json body = newPropertyBody(address, type, details);
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PropertiesApi api(http);
    const UserRole role = co_await api.create(body);
    // The service answers with the new role, and the property is taken out of it. A role without a
    // property gives null, which is still a success: the lists are reloaded all the same.
    co_return std::shared_ptr<Property>(role.property);
  };
  QCoro::Task<std::shared_ptr<Property>> adding =
      holderOperation(QStringLiteral("add property"), QStringLiteral("PROPERTY_CREATION_ERROR"), std::move(call),
                      listChange(this, holders));
  const std::shared_ptr<Property> created = co_await std::move(adding);
  co_return std::shared_ptr<Property>(created);
}

// The changes are sent as given, so the caller decides which keys the request carries. The
// service's answer is dropped, since the reload that follows brings the new data; the passed
// record is not altered here.
QCoro::Task<> PropertiesNotifier::updateProperty(std::shared_ptr<Property> property, Json changes) {
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<>()> call = [holders, property, changes]() -> QCoro::Task<> {
    // Thrown before the client is asked for, so a null record never leads to a request but is
    // still reported like other failures.
    if (!property) throw ArgumentError(QStringLiteral("No property to update"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PropertiesApi api(http);
    (void)co_await api.update(property->id, changes);
  };
  QCoro::Task<> updating = holderOperation(QStringLiteral("update property"), QStringLiteral("PROPERTY_UPDATE_ERROR"),
                                           std::move(call), listChange(this, holders));
  co_await std::move(updating);
}

// Only the id of the record is used. The entry leaves the held list through the reload after the
// request, not by being taken out here.
QCoro::Task<> PropertiesNotifier::deleteProperty(std::shared_ptr<Property> property) {
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<>()> call = [holders, property]() -> QCoro::Task<> {
    if (!property) throw ArgumentError(QStringLiteral("No property to delete"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PropertiesApi api(http);
    co_await api.remove(property->id);
  };
  QCoro::Task<> deleting = holderOperation(QStringLiteral("delete property"), QStringLiteral("PROPERTY_DELETE_ERROR"),
                                           std::move(call), listChange(this, holders));
  co_await std::move(deleting);
}

// Works in four steps: check user and property, upload the file, register it among the user's
// files, attach it to the property. A failed upload ends the operation, and so does a failed
// attachment; a failed registration is only logged. Both checks come before the upload, so a call
// without a user or a property stores nothing.
QCoro::Task<> PropertiesNotifier::addDocumentToProperty(brenk::PickedFile file, std::shared_ptr<Property> property) {
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<>()> call = [holders, file, property]() -> QCoro::Task<> {
    if (!userOfPropertiesProviders(holders->read(authControllerProvider))) {
      throw ApiError(QStringLiteral("User not authenticated"), QStringLiteral("NOT_AUTHENTICATED"));
    }
    if (!property) throw ArgumentError(QStringLiteral("No property to add the document to"));
    logInfo(QStringLiteral("📤 Uploading document to property: ") + file.name);
    QCoro::Task<S3Object> uploading = DocumentUploadService::uploadPdf(file);
    // The stored object supplies the id, bucket and key that the later steps need, so the upload
    // has to finish first.
    const S3Object stored = co_await std::move(uploading);
    logInfo(QStringLiteral("✅ Document uploaded: ") + stored.id);
    // Registration is a side step. If fetching the token or registering fails, the warning is
    // logged and the document is still attached to the property; without this catch the whole
    // operation would fail after the file had already been uploaded.
    try {
      const QString token = co_await holders->notifier(authControllerProvider).getAccessToken();
      // Where the stored object lacks a content type or size, PDF and the picked file's own size
      // are used instead. The name comes from the picked file.
      QCoro::Task<std::optional<QString>> registering =
          registerUserFile(token, stored.contentType.value_or(QStringLiteral("application/pdf")),
                           stored.size.value_or(file.size), file.name, stored.bucket, stored.key);
      (void)co_await std::move(registering);
    } catch (...) {
      logWarning(QStringLiteral("⚠️ Registering the property document in the user's files failed: ") +
                 errorText(std::current_exception()));
    }
    // The same content is stored only once, so picking a PDF again can return an id the property
    // already lists. Null entries in the list are passed over.
    const bool listed = std::any_of(property->documents.begin(), property->documents.end(),
                                    [&](const auto& document) { return document && document->id == stored.id; });
    // Attaching is skipped but the operation still counts as a success, so the lists are reloaded
    // in this case too.
    if (listed) {
      logWarning(QStringLiteral("⚠️ Document already exists in property"));
    } else {
      property->documents.append(std::make_shared<S3Object>(stored));
      // The count is taken after the append: a property that had 2 documents is logged with 3.
      logInfo(QStringLiteral("📝 Updating property with %1 documents directly").arg(property->documents.size()));
      std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
      const PropertiesApi api(http);
      co_await api.addDocument(property->id, stored.id);
      logInfo(QStringLiteral("✅ Property document updated successfully"));
    }
  };
  QCoro::Task<> adding =
      holderOperation(QStringLiteral("add document to property"), QStringLiteral("DOCUMENT_ADD_ERROR"), std::move(call),
                      listChange(this, holders, QStringLiteral("❌ Failed to add document to property: ")));
  co_await std::move(adding);
}

// Sends the ids of the property and the document. The passed record keeps its own document list as
// it was; the reloaded list brings the new state.
QCoro::Task<> PropertiesNotifier::deleteDocument(S3Object document, std::shared_ptr<Property> property) {
  ProviderContainer* holders = &container();
  std::function<QCoro::Task<>()> call = [holders, document, property]() -> QCoro::Task<> {
    if (!property) throw ArgumentError(QStringLiteral("No property to delete the document from"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientControllerProvider);
    const PropertiesApi api(http);
    co_await api.deleteDocument(property->id, document.id);
  };
  QCoro::Task<> deleting = holderOperation(QStringLiteral("delete document"), QStringLiteral("DOCUMENT_DELETE_ERROR"),
                                           std::move(call), listChange(this, holders));
  co_await std::move(deleting);
}

// Doesn't use holderOperation: a failure is only logged here and never becomes an error value. An
// empty list can therefore mean signed out, a failed load or a team without properties, and
// whoever shows it can't tell these apart.
QCoro::Task<PropertyList> TeamPropertiesNotifier::build(Ref& ref) {
  const std::shared_ptr<User> user = userOfPropertiesProviders(ref.read(authControllerProvider));
  if (!user) co_return PropertyList();
  // Holds the failure past the catch block, so that logging and the empty answer come after the
  // try as one plain branch.
  std::exception_ptr failure;
  PropertyList list;
  try {
    logInfo(QStringLiteral("🔍 Loading team properties"));
    std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientControllerProvider);
    const PropertiesApi api(http);
    const QList<UserRole> roles = co_await api.listTeamPropertyRoles();
    list = propertiesOf(roles);
    logInfo(QStringLiteral("✅ Loaded %1 team properties").arg(list.size()));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("❌ Error loading team properties: ") + errorText(failure));
    co_return PropertyList();
  }
  co_return PropertyList(list);
}

const ControllerProvider<PropertiesNotifier> propertiesProvider(
    QStringLiteral("propertiesProvider"), [] { return std::make_unique<PropertiesNotifier>(); });
const ControllerProvider<TeamPropertiesNotifier> teamPropertiesProvider(
    QStringLiteral("teamPropertiesProvider"), [] { return std::make_unique<TeamPropertiesNotifier>(); });

const Provider<PropertyList> recentPropertiesProvider(QStringLiteral("recentPropertiesProvider"), [](Ref& ref) {
  // This is a copy, so sorting it leaves the order in propertiesProvider untouched.
  PropertyList list = dataOf(ref.watch(propertiesProvider));
  const DateTime epoch = DateTime::fromMicrosecondsSinceEpoch(0);
  // A property without a date counts as created at the epoch. With dates 3 May, none and 7 May the
  // order becomes 7 May, 3 May, none. The sort is stable, so properties with equal dates keep the
  // service's order.
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
    return a->createdAt.value_or(epoch) > b->createdAt.value_or(epoch);
  });
  // A list shorter than five is returned whole.
  return list.mid(0, 5);
});

// Both filters must accept a property, and the order of the list is kept. The search text is
// compared as typed, without trimming, so blanks around a word have to occur in the field too.
PropertyList filterProperties(const PropertyList& list, const QString& search, const QString& typeFilter) {
  const QString type = typeFilter.toLower();
  // Only the word "all", in any case, switches the type filter off. An empty or unknown word is
  // compared like any other and usually leaves nothing.
  const bool anyType = type == QStringLiteral("all");
  const auto matches = [&](const std::optional<QString>& field) {
    return field && field->contains(search, Qt::CaseInsensitive);
  };
  PropertyList out;
  for (const auto& property : list) {
    // The empty search is tested first because an absent field never matches: without this test a
    // property lacking all three fields would vanish even with nothing typed.
    if (!search.isEmpty() && !matches(property->name) && !matches(property->address) &&
        !matches(property->propertyOwner)) {
      continue;
    }
    if (!anyType && toWire(property->propertyType).toLower() != type) continue;
    out.append(property);
  }
  return out;
}

// Watches the list and both filter texts, so a change to one of the three works the result out
// again. The filter providers are defined further down; this function needs them only when it
// runs, so it must not be read during static initialisation.
const Provider<PropertyList> filteredPropertiesProvider(QStringLiteral("filteredPropertiesProvider"), [](Ref& ref) {
  return filterProperties(dataOf(ref.watch(propertiesProvider)), ref.watch(propertySearchQueryProvider),
                          ref.watch(propertyTypeFilterProvider));
});

// Kept alive so that the typed text remains when no screen is watching it.
const SettableProvider<QString> propertySearchQueryProvider(
    QStringLiteral("propertySearchQueryProvider"), [](Ref&) { return QString(); }, Lifetime::KeepAlive);
const SettableProvider<QString> propertyTypeFilterProvider(
    QStringLiteral("propertyTypeFilterProvider"), [](Ref&) { return QStringLiteral("all"); }, Lifetime::KeepAlive);
const SettableProvider<QString> propertyStatusFilterProvider(
    QStringLiteral("propertyStatusFilterProvider"), [](Ref&) { return QStringLiteral("all"); }, Lifetime::KeepAlive);

// The record must not be null, and the container must outlive the task because it is taken by
// reference. The record itself is held by the shared pointer during the waits.
QCoro::Task<QList<std::shared_ptr<UserRole>>> loadPropertyPeople(ProviderContainer& container,
                                                                 std::shared_ptr<Property> property) {
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = container.future(httpClientProvider);
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
  const PropertiesApi api(http);
  QCoro::Task<QList<std::shared_ptr<UserRole>>> listing = api.listUserRoles(property->id);
  QList<std::shared_ptr<UserRole>> people = co_await std::move(listing);
  // Reached only when the request succeeded; a failure goes to the caller and leaves the earlier
  // role list in place. The record and the caller get the same UserRole objects, so an edit to one
  // of them shows in both.
  property->userRoles = people;
  co_return people;
}

// Signed out gives false without asking the property. The session is read and not watched, so the
// answer holds for the moment of the call and must be asked for again after a change of user or
// roles.
bool canEditProperty(const Property& property, ProviderContainer& container) {
  const std::shared_ptr<User> user = userOfPropertiesProviders(container.read(authControllerProvider));
  return user && property.isAdmin(*user);
}

}  // namespace kestrova
