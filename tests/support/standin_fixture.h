#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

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

  QTemporaryDir dataDir_;

 private:
  std::unique_ptr<standin::StandinServer> server_;
  QString baseUrl_;
};

}  // namespace testsupport
