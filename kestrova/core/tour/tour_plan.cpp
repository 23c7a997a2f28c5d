/*
 * Turns the route table into the tour's list of pages. Each route gives one stop in table order,
 * its ":" segments filled from the demo ids or marked as missing, and the not-found page closes
 * the list.
 */
#include "kestrova/core/tour/tour_plan.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "kestrova/core/router/route_table.h"

namespace kestrova {

QString tourStopName(const QString& pattern) {
  QString name = pattern;
  // "/assessments/:id" becomes "/assessments/id", then "_assessments_id", then "assessments_id".
  // "/" is left empty by the trimming and takes the name "root".
  name.remove(QLatin1Char(':'));
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
  name.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
  return name.isEmpty() ? QStringLiteral("root") : name;
}

QList<TourStop> tourStops(const brenk::Json& demoRoutes) {
  QList<TourStop> stops;
  for (const RouteDef& route : appRoutes()) {
    TourStop stop;
    stop.pattern = route.pattern;
    stop.name = tourStopName(route.pattern);
    const std::string key = route.pattern.toStdString();
    // Stays null when the demo data is no object or holds no object under this pattern; every
    // parameter of the route then counts as missing.
    const brenk::Json* params = nullptr;
    if (demoRoutes.is_object()) {
      const auto found = demoRoutes.find(key);
      if (found != demoRoutes.end() && found->is_object()) params = &*found;
    }
    QStringList segments;
    for (const QString& segment : route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      if (!segment.startsWith(QLatin1Char(':'))) {
        segments << segment;
        continue;
      }
      const QString param = segment.mid(1);
      const std::string name = param.toStdString();
      const bool known = params && params->contains(name) && params->at(name).is_string() &&
                         !params->at(name).get<std::string>().empty();
      if (known) {
        // Encoding keeps an id within its one segment: "a/b" becomes "a%2Fb" and adds no path
        // level.
        segments << QString::fromLatin1(
            QUrl::toPercentEncoding(QString::fromStdString(params->at(name).get<std::string>())));
      } else {
        stop.missingIds << param;
        segments << QStringLiteral("demo-missing-") + param;
      }
    }
    // The pattern "/" has no segments, so its location is "/" again.
    stop.location = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    stops.append(stop);
  }
  stops.append({QStringLiteral("not-found"), QString(), kTourNotFoundLocation, {}});
  return stops;
}

}  // namespace kestrova
