#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace kestrova {

// One window of the screen tour's window round: a menu, popover or dialog that the program opens
// on top of a page, opened through the same control a user clicks.
struct WindowStop {
  QString name;   // file-name form ("new-menu", "upload-file-dialog")
  QString route;  // the page it is opened from
  // Presses the control that opens it (on the next turn: a menu's own event loop must not run
  // inside the tour); false when the control is not on the page.
  std::function<bool(QWidget& mainWindow)> open;
};

// The windows every user meets first: the app bar's "New" menu, the "Create New Assessment"
// dialog, the notifications popover, the appearance quick picker, an assessment card's ⋮ menu
// and the file dialog of the photo workspace's upload.
QList<WindowStop> windowStops();

}  // namespace kestrova
