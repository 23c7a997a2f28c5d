#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace kestrova {

// An address offered for copying: a read-only field with it and "Copy address", which puts it on
// the clipboard.
class AddressToCopy : public QWidget {
  Q_OBJECT

 public:
  explicit AddressToCopy(const QString& address, QWidget* parent = nullptr);
  QString address() const { return field_->text(); }
  QPushButton* copyButton() const { return copy_; }

 private:
  QLineEdit* field_;
  QPushButton* copy_;
};

// Says that no web browser could be opened, with the address to copy into one.
class BrowserUnavailableDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BrowserUnavailableDialog(const QString& address, QWidget* parent = nullptr);
  AddressToCopy* addressRow() const { return address_; }
  QPushButton* closeButton() const { return close_; }

 private:
  AddressToCopy* address_;
  QPushButton* close_;
};

// Shows BrowserUnavailableDialog for the address over the window of `context`.
void offerAddressWithoutBrowser(QWidget* context, const QString& address);

}  // namespace kestrova
