#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"

namespace vortatest {

// Applies the program's theme in one brightness (the views read it when they are built).
inline void applyTheme(brenk::Brightness brightness) {
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::cupertino));
}

inline const char* brightnessName(brenk::Brightness brightness) {
  return brightness == brenk::Brightness::dark ? "dark" : "light";
}

// Saves what the widget shows as a PNG into KESTROVA_SCREENSHOT_DIR (nothing when unset).
inline void saveShot(QWidget* widget, const QString& name) {
  const QString folder = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
  QApplication::processEvents();
  if (folder.isEmpty()) return;
  widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace vortatest
