#include "tests/support/deferred_deletes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

namespace testsupport {

namespace {

class DeferredDeletesAtTestEnd final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override {
    // Deleting may hand on more (a parent's children, a holder's stream client).
    for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

}  // namespace

void deleteDeferredObjectsAfterEachTest() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletesAtTestEnd);
}

}  // namespace testsupport
