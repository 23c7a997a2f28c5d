#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoroTask>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/logging/open_observe_logging_service.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// What the relay needs of the signed-in session. The sign-in layer implements it.
class LogRelaySession {
 public:
  virtual ~LogRelaySession() = default;
  // The cached access token, or a fresh one, without writing log records.
  virtual QCoro::Task<std::optional<QString>> getAccessToken() = 0;
  // The signed-in user's e-mail address at the time of sending; empty when unknown.
  virtual QString email() const = 0;
  // Who the records belong to (records buffered for one user are never sent for another).
  virtual QString userId() const = 0;
  // Whether a failure of getAccessToken says that the user is signed out.
  virtual bool isSignedOutFailure(std::exception_ptr error) const = 0;
};

// Delivers the log buffer's batches to POST "/go-api/logs/frontend" while a user is signed in,
// with its own plain HTTP client (no retries, no error mapping, no log records of its own).
class FrontendLogRelay : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QString apiBaseUrl;  // empty: the configured API base address
    std::chrono::milliseconds timeout{15000};
    OpenObserveLoggingService* buffer = nullptr;  // null: the single service
  };

  explicit FrontendLogRelay(Options options);
  FrontendLogRelay();
  ~FrontendLogRelay() override;

  // A signed-in session attaches the sender; null (signed out, loading, failed) detaches it.
  // Every call first disposes the previous build (sender detached, its HTTP client closed).
  void setSession(std::shared_ptr<LogRelaySession> session);
  // Detaches the sender and closes the HTTP client.
  void dispose();

  QString endpoint() const;

  // Sends one batch; never throws: rejections, time-outs and failures give false.
  static QCoro::Task<bool> sendBatch(QPointer<QNetworkAccessManager> client, std::shared_ptr<LogRelaySession> session,
                                     QString url, std::chrono::milliseconds timeout, std::vector<Json> batch,
                                     QPointer<OpenObserveLoggingService> buffer);

 private:
  OpenObserveLoggingService& buffer() const;

  Options options_;
  QPointer<QNetworkAccessManager> client_;
  std::optional<QString> lastUserId_;
};

}  // namespace brenk
