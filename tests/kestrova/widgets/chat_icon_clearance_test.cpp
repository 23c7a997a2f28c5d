#include "kestrova/widgets/layouts/chat_icon_clearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"

using kestrova::ChatIconClearance;

// The totals strip along the window's bottom keeps its figures clear of the assistant's round
// icon at the bottom right, and takes its room back when the icon goes.
TEST(ChatIconClearance, TheTotalsBarLeavesRoomForTheIconOnlyWhereTheyMeet) {
  QWidget window;
  window.resize(1280, 800);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  column->addStretch(1);
  auto* bar = new kestrova::lineitems::LineItemTotalBar(&window);
  kestrova::lineitems::LineItemTotals totals;
  totals.itemCount = 3;
  totals.totalCost = 531;
  totals.costBeforeMargin = 531;
  bar->setTotals(totals);
  column->addWidget(bar);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int ownRight = bar->contentsMargins().right();
  auto* grand = bar->findChild<QLabel*>(QStringLiteral("total_bar_total"));
  ASSERT_TRUE(grand);

  // The icon's place: 56 × 56, 24 from the window's right and bottom edges.
  const QRect icon(1280 - 24 - 56, 800 - 24 - 56, 56, 56);
  // The icon's place is process-wide: it goes with the test, whichever way the test ends.
  const auto iconGone = qScopeGuard([] { ChatIconClearance::instance().setIconRect(QRect()); });
  ChatIconClearance::instance().setIconRect(icon);
  QApplication::processEvents();
  const QRect grandInWindow(grand->mapTo(&window, QPoint(0, 0)), grand->size());
  EXPECT_FALSE(grandInWindow.intersects(icon)) << "the grand total is not under the icon";
  EXPECT_EQ(bar->contentsMargins().right(), 24 + 56 + 8);

  // Elsewhere (dragged to the top), or gone: no room is kept.
  ChatIconClearance::instance().setIconRect(QRect(600, 40, 56, 56));
  EXPECT_EQ(bar->contentsMargins().right(), ownRight);
  ChatIconClearance::instance().setIconRect(icon);
  ChatIconClearance::instance().setIconRect(QRect());
  EXPECT_EQ(bar->contentsMargins().right(), ownRight);
}
