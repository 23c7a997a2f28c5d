#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

namespace testsupport {

// A plain blocking HTTP call for tests that check the stand-in itself (not the program's client).
struct ProbeReply {
  int status = 0;  // 0: no HTTP answer
  QByteArray body;
  QString errorText;
  QByteArray header(const QByteArray& name) const;
  QList<QPair<QByteArray, QByteArray>> headers;
};

ProbeReply httpProbe(const QByteArray& method, const QString& url, const QByteArray& body = {},
                     const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 5000);

}  // namespace testsupport
