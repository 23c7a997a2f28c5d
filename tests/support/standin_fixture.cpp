#include "tests/support/standin_fixture.h"

namespace testsupport {

standin::StandinServer::Options StandinTest::standinOptions() const {
  standin::StandinServer::Options options;
  options.dataDir = dataDir_.path().toStdString();
  return options;
}

void StandinTest::SetUp() {
  ASSERT_TRUE(dataDir_.isValid());
  server_ = std::make_unique<standin::StandinServer>(standinOptions());
  const int port = server_->start(0);
  baseUrl_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void StandinTest::TearDown() {
  if (server_) server_->stop();
  server_.reset();
}

}  // namespace testsupport
