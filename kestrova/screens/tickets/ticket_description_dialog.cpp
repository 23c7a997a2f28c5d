/*
 * Builds a modal form around one plain text field and reports the outcome only through QDialog's
 * accept and reject. It saves nothing itself: whoever opens it reads the field's text once the
 * dialog is accepted.
 */
#include "kestrova/screens/tickets/ticket_description_dialog.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

TicketDescriptionDialog::TicketDescriptionDialog(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ticketDescriptionDialog"));
  setWindowTitle(QStringLiteral("Edit description"));
  setModal(true);
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(16);
  column->addWidget(pageText(QStringLiteral("Edit description"), 20, 600, scheme.onSurface));
  field_ = new QPlainTextEdit(this);
  field_->setObjectName(QStringLiteral("ticketDescriptionField"));
  field_->setPlaceholderText(QStringLiteral("Describe the issue…"));
  field_->setPlainText(text);
  field_->setFixedWidth(480);
  // The height limits follow the font: with a line spacing of 16 pixels the field may be 84 to 212
  // pixels tall, the extra 20 being room around the text.
  const int line = QFontMetrics(field_->font()).lineSpacing();
  field_->setMinimumHeight(line * 4 + 20);
  field_->setMaximumHeight(line * 12 + 20);
  column->addWidget(field_);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text");
  cancel_->setObjectName(QStringLiteral("ticketDescriptionCancel"));
  save_ = pageButton(QStringLiteral("Save"), "filled");
  save_->setObjectName(QStringLiteral("ticketDescriptionSave"));
  actions->addWidget(cancel_);
  actions->addWidget(save_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  // Focus is set from the event loop, after the constructor has returned. With the field as
  // context object, the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

}  // namespace kestrova
