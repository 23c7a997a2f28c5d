/*
 * Stands in for the app's navigation in widget tests by keeping a location string, logging
 * requested paths and signalling each change to listeners.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

#include "brenk_common/navigation/screen_navigation.h"

namespace vortatest {

// A navigation that records every move and changes its location at once.
class FakeNavigation : public QObject {
  Q_OBJECT
 public:
  explicit FakeNavigation(QString location = {}) : location_(std::move(location)) {}
  // The returned functions capture this object, so it must outlive them.
  brenk::ScreenNavigation navigation() {
    brenk::ScreenNavigation out;
    out.go = [this](const QString& path) {
      moves << path;
      setLocation(path);
    };
    out.push = [this](const QString& path, const QVariant&) {
      moves << path;
      setLocation(path);
    };
    out.location = [this] { return location_; };
    out.onLocationChanged = [this](QObject* context, std::function<void()> changed) {
      return QObject::connect(this, &FakeNavigation::changed, context, [changed] { changed(); });
    };
    return out;
  }
  // Stores before emitting, so listeners read the new location. Called directly, it changes the
  // location without adding to moves.
  void setLocation(const QString& location) {
    location_ = location;
    emit changed();
  }
  QStringList moves;

 signals:
  void changed();

 private:
  QString location_;
};

}  // namespace vortatest
