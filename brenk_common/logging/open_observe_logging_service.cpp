/*
 * Turns traces, failures, HTTP calls and metrics into redacted JSON records, holds them in a
 * bounded buffer and hands them in batches to an attached sender. The track methods go through
 * buildRecord() and enqueue(), which drops records until initialize() has run. A full batch, the
 * ticker, a fatal failure or a newly attached sender calls requestFlush(), which allows one
 * drain() at a time. The drain takes over the buffer's contents, sends them with retries and puts
 * back what was not accepted. Its coroutines may resume after the service was deleted, so they
 * test a QPointer before touching members again.
 */
#include "brenk_common/logging/open_observe_logging_service.h"

#include <cxxabi.h>

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDebug>
#include <QRandomGenerator>
#include <QSysInfo>
#include <typeinfo>

#include "brenk_common/api/api_error.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/secret_redaction.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace {

std::unique_ptr<OpenObserveLoggingService>& instanceSlot() {
  static std::unique_ptr<OpenObserveLoggingService> slot;
  return slot;
}

QString shortTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type.name());
  // __cxa_demangle allocates the name with malloc, so it has to be released with free; a null
  // result is harmless here.
  std::free(demangled);
  const auto colon = name.lastIndexOf(QStringLiteral("::"));
  // Keeps what follows the last "::", so "brenk::StateError" gives "StateError".
  return colon >= 0 ? name.mid(colon + 2) : name;
}

Json copyOrEmpty(const std::optional<Json>& properties) {
  // Anything but an object becomes an empty one, so that callers can walk the result by key.
  if (properties && properties->is_object()) return *properties;
  return Json::object();
}

}  // namespace

QString severityLevelText(Severity severity) {
  switch (severity) {
    case Severity::verbose:
      return QStringLiteral("debug");
    case Severity::information:
      return QStringLiteral("info");
    case Severity::warning:
      return QStringLiteral("warn");
    case Severity::error:
      return QStringLiteral("error");
    case Severity::critical:
      return QStringLiteral("critical");
  }
  return QStringLiteral("info");
}

ErrorDescription ErrorDescription::of(const std::exception& error) {
  // Asked first because an ApiError names its own type; for other exceptions typeid gives the
  // dynamic type behind the reference.
  if (const auto* api = dynamic_cast<const ApiError*>(&error)) return {api->errorTypeName(), api->toString()};
  return {shortTypeName(typeid(error)), errorText(error)};
}

ErrorDescription ErrorDescription::of(std::exception_ptr error) {
  // Rethrowing a null exception_ptr is undefined, so it gets a description of its own before the
  // try.
  if (!error) return {QStringLiteral("Null"), QStringLiteral("null")};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return of(e);
  } catch (...) {
    return {QStringLiteral("Unknown"), errorText(error)};
  }
}

OpenObserveLoggingService::OpenObserveLoggingService() : OpenObserveLoggingService(Options{}) {}

OpenObserveLoggingService::OpenObserveLoggingService(Options options)
    : options_(std::move(options)), flushTicker_(options_.flushInterval, [this] { requestFlush(); }) {}

OpenObserveLoggingService::~OpenObserveLoggingService() = default;

OpenObserveLoggingService& OpenObserveLoggingService::instance() {
  auto& slot = instanceSlot();
  // Created on first use, and again after setInstance() was given null.
  if (!slot) slot = std::make_unique<OpenObserveLoggingService>();
  return *slot;
}

void OpenObserveLoggingService::setInstance(std::unique_ptr<OpenObserveLoggingService> service) {
  auto& slot = instanceSlot();
  // A drain of the old service may still be suspended; it checks for its service on resuming.
  if (slot) slot.release()->deleteLater();
  slot = std::move(service);
}

const QStringList& OpenObserveLoggingService::reservedNames() {
  static const QStringList names = {
      QStringLiteral("_timestamp"),     QStringLiteral("level"),           QStringLiteral("message"),
      QStringLiteral("kind"),           QStringLiteral("app_version"),     QStringLiteral("platform"),
      QStringLiteral("session_id"),     QStringLiteral("user_id"),         QStringLiteral("exception.type"),
      QStringLiteral("exception.message"), QStringLiteral("exception.stack"), QStringLiteral("dep.name"),
      QStringLiteral("dep.type"),       QStringLiteral("dep.duration_ms"), QStringLiteral("dep.status"),
      QStringLiteral("dep.target")};
  return names;
}

QString OpenObserveLoggingService::platformName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux");
#else
  return QSysInfo::kernelType();
#endif
}

QString OpenObserveLoggingService::generateSessionId() {
  // The system's secure source (getrandom): OpenSSL's start-up (its configuration, its
  // providers) is left until something needs it.
  quint32 words[4];
  // Four 32-bit words are 16 bytes, which give an id of 32 hexadecimal digits.
  QRandomGenerator::system()->fillRange(words);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

QCoro::Task<> OpenObserveLoggingService::initialize(QString appVersion) {
  // A repeated call changes nothing: the first version and session id stay for the life of the
  // service.
  if (initialized_) co_return;
  appVersion_ = std::move(appVersion);
  sessionId_ = generateSessionId();
  initialized_ = true;
  flushTicker_.start();
  co_return;
}

Json OpenObserveLoggingService::buildRecord(const Json& properties, const char* kind, const QString& level,
                                            const QString& message) const {
  // Nothing the program logs carries a secret further: texts and properties are redacted here.
  Json record = Json::object();
  // The time of building, not of sending, so a record that waits in the buffer or is retried keeps
  // its moment.
  record["_timestamp"] = Clock::global().now().toUtc().toIso8601().toStdString();
  record["level"] = level.toStdString();
  record["message"] = redactSecrets(message).toStdString();
  record["kind"] = kind;
  record["app_version"] = appVersion_.toStdString();
  record["platform"] = platformName().toStdString();
  record["session_id"] = sessionId_.toStdString();
  if (properties.is_object()) {
    const QStringList& reserved = reservedNames();
    // Redaction sees the caller's own property names, before a prefix is put on any of them.
    const Json redacted = redactSecretFields(properties);
    for (const auto& [key, value] : redacted.items()) {
      const QString name = QString::fromStdString(key);
      // A property named "level" is written as "prop_level", so it cannot replace the level set
      // above.
      const std::string written = reserved.contains(name) ? "prop_" + key : key;
      record[written] = value;
    }
  }
  return record;
}

// At capacity the oldest records make room: with a capacity of 3 and 3 held, the first is removed
// before the new one is added. The empty check ends the loop when the capacity is zero. Below the
// batch size a record waits for the ticker or another flush request.
void OpenObserveLoggingService::enqueue(Json record) {
  if (!initialized_) return;
  while (static_cast<int>(buffer_.size()) >= options_.capacity && !buffer_.empty()) buffer_.pop_front();
  buffer_.push_back(std::move(record));
  if (static_cast<int>(buffer_.size()) >= options_.batchSize) requestFlush();
}

void OpenObserveLoggingService::trackTrace(const QString& message, const std::optional<Json>& properties,
                                           Severity severity) noexcept {
  try {
    enqueue(buildRecord(copyOrEmpty(properties), "trace", severityLevelText(severity), message));
    // Emitted even when enqueue() dropped the record, so listeners also hear of traces made before
    // initialisation.
    emit recorded(severity, redactSecrets(message));
  } catch (...) {
  }
}

void OpenObserveLoggingService::trackExceptionDescribed(const ErrorDescription& error, const QString& stackTrace,
                                                        const std::optional<Json>& properties, bool isFatal) noexcept {
  try {
    Json fields = Json::object();
    fields["exception.type"] = error.typeName.toStdString();
    fields["exception.message"] = redactSecrets(error.text).toStdString();
    fields["exception.stack"] = redactSecrets(stackTrace).toStdString();
    const Json extra = copyOrEmpty(properties);
    for (const auto& [key, value] : extra.items()) fields[key] = value;
    enqueue(buildRecord(fields, "exception", isFatal ? QStringLiteral("critical") : QStringLiteral("error"),
                        error.text));
    emit recorded(isFatal ? Severity::critical : Severity::error,
                  redactSecrets(error.typeName + QStringLiteral(": ") + error.text));
    // A fatal failure does not wait for a full batch or the next tick, as the process may soon
    // end.
    if (isFatal) requestFlush();
  } catch (...) {
  }
}

void OpenObserveLoggingService::trackException(std::exception_ptr error, const QString& stackTrace,
                                               const std::optional<Json>& properties, bool isFatal) noexcept {
  try {
    trackExceptionDescribed(ErrorDescription::of(error), stackTrace, properties, isFatal);
  } catch (...) {
  }
}

void OpenObserveLoggingService::trackException(const std::exception& error, const QString& stackTrace,
                                               const std::optional<Json>& properties, bool isFatal) noexcept {
  try {
    trackExceptionDescribed(ErrorDescription::of(error), stackTrace, properties, isFatal);
  } catch (...) {
  }
}

void OpenObserveLoggingService::trackDependency(const QString& name, std::chrono::microseconds duration,
                                                std::optional<int> status, const QString& target,
                                                const std::optional<Json>& properties) noexcept {
  try {
    Json fields = Json::object();
    fields["dep.name"] = name.toStdString();
    fields["dep.type"] = "HTTP";
    // The cast cuts off fractions: 1999 microseconds become 1 millisecond.
    fields["dep.duration_ms"] = static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    if (status) fields["dep.status"] = *status;
    fields["dep.target"] = target.toStdString();
    const Json extra = copyOrEmpty(properties);
    for (const auto& [key, value] : extra.items()) fields[key] = value;
    enqueue(buildRecord(fields, "dependency", QStringLiteral("info"), QStringLiteral("HTTP ") + name));
  } catch (...) {
  }
}

void OpenObserveLoggingService::trackEvent(const Json& properties) noexcept {
  try {
    enqueue(buildRecord(copyOrEmpty(properties), "event", QStringLiteral("info"), QStringLiteral("PerformanceMetric")));
  } catch (...) {
  }
}

void OpenObserveLoggingService::attachRelaySender(LogRelaySender sender) {
  sender_ = std::move(sender);
  // Records gathered while no sender was attached go out at once.
  requestFlush();
}

// A drain under way notices the missing sender before its next attempt, stops, and puts its unsent
// records back.
void OpenObserveLoggingService::detachRelaySender() { sender_ = nullptr; }

void OpenObserveLoggingService::discardBuffered() {
  buffer_.clear();
  // Clearing the buffer does not reach records that a running drain has already taken. The new
  // number makes that drain stop before its next attempt and keeps it from putting them back; a
  // batch already handed to the sender is not recalled.
  ++generation_;
}

void OpenObserveLoggingService::requestFlush() {
  if (!sender_ || draining_ || buffer_.empty()) return;
  // Set before drain() is called, because a QCoro task runs at once up to its first suspension and
  // may even finish there. Set afterwards, the flag would stay true and block later flushes.
  draining_ = true;
  spawn(drain());
}

QCoro::Task<> OpenObserveLoggingService::awaitFlush() {
  requestFlush();
  // A drain that has already finished has also emitted its signal, so waiting for it then would
  // never end.
  if (draining_) co_await qCoro(this, &OpenObserveLoggingService::drainFinished);
}

QCoro::Task<> OpenObserveLoggingService::flush() {
  QPointer<OpenObserveLoggingService> self(this);
  co_await awaitFlush();
  // The second round takes records that arrived during the first or were put back by it. There is
  // no third, so a sender that keeps failing cannot hold the caller for good.
  if (self && !buffer_.empty()) co_await awaitFlush();
}

QCoro::Task<> OpenObserveLoggingService::sleep(std::chrono::milliseconds duration) {
  if (options_.sleeper) {
    // The copy lives in the coroutine's frame, so the callable survives even if the service is
    // deleted during the wait.
    auto sleeper = options_.sleeper;
    co_await sleeper(duration);
  } else {
    co_await QCoro::sleepFor(duration);
  }
}

QCoro::Task<bool> OpenObserveLoggingService::sendBatchWithRetries(std::vector<Json> batch, quint64 generation) {
  QPointer<OpenObserveLoggingService> self(this);
  QString reason;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // Checked anew for each attempt, since the service, the sender or the generation can change
    // during a send or a wait.
    if (!self || !sender_ || generation != generation_) co_return false;
    // A copy keeps the callable and its captures alive when the sender is detached or replaced
    // while it is suspended.
    LogRelaySender sender = sender_;
    bool accepted = false;
    std::exception_ptr failure;
    try {
      // Passed without a move, because a later attempt needs the same records.
      accepted = co_await sender(batch);
    } catch (...) {
      // Only kept here: co_await is not allowed inside a handler, and the wait before the next
      // attempt needs it.
      failure = std::current_exception();
    }
    if (!self) co_return false;
    if (accepted && !failure) co_return true;
    reason = failure ? errorText(failure) : QStringLiteral("sender returned false");
    // Two waits separate the three attempts; the third failure is only noted before false is
    // returned.
    if (attempt == 1) {
      co_await sleep(options_.firstRetryWait);
    } else if (attempt == 2) {
      co_await sleep(options_.secondRetryWait);
    } else {
      qDebug().noquote() << "[OpenObserve] flush failed: " + reason;
    }
  }
  co_return false;
}

void OpenObserveLoggingService::reinsert(std::vector<Json> unsent) {
  std::vector<Json> merged = std::move(unsent);
  // Unsent records are older than those that arrived meanwhile, so they go in front to keep the
  // order of time.
  merged.insert(merged.end(), std::make_move_iterator(buffer_.begin()), std::make_move_iterator(buffer_.end()));
  buffer_.clear();
  // The overflow is cut from the newest end: with a capacity of 5, 3 unsent and 4 new records, all
  // 3 unsent and the first 2 new ones stay.
  if (static_cast<int>(merged.size()) > options_.capacity) merged.resize(static_cast<size_t>(options_.capacity));
  buffer_.insert(buffer_.end(), std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
}

QCoro::Task<> OpenObserveLoggingService::drain() {
  QPointer<OpenObserveLoggingService> self(this);
  const quint64 generation = generation_;
  // The records leave the buffer before sending starts, so new ones can be added to it while the
  // drain is suspended.
  std::vector<Json> snapshot(std::make_move_iterator(buffer_.begin()), std::make_move_iterator(buffer_.end()));
  buffer_.clear();
  size_t sent = 0;
  try {
    while (sent < snapshot.size()) {
      const size_t end = std::min(snapshot.size(), sent + static_cast<size_t>(options_.batchSize));
      // Copied, not moved, because the snapshot must still hold the batch if it is refused. With a
      // batch size of 50, 120 records go out as 50, 50 and 20; if the second batch fails, sent
      // stays at 50 and 70 return to the buffer.
      std::vector<Json> batch(snapshot.begin() + static_cast<std::ptrdiff_t>(sent),
                              snapshot.begin() + static_cast<std::ptrdiff_t>(end));
      const bool ok = co_await sendBatchWithRetries(std::move(batch), generation);
      if (!self) co_return;
      if (!ok) break;
      sent = end;
    }
  } catch (...) {
  }
  if (!self) co_return;
  // Also reached after an exception, with sent still at the end of the last accepted batch. After
  // a discard the generations differ and the rest is dropped.
  if (sent < snapshot.size() && generation == generation_) {
    reinsert(std::vector<Json>(std::make_move_iterator(snapshot.begin() + static_cast<std::ptrdiff_t>(sent)),
                               std::make_move_iterator(snapshot.end())));
  }
  // Cleared before the signal, so that a flush() resumed by it can start its second drain.
  draining_ = false;
  emit drainFinished();
}

}  // namespace brenk
