#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "brenk_common/utils/periodic_ticker.h"
#include <QCoroTask>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/utils/json.h"

namespace brenk {

// Severity of a trace record, from the lowest.
enum class Severity { verbose, information, warning, error, critical };
QString severityLevelText(Severity severity);

// Delivers one batch of records; true means the batch was accepted.
using LogRelaySender = std::function<QCoro::Task<bool>(std::vector<Json>)>;

// The type name and text form of a failure as records show them.
struct ErrorDescription {
  QString typeName;
  QString text;
  static ErrorDescription of(std::exception_ptr error);
  static ErrorDescription of(const std::exception& error);
};

// The process-wide buffer of structured log records. Records are built in a fixed key order,
// kept up to a limit, and sent in batches through whatever relay sender is attached. Nothing
// here fails towards its caller or waits for the network.
class OpenObserveLoggingService : public QObject {
  Q_OBJECT

 public:
  struct Options {
    int capacity = 1000;
    int batchSize = 100;
    std::chrono::milliseconds flushInterval{5000};
    std::chrono::milliseconds firstRetryWait{200};
    std::chrono::milliseconds secondRetryWait{1000};
    // The waits between attempts of a batch; real timers when empty.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleeper;
  };

  OpenObserveLoggingService();
  explicit OpenObserveLoggingService(Options options);
  ~OpenObserveLoggingService() override;

  // The single service of the run, created on first use.
  static OpenObserveLoggingService& instance();
  // Replaces the single service (tests); null makes a fresh one on next use.
  static void setInstance(std::unique_ptr<OpenObserveLoggingService> service);

  // Once: sets the app version and a new session id, starts the periodic flush. Later calls
  // change nothing.
  QCoro::Task<> initialize(QString appVersion);

  void trackTrace(const QString& message, const std::optional<Json>& properties = std::nullopt,
                  Severity severity = Severity::information) noexcept;
  void trackException(std::exception_ptr error, const QString& stackTrace = {},
                      const std::optional<Json>& properties = std::nullopt, bool isFatal = false) noexcept;
  void trackException(const std::exception& error, const QString& stackTrace = {},
                      const std::optional<Json>& properties = std::nullopt, bool isFatal = false) noexcept;
  void trackDependency(const QString& name, std::chrono::microseconds duration, std::optional<int> status,
                       const QString& target, const std::optional<Json>& properties = std::nullopt) noexcept;
  void trackEvent(const Json& properties) noexcept;

  // Sends what is buffered and waits; once more when records remain afterwards.
  QCoro::Task<> flush();
  // Installs the sender (replacing any) and starts a flush.
  void attachRelaySender(LogRelaySender sender);
  void detachRelaySender();
  // Drops every buffered record, and the unsent rest of a running drain (the records belonged
  // to another user).
  void discardBuffered();

  bool isInitialized() const { return initialized_; }
  const QString& appVersion() const { return appVersion_; }
  const QString& sessionId() const { return sessionId_; }
  bool hasRelaySender() const { return static_cast<bool>(sender_); }
  bool isFlushing() const { return draining_; }
  std::vector<Json> bufferedRecords() const { return {buffer_.begin(), buffer_.end()}; }

  // The reserved record keys; a property of one of these names is written with "prop_" first.
  static const QStringList& reservedNames();
  static QString platformName();
  static QString generateSessionId();

  // The periodic flush (every `flushInterval` by the clock once initialised).
  PeriodicTicker& flushTicker() { return flushTicker_; }

 signals:
  void drainFinished();
  // A trace or exception record was taken, with its severity and text (exceptions count as
  // errors, fatal ones as critical).
  void recorded(brenk::Severity severity, const QString& message);

 private:
  Json buildRecord(const Json& properties, const char* kind, const QString& level, const QString& message) const;
  void enqueue(Json record);
  void requestFlush();
  QCoro::Task<> awaitFlush();
  QCoro::Task<> drain();
  QCoro::Task<bool> sendBatchWithRetries(std::vector<Json> batch, quint64 generation);
  void reinsert(std::vector<Json> unsent);
  QCoro::Task<> sleep(std::chrono::milliseconds duration);
  void trackExceptionDescribed(const ErrorDescription& error, const QString& stackTrace,
                               const std::optional<Json>& properties, bool isFatal) noexcept;

  Options options_;
  LogRelaySender sender_;
  QString appVersion_ = QStringLiteral("unknown");
  QString sessionId_;
  bool initialized_ = false;
  bool draining_ = false;
  quint64 generation_ = 0;
  std::deque<Json> buffer_;
  PeriodicTicker flushTicker_;
};

}  // namespace brenk
