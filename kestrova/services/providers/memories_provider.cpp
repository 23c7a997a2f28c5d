/*
 * Lists memories per assessment id and scope, and makes sure a list without the default memory
 * gets one. loadMemories lists first, then creates the default if it is absent, with loads of the
 * same key sharing one creation through a record kept in the container. The free functions for
 * create, update and delete send their request, check the status and then invalidate the list of
 * the given key, so that it is fetched afresh instead of edited in place. Failing to create the
 * default only costs that entry, whereas a failing listing or change is logged and raised.
 */
#include "kestrova/services/providers/memories_provider.h"

#include <algorithm>

#include <QHash>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/cognito/shared_operation.h"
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
  // Reached only by a value outside the enumerators, which is sent as the user scope.
  return QStringLiteral("user");
}

QString MemoriesKey::toString() const {
  // The quotes keep a missing id apart from an id whose text is null: no id in user scope gives
  // null|user, while the id a1 in assessment scope gives "a1"|assessment. An empty id gives a
  // third form, ""|user, so it does not share a creation record with a missing one.
  const QString id = assessmentId ? QLatin1Char('"') + *assessmentId + QLatin1Char('"') : QStringLiteral("null");
  return id + QLatin1Char('|') + memoryScopeWireName(scope);
}

namespace {

// An empty id counts as no assessment, the same as a missing one, when requests are built.
bool hasMemoryAssessment(const std::optional<QString>& assessmentId) { return assessmentId && !assessmentId->isEmpty(); }

// The default memory made on the service, built here; none when it was not made.
QCoro::Task<std::optional<Memory>> ensureDefaultMemory(std::shared_ptr<HttpClientWrapper> http,
                                                       std::optional<QString> assessmentId, MemoryScope scope) {
  // An assessment memory cannot be created without its assessment, so no request is sent and the
  // list stays without a default.
  if (scope == MemoryScope::assessment && !hasMemoryAssessment(assessmentId)) co_return std::nullopt;
  try {
    const ServiceCalls calls(http);
    Json body{{"scope", memoryScopeWireName(scope).toStdString()},
              {"name", kDefaultMemoryName},
              {"content", kDefaultMemoryContent}};
    // The id is sent only for the assessment scope, even if the key carries one in another scope.
    if (scope == MemoryScope::assessment) body["assessment_uid"] = assessmentId->toStdString();
    QCoro::Task<HttpResponse> sending = calls.post(calls.url({"memories"}), body,
                                                   QStringLiteral("autoCreateKestrovaMemory"));
    const HttpResponse response = co_await std::move(sending);
    // A refusal is a warning and gives none instead of throwing, because the memories already
    // listed are still worth showing.
    if (response.statusCode != 200 && response.statusCode != 201) {
      logWarning(QStringLiteral("memoriesProvider: auto-create KESTROVA skipped (%1): %2")
                     .arg(response.statusCode)
                     .arg(response.body));
      co_return std::nullopt;
    }
    const std::optional<Json> reply = response.json();
    QString uid;
    if (reply && reply->is_object()) {
      // The first of the two keys that holds a string wins. A reply with uid 7 and id "m1" gives
      // "m1", because the number is passed over; with neither, the uid stays empty and the memory
      // is still returned.
      for (const char* key : {"uid", "id"}) {
        const auto found = reply->find(key);
        if (found != reply->end() && found->is_string()) {
          uid = QString::fromStdString(found->get<std::string>());
          break;
        }
      }
    }
    logInfo(QStringLiteral("memoriesProvider: auto-created KESTROVA memory uid=") + uid);
    // The record is assembled from what was sent plus the uid found, so its times come from the
    // local clock and not from the service. They last until the list is fetched again.
    Memory memory;
    memory.uid = uid;
    memory.name = QString::fromLatin1(kDefaultMemoryName);
    memory.content = QString::fromLatin1(kDefaultMemoryContent);
    memory.assessmentUid = assessmentId.value_or(QString());
    memory.createdAt = DateTime::now();
    memory.updatedAt = memory.createdAt;
    co_return memory;
  } catch (...) {
    // Network and parsing failures end here too, so this coroutine's result is either a memory or
    // none.
    logWarning(QStringLiteral("memoriesProvider: auto-create KESTROVA failed: ") + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

// The default-memory creation of one key: at most one runs at a time, and `finished` counts
// the runs that ended, so a load can tell that one ended while it listed.
struct DefaultMemoryRun {
  SharedOperation<std::optional<Memory>> operation;
  // Counts runs that were refused as well as those that made a memory; it says that a run ended,
  // not how.
  int finished = 0;
};

// The runs of one container, by key.
struct DefaultMemoryCreations {
  QHash<QString, std::shared_ptr<DefaultMemoryRun>> byKey;
  std::shared_ptr<DefaultMemoryRun> of(const MemoriesKey& key) {
    // The reference points into the hash, so assigning to it stores the new run. Callers receive a
    // shared pointer of their own, which stays valid when the hash grows and moves its entries.
    std::shared_ptr<DefaultMemoryRun>& run = byKey[key.toString()];
    if (!run) run = std::make_shared<DefaultMemoryRun>();
    return run;
  }
};

// Kept alive because the runs must outlast any single load: two loads of one key can only notice
// each other through the same record.
const Provider<std::shared_ptr<DefaultMemoryCreations>> defaultMemoryCreationsProvider(
    QStringLiteral("defaultMemoryCreationsProvider"), [](Ref&) { return std::make_shared<DefaultMemoryCreations>(); },
    Lifetime::KeepAlive);

// One "listMemories" request: the memories in the service's order.
QCoro::Task<QList<Memory>> listMemories(std::shared_ptr<HttpClientWrapper> http, MemoriesKey k) {
  const ServiceCalls calls(http);
  ApiQuery query;
  query.add(QStringLiteral("scope"), memoryScopeWireName(k.scope));
  // Unlike the creation of the default, a non-empty id is sent with whatever scope the key has.
  if (hasMemoryAssessment(k.assessmentId)) query.add(QStringLiteral("assessment_uid"), *k.assessmentId);
  QCoro::Task<HttpResponse> sending = calls.get(calls.url({"memories"}, query), QStringLiteral("listMemories"));
  const HttpResponse response = co_await std::move(sending);
  if (response.statusCode != 200) {
    throw Error(QStringLiteral("Failed to fetch memories: %1 %2").arg(response.statusCode).arg(response.body));
  }
  const Json reply = reply::object(response, "memories reply");
  QList<Memory> memories;
  const auto list = reply.find("memories");
  // A missing or null list reads as no memories, which then leads to creating the default. Any
  // other kind that is not an array fails the load, so a malformed reply is not mistaken for an
  // empty list.
  if (list != reply.end() && !list->is_null()) {
    if (!list->is_array()) throw TypeError(QStringLiteral("memories must be a list"));
    for (const Json& entry : *list) memories.append(Memory::fromJson(entry));
  }
  co_return memories;
}

bool hasDefaultMemory(const QList<Memory>& memories) {
  // Matches by exact name, case included. Renaming the default memory therefore makes the next
  // load create another one.
  return std::any_of(memories.begin(), memories.end(),
                     [](const Memory& m) { return m.name == QLatin1String(kDefaultMemoryName); });
}

QCoro::Task<QList<Memory>> loadMemories(Ref& ref, const MemoriesKey& key) {
  // The key arrives by reference and is needed after suspensions, so the coroutine keeps its own
  // copy.
  const MemoriesKey k = key;
  const std::shared_ptr<DefaultMemoryRun> run = ref.read(defaultMemoryCreationsProvider)->of(key);
  // Taken before the first suspension, so a creation that ends at any point while this load waits
  // is noticed. If the count was 0 here and is 1 after the listing, the fetched list may predate
  // the new memory, and it is listed again instead of creating a second one.
  const int finishedBefore = run->finished;
  logInfo(QStringLiteral("memoriesProvider: fetching memories for scope=") + memoryScopeWireName(k.scope));
  std::exception_ptr failure;
  QList<Memory> memories;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await ref.readFuture(httpClientControllerProvider);
    QCoro::Task<QList<Memory>> listing = listMemories(http, k);
    memories = co_await std::move(listing);
    logInfo(QStringLiteral("memoriesProvider: fetched %1 memories").arg(memories.size()));
    if (!hasDefaultMemory(memories)) {
      // Another load's creation that runs, or ended while this one listed, made it (or was
      // refused): wait for it and take the list as it is now, instead of making a second.
      const bool another = run->operation.running() || run->finished != finishedBefore;
      std::function<QCoro::Task<std::optional<Memory>>()> start = [http, k, run]() -> QCoro::Task<std::optional<Memory>> {
        QCoro::Task<std::optional<Memory>> ensuring = ensureDefaultMemory(http, k.assessmentId, k.scope);
        std::optional<Memory> made = co_await std::move(ensuring);
        // Reached after a refusal too, since ensureDefaultMemory gives none instead of throwing.
        // Loads that were listing meanwhile then see a changed count and do not try the creation
        // again.
        ++run->finished;
        co_return made;
      };
      if (another) {
        // A run that has already ended leaves nothing to wait for, and joining then would start
        // the very creation this branch avoids.
        if (run->operation.running()) {
          QCoro::Task<std::optional<Memory>> waiting = run->operation.join(start);
          (void)co_await std::move(waiting);
        }
        QCoro::Task<QList<Memory>> again = listMemories(http, k);
        // The second listing replaces the first entirely. It is not checked for the default again,
        // so after a refused creation this load returns the list without it.
        memories = co_await std::move(again);
      } else {
        // No suspension lies between testing for another run and joining here, so loads on the
        // same thread cannot both find the key idle and each start a creation.
        QCoro::Task<std::optional<Memory>> ensuring = run->operation.join(start);
        std::optional<Memory> created = co_await std::move(ensuring);
        // The new memory goes in front without another request. With none made, the list stands as
        // fetched and the load still succeeds.
        if (created) memories.prepend(std::move(*created));
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("memoriesProvider: error fetching memories: ") + errorText(failure));
    // The holder gets the original exception, so a failed listing shows as an error and not as an
    // empty list.
    std::rethrow_exception(failure);
  }
  co_return memories;
}

// Raises "<what>: <status> <body>" unless the status is one of `accepted`.
void requireMemoryStatus(const HttpResponse& response, std::initializer_list<int> accepted, const char* what) {
  // The body goes into the raised text, so the service's own explanation reaches the log and the
  // caller.
  for (int status : accepted) {
    if (response.statusCode == status) return;
  }
  throw Error(QStringLiteral("%1: %2 %3").arg(QString::fromLatin1(what)).arg(response.statusCode).arg(response.body));
}

void invalidateMemories(ProviderContainer& container, const std::optional<QString>& assessmentId, MemoryScope scope) {
  // Only the holder of exactly this id and scope is dropped; lists under other keys keep what they
  // have. Callers must pass the id in the form the list was requested with, missing or empty
  // alike.
  container.invalidate(memoriesProvider(MemoriesKey{assessmentId, scope}));
}

}  // namespace

QCoro::Task<Memory> createMemory(ProviderContainer& container, MemoryScope scope, std::optional<QString> assessmentId,
                                 QString content, QString name) {
  // The container is used again after the request, so it must outlive the whole operation and not
  // just the call.
  ProviderContainer* holders = &container;
  logInfo(QStringLiteral("createMemory: scope=") + memoryScopeWireName(scope));
  std::exception_ptr failure;
  Memory memory;
  try {
    const auto http = co_await readSharedClient(*holders);
    const ServiceCalls calls(http);
    Json body{{"scope", memoryScopeWireName(scope).toStdString()}, {"name", name.toStdString()},
              {"content", content.toStdString()}};
    // A non-empty id is attached in any scope, matching how the list is queried.
    if (hasMemoryAssessment(assessmentId)) body["assessment_uid"] = assessmentId->toStdString();
    QCoro::Task<HttpResponse> sending = calls.post(calls.url({"memories"}), body, QStringLiteral("createMemory"));
    const HttpResponse response = co_await std::move(sending);
    requireMemoryStatus(response, {200, 201}, "Failed to create memory");
    const std::optional<Json> reply = response.json();
    // A reply without a string uid is not a failure: the service has accepted the memory, so the
    // returned record merely has an empty uid. Unlike the default's creation, the id key is not
    // tried.
    if (reply && reply->is_object() && reply->contains("uid") && (*reply)["uid"].is_string()) {
      memory.uid = QString::fromStdString((*reply)["uid"].get<std::string>());
    }
    logInfo(QStringLiteral("createMemory: created memory uid=") + memory.uid);
    memory.name = name;
    memory.content = content;
    memory.assessmentUid = assessmentId.value_or(QString());
    memory.createdAt = DateTime::now();
    memory.updatedAt = memory.createdAt;
    // Comes after the status check, so a refused creation leaves the cached list alone and causes
    // no needless fetch.
    invalidateMemories(*holders, assessmentId, scope);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("createMemory: error: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
  co_return memory;
}

// The assessment id and the scope are not sent; they only select the list to invalidate. They must
// be those the memory is listed under, otherwise the service is updated while the visible list
// keeps the old text.
QCoro::Task<> updateMemory(ProviderContainer& container, QString uid, std::optional<QString> assessmentId, QString content,
                           QString name, MemoryScope scope) {
  ProviderContainer* holders = &container;
  logInfo(QStringLiteral("updateMemory: uid=") + uid);
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(*holders);
    const ServiceCalls calls(http);
    // Name and content are both sent on every update, so a caller changing one must pass the
    // other's current value.
    const Json body{{"name", name.toStdString()}, {"content", content.toStdString()}};
    QCoro::Task<HttpResponse> sending =
        calls.put(calls.url({"memories", PathId(uid, "uid")}), body, QStringLiteral("updateMemory"));
    const HttpResponse response = co_await std::move(sending);
    requireMemoryStatus(response, {200}, "Failed to update memory");
    logInfo(QStringLiteral("updateMemory: updated uid=") + uid);
    invalidateMemories(*holders, assessmentId, scope);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("updateMemory: error: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
}

// As with an update, the id and scope serve only to pick the list to refresh, and the uid alone
// decides what is deleted.
QCoro::Task<> deleteMemory(ProviderContainer& container, QString uid, std::optional<QString> assessmentId,
                           MemoryScope scope) {
  ProviderContainer* holders = &container;
  logInfo(QStringLiteral("deleteMemory: uid=") + uid);
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(*holders);
    const ServiceCalls calls(http);
    QCoro::Task<HttpResponse> sending = calls.del(calls.url({"memories", PathId(uid, "uid")}), QStringLiteral("deleteMemory"));
    const HttpResponse response = co_await std::move(sending);
    // Only 200 counts as done. Another success status such as 204 would raise and leave the list
    // as it was, still showing the memory.
    requireMemoryStatus(response, {200}, "Failed to delete memory");
    logInfo(QStringLiteral("deleteMemory: deleted uid=") + uid);
    invalidateMemories(*holders, assessmentId, scope);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logError(QStringLiteral("deleteMemory: error: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
}

// Lists stay cached when nobody watches them, so the invalidation after each change is what brings
// new content in. A reload passes through loadMemories again, so deleting the default memory leads
// to a new one being made on the next load.
const FutureProviderFamily<QList<Memory>, MemoriesKey> memoriesProvider(
    QStringLiteral("memoriesProvider"), [](Ref& ref, const MemoriesKey& key) { return loadMemories(ref, key); },
    Lifetime::KeepAlive);

}  // namespace kestrova
