/*
 * Checks the stateless arithmetic behind resizing the floating chat panel with the pointer. A
 * point is first mapped to a grip, then the grip, the values at the start of the drag and the
 * whole drag offset give a new size and a new top-left position. Both results are meant to go
 * together into the controller's updateSize, which applies the limits that depend on the window.
 */
#include <gtest/gtest.h>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/floating_chat_panel_resize.h"

using namespace brenk;
using Handle = ChatPanelResizeHandle;

namespace {

TEST(FloatingChatPanelResize, HandleUnderThePointer) {
  struct Case {
    QPointF point;
    Handle handle;
  };
  const QSizeF card(500, 650);
  // Corners are tested by distance, up to and including 12: (8.4, 8.4) is about 11.9 away and
  // hits, (9, 9) is about 12.7 away and misses. Edges reach less than 12 inwards and start only
  // beyond the corner span, so (12, 2) falls between the two and gives none. A point outside the
  // card, such as x = -30, still counts for its edge.
  const Case cases[] = {
      {{5, 5}, Handle::topLeft},       {{0, 12}, Handle::topLeft},        {{8.4, 8.4}, Handle::topLeft},
      {{9, 9}, Handle::none},          {{495, 5}, Handle::topRight},      {{3, 645}, Handle::bottomLeft},
      {{495, 640}, Handle::bottomRight}, {{20, 5}, Handle::top},          {{250, 11.9}, Handle::top},
      {{250, 12}, Handle::none},       {{250, 645}, Handle::bottom},      {{5, 300}, Handle::left},
      {{495, 300}, Handle::right},     {{250, 325}, Handle::none},        {{12, 2}, Handle::none},
      {{13, 2}, Handle::top},          {{488, 2}, Handle::none},       {{490, 2}, Handle::topRight},      {{-30, 300}, Handle::left},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatingChatPanelResize::handleAt(c.point, card), c.handle) << c.point.x() << "," << c.point.y();
  }
}

TEST(FloatingChatPanelResize, SizeAndPositionPerHandle) {
  struct Case {
    Handle handle;
    QSizeF size;
    QPointF position;
  };
  // From 600 × 500 at (100, 100), dragged by (+20, +30).
  const QSizeF start(600, 500);
  const QPointF origin(100, 100);
  const QPointF delta(20, 30);
  // A grip on the left or top moves the origin by what it takes from the size, so the opposite
  // edge stays put: 120 + 580 is the same right edge as 100 + 600.
  const Case cases[] = {
      {Handle::topLeft, {580, 470}, {120, 130}},  {Handle::topRight, {620, 470}, {100, 130}},
      {Handle::bottomLeft, {580, 530}, {120, 100}}, {Handle::bottomRight, {620, 530}, {100, 100}},
      {Handle::top, {600, 470}, {100, 130}},      {Handle::bottom, {600, 530}, {100, 100}},
      {Handle::left, {580, 500}, {120, 100}},     {Handle::right, {620, 500}, {100, 100}},
      {Handle::none, {600, 500}, {100, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatingChatPanelResize::newSize(c.handle, start, delta), c.size) << static_cast<int>(c.handle);
    EXPECT_EQ(FloatingChatPanelResize::newPosition(c.handle, origin, delta), c.position) << static_cast<int>(c.handle);
  }
}

TEST(FloatingChatPanelResize, LimitsFromTheGripAndThePlacement) {
  // Growing past every limit: the placement caps it at 800 wide and 80 % of the window high.
  FloatingChatPanelController grow;
  grow.updatePosition({100, 100}, {1920, 1080});
  const QPointF big(1000, 1000);
  grow.updateSize(FloatingChatPanelResize::newSize(Handle::bottomRight, {500, 650}, big),
                  FloatingChatPanelResize::newPosition(Handle::bottomRight, {100, 100}, big), {1920, 1080});
  // The drag asks for 1500 × 1650; 80 % of 1080 is 864.
  EXPECT_EQ(grow.state().size, QSizeF(800, 864));
  EXPECT_EQ(grow.state().position, QPointF(100, 100));

  // Shrinking from the top-left stops at 400 × 300 while the corner follows the whole drag.
  const QPointF shrink(300, 300);
  // The width would be 500 - 300 = 200 and is raised to 400, while 650 - 300 = 350 is still above
  // the smallest height.
  EXPECT_EQ(FloatingChatPanelResize::newSize(Handle::topLeft, {500, 650}, shrink), QSizeF(400, 350));
  EXPECT_EQ(FloatingChatPanelResize::newPosition(Handle::topLeft, {100, 100}, shrink), QPointF(400, 400));
  EXPECT_EQ(FloatingChatPanelResize::newSize(Handle::left, {500, 650}, {200, 0}), QSizeF(400, 650));
  EXPECT_EQ(FloatingChatPanelResize::newSize(Handle::top, {500, 650}, {0, 500}), QSizeF(500, 300));
}

}  // namespace
