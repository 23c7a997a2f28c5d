/*
 * Covers how a main window picks its place and finds it again after a restart. Pure functions are
 * tested first with tables of rectangles: the first-start geometry, the choice between a saved
 * placement and that default, and the stored text form. The last test joins them through
 * WindowGeometryMemory, opening and closing real windows over one shared preferences store, so its
 * blocks depend on their order.
 */
#include "kestrova/core/window_placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "kestrova/core/window_geometry_memory.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

const QSize kMinimum(360, 480);

}  // namespace

TEST(WindowPlacement, TheFirstStartTakesMostOfTheScreenCentred) {
  // Nine tenths of 1920x1050 is 1728x945, which leaves margins of 96 and 52 (52.5 rounded down).
  // On the third screen the origin is added: 1920 + 68 = 1988 and 30 + 37 = 67.
  struct Case {
    QRect available;
    QRect expected;
  } cases[] = {
      {QRect(0, 0, 1920, 1050), QRect(96, 52, 1728, 945)},
      {QRect(0, 0, 1280, 800), QRect(64, 40, 1152, 720)},
      {QRect(1920, 30, 1366, 738), QRect(1988, 67, 1229, 664)},
      // A screen too small for nine tenths above the minimum: the minimum, still inside it.
      {QRect(0, 0, 380, 500), QRect(10, 10, 360, 480)},
  };
  for (const Case& c : cases) {
    const QRect got = firstWindowGeometry(c.available, kMinimum);
    EXPECT_EQ(got, c.expected) << c.available.width() << "x" << c.available.height();
    EXPECT_TRUE(c.available.contains(got));
  }
}

TEST(WindowPlacement, ASavedPlacementIsKeptWhileItFitsAScreen) {
  const QList<QRect> screens{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 800)};
  const QRect primary = screens.first();
  const QRect first = firstWindowGeometry(primary, kMinimum);
  // A saved rectangle has to lie within one screen and reach the minimum size. The screens end at
  // x = 3200, so 3300 is on neither; 1500 + 1000 = 2500 crosses the edge at 1920. A rejected
  // placement loses its maximised flag as well, as the 1600 wide one shows.
  struct Case {
    const char* what;
    WindowPlacement saved;
    WindowPlacement expected;
  } cases[] = {
      {"on the first screen", {QRect(100, 80, 1400, 900), false}, {QRect(100, 80, 1400, 900), false}},
      {"on the second screen, maximised", {QRect(2000, 40, 1000, 700), true}, {QRect(2000, 40, 1000, 700), true}},
      {"on a screen that is gone", {QRect(3300, 40, 1000, 700), false}, {first, false}},
      {"across two screens", {QRect(1500, 40, 1000, 700), false}, {first, false}},
      {"larger than its screen now", {QRect(1920, 0, 1600, 900), true}, {first, false}},
      {"below the minimum", {QRect(100, 100, 200, 300), false}, {first, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseWindowPlacement(c.saved, screens, primary, kMinimum), c.expected) << c.what;
  }
  EXPECT_EQ(chooseWindowPlacement(std::nullopt, screens, primary, kMinimum), (WindowPlacement{first, false}));
}

TEST(WindowPlacement, TheStoredTextReadsBackAndAnythingElseIsNone) {
  // The negative x must survive the round trip.
  const WindowPlacement placement{QRect(-8, 12, 1500, 940), true};
  EXPECT_EQ(placementFromText(placementToText(placement)), placement);
  // A missing field or a number given as a string rejects the whole text rather than yielding a
  // partly filled rectangle.
  for (const char* text : {"", "[]", "{\"x\":1,\"y\":2,\"width\":3}", "{\"x\":\"1\",\"y\":2,\"width\":3,\"height\":4}",
                           "not json"}) {
    EXPECT_EQ(placementFromText(QString::fromLatin1(text)), std::nullopt) << text;
  }
}

// The program's window as the user left it, after the program is closed and started again.
TEST(WindowPlacement, TheWindowOpensWhereItWasLeftAfterARestart) {
  // The store is the one thing the windows below share, and so plays the part of the disk between
  // two starts.
  auto store = std::make_shared<brenk::MemoryPreferencesStore>();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // 400x490 is above the minimum and differs from the first-start geometry, so a restored window
  // can be told from a default one.
  const QRect moved(available.x() + 20, available.y() + 30, kMinimum.width() + 40, kMinimum.height() + 10);
  {
    QMainWindow window;
    window.setMinimumSize(kMinimum);
    auto* memory = new WindowGeometryMemory(&window, store, QStringLiteral("mainWindowGeometry"));
    memory->placeAndShow();
    EXPECT_EQ(window.geometry(), firstWindowGeometry(available, kMinimum));
    window.setGeometry(moved);
    // The platform may apply a new geometry later, so closing has to wait for it.
    ASSERT_TRUE(waitUntil([&] { return window.geometry() == moved; }));
    window.close();
    EXPECT_EQ(memory->stored(), (WindowPlacement{moved, false}));
  }
  {
    QMainWindow window;
    window.setMinimumSize(kMinimum);
    (new WindowGeometryMemory(&window, store, QStringLiteral("mainWindowGeometry")))->placeAndShow();
    EXPECT_EQ(window.geometry(), moved);
    EXPECT_FALSE(window.isMaximized());
    window.showMaximized();
    ASSERT_TRUE(waitUntil([&] { return window.isMaximized(); }));
    window.close();
  }
  QMainWindow window;
  window.setMinimumSize(kMinimum);
  auto* memory = new WindowGeometryMemory(&window, store, QStringLiteral("mainWindowGeometry"));
  // The maximised window was saved with its normal rectangle, not the screen-filling one, so it
  // can still be restored to its former size.
  EXPECT_EQ(memory->stored(), (WindowPlacement{moved, true}));
  memory->placeAndShow();
  EXPECT_TRUE(window.isMaximized());
  EXPECT_EQ(window.normalGeometry(), moved);
  // The module's own window keeps a placement of its own.
  QMainWindow other;
  // Placements are stored under the key given, so this unused key reads as none.
  EXPECT_EQ(WindowGeometryMemory(&other, store, QStringLiteral("vortaWindowGeometry")).stored(), std::nullopt);
}
