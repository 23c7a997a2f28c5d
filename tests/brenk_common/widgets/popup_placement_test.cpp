/*
 * Checks where popups and dialogs land relative to a window and the screen. The first two tests
 * feed plain rectangles and sizes to the placement functions and compare results from a table, so
 * they show no widget. The last one calls installDialogPlacement and then shows real dialogs,
 * which checks the same centring and margin rule through Qt's own show path.
 */
#include "brenk_common/widgets/popup_placement.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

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
  // With no gap the top is the anchor's top plus its height, 10 + 32 = 42. At the window's right
  // edge 1230 + 200 passes 1280, so the left becomes 1230 + 32 - 200 = 1062. Below the anchor at
  // 950, 980 + 300 passes the screen's 1000, so the top becomes 950 - 300 = 650. In the last row
  // 20 + 32 - 300 is negative and is held at 0.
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

TEST(DialogPlacement, CentredOnItsWindowNoLargerThanItAndInsideTheScreen) {
  const QRect screen(0, 0, 1600, 1000);
  const QRect window(0, 0, 1280, 800);
  struct Case {
    const char* what;
    QSize dialog;
    QSize minimum;
    QRect window;
    QRect expected;
  };
  // The margin is 24 a side, so a window 800 high leaves 800 - 48 = 752. A minimum of 780 wins
  // over that and is centred at (800 - 780) / 2 = 10. Near the screen's edge the centred left
  // would be 1300, and 1300 + 600 passes 1600, so it is pulled back to 1000. A dialog matching the
  // window in both directions skips the margins, while one matching only its height is shortened.
  const Case cases[] = {
      {"smaller than the window: centred", {600, 400}, {200, 200}, window, {340, 200, 600, 400}},
      {"taller than the window less its margins: shortened", {600, 800}, {300, 300}, window, {340, 24, 600, 752}},
      {"a minimum above the room: the minimum, centred", {600, 800}, {300, 780}, window, {340, 10, 600, 780}},
      {"a window near the screen's edge: inside the screen", {600, 400}, {200, 200}, {1200, 0, 800, 600},
       {1000, 100, 600, 400}},
      {"as large as the window: covers it", {1280, 800}, {300, 300}, window, window},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brenk::placeDialog(c.dialog, c.minimum, c.window, screen, 24), c.expected) << c.what;
  }
}

TEST(DialogPlacement, ADialogOpensCentredOnItsWindowUnlessItsCodePlacedIt) {
  brenk::installDialogPlacement();
  QWidget window;
  window.setGeometry(20, 20, 700, 560);
  window.show();
  QDialog tall(&window);
  tall.setMinimumSize(200, 200);
  tall.resize(600, 720);
  tall.show();
  // No larger than the window less 24 px a side, its middle on the window's (the frames the
  // platform adds may move it by their width).
  EXPECT_EQ(tall.size(), QSize(600, 512));
  // Only the height is cut, 560 - 48 = 512, since 600 fits within 700 - 48 = 652.
  const QPoint offset = tall.geometry().center() - window.geometry().center();
  EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
  tall.hide();
  QDialog placed(&window);
  placed.resize(200, 200);
  // Centring would put this dialog near (270, 200), so finding it at (30, 30) shows that the
  // explicit move was respected.
  placed.move(30, 30);
  placed.show();
  EXPECT_EQ(placed.pos(), QPoint(30, 30));
}
