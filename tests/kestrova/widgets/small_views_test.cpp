/*
 * Checks the look and geometry of small display widgets: the label and colour of a status badge,
 * the inset of a card's child, and the thickness and colour of a divider. Expected colours are
 * read from the current theme and not written out, so the checks hold for whichever theme is
 * active.
 */
#include "kestrova/widgets/small_views.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_manager.h"
#include <cmath>
#include "kestrova/widgets/layouts/content_layout.h"

using namespace kestrova;
using S = brenk::ProcessingStatus;

TEST(StatusBadge, LabelsAndColoursByStatus) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::AppSemanticColors c = brenk::semanticColors(theme);
  struct Case {
    S status;
    const char* label;
    QColor color;
  } cases[] = {{S::approved, "Approved", c.statusInactive},   {S::underReview, "Under Review", c.statusInactive},
               {S::cancelled, "Cancelled", c.statusInactive}, {S::todayActive, "Today", c.statusPending},
               {S::inPreProcessing, "Pre-Processing", c.statusPending}, {S::errored, "Error", c.statusFailed},
               {S::preprocessed, "Pre-Processed", c.statusDone},  {S::backlog, "Backlog", c.statusNew},
               {S::itemExisted, "Existed", c.statusInactive}};
  for (const Case& k : cases) {
    const StatusBadgeStyle style = statusBadgeStyle(k.status, theme);
    EXPECT_EQ(style.label, QString::fromLatin1(k.label));
    EXPECT_EQ(style.color, k.color) << k.label;
  }
  StatusBadge badge(S::underReview);
  EXPECT_EQ(badge.sizeHint().height(), 24);
}

TEST(ContentCards, InsetsOfTheChild) {
  auto* bare = new QWidget;
  ContentCard card(bare);
  card.resize(300, 200);
  card.show();
  // The child gets its geometry from the layout, which has settled only once the pending events
  // are handled.
  QApplication::processEvents();
  EXPECT_EQ(bare->geometry().topLeft(), QPoint(0, 0)) << "no inset: the child touches the card's edges";
  EXPECT_EQ(bare->width(), 300);

  auto* padded = new QWidget;
  PaddedContentCard paddedCard(padded);
  paddedCard.resize(300, 200);
  paddedCard.show();
  QApplication::processEvents();
  // The card keeps room for its shadow outside the box; inside the box the child is inset by 24.
  const int room = static_cast<int>(std::ceil(brenk::shadowExtent(paddedCard.decoration())));
  EXPECT_EQ(padded->geometry().topLeft(), QPoint(24 + room, 24 + room));
}

TEST(ResizableDivider, ThicknessAndColourByState) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  ResizableDivider* idle = buildResizableDivider(Qt::Vertical, false, false);
  ResizableDivider* hovered = buildResizableDivider(Qt::Vertical, false, true);
  // Hovered and dragged at once: the colour for dragging wins.
  ResizableDivider* dragged = buildResizableDivider(Qt::Vertical, true, true);
  EXPECT_EQ(idle->thickness(), 1);
  EXPECT_EQ(idle->barColor(), theme.dividerColor);
  EXPECT_EQ(hovered->thickness(), 4);
  // QColor stores alpha in whole steps, so 0.5 comes back only approximately.
  EXPECT_NEAR(hovered->barColor().alphaF(), 0.5, 0.01);
  EXPECT_EQ(dragged->barColor(), theme.colorScheme.primary);
  // The dividers are built without a parent, so nothing else would delete them.
  delete idle;
  delete hovered;
  delete dragged;
}
