/*
 * Drives a real AppearancePanel over an in-memory preferences store and checks both what the panel
 * shows and what reaches the preferences. A test first writes the stored JSON, then touches the
 * panel, which is built on first use after the providers have loaded, so the stored text has to be
 * in place before that. Clicks go through visible buttons found by object name, and events are
 * pumped after each one. Saving finishes later, so the tests poll the providers before they check
 * what was saved.
 */
#include "kestrova/widgets/appearance/appearance_quick_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/widgets/appearance/appearance_parts.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::runSync;

namespace {

class QuickPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<brenk::MemoryPreferencesStore>();
    container_.set(brenk::preferencesStoreProvider, store_);
  }
  // The picker is set through a free function and so outlives the fixture; without this reset, a
  // lambda from one test would answer in the next.
  void TearDown() override { brenk::setColorPicker({}); }
  void store(const char* json) { store_->setString(QStringLiteral("ui_preferences"), QString::fromLatin1(json)); }
  // Built on the first call so that store() can run before it. Both futures are awaited first,
  // which also lets prefs() dereference its value without a check.
  AppearancePanel& panel() {
    if (!panel_) {
      runSync(container_.future(uIPreferencesControllerProvider));
      runSync(container_.future(themeControllerProvider));
      panel_ = std::make_unique<AppearancePanel>(container_, false);
      panel_->show();
      settle();
    }
    return *panel_;
  }
  // Repeats because work run in one round can queue more for the next.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      testsupport::nextTurn();
    }
  }
  // The panel's tree can also hold widgets that are not on view, so matches hidden within the
  // panel are passed over; null means that no visible one exists.
  template <typename T = QWidget>
  T* find(const QString& name) {
    for (T* w : panel().findChildren<T*>(name)) {
      if (w->isVisibleTo(&panel())) return w;
    }
    return nullptr;
  }
  int visibleCount(const QString& name) {
    int n = 0;
    for (QWidget* w : panel().findChildren<QWidget*>(name)) n += w->isVisibleTo(&panel()) ? 1 : 0;
    return n;
  }
  // Copies the value out while the temporary returned by read() still lives; valid only after
  // panel() has loaded the preferences.
  AppUIPreferences prefs() { return *container_.read(uIPreferencesControllerProvider).valueOrNull(); }
  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    settle();
  }

  brenk::ProviderContainer container_;
  std::shared_ptr<brenk::MemoryPreferencesStore> store_;
  std::unique_ptr<AppearancePanel> panel_;
};

// Compares as 8-bit ARGB numbers, since QColor's own equality also looks at the colour spec.
QList<QRgb> rgbs(const QList<QColor>& colors) {
  QList<QRgb> out;
  for (const QColor& c : colors) out << c.rgba();
  return out;
}

}  // namespace

TEST_F(QuickPickerTest, CustomizeStartsFromTheStoredCustomGradientButNeverFromAPreset) {
  store(R"({"useGradient": true, "gradientConfig": {"colors": [4294198070, 4278255360], "direction": "vertical", "presetName": "Sunset Glow"}})");
  click(QStringLiteral("customizeGradient"));
  EXPECT_TRUE(panel().customMode());
  // The stored colours are 0xFFF44336 and 0xFF00FF00, yet the editor opens with two others,
  // because the stored gradient carries a preset name.
  EXPECT_EQ(rgbs(panel().colors()), (QList<QRgb>{0xFF667EEA, 0xFF4299E1}));
  EXPECT_EQ(panel().direction(), brenk::GradientDirection::vertical);
  EXPECT_EQ(visibleCount(QStringLiteral("gradientColorRemove")), 0) << "two colours cannot lose one";
  click(QStringLiteral("customGradientBack"));
  EXPECT_FALSE(panel().customMode());
}

TEST_F(QuickPickerTest, CustomGradientIsEditedThenAppliedWithoutPresetName) {
  // Without a presetName this is a custom gradient, which the editor takes over even with
  // useGradient off: 4294901760 is 0xFFFF0000, the red expected first below.
  store(R"({"useGradient": false, "gradientConfig": {"colors": [4294901760, 4278255360, 4278190335], "direction": "horizontal"}})");
  click(QStringLiteral("customizeGradient"));
  EXPECT_EQ(rgbs(panel().colors()), (QList<QRgb>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
  EXPECT_EQ(panel().direction(), brenk::GradientDirection::horizontal);
  EXPECT_EQ(visibleCount(QStringLiteral("gradientColorRemove")), 3);
  // Three stored colours plus three clicks make six, at which point the add button disappears.
  for (int i = 0; i < 3; ++i) click(QStringLiteral("addGradientColor"));
  EXPECT_EQ(panel().colors().size(), 6);
  EXPECT_EQ(panel().colors().last().rgba(), 0xFF2196F3u);
  EXPECT_EQ(find(QStringLiteral("addGradientColor")), nullptr) << "six colours is the most";

  // Cancelling the colour dialog changes nothing; choosing replaces that colour only.
  brenk::setColorPicker([](QWidget*, const QColor&, const QString& title, const QString& accept) -> std::optional<QColor> {
    EXPECT_EQ(title, QStringLiteral("Choose Color"));
    EXPECT_EQ(accept, QStringLiteral("Select"));
    return std::nullopt;
  });
  // The chips share one object name and find() returns the first visible one, so this opens the
  // dialog for the first colour.
  click(QStringLiteral("gradientColorChip"));
  EXPECT_EQ(panel().colors().first().rgba(), 0xFFFF0000u);
  brenk::setColorPicker([](QWidget*, const QColor&, const QString&, const QString&) -> std::optional<QColor> {
    return QColor::fromRgba(0xFF123456);
  });
  click(QStringLiteral("gradientColorChip"));
  EXPECT_EQ(panel().colors().first().rgba(), 0xFF123456u);
  click(QStringLiteral("direction_diagonalTLBR"));

  bool closed = false;
  QObject::connect(&panel(), &AppearancePanel::closeRequested, [&] { closed = true; });
  click(QStringLiteral("applyCustomGradient"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return prefs().useGradient(); }));
  EXPECT_TRUE(closed);
  ASSERT_TRUE(prefs().gradientConfig());
  EXPECT_FALSE(prefs().gradientConfig()->presetName());
  EXPECT_EQ(prefs().gradientConfig()->colors().size(), 6);
  EXPECT_EQ(prefs().gradientConfig()->direction(), brenk::GradientDirection::diagonalTLBR);
  // Nothing in the main view is marked: no preset has that name and gradients are on.
  for (auto* tile : panel().findChildren<brenk::GradientTile*>()) EXPECT_FALSE(tile->isSelected());
  for (auto* swatch : panel().findChildren<brenk::ColorSwatch*>()) EXPECT_FALSE(swatch->isSelected());
}

TEST_F(QuickPickerTest, AccentTurnsGradientsOffAndModeChipsSetBothHolders) {
  store(R"({"useGradient": true, "gradientConfig": {"colors": [4294198070, 4278255360], "direction": "vertical", "presetName": "Sunset Glow"}})");
  panel();
  auto* selectedPreset = [&]() -> brenk::GradientTile* {
    for (auto* tile : panel().findChildren<brenk::GradientTile*>()) {
      if (tile->isVisibleTo(&panel()) && tile->isSelected()) return tile;
    }
    return nullptr;
  }();
  ASSERT_NE(selectedPreset, nullptr);
  EXPECT_EQ(selectedPreset->gradient().presetName(), std::optional<QString>(QStringLiteral("Sunset Glow")));
  click(QStringLiteral("accent_blue"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return !prefs().useGradient(); }));
  EXPECT_EQ(prefs().accentColor().rgba(), 0xFF2196F3u);
  EXPECT_TRUE(find<brenk::ColorSwatch>(QStringLiteral("accent_blue"))->isSelected());

  click(QStringLiteral("themeMode_Dark"));
  // Waits out the loading state too, because a holder may still carry a value while it is loading.
  ASSERT_TRUE(testsupport::waitUntil([&] {
    const auto t = container_.read(themeControllerProvider);
    return t.valueOrNull() && !t.isLoading() && t.valueOrNull()->themeMode == brenk::ThemeMode::dark;
  }));
  EXPECT_EQ(prefs().themeMode(), brenk::ThemeMode::dark);
  // The mode lands in two places: the UI preferences checked above and a separate themeMode key in
  // the store.
  EXPECT_EQ(store_->getString(QStringLiteral("themeMode")), std::optional<QString>(QStringLiteral("dark")));
}
