#include "kestrova/widgets/layouts/weighted_splitter.h"

#include <gtest/gtest.h>

#include <numeric>

using kestrova::SplitArea;
using kestrova::WeightedSplitter;

// Three panes sized by shares: a pane below its least width takes what it lacks from the others
// in proportion to what they have above their own, and least widths give way to least shares
// where there is too little room for both.
TEST(WeightedSplitter, PanesKeepTheirLeastWidthsAsFarAsTheRoomAllows) {
  const QList<SplitArea> areas{{0.15, 0.10, 240}, {0.55, 0.25, 320}, {0.30, 0.20, 300}};
  struct Case {
    int available;
    QList<int> sizes;
    QList<int> least;
    QList<int> kept;
  };
  const Case cases[] = {
      // Wide: the shares hold.
      {1908, {286, 1049, 573}, {240, 477, 382}, {286, 1049, 573}},
      // The navigator's share is below its least width: the viewer gives most of it.
      {1012, {152, 557, 303}, {240, 320, 300}, {240, 471, 301}},
      // A little too narrow for all three least widths: each gives up a pixel of it.
      {858, {129, 472, 257}, {239, 319, 299}, {239, 320, 299}},
      // Too narrow for the least widths: each gets its least share and part of what it lacks.
      {600, {90, 330, 180}, {151, 236, 211}, {151, 238, 211}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeightedSplitter::leastWidths(areas, c.available), c.least) << c.available;
    const QList<int> kept = WeightedSplitter::keepingMinimums(c.sizes, areas, c.available);
    EXPECT_EQ(kept, c.kept) << c.available;
    EXPECT_EQ(std::accumulate(kept.begin(), kept.end(), 0), c.available) << c.available;
  }
}
