/*
 * Decides where a window opens and converts that placement to and from its stored text. A saved
 * placement is used unchanged or dropped as a whole; it is not shifted or shrunk to fit. No state
 * is kept here, so the result depends on the arguments alone.
 */
#include "kestrova/core/window_placement.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace kestrova {

QRect firstWindowGeometry(const QRect& available, const QSize& minimum) {
  // The minimum widens the share, then the area caps both: 1920 available with a minimum of 800
  // gives 1728, while 700 available gives 700.
  const int width = std::min(available.width(),
                             std::max(minimum.width(), int(std::lround(available.width() * kFirstWindowShare))));
  const int height = std::min(available.height(),
                              std::max(minimum.height(), int(std::lround(available.height() * kFirstWindowShare))));
  QRect geometry(0, 0, width, height);
  geometry.moveCenter(available.center());
  return geometry;
}

bool placementFits(const WindowPlacement& saved, const QList<QRect>& availableAreas, const QSize& minimum) {
  const QRect& g = saved.geometry;
  // An invalid rectangle is refused first, since a zero minimum would let an empty one through.
  if (!g.isValid() || g.width() < minimum.width() || g.height() < minimum.height()) return false;
  return std::any_of(availableAreas.begin(), availableAreas.end(), [&](const QRect& area) { return area.contains(g); });
}

WindowPlacement chooseWindowPlacement(const std::optional<WindowPlacement>& saved, const QList<QRect>& availableAreas,
                                      const QRect& primaryAvailable, const QSize& minimum) {
  if (saved && placementFits(*saved, availableAreas, minimum)) return *saved;
  return WindowPlacement{firstWindowGeometry(primaryAvailable, minimum), false};
}

QString placementToText(const WindowPlacement& placement) {
  const QJsonObject object{{QStringLiteral("x"), placement.geometry.x()},
                           {QStringLiteral("y"), placement.geometry.y()},
                           {QStringLiteral("width"), placement.geometry.width()},
                           {QStringLiteral("height"), placement.geometry.height()},
                           {QStringLiteral("maximized"), placement.maximized}};
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<WindowPlacement> placementFromText(const QString& text) {
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  // A missing or non-numeric side rejects the text, because toInt would turn it into 0 and yield a
  // plausible but wrong place. A missing "maximized" merely reads as false.
  for (const char* key : {"x", "y", "width", "height"}) {
    if (!object.value(QLatin1String(key)).isDouble()) return std::nullopt;
  }
  WindowPlacement placement;
  placement.geometry = QRect(object.value(QStringLiteral("x")).toInt(), object.value(QStringLiteral("y")).toInt(),
                             object.value(QStringLiteral("width")).toInt(), object.value(QStringLiteral("height")).toInt());
  placement.maximized = object.value(QStringLiteral("maximized")).toBool();
  return placement;
}

}  // namespace kestrova
