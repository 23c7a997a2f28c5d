#include "tests/support/standin_fixture.h"

#include <QCoreApplication>
#include <QEvent>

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
  // What the test dropped may still have work queued for the event loop (a dropped reply's
  // abort, a deleteLater): it runs now, as the program's loop would have run it, so the dropped
  // request closes its connection before the stand-in stops (a kept-alive connection holds the
  // stop for 5 s) and nothing of this test runs in the next one.
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  if (server_) server_->stop();
  server_.reset();
}

}  // namespace testsupport
