/*
 * Checks how a window adapts to the presence of a compositing manager. A CompositingWatch polls a
 * check function and signals when its answer changes; setUpSeeThroughWindow gives a window a
 * translucent background when the answer is yes, and otherwise a mask cut to its shape, if it has
 * one. The window test replaces the check through a static setter, so the fixture puts back an
 * empty one after each test.
 */
#include "brenk_common/widgets/see_through_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>

#include "brenk_common/platform/display/compositing_watch.h"

using brenk::CompositingWatch;

namespace {

class SeeThroughWindowTest : public ::testing::Test {
 protected:
  // The check is static and would outlive the test that set it, feeding its fake answer to later
  // tests.
  void TearDown() override { CompositingWatch::setCheck({}); }
};

}  // namespace

TEST_F(SeeThroughWindowTest, TheWatchTellsWhenACompositingManagerComesAndGoes) {
  bool running = false;
  // The check reads the flag by reference, so the flag is declared first and outlives the watch.
  CompositingWatch watch([&running] { return running; }, std::chrono::milliseconds(20));
  QSignalSpy changes(&watch, &CompositingWatch::changed);
  EXPECT_FALSE(watch.composited());
  running = true;
  // Waiting runs the event loop, without which the 20 ms re-check could not fire; 2000 ms is only
  // the upper limit.
  ASSERT_TRUE(changes.wait(2000)) << "the periodic re-check sees the manager start";
  EXPECT_TRUE(watch.composited());
  // Taking the signal out also empties the spy, so the count after recheck covers new signals
  // alone.
  EXPECT_EQ(changes.takeFirst().at(0).toBool(), true);
  watch.recheck();
  EXPECT_EQ(changes.size(), 0) << "no change, no signal";
  // The offscreen platform blends like a compositor.
  EXPECT_TRUE(CompositingWatch::platformComposited());
}

TEST_F(SeeThroughWindowTest, TranslucentWithACompositorElseOpaqueAndCutToItsShape) {
  struct Case {
    bool composited;
    bool shaped;
    bool translucent;
    bool masked;
  } cases[] = {
      {true, true, true, false},
      {false, true, false, true},
      {false, false, false, false},
  };
  for (const Case& c : cases) {
    // The answer is copied into the check, which stays installed until TearDown, after the case
    // table has gone.
    CompositingWatch::setCheck([composited = c.composited] { return composited; });
    QWidget window(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    window.resize(200, 120);
    brenk::setUpSeeThroughWindow(
        &window, c.shaped ? brenk::roundedWindowShape(12, QMarginsF(8, 4, 8, 12)) : brenk::WindowShape());
    window.show();
    QApplication::processEvents();
    const std::string label = "composited " + std::to_string(c.composited) + ", shaped " + std::to_string(c.shaped);
    EXPECT_EQ(window.testAttribute(Qt::WA_TranslucentBackground), c.translucent) << label;
    EXPECT_EQ(!window.mask().isEmpty(), c.masked) << label;
    if (!c.masked) continue;
    // Inside the card, not in the shadow room nor in a rounded corner.
    EXPECT_TRUE(window.mask().contains(QPoint(100, 60))) << label;
    // The margins leave a card from x 8 to 192 and y 4 to 108. The point (2, 60) lies in the left
    // margin; (9, 5) is inside the card's rectangle but about 15.6 from the corner's centre at
    // (20, 16), beyond the radius of 12.
    EXPECT_FALSE(window.mask().contains(QPoint(2, 60))) << label;
    EXPECT_FALSE(window.mask().contains(QPoint(9, 5))) << label;
    // The mask follows the window's size.
    window.resize(300, 200);
    QApplication::processEvents();
    QApplication::processEvents();
    // At 300 wide the card ends at x 292. The point at 280 lies outside the old 200-wide window,
    // so a mask left from before the resize would fail here.
    EXPECT_TRUE(window.mask().contains(QPoint(280, 150))) << label;
    EXPECT_FALSE(window.mask().contains(QPoint(295, 150))) << label;
  }
}
