/*
 * Carries a window's placement between the screen and the preferences. Opening runs from the
 * stored text through the fit check to the window; saving runs the other way, started by the
 * window's close event or by the application quitting. Store errors are logged and go no further,
 * so the window still opens and closes.
 */
#include "kestrova/core/window_geometry_memory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"

namespace kestrova {

// The window is also the QObject parent, so this object is destroyed with it.
WindowGeometryMemory::WindowGeometryMemory(QWidget* window, std::shared_ptr<brenk::PreferencesStore> store, QString key)
    : QObject(window), window_(window), store_(std::move(store)), key_(std::move(key)) {
  window->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowGeometryMemory::save);
}

std::optional<WindowPlacement> WindowGeometryMemory::stored() const {
  if (!store_) return std::nullopt;
  try {
    const std::optional<QString> text = store_->getString(key_);
    return text ? placementFromText(*text) : std::nullopt;
  } catch (const brenk::Error& e) {
    brenk::logWarning(QStringLiteral("[Window] the saved window geometry could not be read: ") + e.toString());
    return std::nullopt;
  }
}

void WindowGeometryMemory::placeAndShow() {
  if (!window_) return;
  QList<QRect> areas;
  for (QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  QScreen* primary = QGuiApplication::primaryScreen();
  const QRect primaryArea = primary ? primary->availableGeometry() : QRect(QPoint(0, 0), window_->size());
  const WindowPlacement placement = chooseWindowPlacement(stored(), areas, primaryArea, window_->minimumSize());
  // Set before maximising, so that leaving the maximised state returns to this geometry.
  window_->setGeometry(placement.geometry);
  if (placement.maximized) {
    window_->showMaximized();
  } else {
    window_->show();
  }
}

void WindowGeometryMemory::save() {
  // When quitting follows a close, the window is already hidden and the placement saved at the
  // close stays.
  if (!window_ || !store_ || !window_->isVisible()) return;
  const bool maximized = window_->isMaximized();
  const WindowPlacement placement{maximized ? window_->normalGeometry() : window_->geometry(), maximized};
  if (!placement.geometry.isValid()) return;
  try {
    store_->setString(key_, placementToText(placement));
  } catch (const brenk::Error& e) {
    brenk::logWarning(QStringLiteral("[Window] the window geometry could not be saved: ") + e.toString());
  }
}

bool WindowGeometryMemory::eventFilter(QObject* watched, QEvent* event) {
  // The filter runs before the window handles the close, while it is still visible for the check
  // in save.
  if (watched == window_ && event->type() == QEvent::Close) save();
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrova
