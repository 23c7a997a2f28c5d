/*
 * Drives the appearance panel over an in-memory preferences store and checks that a click reaches
 * both the stored preferences and the selected state of the tiles. The fixture builds the panel
 * lazily: the first panel() call, often made through find() or click(), waits for the two
 * controllers and then shows the widget. Preference changes may land after the click returns, so
 * tests poll with waitUntil before reading them. Resetting panel_ makes the next access build a
 * fresh panel on the same container.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/widgets/appearance/appearance_parts.h"
#include "brenk_common/widgets/appearance/hue_wheel_picker.h"
#include "tests/support/run_sync.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/providers/theme_provider.h"
#include "vorta/providers/ui_preferences_provider.h"
#include "vorta/widgets/appearance_quick_picker.h"

namespace {

using testsupport::runSync;

class ModuleAppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<brenk::MemoryPreferencesStore>();
    // The store is put in before a controller is read, so the preferences load from an empty store
    // and a test begins with the first-start values.
    container_.set(brenk::preferencesStoreProvider, store_);
  }
  void TearDown() override {
    // The panel was built on holders made from container_, so it goes while the container is still
    // alive. The colour picker is set through a free function, outside the fixture, and has to be
    // reset by hand.
    panel_.reset();
    brenk::setColorPicker({});
  }
  brenk::UIPreferencesBase prefs() {
    // Waiting for the future first is what makes the dereference below valid. The result is a
    // copy, so a record kept by a caller does not follow later changes.
    runSync(container_.future(vorta::uIPreferencesControllerProvider));
    return *container_.read(vorta::uIPreferencesControllerProvider).valueOrNull();
  }
  brenk::AppearancePanel& panel() {
    if (!panel_) {
      // Both controllers are loaded before the panel is built, so it starts from real values and
      // not from a pending state.
      prefs();
      runSync(container_.future(vorta::themeControllerProvider));
      panel_ = std::make_unique<brenk::AppearancePanel>(vorta::moduleAppearanceHolders(container_), false);
      panel_->show();
      QApplication::processEvents();
    }
    return *panel_;
  }
  template <typename T = QWidget>
  T* find(const QString& name) {
    for (T* w : panel().findChildren<T*>(name)) {
      // Hidden widgets with the same name are passed over. isVisibleTo asks about visibility
      // relative to the panel, and the result is null when nothing matches.
      if (w->isVisibleTo(&panel())) return w;
    }
    return nullptr;
  }
  int selectedCount(const QString& prefix) {
    int n = 0;
    for (auto* w : panel().findChildren<QAbstractButton*>()) {
      if (!w->objectName().startsWith(prefix) || !w->isVisibleTo(&panel())) continue;
      // isSelected() adds 0 or 1; a button that is neither a swatch nor a tile adds nothing.
      if (auto* swatch = qobject_cast<brenk::ColorSwatch*>(w)) n += swatch->isSelected();
      if (auto* tile = qobject_cast<brenk::GradientTile*>(w)) n += tile->isSelected();
    }
    return n;
  }
  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    // A fatal assertion leaves only click(); the calling test records the failure and runs on.
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    QApplication::processEvents();
  }

  brenk::ProviderContainer container_;
  std::shared_ptr<brenk::MemoryPreferencesStore> store_;
  std::unique_ptr<brenk::AppearancePanel> panel_;
};

TEST_F(ModuleAppearanceTest, FirstStartIsTealSystemSunsetGlowCupertinoAndTheRecordRoundTrips) {
  const brenk::UIPreferencesBase first = prefs();
  EXPECT_EQ(first.accentColor().rgba(), 0xFF009688u);
  EXPECT_EQ(first.themeMode(), brenk::ThemeMode::system);
  EXPECT_TRUE(first.useGradient());
  EXPECT_EQ(first.gradientConfig()->presetName(), QStringLiteral("Sunset Glow"));
  EXPECT_EQ(first.appStyle(), brenk::AppStyle::cupertino);
  runSync(container_.future(vorta::themeControllerProvider));
  EXPECT_EQ(container_.read(vorta::themeControllerProvider).valueOrNull()->themeMode, brenk::ThemeMode::system);

  // A chip writes both keys.
  click(QStringLiteral("themeMode_Dark"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return store_->getString(QStringLiteral("themeMode")) == QStringLiteral("dark"); }));
  // The store and the controller are polled separately, so the test assumes no order between them.
  ASSERT_TRUE(testsupport::waitUntil([&] { return prefs().themeMode() == brenk::ThemeMode::dark; }));
  // What is stored reads back as the same record.
  const auto stored = store_->getString(QStringLiteral("ui_preferences"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(brenk::UIPreferencesBase::fromJson(brenk::json::parse(stored->toUtf8())), prefs());
}

TEST_F(ModuleAppearanceTest, MarksNoSwatchUnderAGradientAndExactlyThePresetTile) {
  // An accent colour is set from the start, yet no swatch is marked while the gradient is in use.
  EXPECT_EQ(selectedCount(QStringLiteral("accent_")), 0);
  EXPECT_EQ(selectedCount(QStringLiteral("preset_")), 1);
  EXPECT_TRUE(find<brenk::GradientTile>(QStringLiteral("preset_Sunset Glow"))->isSelected());
  click(QStringLiteral("accent_blue"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return !prefs().useGradient(); }));
  EXPECT_EQ(prefs().accentColor().rgba(), 0xFF2196F3u);
  ASSERT_TRUE(testsupport::waitUntil([&] { return selectedCount(QStringLiteral("accent_")) == 1; }));
  EXPECT_EQ(selectedCount(QStringLiteral("preset_")), 0);
}

TEST_F(ModuleAppearanceTest, CustomizeStartsFromTheStoredCustomGradientOrTheDefaultPair) {
  click(QStringLiteral("customizeGradient"));
  EXPECT_EQ(panel().colors(), (QList<QColor>{QColor::fromRgba(0xFF667EEA), QColor::fromRgba(0xFF4299E1)}));
  EXPECT_EQ(panel().direction(), brenk::GradientDirection::vertical);
  EXPECT_FALSE(find(QStringLiteral("gradientColorRemove")) && find(QStringLiteral("gradientColorRemove"))->isVisible());
  // Two starting colours and four added ones make six, after which the add tile must be gone. The
  // tile is looked up again for each click, so no pointer is kept across a change of the row.
  for (int i = 0; i < 4; ++i) panel().findChild<brenk::AddColorTile*>()->click();
  QApplication::processEvents();
  EXPECT_EQ(panel().colors().size(), 6);
  EXPECT_EQ(panel().colors().last().rgba(), 0xFF2196F3u);
  EXPECT_FALSE(panel().findChild<brenk::AddColorTile*>() && panel().findChild<brenk::AddColorTile*>()->isVisibleTo(&panel()));
  click(QStringLiteral("direction_horizontal"));
  click(QStringLiteral("applyCustomGradient"));
  // A gradient without a preset name is a custom one, so the name going away shows that the apply
  // went through.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !prefs().gradientConfig()->presetName(); }));

  // Dropping the panel discards its editing state; the six colours and the direction can then come
  // only from the preferences.
  panel_.reset();
  click(QStringLiteral("customizeGradient"));
  EXPECT_EQ(panel().colors().size(), 6);
  EXPECT_EQ(panel().direction(), brenk::GradientDirection::horizontal);
}

TEST_F(ModuleAppearanceTest, TheColourDialogGivesItsStartColourUntilMovedAndIsLookedAt) {
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    brenk::ColorPickerDialog dialog(QColor::fromRgba(0xFF667EEA), QStringLiteral("Choose Color"), QStringLiteral("Select"));
    dialog.show();
    QApplication::processEvents();
    // The start colour must come back bit for bit, since a round trip through hue, saturation and
    // value could shift a channel.
    EXPECT_EQ(dialog.currentColor().rgba(), 0xFF667EEAu);
    EXPECT_EQ(dialog.picker()->findChildren<QLineEdit*>().size(), 0);
    dialog.picker()->valueSlider()->setValue(40);
    EXPECT_NE(dialog.currentColor().rgba(), 0xFF667EEAu);
    EXPECT_EQ(dialog.currentColor().alpha(), 255);
    vortatest::saveShot(&dialog, QStringLiteral("vorta_color_dialog_%1").arg(QString::fromLatin1(vortatest::brightnessName(brightness))));
    // The panel is rebuilt for each brightness, after the theme has been applied.
    panel_.reset();
    panel().show();
    vortatest::saveShot(&panel(), QStringLiteral("vorta_quick_picker_main_%1").arg(QString::fromLatin1(vortatest::brightnessName(brightness))));
    click(QStringLiteral("customizeGradient"));
    vortatest::saveShot(&panel(), QStringLiteral("vorta_quick_picker_custom_%1").arg(QString::fromLatin1(vortatest::brightnessName(brightness))));
  }
  // The theme is set outside the fixture, so light is put back for tests that follow.
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
