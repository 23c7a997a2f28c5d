/*
 * Drives the appearance settings widgets as a user would, by finding children by object name and
 * clicking them, and checks what they show and report. The panel swaps its accent section for the
 * gradient section according to the preferences it is given. The gradient builder is also tested
 * alone for its colour limits and narrow layout, and the theme mode selector for its change from
 * row to stack.
 */
#include "brenk_common/widgets/appearance/appearance_settings_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "brenk_common/widgets/appearance/appearance_parts.h"

using namespace brenk;

namespace {

// The default accent is the same teal that the quick pick reports in the first test.
UIPreferencesBase record(bool useGradient, std::optional<GradientConfig> gradient, QColor accent = QColor::fromRgba(0xFF009688)) {
  return UIPreferencesBase(accent, ThemeMode::light, useGradient, std::move(gradient), std::nullopt, AppStyle::cupertino);
}

// Finds the first child of that name that would show if the root were shown. Hidden children are
// passed over, because a name can belong to several widgets, some left from earlier builds. Gives
// null when none qualifies, which the tests use to prove that a section is absent.
template <typename T = QWidget>
T* visible(QWidget& root, const QString& name) {
  for (T* w : root.findChildren<T*>(name)) {
    if (w->isVisibleTo(&root)) return w;
  }
  return nullptr;
}

}  // namespace

TEST(AppearanceSettingsPanel, ShowsTheAccentPickerOrTheGradientViews) {
  std::vector<QColor> accents;
  AppearanceSettingsPanel::Callbacks callbacks;
  callbacks.accentColor = [&](QColor c) { accents.push_back(c); };
  AppearanceSettingsPanel panel(record(false, std::nullopt, QColor::fromRgba(0xFF123456)), callbacks);
  panel.resize(800, 900);
  panel.show();
  QApplication::processEvents();
  EXPECT_NE(visible(panel, QStringLiteral("section_Accent Color")), nullptr);
  EXPECT_EQ(visible(panel, QStringLiteral("section_Gradient Style")), nullptr);
  EXPECT_EQ(visible<QLabel>(panel, QStringLiteral("accentHex"))->text(), QStringLiteral("#123456"));
  for (auto* swatch : panel.findChildren<ColorSwatch*>()) EXPECT_FALSE(swatch->isSelected()) << "not in the palette";
  visible<ColorSwatch>(panel, QStringLiteral("quickPick_teal"))->click();
  ASSERT_EQ(accents.size(), 1u);
  EXPECT_EQ(accents[0].rgba(), 0xFF009688u);
  EXPECT_EQ(formatColorToHex(QColor::fromRgba(0xFF009688)), QStringLiteral("#009688"));

  // Three colours without a preset name match no preset, so no tile is selected and the builder
  // takes over the colours and the direction.
  const GradientConfig custom({Qt::red, Qt::green, Qt::blue}, std::nullopt, GradientDirection::horizontal);
  panel.setPreferences(record(true, custom));
  QApplication::processEvents();
  EXPECT_EQ(visible(panel, QStringLiteral("section_Accent Color")), nullptr);
  ASSERT_NE(visible(panel, QStringLiteral("section_Gradient Style")), nullptr);
  for (auto* tile : panel.findChildren<GradientTile*>()) EXPECT_FALSE(tile->isSelected());
  auto* builder = visible<CustomGradientBuilder>(panel, QStringLiteral("customGradientBuilder"));
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->colors().size(), 3);
  EXPECT_EQ(builder->direction(), GradientDirection::horizontal);
  // A preset selects its tile and starts the builder over on the two default colours.
  panel.setPreferences(record(true, GradientPresets::sunsetGlow()));
  QApplication::processEvents();
  int selected = 0;
  // Adds 1 for each tile that is both shown and selected, so a hidden tile that is still selected
  // does not count.
  for (auto* tile : panel.findChildren<GradientTile*>()) selected += tile->isVisibleTo(&panel) && tile->isSelected();
  EXPECT_EQ(selected, 1);
  // The builder pointer was taken before the second change of preferences, so this relies on the
  // panel updating that widget in place.
  EXPECT_EQ(builder->colors().size(), 2);
}

TEST(AppearanceSettingsPanel, BuilderKeepsTwoToSixColoursAndReportsOnlyOnApply) {
  std::vector<GradientConfig> applied;
  CustomGradientBuilder builder(std::nullopt, [&](GradientConfig g) { applied.push_back(g); },
                                QStringLiteral("Apply Custom Gradient"));
  builder.resize(700, 600);
  builder.show();
  builder.setExpanded(true);
  QApplication::processEvents();
  // The builder starts with two colours, the minimum, and therefore offers no button to remove
  // one.
  EXPECT_EQ(builder.findChildren<QAbstractButton*>(QStringLiteral("gradientColorRemove")).size(), 0);
  // Two colours plus four clicks make six. The button is looked up anew in each round, and a fifth
  // round would click a null pointer, because it is no longer shown at six.
  for (int i = 0; i < 4; ++i) {
    visible<QAbstractButton>(builder, QStringLiteral("addGradientColor"))->click();
    QApplication::processEvents();
  }
  EXPECT_EQ(builder.colors().size(), 6);
  EXPECT_EQ(visible(builder, QStringLiteral("addGradientColor")), nullptr);
  // Six chips wrap on a phone-sized width instead of widening the builder.
  builder.resize(320, 900);
  QApplication::processEvents();
  EXPECT_LE(builder.minimumSizeHint().width(), 320);
  QList<QWidget*> chips = builder.findChildren<QWidget*>(QStringLiteral("gradientColorChip"));
  chips.removeIf([&](const QWidget* chip) { return !chip->isVisibleTo(&builder); });  // earlier builds' chips
  ASSERT_EQ(chips.size(), 6);
  // The chip's right edge is mapped into the builder's coordinates, so a chip that sits too far
  // right is caught as well as one that is too wide.
  for (const QWidget* chip : chips) EXPECT_LE(chip->mapTo(&builder, QPoint(chip->width(), 0)).x(), 320);
  if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOT_DIR")) {
    builder.grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR") + "/gradient_builder_narrow.png");
  }
  builder.resize(700, 600);
  QApplication::processEvents();
  EXPECT_TRUE(applied.empty());
  // Stands in for the dialog and returns no colour, as a cancelled dialog would, so the click on
  // the chip does not open a real one.
  setColorPicker([](QWidget*, const QColor&, const QString&, const QString&) { return std::optional<QColor>(); });
  visible<QAbstractButton>(builder, QStringLiteral("gradientColorChip"))->click();
  // The picker is set through a free function and not on the builder, so the stub has to be taken
  // out again.
  setColorPicker({});
  EXPECT_EQ(builder.colors().first().rgba(), 0xFF667EEAu) << "a cancelled dialog changes nothing";
  visible<QPushButton>(builder, QStringLiteral("builderApply"))->click();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].colors().size(), 6);
  EXPECT_FALSE(applied[0].presetName());
}

TEST(AppearanceSettingsPanel, ThemeChoicesStackBelow600) {
  ThemeModeSelector selector(ThemeMode::system, nullptr);
  selector.resize(600, 100);
  selector.show();
  QApplication::processEvents();
  EXPECT_TRUE(selector.isRow());
  selector.resize(599, 100);
  QApplication::processEvents();
  EXPECT_FALSE(selector.isRow());
}
