#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "brenk_common/widgets/flow_layout.h"

namespace {

using brenk::FlowLayout;

// Six 60-wide boxes (the third one taller) 12 apart, runs 4 apart, in a host of the given width.
struct Row {
  QWidget host;
  std::vector<QWidget*> boxes;
  explicit Row(int width) {
    auto* flow = new FlowLayout(12, 4, &host);
    for (int i = 0; i < 6; ++i) {
      auto* box = new QWidget(&host);
      box->setFixedSize(60, i == 2 ? 80 : 60);
      flow->addWidget(box);
      boxes.push_back(box);
    }
    host.resize(width, flow->heightForWidth(width));
    host.show();
    QApplication::processEvents();
  }
};

TEST(FlowLayout, ItemsWrapOntoNewRunsSharingTheRunsBottom) {
  struct Case {
    int width;
    int perRun;  // boxes in the first run
    int height;  // of the whole flow
  };
  // 4 boxes need 276 px, 3 need 204 px, all 6 need 420 px.
  for (const Case c : {Case{420, 6, 80}, Case{300, 4, 80 + 4 + 60}, Case{276, 4, 144}, Case{275, 3, 80 + 4 + 60},
                       Case{60, 1, 60 + 4 + 60 + 4 + 80 + 4 + 60 + 4 + 60 + 4 + 60}}) {
    Row row(c.width);
    auto* flow = static_cast<FlowLayout*>(row.host.layout());
    EXPECT_EQ(flow->heightForWidth(c.width), c.height) << c.width;
    for (int i = 0; i < 6; ++i) {
      const QRect g = row.boxes[i]->geometry();
      const int column = i % c.perRun;
      EXPECT_EQ(g.x(), column * 72) << c.width << " box " << i;
      EXPECT_LE(g.right(), c.width - 1) << c.width << " box " << i;
    }
    // The first run's boxes end on one line (the tallest box's bottom).
    const int firstBottom = row.boxes[0]->geometry().bottom();
    for (int i = 1; i < c.perRun; ++i) EXPECT_EQ(row.boxes[i]->geometry().bottom(), firstBottom) << c.width;
    if (c.perRun < 6) {
      EXPECT_EQ(row.boxes[c.perRun]->geometry().x(), 0) << c.width;
      EXPECT_GT(row.boxes[c.perRun]->geometry().top(), firstBottom) << c.width;
    }
  }
}

// An item aligned to the vertical centre sits in its run's middle; the others keep the bottom.
TEST(FlowLayout, ACentredItemSitsInTheRunsMiddle) {
  Row row(420);
  auto* flow = static_cast<FlowLayout*>(row.host.layout());
  flow->setAlignment(row.boxes[1], Qt::AlignVCenter);
  flow->setGeometry(row.host.rect());
  EXPECT_EQ(row.boxes[1]->geometry().top(), 10);
  EXPECT_EQ(row.boxes[0]->geometry().top(), 20);
  EXPECT_EQ(row.boxes[2]->geometry().top(), 0);
}

TEST(FlowLayout, HiddenItemsTakeNoPlace) {
  Row row(420);
  row.boxes[1]->hide();
  QApplication::processEvents();
  EXPECT_EQ(row.boxes[2]->geometry().x(), 72);
  EXPECT_EQ(row.host.layout()->sizeHint().width(), 5 * 60 + 4 * 12);
}

TEST(FlowLayout, AFlowWiderThanItsHostIsGivenTheWidthAndWraps) {
  // One inner flow of three 60-wide boxes (204 px on one run) inside an outer flow 150 wide.
  QWidget host;
  auto* outer = new FlowLayout(8, 8, &host);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* inner = new QWidget(&host);
  auto* flow = new FlowLayout(12, 4, inner);
  flow->setContentsMargins(0, 0, 0, 0);
  std::vector<QWidget*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* box = new QWidget(inner);
    box->setFixedSize(60, 60);
    flow->addWidget(box);
    boxes.push_back(box);
  }
  outer->addWidget(inner);
  EXPECT_EQ(outer->heightForWidth(150), 60 + 4 + 60);
  host.resize(150, outer->heightForWidth(150));
  host.show();
  QApplication::processEvents();
  EXPECT_EQ(inner->geometry(), QRect(0, 0, 150, 124));
  EXPECT_EQ(boxes[1]->geometry().x(), 72);
  EXPECT_EQ(boxes[2]->geometry().topLeft(), QPoint(0, 64)) << "the third box wraps instead of being cut";
}

}  // namespace
