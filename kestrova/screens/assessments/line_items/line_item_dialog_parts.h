#pragma once

#include <QSize>
#include <QString>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kestrova::lineitems {

// The frame the line-item dialogs share. Over a host narrower than the mobile width the dialog
// fills the host: a back arrow opens the title row and a line lies above the buttons; above it
// the content keeps a fixed width.
class LineItemDialogFrame {
 public:
  // Lays `dialog` out in a column that opens with the title row; the back arrow (named
  // `backName`) rejects the dialog.
  LineItemDialogFrame(QDialog* dialog, int mobileWidth, const QString& backName);

  bool fullScreen() const { return fullScreen_; }
  QSize host() const { return host_; }
  // The back arrow, only on full screen.
  QToolButton* back() const { return back_; }
  QHBoxLayout* titleRow() const { return titleRow_; }
  QVBoxLayout* layout() const { return layout_; }

  // Adds `form` in a vertical scroll area, 600 wide (plus the scroll bar) and as tall as the form
  // up to the host less 200 (at least 320) off full screen.
  QScrollArea* addFormScroll(QWidget* form);
  // Ends the dialog with `buttons` right-aligned in their order; on full screen it takes the
  // host's size.
  void addActions(std::initializer_list<QPushButton*> buttons);

 private:
  QDialog* dialog_;
  QSize host_;
  bool fullScreen_;
  QVBoxLayout* layout_;
  QHBoxLayout* titleRow_;
  QToolButton* back_ = nullptr;
};

// The dialog's main button: filled and the default.
void styleLineItemDialogSubmit(QPushButton* button, const QString& name);
// Cancel: a plain text button, never the dialog's default.
void styleLineItemDialogCancel(QPushButton* button, const QString& name);

}  // namespace kestrova::lineitems
