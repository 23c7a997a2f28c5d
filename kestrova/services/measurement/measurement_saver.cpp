/*
 * Loads the measurement results of a subject through a cache for the session and writes changed
 * drawings back after a delay. Marking a change sets a dirty flag and schedules the debouncer,
 * whose callback starts a save that composes the latest drawings, creates or updates results over
 * HTTP and puts the answers in the cache. Loads and saves note the cache's generation before their
 * first wait, so an answer arriving after a clear is not cached. Saves do not overlap: a request
 * made during one is remembered and runs when it ends. The coroutines can outlive the saver, so
 * they work on copies and check a shared alive flag before touching its members.
 */
#include "kestrova/services/measurement/measurement_saver.h"

#include <QPointer>
#include <QCoroTimer>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/providers/user_data_caches.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/api/image_measurement_results_api.h"
#include "kestrova/services/measurement/measurement_shapes.h"

using namespace brenk;

namespace kestrova {

// The container is held weakly, so a source kept longer than the container throws when awaited
// instead of reading freed memory. The captured pointer is read before the first wait only,
// because a lambda coroutine's captures live in the closure and not in the coroutine's own frame.
MeasurementClientSource containerMeasurementClient(ProviderContainer& container) {
  QPointer<ProviderContainer> holders = &container;
  return [holders]() -> QCoro::Task<std::shared_ptr<HttpClientWrapper>> {
    if (!holders) throw StateError(QStringLiteral("The workspace's holders are gone"));
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = holders->future(httpClientProvider);
    co_return co_await std::move(reaching);
  };
}

MeasurementResultsCache& MeasurementResultsCache::instance() {
  static MeasurementResultsCache cache;
  // The comma expression registers the clearing callback as part of a static's initialisation, so
  // it is added once, on the first use of the cache, however often instance() is called.
  [[maybe_unused]] static const bool joined = (addUserDataCache([] { cache.clear(); }), true);
  return cache;
}

// An empty list and no value differ: the first means the service was read and had no results, the
// second that nothing is held and a load must ask.
std::optional<QList<ImageMeasurementResult>> MeasurementResultsCache::get(const QString& imageId) const {
  const auto it = results_.constFind(imageId);
  if (it == results_.constEnd()) return std::nullopt;
  return *it;
}

void MeasurementResultsCache::put(const QString& imageId, QList<ImageMeasurementResult> results) {
  results_.insert(imageId, std::move(results));
}

// Nothing is stored for an unread photo, because a list holding just this result would later pass
// for the photo's complete list in get().
void MeasurementResultsCache::putResult(const QString& imageId, const ImageMeasurementResult& result) {
  auto it = results_.find(imageId);
  if (it == results_.end()) return;  // never read: the next open reads the service
  for (ImageMeasurementResult& held : *it) {
    if (held.id == result.id) {
      held = result;
      return;
    }
  }
  it->append(result);
}

void MeasurementResultsCache::clear() {
  results_.clear();
  ++generation_;
}

namespace {

// Keeps a saved result unless the cache was emptied since the save began (another session).
void keepSavedResult(quint64 began, const QString& imageId, const ImageMeasurementResult& result) {
  MeasurementResultsCache& cache = MeasurementResultsCache::instance();
  if (cache.generation() == began) cache.putResult(imageId, result);
}

}  // namespace

QCoro::Task<QList<ImageMeasurementResult>> loadMeasurementResults(MeasurementClientSource client, QString imageId,
                                                                  bool bypassCache) {
  QCoro::Task<QList<ImageMeasurementResult>> loading =
      loadMeasurementResults(std::move(client), photoMeasurementSubject(std::move(imageId)), bypassCache);
  co_return co_await std::move(loading);
}

QCoro::Task<QList<ImageMeasurementResult>> loadMeasurementResults(MeasurementClientSource client,
                                                                  std::shared_ptr<MeasurementSubject> subject,
                                                                  bool bypassCache) {
  const QString key = subject->cacheKey();
  MeasurementResultsCache& cache = MeasurementResultsCache::instance();
  if (!bypassCache) {
    if (auto cached = cache.get(key)) co_return *cached;
  }
  // Taken before the first wait: a clear during either wait below raises the generation, and the
  // late answer still goes to the caller but not into the new session's cache.
  const quint64 began = cache.generation();
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = client();
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
  QCoro::Task<QList<ImageMeasurementResult>> listing = subject->fetchResults(http);
  QList<ImageMeasurementResult> results = co_await std::move(listing);
  if (cache.generation() == began) cache.put(key, results);
  co_return results;
}

MeasurementSaver::MeasurementSaver(QString imageId, MeasurementClientSource client, Composer compose,
                                   Debouncer::Options options, QObject* parent)
    : MeasurementSaver(photoMeasurementSubject(std::move(imageId)), std::move(client), std::move(compose), options,
                       parent) {}

// The subject must not be null, since its key is read here. The initialiser reads subject_ and not
// the moved-from parameter, which relies on subject_ being declared before imageId_.
MeasurementSaver::MeasurementSaver(std::shared_ptr<MeasurementSubject> subject, MeasurementClientSource client,
                                   Composer compose, Debouncer::Options options, QObject* parent)
    : QObject(parent),
      subject_(std::move(subject)),
      imageId_(subject_->cacheKey()),
      client_(std::move(client)),
      compose_(std::move(compose)),
      debouncer_(options) {}

// Running coroutines hold their own reference to this flag, so they can still read it once the
// saver is gone.
MeasurementSaver::~MeasurementSaver() { *alive_ = false; }

void MeasurementSaver::markChanged(const QString& resultId) {
  if (resultId.isEmpty() || (ownResultId_ && resultId == *ownResultId_))
    ownDirty_ = true;
  else
    dirtyOthers_.insert(resultId);
  // Without a client (an editor of a picture that is not stored anywhere) there is nowhere to
  // save to: the changes stay with the drawings.
  if (!client_) return;
  debouncer_.schedule([this] { startSave(); });
}

// One save at a time matters most for the first one: until its create is answered there is no own
// id, and a second save alongside it would create a second result.
void MeasurementSaver::startSave() {
  if (saving_) {
    again_ = true;  // the running save ends first; this one follows with the latest drawings
    return;
  }
  spawn(save());
}

// The alive flag is tested first in each round, as the saver may be destroyed during the sleep. A
// failed save also ends the wait, with hasPendingChanges() still true, because save() does not
// schedule a retry with the debouncer.
QCoro::Task<> MeasurementSaver::flush() {
  if (debouncer_.isPending()) {
    debouncer_.cancel();
    startSave();
  }
  std::shared_ptr<bool> alive = alive_;
  while (*alive && (saving_ || debouncer_.isPending())) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  }
}

namespace {

// A new result's body: its fields, the method, and the keys naming its owner.
QCoro::Task<Json> saverNewResultBody(std::shared_ptr<MeasurementSubject> subject,
                                     std::shared_ptr<HttpClientWrapper> http, Json fields) {
  QCoro::Task<Json> naming = subject->ownerFields(std::move(http));
  const Json owner = co_await std::move(naming);
  fields["method"] = kManualMeasurementMethod;
  // The owner's keys are written last, so they win over composed fields of the same name.
  for (auto it = owner.begin(); it != owner.end(); ++it) fields[it.key()] = it.value();
  co_return fields;
}

// Everything comes in by value, because the saver that spawned this may be destroyed at the first
// wait.
QCoro::Task<> saverSendDetached(MeasurementClientSource client, std::shared_ptr<MeasurementSubject> subject,
                                std::optional<QString> ownId, MeasurementSaver::Batch batch) {
  const QString imageId = subject->cacheKey();
  const quint64 began = MeasurementResultsCache::instance().generation();
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = client();
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
  ImageMeasurementResultsApi api(http);
  if (!batch.ownFields.is_null()) {
    Json body = batch.ownFields;
    // The method and owner keys go only into a result about to be created; an update sends the
    // composed fields alone.
    if (!ownId) {
      QCoro::Task<Json> composing = saverNewResultBody(subject, http, std::move(body));
      body = co_await std::move(composing);
    }
    QCoro::Task<ImageMeasurementResult> sending = ownId ? api.update(*ownId, body) : api.create(body);
    keepSavedResult(began, imageId, co_await std::move(sending));
  }
  for (auto it = batch.otherResults.cbegin(); it != batch.otherResults.cend(); ++it) {
    QCoro::Task<ImageMeasurementResult> updating = api.update(it.key(), it.value());
    keepSavedResult(began, imageId, co_await std::move(updating));
  }
}

}  // namespace

// A pending debouncer implies a client, as markChanged() schedules nothing without one. The
// drawings are composed before returning, while the view that supplies them still exists.
void MeasurementSaver::saveDetached() {
  if (!debouncer_.isPending() || saving_) return;
  debouncer_.cancel();
  Batch batch = compose_(dirtyOthers_);
  // The sender takes any non-null own fields as something to send, so those of an unchanged own
  // result are dropped here.
  if (!ownDirty_) batch.ownFields = Json();
  ownDirty_ = false;
  dirtyOthers_.clear();
  spawn(saverSendDetached(client_, subject_, ownResultId_, std::move(batch)));
}

// Bypasses the debouncer and the dirty marks. A failure reaches the awaiting caller and not
// saveFailed, and no member is used after the first wait.
QCoro::Task<> MeasurementSaver::rename(QString annotationId, QString name) {
  if (!client_) co_return;  // nowhere to save to, as for the drawings
  QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = client_();
  const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
  ImageMeasurementResultsApi api(http);
  QCoro::Task<> renaming = api.updateAnnotation(annotationId, Json{{"label", name.toStdString()}});
  co_await std::move(renaming);
}

// Takes the dirty marks, sends what they cover and puts back those that failed. With the own
// result and others A and B dirty, a failure of B alone leaves just B marked.
QCoro::Task<> MeasurementSaver::save() {
  saving_ = true;
  std::shared_ptr<bool> alive = alive_;
  const bool ownWasDirty = ownDirty_;
  const std::set<QString> others = dirtyOthers_;
  // Cleared before anything is sent, so a change made while the requests run sets its mark anew
  // and is not lost when this save succeeds.
  ownDirty_ = false;
  dirtyOthers_.clear();
  Batch batch = compose_(others);
  const QString imageId = imageId_;
  const quint64 began = MeasurementResultsCache::instance().generation();
  const std::shared_ptr<MeasurementSubject> subject = subject_;
  std::optional<QString> ownId = ownResultId_;
  std::set<QString> failedOthers;
  bool ownFailed = false;
  QString failure;
  try {
    QCoro::Task<std::shared_ptr<HttpClientWrapper>> reaching = client_();
    const std::shared_ptr<HttpClientWrapper> http = co_await std::move(reaching);
    ImageMeasurementResultsApi api(http);
    if (ownWasDirty && !batch.ownFields.is_null()) {
      // Each result has its own try, so one that fails does not keep the rest from being sent.
      try {
        if (ownId) {
          QCoro::Task<ImageMeasurementResult> updating = api.update(*ownId, batch.ownFields);
          const ImageMeasurementResult result = co_await std::move(updating);
          keepSavedResult(began, imageId, result);
        } else {
          QCoro::Task<Json> composing = saverNewResultBody(subject, http, batch.ownFields);
          Json body = co_await std::move(composing);
          QCoro::Task<ImageMeasurementResult> creating = api.create(std::move(body));
          const ImageMeasurementResult result = co_await std::move(creating);
          // With the id kept, the next save updates this result instead of creating another.
          if (*alive) ownResultId_ = result.id;
          keepSavedResult(began, imageId, result);
        }
      } catch (...) {
        ownFailed = true;
        failure = errorText(std::current_exception());
      }
    }
    for (auto it = batch.otherResults.cbegin(); it != batch.otherResults.cend(); ++it) {
      try {
        QCoro::Task<ImageMeasurementResult> updating = api.update(it.key(), it.value());
        const ImageMeasurementResult result = co_await std::move(updating);
        keepSavedResult(began, imageId, result);
      } catch (...) {
        failedOthers.insert(it.key());
        failure = errorText(std::current_exception());
      }
    }
  } catch (...) {
    // The inner handlers catch the failures of single results, so arriving here means the client
    // could not be had and nothing was sent: every mark taken goes back.
    ownFailed = ownWasDirty;
    failedOthers = others;
    failure = errorText(std::current_exception());
  }
  // Below this point members are used again, which is allowed only while the saver exists.
  if (!*alive) co_return;
  saving_ = false;
  // Marks are only added here, not reset, so those set during the save survive.
  if (ownFailed) ownDirty_ = true;
  dirtyOthers_.insert(failedOthers.begin(), failedOthers.end());
  if (!failure.isEmpty()) {
    logWarning(QStringLiteral("Saving the measurements failed: %1").arg(failure));
    emit saveFailed(failure);
  } else {
    emit saved();
  }
  // The follow-up runs at once, without the delay, and also retries what has just failed. Without
  // a waiting request, failed changes stay marked until another save starts.
  if (again_) {
    again_ = false;
    if (hasPendingChanges()) spawn(save());
  }
}

}  // namespace kestrova
