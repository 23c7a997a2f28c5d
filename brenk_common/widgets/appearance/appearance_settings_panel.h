#pragma once

#include <QColor>
#include <QList>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/theme/app_style.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"
#include "brenk_common/theme/gradient_config.h"

class QVBoxLayout;
class QBoxLayout;

namespace brenk {

class GradientPreview;

// "#RRGGBB" of a colour, upper case, alpha left out.
QString formatColorToHex(const QColor& color);

// Light, Dark and System as radio choices: one row from 600 units wide, stacked below.
class ThemeModeSelector : public QWidget {
  Q_OBJECT
 public:
  ThemeModeSelector(ThemeMode mode, std::function<void(ThemeMode)> onChanged, QWidget* parent = nullptr);
  bool isRow() const { return row_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QBoxLayout* layout_;
  bool row_ = true;
};

// The current colour with its hex text, "Change Color", and the eight quick picks.
class AccentColorPicker : public QWidget {
  Q_OBJECT
 public:
  AccentColorPicker(QColor current, std::function<void(QColor)> onChanged, QWidget* parent = nullptr);
};

// One tile per built-in gradient; the tile of the current preset name is marked.
class GradientPresetGrid : public QWidget {
  Q_OBJECT
 public:
  GradientPresetGrid(std::optional<QString> currentPreset, std::function<void(GradientConfig)> onSelected,
                     int columns = 5, QWidget* parent = nullptr);
};

// The collapsible custom gradient editor: two to six colours and a direction; nothing is
// reported before its apply button. A new, different gradient from the host starts it over.
class CustomGradientBuilder : public QWidget {
  Q_OBJECT
 public:
  CustomGradientBuilder(std::optional<GradientConfig> gradient, std::function<void(GradientConfig)> onApply,
                        QString applyLabel, QWidget* parent = nullptr);
  void setGradient(std::optional<GradientConfig> gradient);
  const QList<QColor>& colors() const { return colors_; }
  GradientDirection direction() const { return direction_; }
  void setExpanded(bool expanded);
  bool isExpanded() const { return expanded_; }

 private:
  void initFromGradient(const std::optional<GradientConfig>& gradient);
  void rebuild();
  void pickColor(int index);

  std::optional<GradientConfig> source_;
  std::function<void(GradientConfig)> onApply_;
  QString applyLabel_;
  QList<QColor> colors_;
  GradientDirection direction_ = GradientDirection::vertical;
  bool expanded_ = false;
  QWidget* body_ = nullptr;
};

// The appearance settings: theme, style, colour mode, then the gradient views or the accent
// picker. It shows the record it is given and reports every choice; the host writes it and
// gives the panel the new record.
class AppearanceSettingsPanel : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(ThemeMode)> themeMode;
    std::function<void(QColor)> accentColor;
    std::function<void(bool)> useGradient;
    std::function<void(GradientConfig)> gradient;
    std::function<void(AppStyle)> style;
  };
  AppearanceSettingsPanel(const UIPreferencesBase& preferences, Callbacks callbacks, QWidget* parent = nullptr);
  void setPreferences(const UIPreferencesBase& preferences);

 private:
  void rebuild();
  Callbacks callbacks_;
  ThemeMode themeMode_;
  AppStyle style_;
  bool useGradient_;
  std::optional<GradientConfig> gradient_;
  QColor accent_;
  QWidget* body_ = nullptr;
  CustomGradientBuilder* builder_ = nullptr;
};

}  // namespace brenk
