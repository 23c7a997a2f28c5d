#pragma once

#include <gtest/gtest.h>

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

  QTemporaryDir dataDir_;

 private:
  std::unique_ptr<standin::StandinServer> server_;
  QString baseUrl_;
};

}  // namespace testsupport
