#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace widgettest {

// Renders the widget; with KESTROVA_SCREENSHOT_DIR set the picture is also written there as
// NAME.png for a person to look at.
inline QImage grab(QWidget& widget, const QString& name) {
  const QImage image = widget.grab().toImage();
  if (qEnvironmentVariableIsSet("KESTROVA_SCREENSHOT_DIR")) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
  return image;
}

}  // namespace widgettest
