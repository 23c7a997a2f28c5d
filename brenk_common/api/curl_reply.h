#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "brenk_common/api/curl_multi.h"

namespace brenk {

// A reply of the toolkit's kind whose exchange libcurl carries out (plain HTTP/1.1). It keeps the
// toolkit's reply contract: the head arrives as metaDataChanged with the status and headers, the
// body as readyRead as it comes, downloadProgress, abort, finished; statuses of 400 and above set
// the toolkit's error for them. Unlike the toolkit's own plain-HTTP path, an answer that broke off
// (a chunked body without its last chunk, a body shorter than its Content-Length) always ends in
// RemoteHostClosedError. A body that cannot be rewound is never sent twice: where curl would have
// to send it again (a connection that died under it, a redirect that keeps the body) the reply
// fails with ContentReSendError. A request whose send failed on a kept-alive connection before
// any answer came (the server closed the idle connection as the request went out) is sent once
// more on a new connection; a kept connection idle for longer than servers commonly keep one is
// not used again.
class CurlReply final : public QNetworkReply, private CurlMulti::Transfer {
 public:
  struct Settings {
    bool followRedirects = true;
    int maxRedirects = 50;
    int transferTimeoutMs = 0;  // no bytes moved for this long aborts the reply; 0: no limit
  };

  CurlReply(std::shared_ptr<CurlMulti> multi, QNetworkAccessManager::Operation operation,
            const QNetworkRequest& request, QIODevice* outgoingData, Settings settings, QObject* parent);
  ~CurlReply() override;
  CurlReply(const CurlReply&) = delete;
  CurlReply& operator=(const CurlReply&) = delete;

  void abort() override;
  void close() override;
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;

 private:
  struct Head {
    long status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool complete = false;
  };

  void configure(QNetworkAccessManager::Operation operation, const QNetworkRequest& request);
  void progressed() override;
  void ended(CURLcode result) override;
  // Starts the transfer once more on a new connection when its send failed on a kept-alive one
  // before any answer came; gives whether it did.
  bool sendAgainOnAFreshConnection(CURLcode result);
  void publishHead();
  // Ends the reply (once): the error, if any, then readChannelFinished and finished.
  void finish(QNetworkReply::NetworkError error, const QString& text);
  void detach();
  bool awaitsRedirect() const;
  void restartTransferTimer();

  static size_t onHeader(char* data, size_t size, size_t count, void* self);
  static size_t onBody(char* data, size_t size, size_t count, void* self);
  static size_t onUpload(char* data, size_t size, size_t count, void* self);
  static int onSeek(void* self, curl_off_t offset, int origin);

  std::shared_ptr<CurlMulti> multi_;
  CURL* easy_ = nullptr;
  curl_slist* requestHeaders_ = nullptr;
  char errorText_[CURL_ERROR_SIZE] = {};
  Settings settings_;
  QPointer<QIODevice> upload_;
  qint64 uploadStart_ = 0;
  qint64 uploadSize_ = -1;
  qint64 uploaded_ = 0;
  bool uploadFailed_ = false;
  bool uploadWaits_ = false;
  Head head_;
  bool headFinal_ = false;  // body bytes arrived for the current head
  bool headPublished_ = false;
  QByteArray body_;         // arrived; what is before bodyRead_ was read
  qint64 bodyRead_ = 0;
  qint64 unannounced_ = 0;  // arrived, readyRead not yet emitted
  qint64 received_ = 0;
  qint64 announcedLength_ = -1;
  bool moved_ = false;  // bytes went either way since the transfer timer last started
  bool running_ = false;
  bool sentAgain_ = false;
  QTimer transferTimer_;
};

}  // namespace brenk
