/*
 * Checks a callback that waits for a widget's first paint, with a latest time as the fallback for
 * a widget that is not painted. The tests compare the number of calls with the widget's paint
 * counter while they turn the event loop.
 */
#include "brenk_common/widgets/after_paint.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "tests/support/paint_counting_widget.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::waitUntil;

using testsupport::PaintCountingWidget;

TEST(AfterFirstPaint, TheCallComesOnceAfterTheWindowHasPainted) {
  PaintCountingWidget window;
  window.resize(300, 200);
  int calls = 0;
  int paintsAtCall = -1;
  callAfterFirstPaint(&window, [&] {
    // The paint count is copied inside the call, since reading it afterwards could include later
    // paints and hide a call that came too early.
    ++calls;
    paintsAtCall = window.paints;
  });
  testsupport::nextTurn();
  EXPECT_EQ(calls, 0) << "nothing painted yet";
  window.show();
  ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
  EXPECT_GE(paintsAtCall, 1);
  window.update();
  ASSERT_TRUE(waitUntil([&] { return window.paints > paintsAtCall; }));
  testsupport::nextTurn();
  EXPECT_EQ(calls, 1);
}

TEST(AfterFirstPaint, AWindowThatNeverPaintsGetsTheCallAfterTheLatestTimeAndAGoneOneNever) {
  PaintCountingWidget hidden;
  int calls = 0;
  callAfterFirstPaint(&hidden, [&] { ++calls; }, std::chrono::milliseconds(30));
  ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
  EXPECT_EQ(hidden.paints, 0);

  auto gone = std::make_unique<PaintCountingWidget>();
  bool called = false;
  callAfterFirstPaint(gone.get(), [&] { called = true; }, std::chrono::milliseconds(10));
  gone.reset();
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(called);
}
