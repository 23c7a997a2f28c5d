#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

namespace testsupport {

// A plain blocking HTTP call for tests that check the stand-in itself (not the program's client).
// It waits for the answer; `timeoutMs` only ends a call nothing answers (a stalled route), and is
// long enough that a busy machine's slow answer is still waited for.
struct ProbeReply {
  int status = 0;  // 0: no HTTP answer
  QByteArray body;
  QString errorText;
  QByteArray header(const QByteArray& name) const;
  QList<QPair<QByteArray, QByteArray>> headers;
};

ProbeReply httpProbe(const QByteArray& method, const QString& url, const QByteArray& body = {},
                     const QList<QPair<QByteArray, QByteArray>>& headers = {}, int timeoutMs = 60000);

}  // namespace testsupport
