/*
 * Checks toasts from two sides: their colours and heights under both brightnesses, and which of
 * them reach the log and the overlay's list. The first test applies a theme, then compares what
 * toastColors gives with the labels actually built in a window. The theme manager is one shared
 * instance, so that test ends by putting the light theme back. The second test captures log
 * records in a scoped buffer that has to exist before the toasts are shown.
 */
#include "kestrova/widgets/toast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <cmath>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tests/support/run_sync.h"

using namespace kestrova;

namespace {

// Relative luminance as WCAG defines it: the sRGB channels are made linear before they are
// weighted. The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour is divided by the darker, so the order of the arguments does not matter.
// Black against white gives 1.05 / 0.05 = 21, and two equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Every kind of toast stays readable in the light and the dark theme: its text stands out from
// its fill at least as much as body text must (4.5 : 1), and a one-line text makes a one-line
// toast.
TEST(Toasts, TextIsReadableOnEveryKindInBothThemes) {
  const struct {
    ToastKind kind;
    const char* text;
  } kinds[] = {{ToastKind::success, "Saved"},
               {ToastKind::info, "Profile updated successfully!"},
               {ToastKind::warning, "Warning: the property has no country"},
               {ToastKind::error, "Failed to sign out: offline"}};
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    // Applied before the toasts are made, because toastColors takes a kind and no theme.
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    QWidget window;
    window.resize(900, 600);
    window.show();
    for (const auto& k : kinds) {
      const ToastColors colors = toastColors(k.kind);
      EXPECT_GE(contrast(colors.fill, colors.foreground), 4.5)
          << k.text << " fill " << colors.fill.name().toStdString() << " text " << colors.foreground.name().toStdString();
      showToast(&window, k.kind, QString::fromLatin1(k.text));
    }
    QApplication::processEvents();
    for (const auto& k : kinds) {
      QLabel* label = nullptr;
      for (QLabel* l : window.findChildren<QLabel*>()) {
        if (l->text() == QString::fromLatin1(k.text)) label = l;
      }
      ASSERT_NE(label, nullptr) << k.text;
      // A style may set the palette only when the label is polished, so this comes before the
      // palette is read.
      label->ensurePolished();
      EXPECT_EQ(label->palette().color(QPalette::WindowText), toastColors(k.kind).foreground) << k.text;
    }
    // Each text fits one line, so every toast is as tall as the others.
    QList<int> heights;
    for (QWidget* toast : window.findChildren<QWidget*>(QStringLiteral("toast"))) heights << toast->height();
    // Without this count an empty list would pass the loop below unchecked.
    ASSERT_EQ(heights.size(), 4);
    for (int h : heights) EXPECT_EQ(h, heights.first());
    testsupport::processEventsFor(std::chrono::milliseconds(400));  // past the fade-in
    widgettest::grab(window, brightness == brenk::Brightness::dark ? "toasts_dark" : "toasts_light");
  }
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
}

TEST(Toasts, AreShownAndOnlyWarningsAndErrorsLogged) {
  testsupport::ScopedLogBuffer buffer;
  QWidget window;
  window.resize(1000, 700);
  window.show();
  showSuccessToast(&window, QStringLiteral("Saved"));
  // Checked before the error toast, so the single record found later can only come from that one.
  EXPECT_TRUE(buffer->bufferedRecords().empty());
  showErrorToast(&window, QStringLiteral("It broke"));
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("message"), "User-visible error: It broke");
  EXPECT_EQ(records[0].at("source"), "kestrova.toast");
  ToastOverlay* overlay = ToastOverlay::of(&window);
  EXPECT_EQ(overlay->texts(), (QStringList{"It broke", "Saved"}));
  // QRect::right() is left + width - 1, hence the extra 1: a margin of 16 in a window 1000 wide
  // gives 983.
  EXPECT_EQ(overlay->geometry().right(), window.width() - 16 - 1);
  EXPECT_EQ(overlay->width(), 400);
  // With the two toasts above this makes 14, more than the overlay keeps; the newest comes first,
  // so "11" leads.
  for (int i = 0; i < 12; ++i) showInfoToast(&window, QString::number(i));
  EXPECT_EQ(overlay->texts().size(), ToastOverlay::kMaxToasts);
  EXPECT_EQ(overlay->texts().first(), QStringLiteral("11"));
}
