#pragma once

class QMenu;
class QWidget;

namespace kestrova {

class RateBookWriter;

// The rate book's actions menu over `writer`: upload files, upload the Excel template, download
// the template, export all to CSV and delete all rates. Each entry is a `QWidgetAction` named by
// its value ("upload_files", ...) that shows an icon, its title (in the error colour when it
// destroys) and a muted subtitle.
QMenu* buildRateBookActionsMenu(RateBookWriter& writer, QWidget* parent);

}  // namespace kestrova
