// Looks that the application's sheet gives by a widget's property: a bare tool button and a toggle
// half keep one look through hover and press (the kinds' rules win over the tool button's tints),
// a chosen toggle half is filled, and a placeholder label is faded; in light and in dark.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/widgets/theme_restorer.h"

using namespace brenk;

namespace {

struct ToolButtonState {
  const char* name;
  bool hovered;
  bool pressed;
  bool checked;
};

constexpr ToolButtonState kStates[] = {
    {"plain", false, false, false},   {"hovered", true, false, false},         {"pressed", true, true, false},
    {"chosen", false, false, true},   {"chosen and hovered", true, false, true}, {"chosen and pressed", true, true, true},
};

// A 36 × 32 tool button of `kind` (none: the default kind) in `state`, painted on its host.
QImage toolButtonLook(const QString& kind, const ToolButtonState& state) {
  QWidget host;
  host.setAutoFillBackground(true);
  auto* row = new QHBoxLayout(&host);
  row->setContentsMargins(0, 0, 0, 0);
  auto* button = new QToolButton(&host);
  if (!kind.isEmpty()) button->setProperty("buttonKind", kind);
  button->setCheckable(true);
  button->setFixedSize(36, 32);
  row->addWidget(button);
  host.show();
  button->setChecked(state.checked);
  button->setDown(state.pressed);
  button->setAttribute(Qt::WA_UnderMouse, state.hovered);
  return host.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class ThemeSheetKinds : public ::testing::TestWithParam<Brightness> {
 protected:
  void SetUp() override { ThemeManager::instance().apply(AppTheme::build(std::nullopt, GetParam(), AppStyle::material)); }
  const ColorScheme& scheme() const { return currentTheme().colorScheme; }
  testsupport::ThemeRestorer restorer_;
};

}  // namespace

TEST_P(ThemeSheetKinds, ADefaultToolButtonIsTintedWhenHoveredPressedOrChosen) {
  // The tints the kinds below must cover, so that their sameness shows something.
  const QImage plain = toolButtonLook(QString(), kStates[0]);
  for (const ToolButtonState& state : kStates) {
    if (state.hovered || state.pressed || state.checked) {
      EXPECT_NE(toolButtonLook(QString(), state), plain) << state.name;
    }
  }
}

TEST_P(ThemeSheetKinds, ABareToolButtonLooksTheSameInEveryState) {
  const QImage plain = toolButtonLook(QStringLiteral("bare"), kStates[0]);
  EXPECT_EQ(plain.pixelColor(18, 16).rgb(), currentTheme().scaffoldBackground.rgb()) << "no fill of its own";
  for (const ToolButtonState& state : kStates) EXPECT_EQ(toolButtonLook(QStringLiteral("bare"), state), plain) << state.name;
}

TEST_P(ThemeSheetKinds, AToggleHalfIsOutlinedAndFilledOnlyWhileChosen) {
  const QImage unchosen = toolButtonLook(QStringLiteral("toggle"), kStates[0]);
  const QImage chosen = toolButtonLook(QStringLiteral("toggle"), kStates[3]);
  EXPECT_EQ(unchosen.pixelColor(18, 16).rgb(), currentTheme().scaffoldBackground.rgb()) << "unchosen: the host shows through";
  EXPECT_EQ(chosen.pixelColor(18, 16).rgb(), scheme().primaryContainer.rgb()) << "chosen: the primary container";
  for (const QImage& look : {unchosen, chosen}) {
    EXPECT_EQ(look.pixelColor(0, 16).rgb(), scheme().outlineVariant.rgb()) << "the outline";
    EXPECT_EQ(look.pixelColor(18, 0).rgb(), scheme().outlineVariant.rgb()) << "the outline";
  }
  for (const ToolButtonState& state : kStates) {
    EXPECT_EQ(toolButtonLook(QStringLiteral("toggle"), state), state.checked ? chosen : unchosen) << state.name;
  }
}

TEST_P(ThemeSheetKinds, APlaceholderLabelIsTheVariantTextColourFaded) {
  QLabel label(QStringLiteral("No description"));
  label.setProperty("textRole", QStringLiteral("placeholder"));
  label.ensurePolished();
  EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), theme::withAlpha(scheme().onSurfaceVariant, 0.6).rgba());
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ThemeSheetKinds, ::testing::Values(Brightness::light, Brightness::dark),
                         [](const ::testing::TestParamInfo<Brightness>& info) {
                           return info.param == Brightness::light ? std::string("Light") : std::string("Dark");
                         });
