#pragma once

#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <any>
#include <map>

namespace brenk {

// The extra value a navigation carries: a record (an Assessment, a Property, ...) or a map of
// named entries.
using RouteExtraMap = std::map<QString, std::any>;

// One page of a navigator's stack: which screen shows, for which location, with which values.
struct RouteMatch {
  QString screen;            // the screen's name, e.g. "PropertyDetailScreen"
  QString pattern;           // the route's full pattern, e.g. "/properties/:propertyId"
  QString location;          // the location as navigated: path with its query
  QString path;              // the matched location (path only)
  QMap<QString, QString> params;
  QUrlQuery query;
  std::any extra;
  int branch = -1;           // shell branch; -1 on the root navigator
  bool transition = false;   // opened with the platform's page transition
  quint64 pageKey = 0;       // unique per page the router made

  // A path parameter, the empty text when missing.
  QString param(const QString& name) const { return params.value(name); }
  // The extra as T (a record passed directly), or none.
  template <typename T>
  const T* extraAs() const {
    return std::any_cast<T>(&extra);
  }
  // An entry of an extra map as T, or none (also when the extra is not a map).
  template <typename T>
  const T* extraEntry(const QString& key) const {
    const auto* map = std::any_cast<RouteExtraMap>(&extra);
    if (!map) return nullptr;
    const auto it = map->find(key);
    return it == map->end() ? nullptr : std::any_cast<T>(&it->second);
  }
};

}  // namespace brenk
