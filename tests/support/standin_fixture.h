#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "tests/support/http_probe.h"
#include "tools/standin/standin_server.h"

namespace testsupport {

// Starts the stand-in service in-process on a free loopback port for each test, with its data
// in a temporary folder.
class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Overridable: options of the server started in SetUp.
  virtual standin::StandinServer::Options standinOptions() const;

  standin::StandinServer& standin() { return *server_; }
  // "http://127.0.0.1:PORT"
  QString baseUrl() const { return baseUrl_; }
  QString url(const QString& path) const { return baseUrl_ + path; }
  // An access token the stand-in accepts (signed by its identity side) for `subject`, expiring
  // `secondsLeft` after now; `tag` tells tokens of one subject apart.
  QString signedToken(qint64 secondsLeft = 3600, const std::string& subject = "user-1",
                      const std::string& tag = "") {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    standin::Json claims{{"sub", subject}, {"exp", now + secondsLeft}, {"iat", now}};
    if (!tag.empty()) claims["jti"] = tag;
    return QString::fromStdString(server_->identity().signAccessToken(claims));
  }

  // The sign-in subject of the demo account once the demo data is seeded: tokens for it read the
  // demo's records, which the demo account owns.
  std::string demoSubject() {
    const auto accounts = server_->store().findBy("users", "email", server_->options().demoEmail);
    return accounts.empty() ? std::string() : accounts.front().value("cognitoId", std::string());
  }

  // The demo account's answer to a request, as the program gets it once signed in (a token of the
  // demo account, a JSON body); a status other than 200 fails the test.
  std::string demoAnswer(const QByteArray& method, const QString& path, const QByteArray& body = {}) {
    const QByteArray token = QByteArray::fromStdString(server_->identity().issueAccessToken(server_->options().demoEmail));
    const auto reply =
        httpProbe(method, url(path), body, {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
    EXPECT_EQ(reply.status, 200) << path.toStdString();
    return reply.body.toStdString();
  }

  QTemporaryDir dataDir_;

 private:
  std::unique_ptr<standin::StandinServer> server_;
  QString baseUrl_;
};

}  // namespace testsupport
