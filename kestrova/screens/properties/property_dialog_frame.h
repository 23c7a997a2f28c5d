#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QString>

namespace kestrova {

// The frame the small property dialogs share. Wide (768 pixels and more): a centred dialog with
// the title, the content and the buttons aligned right. Narrow: a full page with a top bar of a
// close button and the title, the content scrolling in a 16-pixel inset and the buttons under
// it. The close button rejects the dialog.
struct PropertyDialogFrame {
  QVBoxLayout* content = nullptr;
  QHBoxLayout* buttons = nullptr;
  bool fullPage = false;
};

PropertyDialogFrame buildPropertyDialogFrame(QDialog* dialog, const QString& title, int wideWidth);

}  // namespace kestrova
