#pragma once

#include <QProxyStyle>

#include "brenk_common/theme/theme_data.h"

namespace brenk {

// The program's style under the style sheet: check and radio indicators, arrows, focus frames,
// metrics and hints the style sheet cannot express, and per-widget set-up (translucent menus,
// row heights, calendar formats).
class AppProxyStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit AppProxyStyle(ThemeData theme);
  void setTheme(ThemeData theme) { theme_ = std::move(theme); }
  const ThemeData& theme() const { return theme_; }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;

 private:
  ThemeData theme_;
};

}  // namespace brenk
