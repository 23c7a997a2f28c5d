#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace brenk {

// How a screen moves the program to another location: `go` changes the location, `location`
// gives the current one, `push` opens a page above the current one with the record it shows as
// the extra value (going back returns to the page below). Any may be empty: then the screen
// only emits its signal, and a push without `push` goes to the location instead.
struct ScreenNavigation {
  std::function<void(const QString& path)> go;
  std::function<QString()> location;
  std::function<void(const QString& path, const QVariant& extra)> push;
};

}  // namespace brenk
