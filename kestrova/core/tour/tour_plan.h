#pragma once

#include <QList>
#include <QString>

#include "brenk_common/utils/json.h"

namespace kestrova {

// One page of the screen tour: a route of the table opened with the demo data's ids.
struct TourStop {
  QString name;      // file-name form of the route ("assessments_id", "root", "not-found")
  QString pattern;   // the route's pattern; empty for the not-found page
  QString location;  // what the tour opens
  // Path parameters the demo data had no id for (filled with "demo-missing-<name>").
  QStringList missingIds;
};

// The location the tour opens for the not-found page.
inline const QString kTourNotFoundLocation = QStringLiteral("/tour/no-such-page");

// Every route of the table in its order, each once, with its parameters taken from
// `demoRoutes` ({"<pattern>": {"<param>": "<id>"}}), then the not-found page.
QList<TourStop> tourStops(const brenk::Json& demoRoutes);

// "/assessments/:id" → "assessments_id", "/" → "root".
QString tourStopName(const QString& pattern);

}  // namespace kestrova
