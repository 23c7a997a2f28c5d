/*
 * Drives a floating chat panel with mouse events and button clicks and checks where it ends up:
 * floating, docked, minimised or hidden. A test opens the panel in an area of known size, acts on
 * it, lets the event loop settle and then checks the geometry, in the first test also against the
 * placement state read from the provider container. Views made on one container share that state,
 * which the last two tests use by creating a second view after hiding the first. Expected
 * rectangles are worked out for the area sizes passed in, so changing a size means recomputing
 * them.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include <QPushButton>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"

using namespace brenk;
using chattest::ChatPanelTest;
using testsupport::waitUntil;

namespace {

class ChatPanelFrameTest : public ChatPanelTest {
 protected:
  FloatingChatPanelController& placement() { return container().notifier(floatingChatPanelControllerProvider); }
  // Press, one move, release, with from and by in w's own coordinates. The global point is worked
  // out before the move is sent, because w may itself travel with the drag. The move event is
  // built by hand so that it names the left button as held, which a drag handler can check.
  void drag(QWidget* w, QPoint from, QPoint by) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), w->mapToGlobal(QPointF(from + by)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
    settle();
  }
  QToolButton* button(const char* name) { return panel->findChild<QToolButton*>(QString::fromLatin1(name)); }
};

TEST_F(ChatPanelFrameTest, FloatingMovesResizesDocksAndMinimises) {
  openPanel({1200, 800}, false, QString());
  settle();
  ASSERT_EQ(panel->presentation(), FloatingChatPanel::Presentation::floating);
  // First placement: bottom right, no taller than 80 % of the area.
  EXPECT_EQ(panel->geometry(), QRect(676, 136, 500, 640)) << "first placement: bottom right";
  EXPECT_TRUE(standin().requests("POST", "/go-api/agent/sessions").empty()) << "an empty key connects nothing";

  // The header moves the panel, also from the top grip zone.
  drag(panel->header(), {20, 5}, {-300, -50});
  // 676 - 300 = 376 and 136 - 50 = 86: the offset counts once, although the release comes after
  // the panel has already moved.
  EXPECT_EQ(placement().state().position, QPointF(376, 86));
  EXPECT_EQ(panel->pos(), QPoint(376, 86));

  // The bottom-right grip grows it; the placement's limits hold.
  QWidget* corner = nullptr;
  for (auto* grip : panel->findChildren<QWidget*>(QStringLiteral("chatResizeGrip"))) {
    // The grips share one object name, so the wanted one is found by position: it covers a point 4
    // px inside the bottom-right corner.
    if (grip->geometry().contains(panel->width() - 4, panel->height() - 4)) corner = grip;
  }
  ASSERT_TRUE(corner);
  drag(corner, {6, 6}, {1000, 1000});
  // Asking for 1500 x 1640 is cut to the limits: 800 px wide, and 640 px high, which is 80 % of
  // the 800 px area.
  EXPECT_EQ(placement().state().size, QSizeF(800, 640));
  EXPECT_EQ(panel->size(), QSize(800, 640));

  button("chatDockButton")->click();
  settle();
  EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::docked);
  EXPECT_EQ(panel->geometry(), QRect(1200 - 420, 0, 420, 800));
  EXPECT_TRUE(button("chatUndockButton"));
  EXPECT_TRUE(button("chatClearButton"));
  button("chatUndockButton")->click();
  settle();

  button("chatMinimizeButton")->click();
  settle();
  EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::minimized);
  // The icon is 56 px square and lies 24 px from both edges, so its corner is at (1120, 720); the
  // drag below takes it to (1020, 620).
  EXPECT_EQ(panel->geometry(), QRect(1200 - 24 - 56, 800 - 24 - 56, 56, 56));
  // A drag of the icon moves it and does not expand it; a tap expands from where it lies.
  drag(panel->minimizedIcon(), {28, 28}, {-100, -100});
  EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::minimized);
  EXPECT_EQ(panel->pos(), QPoint(1020, 620));
  QTest::mouseClick(panel->minimizedIcon(), Qt::LeftButton, {}, {28, 28});
  settle();
  EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::floating);
}

TEST_F(ChatPanelFrameTest, AHiddenPanelDrawsNothingButStaysRegistered) {
  openPanel({1200, 800}, false);
  ASSERT_TRUE(waitReady());
  // Starting from the panel's current options keeps the adapter and the area; a fresh Options
  // would drop them.
  FloatingChatPanel::Options hidden = panel->options();
  hidden.hidden = true;
  panel->setOptions(hidden);
  settle();
  EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::hidden);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(container().read(chatAdapterRegistryProvider)->lookup(QStringLiteral("a-1")), adapter);
  FloatingChatPanel::Options shown = panel->options();
  shown.hidden = false;
  panel->setOptions(shown);
  settle();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->sessionState().isConnected);
  // Still the single request from opening: hiding and showing again must not create a second
  // session.
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions").size(), 1u);

  // Clearing asks first; "Cancel" leaves the chat as it is.
  ASSERT_TRUE(button("chatClearButton"));
  EXPECT_TRUE(button("chatClearButton")->isEnabled());
  button("chatClearButton")->click();
  settle();
  auto* overlay = host->findChild<OverlayDialogHost*>();
  ASSERT_TRUE(overlay);
  for (auto* b : overlay->findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("Cancel")) b->click();
  }
  settle();
  EXPECT_TRUE(sessionRequests("POST", "/command").empty());
}

// The window's overlay and a page's slot are two views of one placement in areas of their own.
TEST_F(ChatPanelFrameTest, AViewShownAgainAfterAnotherViewPlacedThePanelPlacesItForItsOwnArea) {
  FloatingChatPanel* pageView = openPanel({1200, 736}, false, QString());
  settle();
  ASSERT_EQ(pageView->presentation(), FloatingChatPanel::Presentation::floating);
  const auto setHidden = [](FloatingChatPanel* view, bool hidden) {
    FloatingChatPanel::Options options = view->options();
    options.hidden = hidden;
    view->setOptions(options);
    settle();
  };
  setHidden(pageView, true);

  QWidget windowArea;
  windowArea.resize(1200, 800);
  FloatingChatPanel::Options options = pageView->options();
  options.hidden = false;
  options.availableSize = QSize(1200, 800);
  auto* windowView = new FloatingChatPanel(container(), options, &windowArea);
  windowArea.show();
  settle();
  ASSERT_EQ(windowView->geometry(), QRect(676, 136, 500, 640)) << "placed for the window's area";

  setHidden(windowView, true);
  setHidden(pageView, false);
  const QRect shown = pageView->geometry();
  // QRect::right() is left + width - 1, hence the + 1 to get the true edge.
  EXPECT_EQ(shown.right() + 1, 1200 - 24) << "24 px from the right of its own area";
  EXPECT_NEAR(shown.bottom() + 1, 736 - 24, 1) << "24 px from the bottom of its own area, not cut off";
  // 80 % of 736 is 588.8, not a whole pixel, so the height and the bottom edge get 1 px of slack.
  EXPECT_LE(shown.height(), 0.8 * 736 + 1);
}

// A page's area narrower than the window below the docking width: going from the window's view
// to the page's keeps the docking; a resize of the page's own area decides it again.
TEST_F(ChatPanelFrameTest, AViewInANarrowerAreaOfTheSameWindowKeepsTheDockingUntilItsAreaIsResized) {
  QWidget window;
  window.resize(1700, 900);
  auto* whole = new QWidget(&window);
  whole->setGeometry(0, 0, 1700, 900);
  auto* page = new QWidget(&window);
  page->setGeometry(300, 64, 1400, 836);
  FloatingChatPanel::Options options;
  options.adapter = adapter;
  options.availableSize = whole->size();
  auto* windowView = new FloatingChatPanel(container(), options, whole);
  window.show();
  settle();
  ASSERT_EQ(windowView->presentation(), FloatingChatPanel::Presentation::docked);

  options.hidden = true;
  // The first view is hidden before the second is made, so only one of them shows the shared
  // placement at a time.
  windowView->setOptions(options);
  options.hidden = false;
  options.availableSize = page->size();
  auto* pageView = new FloatingChatPanel(container(), options, page);
  settle();
  EXPECT_EQ(pageView->presentation(), FloatingChatPanel::Presentation::docked) << "another page, same window";
  EXPECT_EQ(pageView->geometry(), QRect(1400 - 420, 0, 420, 836));

  window.resize(1300, 900);
  page->resize(1000, 836);
  options.availableSize = page->size();
  // Only now does the view get the narrower 1000 px area; the options it was made with still named
  // 1400 px.
  pageView->setOptions(options);
  settle();
  EXPECT_EQ(pageView->presentation(), FloatingChatPanel::Presentation::minimized) << "its own area narrowed";
  EXPECT_EQ(pageView->geometry(), QRect(1000 - 24 - 56, 836 - 24 - 56, 56, 56));
}

}  // namespace
