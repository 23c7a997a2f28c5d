#include "tests/support/standin_fixture.h"

#include <QCoreApplication>
#include <QEvent>

#include "tests/support/run_sync.h"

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
  // A request the test left in flight (a download of a view it closed, an answer it released
  // last) ends here, on this test's loop, and its client lets the connection go: a connection
  // still open would hold the stop for the keep-alive time, and its reply would arrive in the
  // next test. Held requests and open streams wait for the stop itself; any other connection
  // still open after the wait belongs to a client that outlived the test.
  if (server_) {
    const auto unended = [&] {
      return server_->openConnectionCount() - server_->heldCount() - server_->openStreamCount();
    };
    const bool closed = waitUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return unended() <= 0;
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(closed) << unended() << " connection(s) to the stand-in still open at the end of the test";
    server_->stop();
  }
  server_.reset();
}

}  // namespace testsupport
