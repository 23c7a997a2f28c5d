#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "brenk_common/storage/preferences_store.h"
#include "kestrova/core/window_placement.h"

namespace kestrova {

// Keeps a main window's size and place in the preferences under `key`: the window opens where
// the user left it, or on the first start (and when that place no longer fits any screen) over
// most of the screen; where it stands is stored when it closes and when the program quits.
class WindowGeometryMemory : public QObject {
 public:
  WindowGeometryMemory(QWidget* window, std::shared_ptr<brenk::PreferencesStore> store, QString key);

  // Gives the window its placement and shows it (maximised when it was).
  void placeAndShow();
  // Stores where the window stands now.
  void save();
  // The stored placement; none before the first save or when the store cannot be read.
  std::optional<WindowPlacement> stored() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  std::shared_ptr<brenk::PreferencesStore> store_;
  QString key_;
};

}  // namespace kestrova
