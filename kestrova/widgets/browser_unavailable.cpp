/*
 * Shows an address for copying by hand when no browser could be started.
 * offerAddressWithoutBrowser() opens a dialog around an AddressToCopy row, whose button puts the
 * address on the clipboard. The call does not wait for the user: it returns at once, and the
 * dialog deletes itself when closed.
 */
#include "kestrova/widgets/browser_unavailable.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

AddressToCopy::AddressToCopy(const QString& address, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("addressToCopy"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  field_ = new QLineEdit(address, this);
  field_->setObjectName(QStringLiteral("addressToCopyField"));
  field_->setReadOnly(true);
  // A line edit starts with its cursor at the end of the text, which would scroll a long address
  // to its tail; position 0 shows its beginning.
  field_->setCursorPosition(0);
  field_->setMinimumWidth(260);
  row->addWidget(field_, 1);
  copy_ = pageButton(QStringLiteral("Copy address"), "outlined", 0, this);
  copy_->setObjectName(QStringLiteral("addressToCopyButton"));
  // Inside a dialog, push buttons are auto-default and can answer the Enter key; this keeps Enter
  // from copying.
  copy_->setAutoDefault(false);
  connect(copy_, &QPushButton::clicked, this, [this] {
    QApplication::clipboard()->setText(field_->text());
    // The label stays changed, and further clicks copy again.
    copy_->setText(QStringLiteral("Copied"));
  });
  row->addWidget(copy_);
}

BrowserUnavailableDialog::BrowserUnavailableDialog(const QString& address, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("browserUnavailable"));
  setWindowTitle(QStringLiteral("Could not open your browser"));
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(12);
  // Reuses the window title, so setWindowTitle() has to come first.
  auto* title = new QLabel(windowTitle(), this);
  title->setFont(t.textTheme.titleLarge.toFont(font()));
  layout->addWidget(title);
  auto* text = new QLabel(QStringLiteral("No web browser could be started on this computer. Copy the address and "
                                         "open it in a browser."),
                          this);
  text->setWordWrap(true);
  layout->addWidget(text);
  address_ = new AddressToCopy(address, this);
  layout->addWidget(address_);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  close_ = pageButton(QStringLiteral("Close"), "filled", 0, this);
  close_->setObjectName(QStringLiteral("browserUnavailableClose"));
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(close_);
  layout->addLayout(actions);
  setMinimumWidth(460);
}

void offerAddressWithoutBrowser(QWidget* context, const QString& address) {
  // The dialog belongs to the top-level window around the context; without a context it has no
  // parent.
  auto* dialog = new BrowserUnavailableDialog(address, context ? context->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace kestrova
