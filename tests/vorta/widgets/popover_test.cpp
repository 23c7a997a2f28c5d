/*
 * Checks where a popover is placed, how it reports its result, and how toasts look, log and
 * position themselves. Placement is tested as a plain calculation on rectangles. The other tests
 * share a real 600 by 400 window with one anchor button, which popovers open from and toasts use
 * to find the window's SnackBarHost. Popovers finish asynchronously, so a test triggers completion
 * or dismissal and then waits for the callback to fill its result. The theme is application-wide,
 * so tests that switch to dark put light back at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "brenk_common/utils/spawn_for.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/snack_bar_host.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include <QTimer>

namespace {

using testsupport::waitUntil;
using vorta::PopoverPlacement;

TEST(PopoverPlacementTest, StaysInsideTheWindowAndOpensAboveNearTheBottom) {
  const QSize window(1000, 800);
  struct Case {
    const char* what;
    QRect anchor;
    int width;
    // The expected values are left, top, height and whether it opens above. Below an anchor the
    // top is its bottom edge plus a gap of 4: 100 + 30 + 4 = 134. At the right edge the left is
    // 1000 - 8 - 240 = 752. Above, the top is 720 - 4 - 380 = 336. With an anchor at 200 there is
    // room for 200 - 4 - 8 = 188, so the height shrinks from 380 to 188 and the top stays at 8.
    PopoverPlacement expected;
  } cases[] = {
      {"below, left-aligned", QRect(100, 100, 80, 30), 240, {100, 134, 380, false}},
      {"touching the right edge: ends 8 before it", QRect(920, 100, 80, 30), 240, {752, 134, 380, false}},
      {"never closer than 8 to the left", QRect(0, 100, 40, 30), 240, {8, 134, 380, false}},
      {"ending 50 above the bottom: above", QRect(100, 720, 80, 30), 240, {100, 336, 380, true}},
      {"little room above: capped at the top", QRect(100, 200, 80, 560), 240, {100, 8, 188, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vorta::placePopover(window, c.anchor, c.width, 380), c.expected) << c.what;
  }
}

class PopoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vortatest::applyTheme(brenk::Brightness::light);
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 400);
    // The window owns the button through the parent link, so anchor_ is a plain pointer that is
    // valid as long as window_ is.
    anchor_ = new QPushButton(QStringLiteral("Anchor"), window_.get());
    anchor_->setGeometry(20, 20, 100, 30);
    window_->show();
    // Handles the show and layout events now, because popovers and toasts are positioned from real
    // widget geometry.
    QApplication::processEvents();
  }
  std::unique_ptr<QWidget> window_;
  QPushButton* anchor_ = nullptr;
};

TEST_F(PopoverTest, CompletesOnceWithTheValueOrNoneWhenDismissed) {
  // The outer optional of out tells whether the popover has finished, the inner one whether it
  // finished with a value. A dismissal therefore reads as a filled outer optional with nothing
  // inside, which differs from a popover that is still open.
  auto open = [&](QWidget* anchor, std::optional<std::optional<int>>& out, brenk::OverlayComplete<int>& keep) {
    brenk::spawnFor(window_.get(),
                    vorta::showPopover<int>(
                        anchor,
                        [&keep](QWidget* host, brenk::OverlayComplete<int> complete) -> QWidget* {
                          // Hands the completion callback out of the builder, so the test can
                          // finish the popover at a moment of its choice, as a control in the
                          // content would.
                          keep = complete;
                          return new QLabel(QStringLiteral("content"), host);
                        },
                        200),
                    [&out](std::optional<int> value) { out = value; }, [](std::exception_ptr) {});
  };
  std::optional<std::optional<int>> result;
  brenk::OverlayComplete<int> complete;
  open(anchor_, result, complete);
  auto* host = window_->findChild<vorta::PopoverHost*>();
  ASSERT_TRUE(host);
  EXPECT_EQ(host->accessibleName(), QStringLiteral("Dismiss"));
  const QPoint anchorAt = anchor_->mapTo(window_.get(), QPoint(0, 0));
  // The anchor sits at (20, 20) and is 30 high, so the surface starts at (20, 54), with the same
  // gap of 4 as in the placement cases.
  EXPECT_EQ(host->surface()->geometry().topLeft(), anchorAt + QPoint(0, anchor_->height() + 4));
  complete(7);
  // The second call must have no effect: the result checked below is still 7.
  complete(8);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::optional<int>(7));

  result.reset();
  // Carries out pending deleteLater calls. Without this, the findChild below could return the
  // finished host of the first popover instead of the new one.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  open(anchor_, result, complete);
  // The surface is 200 wide from x 20, so a click at x 500 lands on the host beside it and counts
  // as a dismissal.
  QTest::mouseClick(window_->findChild<vorta::PopoverHost*>(), Qt::LeftButton, {}, QPoint(500, 350));
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  // Tests the inner optional: the popover has finished, but without a value.
  EXPECT_FALSE(*result);

  // An anchor that is not laid out: the plain modal dialog.
  result.reset();
  // A stack object with a parent is fine here: it is destroyed before window_ and removes itself
  // from the window's children, so it is not deleted twice.
  QPushButton hidden(QStringLiteral("hidden"), window_.get());
  hidden.hide();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  open(&hidden, result, complete);
  QApplication::processEvents();
  EXPECT_TRUE(window_->findChild<brenk::OverlayDialogHost*>());
  complete(3);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, std::optional<int>(3));
}

TEST_F(PopoverTest, ToastsAreLoggedAndReadableInBothThemes) {
  // Has to exist before the first toast, since the records checked at the end are read from it.
  testsupport::ScopedLogBuffer buffer;
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    vorta::showSuccessToast(anchor_, QStringLiteral("Saved"));
    vorta::SnackBarHost* host = vorta::SnackBarHost::of(anchor_);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->text(), QStringLiteral("Saved"));
    // The expected colour is looked up inside the loop, so it belongs to the theme applied in this
    // round.
    EXPECT_EQ(host->fill(), brenk::semanticColors(brenk::currentTheme()).all().at(3));
    // 4.5 to 1 is the WCAG AA minimum contrast for text of normal size.
    EXPECT_GE(brenk::theme::contrastRatio(host->textColor(), host->fill()), 4.5) << vortatest::brightnessName(brightness);
    vorta::showWarningToast(anchor_, QStringLiteral("Careful"));
    EXPECT_EQ(host->text(), QStringLiteral("Careful")) << "one bar at a time";
    EXPECT_EQ(host->dismissTimer()->interval(), 4000);
    EXPECT_TRUE(host->dismissTimer()->isActive());
    // Restarting with 0 makes the timer fire on the next turn of the event loop, so the test need
    // not wait the real 4 seconds.
    host->dismissTimer()->start(0);  // its time is up
    EXPECT_TRUE(waitUntil([&] { return host->text().isEmpty(); }));
  }
  vorta::showErrorToast(anchor_, QStringLiteral("Broken"));
  vortatest::applyTheme(brenk::Brightness::light);
  // Only warnings and errors leave a record, each with the module's source.
  std::vector<std::string> messages;
  for (const auto& record : buffer->bufferedRecords()) {
    EXPECT_EQ(record.at("source"), "vorta.toast");
    messages.push_back(record.at("message").get<std::string>());
  }
  // The loop runs once per theme, which gives two warnings, and the error follows after it. The
  // two "Saved" toasts must be absent.
  EXPECT_EQ(messages, (std::vector<std::string>{"User-visible warning: Careful", "User-visible warning: Careful",
                                                "User-visible error: Broken"}));
}

// Every kind's text reads on its bar as body text must, in both modes.
TEST_F(PopoverTest, EveryKindOfToastReadsAsBodyTextInBothThemes) {
  const std::pair<void (*)(QWidget*, const QString&), const char*> kinds[] = {
      {vorta::showSuccessToast, "success"}, {vorta::showInfoToast, "info"}, {vorta::showWarningToast, "warning"},
      {vorta::showErrorToast, "error"}};
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (const auto& [show, kind] : kinds) {
      show(anchor_, QStringLiteral("Saved"));
      vorta::SnackBarHost* host = vorta::SnackBarHost::of(anchor_);
      ASSERT_TRUE(host);
      EXPECT_GE(brenk::theme::contrastRatio(host->textColor(), host->fill()), 4.5)
          << kind << " in " << vortatest::brightnessName(brightness);
    }
  }
  vortatest::applyTheme(brenk::Brightness::light);
}

// A message bar rises above a button at the bottom of the window (a form's "Save Changes")
// instead of covering it; without one it stays at the bottom.
TEST_F(PopoverTest, ToastsDoNotCoverAButtonAtTheBottom) {
  vorta::showInfoToast(anchor_, QStringLiteral("Profile updated successfully!"));
  vorta::SnackBarHost* host = vorta::SnackBarHost::of(anchor_);
  ASSERT_TRUE(host);
  // QRect::bottom() is the last row inside the rectangle, hence the extra 1: in a window 400 high
  // the bar ends at row 383.
  EXPECT_EQ(host->geometry().bottom(), window_->height() - 1 - 16) << "16 above the bottom";
  auto* save = new QPushButton(QStringLiteral("Save Changes"), window_.get());
  // The button covers rows 340 to 379, so a bar still ending at row 383 would reach into it.
  save->setGeometry(200, 340, 200, 40);
  // A child added to a window that is already visible stays hidden until it is shown, and a hidden
  // button would give the bar nothing to avoid.
  save->show();
  vorta::showInfoToast(anchor_, QStringLiteral("Profile updated successfully!"));
  const QRect saveRect(save->mapTo(window_.get(), QPoint(0, 0)), save->size());
  EXPECT_FALSE(host->geometry().intersects(saveRect)) << "the bar covers \"Save Changes\"";
  EXPECT_LT(host->geometry().bottom(), saveRect.top());
  EXPECT_TRUE(window_->rect().contains(host->geometry()));
}

}  // namespace
