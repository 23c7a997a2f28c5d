// Test entry point of widget code: one QApplication on the offscreen platform for every test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include "brenk_common/widgets/enter_activates_buttons.h"

#include "tests/support/deferred_deletes.h"
#include "tests/support/instant_animations.h"
#include "tests/support/test_cost_log.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleMock(&argc, argv);
  testsupport::installTestCostLog(argv[0]);
  QApplication app(argc, argv);
  testsupport::switchOffAnimations();
  // The keys of buttons as the program's windows set them up, whatever test comes first.
  brenk::installEnterActivatesButtons();
  testsupport::deleteDeferredObjectsAfterEachTest();
  return RUN_ALL_TESTS();
}
