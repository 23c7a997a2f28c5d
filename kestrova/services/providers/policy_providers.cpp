/*
 * Loads the user's policies and sends changes to them to the service. build puts the fetched list
 * into shared pointers; the three change methods check their input, call PoliciesApi and, only on
 * success, invalidate policyProvider, so the list is fetched anew rather than edited in place.
 * Whatever a try block throws is passed to fail after the block, so callers see one plain Error.
 * policyByIdProvider looks up a single policy in the same list.
 */
#include "kestrova/services/providers/policy_providers.h"

#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/base_upload_service.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/policies_api.h"

using namespace brenk;

namespace kestrova {

namespace {

// Null both when the session holds no value and when it holds a null user, so callers need a
// single test.
std::shared_ptr<User> userOfPolicyProviders(const AsyncValue<std::shared_ptr<User>>& session) {
  const std::shared_ptr<User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

[[noreturn]] void fail(std::exception_ptr failure, const QString& prefix) {
  // Only the text of the cause survives, not its type: a null policy in updatePolicy ends as
  // "Failed to update policy: " followed by the ArgumentError's text.
  throw Error(prefix + errorText(failure));
}

}  // namespace

Json PolicyDocumentUpload::toRequestBody() const {
  return Json{{"bucket", bucket.toStdString()},
              {"key", key.toStdString()},
              {"contentType", contentType.toStdString()},
              {"size", size}};
}

QCoro::Task<PolicyList> PolicyNotifier::build(Ref& ref) {
  const std::shared_ptr<User> user = userOfPolicyProviders(ref.watch(authControllerProvider));
  if (!user) co_return PolicyList();
  std::exception_ptr failure;
  PolicyList policies;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientProvider);
    const PoliciesApi api(http);
    const QList<Policy> found = co_await api.list();
    for (const Policy& policy : found) policies.append(std::make_shared<Policy>(policy));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) fail(failure, QStringLiteral("Failed to fetch policies: "));
  co_return PolicyList(policies);
}

QCoro::Task<> PolicyNotifier::updatePolicy(QString description, QString name, std::shared_ptr<Policy> policy) {
  // The container is taken before any wait, and later steps go through this pointer rather than
  // through the notifier.
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  try {
    if (!policy) throw ArgumentError(QStringLiteral("No policy to update"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PoliciesApi api(http);
    co_await api.update(policy->id, name, description);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) fail(failure, QStringLiteral("Failed to update policy: "));
  // Reached only when the update went through, as fail always throws; a failed one leaves the list
  // as it is.
  holders->invalidate(policyProvider);
}

QCoro::Task<> PolicyNotifier::addDocumentToPolicy(brenk::PickedFile file, std::shared_ptr<Policy> policy) {
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  try {
    // Checked first, so that without a user or a policy nothing is read, stored or registered.
    if (!userOfPolicyProviders(holders->read(authControllerProvider)))
      throw Error(QStringLiteral("User not authenticated"));
    if (!policy) throw ArgumentError(QStringLiteral("No policy to add the document to"));
    // The content type of the file's own extension: a Word document is not stored as a PDF.
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    // The last dot counts: "Plan.Final.DOCX" gives "docx". A name without a dot gives an empty
    // extension; without that case mid(0) would pass the whole name as one.
    const QString contentType = BaseUploadService::getContentType(dot < 0 ? QString() : file.name.mid(dot + 1).toLower());
    QCoro::Task<QByteArray> reading = BaseUploadService::readFileBytes(file);
    const QByteArray bytes = co_await std::move(reading);
    // Stored under its content's digest: the key registered and sent is the one written.
    QCoro::Task<S3Object> storing = BaseUploadService::uploadBytesToS3(bytes, contentType);
    // The bucket and key come from this result, so storing must finish before the file can be
    // registered or attached.
    const S3Object stored = co_await std::move(storing);
    PolicyDocumentUpload upload;
    upload.bucket = stored.bucket;
    upload.key = stored.key;
    upload.contentType = contentType;
    upload.size = bytes.size();
    const QString token = co_await holders->notifier(authControllerProvider).getAccessToken();
    // The optional it returns is dropped: an empty one does not stop the attaching below, an
    // exception does.
    QCoro::Task<std::optional<QString>> registering =
        registerUserFile(token, upload.contentType, upload.size, file.name, upload.bucket, upload.key);
    (void)co_await std::move(registering);
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PoliciesApi api(http);
    co_await api.addDocument(policy->id, upload.toRequestBody());
    logInfo(QStringLiteral("Policy document updated successfully"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("Failed to add document to policy: ") + errorText(failure));
    fail(failure, QStringLiteral("Failed to add document to policy: "));
  }
  holders->invalidate(policyProvider);
}

QCoro::Task<> PolicyNotifier::removeDocumentFromPolicy(S3Object document, std::shared_ptr<Policy> policy) {
  ProviderContainer* holders = &container();
  std::exception_ptr failure;
  try {
    if (!policy) throw ArgumentError(QStringLiteral("No policy to remove the document from"));
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const PoliciesApi api(http);
    co_await api.removeDocument(policy->id, document.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) fail(failure, QStringLiteral("Failed to remove document from policy: "));
  holders->invalidate(policyProvider);
}

const ControllerProvider<PolicyNotifier> policyProvider(QStringLiteral("policyProvider"),
                                                        [] { return std::make_unique<PolicyNotifier>(); });

const FutureProviderFamily<std::shared_ptr<Policy>, QString> policyByIdProvider(
    QStringLiteral("policyByIdProvider"),
    [](Ref& ref, const QString& id) -> QCoro::Task<std::shared_ptr<Policy>> {
      // Copied before the first wait, since the coroutine holds only a reference to id, which may
      // be gone by the time the list arrives.
      const QString wanted = id;
      // Watching ties the lookup to the list: a change that invalidates policyProvider runs it
      // again, and a failed list fails it too.
      const PolicyList policies = co_await ref.watchFuture(policyProvider);
      for (const auto& policy : policies) {
        if (policy && policy->id == wanted) co_return std::shared_ptr<Policy>(policy);
      }
      co_return std::shared_ptr<Policy>();
    });

}  // namespace kestrova
