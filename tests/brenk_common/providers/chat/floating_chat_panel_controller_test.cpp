#include <gtest/gtest.h>

#include <functional>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"

using namespace brenk;

namespace {

void expectPoint(const QPointF& actual, const QPointF& expected, const char* what) {
  EXPECT_DOUBLE_EQ(actual.x(), expected.x()) << what;
  EXPECT_DOUBLE_EQ(actual.y(), expected.y()) << what;
}

TEST(FloatingChatPanelGeometry, AFreshStateIsUnplaced) {
  const FloatingChatPanelState s;
  EXPECT_TRUE(s.needsPositionInit());
  EXPECT_EQ(s.size, QSizeF(500, 650));
  EXPECT_EQ(s.dockedWidth, 420);
  EXPECT_TRUE(s.selectedLineItemUidsBySessionKey.isEmpty());
  EXPECT_TRUE(s.dismissedContextKeysBySessionKey.isEmpty());
  EXPECT_TRUE(s.selectedLineItemUidsFor(QStringLiteral("k")).isEmpty());
  EXPECT_FALSE(s.isContextDismissed(QStringLiteral("k"), QStringLiteral("c")));
}

TEST(FloatingChatPanelGeometry, FirstPlacementDocksOnWideAreas) {
  struct Case {
    QSizeF area;
    QPointF position;
    bool docked;
    double dockedWidth;
  };
  const Case cases[] = {
      {{1599, 900}, {1075, 226}, false, 420},
      {{1600, 900}, {1076, 226}, true, 400},
      {{1920, 1080}, {1396, 406}, true, 537.6},
      {{3000, 1200}, {2476, 526}, true, 800},
  };
  for (const Case& c : cases) {
    FloatingChatPanelController controller;
    controller.initializeDefaultPosition(c.area);
    expectPoint(controller.state().position, c.position, "position");
    EXPECT_EQ(controller.state().isDocked, c.docked) << c.area.width();
    EXPECT_DOUBLE_EQ(controller.state().dockedWidth, c.dockedWidth) << c.area.width();
    // Placed once: a second call changes nothing.
    controller.initializeDefaultPosition(QSizeF(800, 600));
    expectPoint(controller.state().position, c.position, "second placement");
  }
  FloatingChatPanelController unplaced;
  unplaced.initializeDefaultPosition(QSizeF(0, 900));
  EXPECT_TRUE(unplaced.state().needsPositionInit());
  unplaced.reAnchorBottomRight(QSizeF(1000, 900), false);  // before the first placement: nothing
  EXPECT_TRUE(unplaced.state().needsPositionInit());
}

TEST(FloatingChatPanelGeometry, TheFirstPlacementKeepsTheHeightLimitOfShortWindows) {
  struct Case {
    QSizeF area;
    double height;
    QPointF position;
  };
  const Case cases[] = {
      {{1024, 700}, 560, {500, 116}},   // 80 % of the height: the header stays uncovered
      {{1280, 800}, 640, {756, 136}},
      {{1280, 900}, 650, {756, 226}},   // room for the whole default height
      {{800, 300}, 300, {276, -24}},    // never below the smallest height
  };
  for (const Case& c : cases) {
    FloatingChatPanelController controller;
    controller.initializeDefaultPosition(c.area);
    EXPECT_DOUBLE_EQ(controller.state().size.height(), c.height) << c.area.height();
    EXPECT_DOUBLE_EQ(controller.state().size.width(), 500) << c.area.height();
    expectPoint(controller.state().position, c.position, "position");
  }
}

TEST(FloatingChatPanelGeometry, MinimiseAndExpand) {
  FloatingChatPanelController controller;
  controller.initializeDefaultPosition(QSizeF(1280, 900));
  int changes = 0;
  QObject::connect(&controller, &ControllerObject::stateChanged, [&] { ++changes; });
  controller.setMinimized(true, QSizeF(1280, 800));
  expectPoint(controller.state().position, {1200, 720}, "icon");
  controller.setMinimized(true, QSizeF(1280, 800));
  EXPECT_EQ(changes, 1);  // already minimised
  controller.expandFromMinimized(QSizeF(1280, 800));
  expectPoint(controller.state().position, {756, 126}, "expanded");
  EXPECT_FALSE(controller.state().isMinimized);

  // Without an available size the icon takes the panel's bottom-right corner.
  controller.setMinimized(true);
  expectPoint(controller.state().position, {756 + 500 - 56, 126 + 650 - 56}, "corner");
  controller.expandFromMinimized(QSizeF());
  EXPECT_FALSE(controller.state().isMinimized);
  expectPoint(controller.state().position, {1200, 720}, "expanded in place");
}

TEST(FloatingChatPanelGeometry, ResizeAndMoveKeepThePanelReachable) {
  struct Case {
    QSizeF requested;
    QPointF at;
    QSizeF size;
    QPointF position;
  };
  const QSizeF window(1000, 1000);
  const Case cases[] = {
      {{900, 200}, {10, 10}, {800, 300}, {10, 10}},
      {{450, 900}, {-600, -10}, {450, 800}, {-400, 0}},
      {{500, 500}, {2000, 2000}, {500, 500}, {950, 950}},
  };
  for (const Case& c : cases) {
    FloatingChatPanelController controller;
    controller.updateSize(c.requested, c.at, window);
    EXPECT_EQ(controller.state().size, c.size) << c.requested.width();
    expectPoint(controller.state().position, c.position, "resized");
  }
  FloatingChatPanelController controller;
  controller.updatePosition(QPointF(5000, 5000), window);
  expectPoint(controller.state().position, {950, 950}, "moved right");
  controller.updatePosition(QPointF(-5000, -5), window);
  expectPoint(controller.state().position, {-450, 0}, "moved left");
  // A window too small for the limits keeps the lower limits instead of failing.
  controller.updateSize(QSizeF(100, 100), QPointF(-10, -10), QSizeF(40, 40));
  EXPECT_EQ(controller.state().size, QSizeF(400, 300));
  expectPoint(controller.state().position, {-10, 0}, "tiny window");
}

TEST(FloatingChatPanelGeometry, DockingAndTheDockedWidth) {
  FloatingChatPanelController controller;
  controller.updateDockedWidth(200, 1000);
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 300);
  controller.updateDockedWidth(-500, 1000);
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 700);
  controller.updateDockedWidth(-100, 200);  // the upper limit is never below 300
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 300);

  controller.initializeDefaultPosition(QSizeF(1200, 900));  // tall enough for the default height
  controller.setMinimized(true, QSizeF(1200, 800));
  controller.toggleDocked();
  EXPECT_TRUE(controller.state().isDocked);
  EXPECT_FALSE(controller.state().isMinimized);
  controller.updateDockedWidth(-100, 1700);
  controller.reAnchorBottomRight(QSizeF(1700, 900), false);  // a dragged width gives way to the default
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 425);
  expectPoint(controller.state().position, {1700 - 500 - 24, 900 - 650 - 24}, "re-anchored");
  controller.toggleDocked();
  EXPECT_FALSE(controller.state().isDocked);
  EXPECT_FALSE(controller.state().isMinimized);
  controller.reAnchorBottomRight(QSizeF(1000, 700), true);
  expectPoint(controller.state().position, {1000 - 56 - 24, 700 - 56 - 24}, "icon re-anchored");
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 425);  // undocked: kept
}

TEST(FloatingChatPanelGeometry, DockingFollowsTheAvailableWidthBothWays) {
  // Docked on a wide area: narrower than the docking width it becomes the round icon at the
  // bottom right, wide again it docks again with the default width of the new width.
  FloatingChatPanelController controller;
  controller.initializeDefaultPosition(QSizeF(1920, 1000));
  ASSERT_TRUE(controller.state().isDocked);
  controller.reAnchorBottomRight(QSizeF(1024, 644), false);
  EXPECT_FALSE(controller.state().isDocked);
  EXPECT_TRUE(controller.state().isMinimized);
  expectPoint(controller.state().position, {1024 - 56 - 24, 644 - 56 - 24}, "icon");
  controller.reAnchorBottomRight(QSizeF(1280, 744), true);
  EXPECT_TRUE(controller.state().isMinimized) << "still too narrow";
  controller.reAnchorBottomRight(QSizeF(1700, 900), true);
  EXPECT_TRUE(controller.state().isDocked);
  EXPECT_FALSE(controller.state().isMinimized);
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 425);

  // The floating panel of a first start below the docking width docks once the room is there.
  FloatingChatPanelController narrowStart;
  narrowStart.initializeDefaultPosition(QSizeF(1280, 744));
  ASSERT_FALSE(narrowStart.state().isDocked);
  narrowStart.reAnchorBottomRight(QSizeF(1920, 1000), false);
  EXPECT_TRUE(narrowStart.state().isDocked);

  // What the user chose stands: undocked by hand or minimised it does not dock again.
  controller.toggleDocked();
  controller.reAnchorBottomRight(QSizeF(1024, 644), false);
  controller.reAnchorBottomRight(QSizeF(1920, 1000), false);
  EXPECT_FALSE(controller.state().isDocked);
  EXPECT_FALSE(controller.state().isMinimized);
  narrowStart.reAnchorBottomRight(QSizeF(1280, 744), false);
  narrowStart.expandFromMinimized(QSizeF(1280, 744));
  narrowStart.setMinimized(true, QSizeF(1280, 744));
  narrowStart.reAnchorBottomRight(QSizeF(1920, 1000), true);
  EXPECT_FALSE(narrowStart.state().isDocked);
  EXPECT_TRUE(narrowStart.state().isMinimized);

  // Docked by hand on a narrow area it stays docked until the width changes, not for a new
  // height or another view of the panel at the same width.
  FloatingChatPanelController byHand;
  byHand.initializeDefaultPosition(QSizeF(1280, 900));
  byHand.toggleDocked();
  byHand.reAnchorBottomRight(QSizeF(1280, 700), false);
  EXPECT_TRUE(byHand.state().isDocked);
  byHand.reAnchorBottomRight(QSizeF(1024, 700), false);
  EXPECT_FALSE(byHand.state().isDocked);
}

// Views of the panel in areas narrower than their window: a new width of the window or of the
// view's own area decides the docking again, another view's area in a window of the same width
// does not.
TEST(FloatingChatPanelGeometry, OnlyANewWidthOfTheWindowOrOfTheViewsOwnAreaDecidesTheDocking) {
  FloatingChatPanelController controller;
  controller.initializeDefaultPosition(QSizeF(1700, 900), 1700);
  ASSERT_TRUE(controller.state().isDocked);
  controller.reAnchorBottomRight(QSizeF(1400, 836), false, {0, 1700});  // a new view, same window
  EXPECT_TRUE(controller.state().isDocked);
  EXPECT_DOUBLE_EQ(controller.state().dockedWidth, 420);
  controller.reAnchorBottomRight(QSizeF(1700, 900), false, {1700, 1700});  // the first view again
  controller.reAnchorBottomRight(QSizeF(1400, 836), false, {1400, 1700});  // the page's view again
  EXPECT_TRUE(controller.state().isDocked);
  controller.reAnchorBottomRight(QSizeF(1400, 800), false, {1400, 1700});  // a new height only
  EXPECT_TRUE(controller.state().isDocked);
  controller.reAnchorBottomRight(QSizeF(1300, 800), false, {1400, 1700});  // its own area narrowed
  EXPECT_FALSE(controller.state().isDocked);
  EXPECT_TRUE(controller.state().isMinimized);

  // A new view after the window grew decides by its own area's width.
  FloatingChatPanelController grown;
  grown.initializeDefaultPosition(QSizeF(1280, 800), 1280);
  ASSERT_FALSE(grown.state().isDocked);
  grown.reAnchorBottomRight(QSizeF(1920, 1016), false, {0, 1920});
  EXPECT_TRUE(grown.state().isDocked);
  FloatingChatPanelController grownNarrowView;
  grownNarrowView.initializeDefaultPosition(QSizeF(1280, 800), 1280);
  grownNarrowView.reAnchorBottomRight(QSizeF(1500, 1016), false, {0, 1920});
  EXPECT_FALSE(grownNarrowView.state().isDocked);
}

TEST(FloatingChatPanelGeometry, AReAnchoredPanelKeepsItsHeaderInAShortArea) {
  FloatingChatPanelController controller;
  controller.initializeDefaultPosition(QSizeF(1280, 900));
  ASSERT_EQ(controller.state().size, QSizeF(500, 650));
  controller.reAnchorBottomRight(QSizeF(1024, 644), false);
  EXPECT_EQ(controller.state().size, QSizeF(500, 644 * 0.8));
  EXPECT_GE(controller.state().position.y(), 0);
}

// A short area shrinks the shown panel only while it lasts: the next taller area shows the size
// the panel was given, whether the default, the user's resize or a first placement's.
TEST(FloatingChatPanelGeometry, APanelPlacedThroughABrieflySmallAreaGetsItsSizeBack) {
  struct Case {
    const char* given;
    std::function<void(FloatingChatPanelController&)> place;
    QSizeF size;
  };
  const Case cases[] = {
      {"the default", [](auto& c) { c.initializeDefaultPosition(QSizeF(1280, 1000)); }, {500, 650}},
      {"a resize",
       [](auto& c) {
         c.initializeDefaultPosition(QSizeF(1280, 1000));
         c.updateSize(QSizeF(600, 720), QPointF(100, 100), QSizeF(1280, 1000));
       },
       {600, 720}},
      {"a first placement in a small area", [](auto& c) { c.initializeDefaultPosition(QSizeF(640, 320)); }, {500, 650}},
  };
  for (const Case& c : cases) {
    FloatingChatPanelController controller;
    c.place(controller);
    controller.reAnchorBottomRight(QSizeF(1199, 320), false);
    EXPECT_EQ(controller.state().size, QSizeF(c.size.width(), 300)) << c.given << ": the smallest height";
    controller.reAnchorBottomRight(QSizeF(1200, 1000), false);
    EXPECT_EQ(controller.state().size, c.size) << c.given;
    expectPoint(controller.state().position, {1200 - c.size.width() - 24, 1000 - c.size.height() - 24}, c.given);
  }
}

TEST(FloatingChatPanelGeometry, SelectionsAndDismissedChipsPerSession) {
  FloatingChatPanelController controller;
  QStringList mine{QStringLiteral("li-1"), QStringLiteral("li-2")};
  controller.setSelectedLineItemUidsForChat(QStringLiteral("a-1"), mine);
  mine.append(QStringLiteral("li-3"));
  EXPECT_EQ(controller.state().selectedLineItemUidsFor(QStringLiteral("a-1")), (QStringList{"li-1", "li-2"}));
  controller.setSelectedLineItemUidsForChat(QStringLiteral("a-1"), {});
  EXPECT_TRUE(controller.state().selectedLineItemUidsFor(QStringLiteral("a-1")).isEmpty());
  EXPECT_TRUE(controller.state().selectedLineItemUidsBySessionKey.contains(QStringLiteral("a-1")));

  int changes = 0;
  QObject::connect(&controller, &ControllerObject::stateChanged, [&] { ++changes; });
  controller.dismissChatContext(QStringLiteral("a-1"), QStringLiteral("image"));
  controller.dismissChatContext(QStringLiteral("a-1"), QStringLiteral("image"));
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(controller.state().isContextDismissed(QStringLiteral("a-1"), QStringLiteral("image")));
  EXPECT_FALSE(controller.state().isContextDismissed(QStringLiteral("a-2"), QStringLiteral("image")));
}

}  // namespace
