#include "brenk_common/widgets/popup_placement.h"

#include <gtest/gtest.h>

using brenk::placePopup;
using brenk::PopupAlign;

TEST(PopupPlacement, StaysInsideTheWindowAndTheScreen) {
  const QRect screen(0, 0, 1600, 1000);
  const QRect window(0, 0, 1280, 800);
  struct Case {
    const char* what;
    QRect anchor;
    QSize popup;
    PopupAlign align;
    QPoint expected;
  };
  const Case cases[] = {
      {"room on the right: left edges lined up", {100, 10, 32, 32}, {200, 120}, PopupAlign::start, {100, 42}},
      // The avatar at the window's right edge: the menu opens leftwards, inside the window.
      {"past the window's right edge: right edges lined up", {1230, 10, 32, 32}, {200, 120}, PopupAlign::start, {1062, 42}},
      {"right edges asked for", {600, 10, 40, 40}, {300, 200}, PopupAlign::end, {340, 50}},
      {"no room below: above the anchor", {100, 950, 40, 30}, {200, 300}, PopupAlign::start, {100, 650}},
      {"wider than the room on the left: kept on the screen", {20, 10, 32, 32}, {300, 100}, PopupAlign::end, {0, 42}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placePopup(c.anchor, c.popup, window, screen, 0, c.align), c.expected) << c.what;
  }
  // A window partly off the screen: the screen's edge counts.
  EXPECT_EQ(placePopup({1500, 10, 32, 32}, {200, 100}, QRect(400, 0, 1280, 800), screen), QPoint(1332, 42));
  EXPECT_EQ(placePopup({100, 10, 32, 32}, {200, 100}, window, screen, 4), QPoint(100, 46)) << "the gap";
}
