/*
 * Sends one HTTP request through a network manager of its own and runs a nested event loop until
 * the reply finishes or the time limit fires, then copies what came back into a plain value.
 * Because the calling thread's events keep running, a server living on that same thread can
 * answer.
 */
#include "tests/support/http_probe.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace testsupport {

QByteArray ProbeReply::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

ProbeReply httpProbe(const QByteArray& method, const QString& url, const QByteArray& body,
                     const QList<QPair<QByteArray, QByteArray>>& headers, int timeoutMs) {
  QNetworkAccessManager manager;
  QNetworkRequest request{QUrl(url)};
  for (const auto& [key, value] : headers) request.setRawHeader(key, value);
  // A Content-Type given by the caller wins; the JSON type is only the default for a request with
  // a body.
  if (!body.isEmpty() && !request.hasRawHeader("Content-Type")) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  }
  QBuffer buffer;
  buffer.setData(body);
  buffer.open(QIODevice::ReadOnly);
  QNetworkReply* reply = manager.sendCustomRequest(request, method, &buffer);
  QEventLoop loop;
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished()) loop.exec();
  ProbeReply out;
  // Only the timer can have ended the loop here. The text set now also keeps the abort's own error
  // string from being taken over below.
  if (!reply->isFinished()) {
    reply->abort();
    out.errorText = QStringLiteral("timed out");
  }
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = reply->readAll();
  for (const auto& pair : reply->rawHeaderPairs()) out.headers.push_back(pair);
  if (out.errorText.isEmpty() && reply->error() != QNetworkReply::NoError) out.errorText = reply->errorString();
  reply->deleteLater();
  return out;
}

}  // namespace testsupport
