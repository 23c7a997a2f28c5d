#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace brenk {

// How a screen moves the program to another location: `go` changes the location, `location`
// gives the current one, `push` opens a page above the current one with the record it shows as
// the extra value (going back returns to the page below), `pop` goes back to the page below
// and `canPop` tells whether there is one. `onLocationChanged` calls `changed` after every
// change of the location for as long as `context` lives. Any may be empty: then the screen
// only emits its signal, a push without `push` goes to the location instead, and without
// `canPop` nothing can be popped.
struct ScreenNavigation {
  std::function<void(const QString& path)> go;
  std::function<QString()> location;
  std::function<void(const QString& path, const QVariant& extra)> push;
  std::function<void()> pop;
  std::function<bool()> canPop;
  std::function<QMetaObject::Connection(QObject* context, std::function<void()> changed)> onLocationChanged;
};

}  // namespace brenk
