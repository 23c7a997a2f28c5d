#include "kestrova/services/providers/memories_provider.h"

#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/date_time.h"
#include "kestrova/services/providers/service_calls.h"

using namespace brenk;

namespace kestrova {

QString memoryScopeWireName(MemoryScope scope) {
  switch (scope) {
    case MemoryScope::user:
      return QStringLiteral("user");
    case MemoryScope::company:
      return QStringLiteral("company");
    case MemoryScope::assessment:
      return QStringLiteral("assessment");
  }
  return QStringLiteral("user");
}

QString MemoriesKey::toString() const {
  const QString id = assessmentId ? QLatin1Char('"') + *assessmentId + QLatin1Char('"') : QStringLiteral("null");
  return id + QLatin1Char('|') + memoryScopeWireName(scope);
}

namespace {

bool hasMemoryAssessment(const std::optional<QString>& assessmentId) { return assessmentId && !assessmentId->isEmpty(); }

// The default memory made on the service, built here; none when it was not made.
QCoro::Task<std::optional<Memory>> ensureDefaultMemory(std::shared_ptr<HttpClientWrapper> http,
                                                       std::optional<QString> assessmentId, MemoryScope scope) {
  if (scope == MemoryScope::assessment && !hasMemoryAssessment(assessmentId)) co_return std::nullopt;
  try {
    const ServiceCalls calls(http);
    Json body{{"scope", memoryScopeWireName(scope).toStdString()},
              {"name", kDefaultMemoryName},
              {"content", kDefaultMemoryContent}};
    if (scope == MemoryScope::assessment) body["assessment_uid"] = assessmentId->toStdString();
    QCoro::Task<HttpResponse> sending = calls.post(calls.url({"memories"}), body,
                                                   QStringLiteral("autoCreateKestrovaMemory"));
    const HttpResponse response = co_await std::move(sending);
    if (response.statusCode != 200 && response.statusCode != 201) {
      logWarning(QStringLiteral("memoriesProvider: auto-create KESTROVA skipped (%1): %2")
                     .arg(response.statusCode)
                     .arg(response.body));
      co_return std::nullopt;
    }
    const std::optional<Json> reply = response.json();
    QString uid;
    if (reply && reply->is_object()) {
      for (const char* key : {"uid", "id"}) {
        const auto found = reply->find(key);
        if (found != reply->end() && found->is_string()) {
          uid = QString::fromStdString(found->get<std::string>());
          break;
        }
      }
    }
    logInfo(QStringLiteral("memoriesProvider: auto-created KESTROVA memory uid=") + uid);
    Memory memory;
    memory.uid = uid;
    memory.name = QString::fromLatin1(kDefaultMemoryName);
    memory.content = QString::fromLatin1(kDefaultMemoryContent);
    memory.assessmentUid = assessmentId.value_or(QString());
    memory.createdAt = DateTime::now();
    memory.updatedAt = memory.createdAt;
    co_return memory;
  } catch (...) {
    logWarning(QStringLiteral("memoriesProvider: auto-create KESTROVA failed: ") + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<QList<Memory>> loadMemories(Ref& ref, const MemoriesKey& key) {
  const MemoriesKey k = key;
  logInfo(QStringLiteral("memoriesProvider: fetching memories for scope=") + memoryScopeWireName(k.scope));
  std::exception_ptr failure;
  QList<Memory> memories;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientControllerProvider);
    const ServiceCalls calls(http);
    ApiQuery query;
    query.add(QStringLiteral("scope"), memoryScopeWireName(k.scope));
    if (hasMemoryAssessment(k.assessmentId)) query.add(QStringLiteral("assessment_uid"), *k.assessmentId);
    QCoro::Task<HttpResponse> sending = calls.get(calls.url({"memories"}, query), QStringLiteral("listMemories"));
    const HttpResponse response = co_await std::move(sending);
    if (response.statusCode != 200) {
      throw Error(QStringLiteral("Failed to fetch memories: %1 %2").arg(response.statusCode).arg(response.body));
    }
    const Json reply = reply::object(response, "memories reply");
    const auto list = reply.find("memories");
    if (list != reply.end() && !list->is_null()) {
      if (!list->is_array()) throw TypeError(QStringLiteral("memories must be a list"));
      for (const Json& entry : *list) memories.append(Memory::fromJson(entry));
    }
    logInfo(QStringLiteral("memoriesProvider: fetched %1 memories").arg(memories.size()));
    const bool hasDefault = std::any_of(memories.begin(), memories.end(), [](const Memory& m) {
      return m.name == QLatin1String(kDefaultMemoryName);
    });
    if (!hasDefault) {
      QCoro::Task<std::optional<Memory>> ensuring = ensureDefaultMemory(http, k.assessmentId, k.scope);
      if (std::optional<Memory> created = co_await std::move(ensuring)) memories.prepend(std::move(*created));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("memoriesProvider: error fetching memories: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
  co_return memories;
}

}  // namespace

const FutureProviderFamily<QList<Memory>, MemoriesKey> memoriesProvider(
    QStringLiteral("memoriesProvider"), [](Ref& ref, const MemoriesKey& key) { return loadMemories(ref, key); },
    Lifetime::KeepAlive);

}  // namespace kestrova
