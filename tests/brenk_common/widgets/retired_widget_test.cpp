#include "brenk_common/widgets/retired_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <optional>

#include "brenk_common/api/exchanges_in_flight.h"
#include "tests/support/paint_counting_widget.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::PaintCountingWidget;
using testsupport::waitUntil;

namespace {

// A shown window with a marker in its corner and a page over the rest of it. The marker tells when
// a frame asked for after the page went has been painted; the window's painted areas tell what
// that frame and those before it repainted.
struct PagedWindow {
  PaintCountingWidget window;
  PaintCountingWidget* marker = new PaintCountingWidget(&window);
  QPointer<PaintCountingWidget> page = new PaintCountingWidget(&window);
  QRect pageArea{20, 20, 360, 260};

  PagedWindow() {
    window.resize(400, 300);
    marker->setGeometry(0, 0, 10, 10);
    page->setGeometry(pageArea);
    window.show();
  }
  bool shown() { return waitUntil([&] { return window.paints > 0 && marker->paints > 0 && page->paints > 0; }); }
  // Waits for a frame that repaints the marker.
  bool markerRepainted() {
    const int paints = marker->paints;
    marker->update();
    return waitUntil([&] { return marker->paints > paints; });
  }
  // What the window repainted from the page's retiring until a frame after it had gone.
  std::optional<QRegion> windowRepaintedAfterRetiring() {
    window.painted = QRegion();
    retireWidget(page);
    // Deferred deletions are run here as the event loop runs them between its turns.
    const bool gone = waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return page.isNull();
    });
    if (!gone || !markerRepainted()) return std::nullopt;
    return window.painted;
  }
};

}  // namespace

TEST(RetiredWidget, AHiddenWidgetGoesWithoutRepaintingItsArea) {
  PagedWindow paged;
  ASSERT_TRUE(paged.shown());
  paged.window.painted = QRegion();
  paged.page->hide();
  // The hiding's own repaint of the page's area comes first.
  ASSERT_TRUE(paged.markerRepainted());
  ASSERT_TRUE(paged.window.painted.contains(paged.pageArea));

  const std::optional<QRegion> repainted = paged.windowRepaintedAfterRetiring();
  ASSERT_TRUE(repainted);
  EXPECT_FALSE(repainted->intersects(paged.pageArea)) << "the window repainted where the hidden page was";
}

// A page retired once the answers are painted is hidden at once and kept through frames painted
// while an exchange is under way; the first frame without one lets it go.
TEST(RetiredWidget, APageRetiredOnceAnswersArePaintedGoesAfterAFrameWithNoExchangeUnderWay) {
  PagedWindow paged;
  ASSERT_TRUE(paged.shown());
  std::optional<RestExchangeInFlight> exchange(std::in_place);
  retireWidgetOnceAnswersPainted(paged.page);
  EXPECT_TRUE(paged.page->isHidden());
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(paged.markerRepainted());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(paged.page.isNull()) << "gone after frame " << frame << " while the exchange ran";
  }
  exchange.reset();
  ASSERT_TRUE(paged.markerRepainted());
  EXPECT_TRUE(waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return paged.page.isNull();
  }));
}
