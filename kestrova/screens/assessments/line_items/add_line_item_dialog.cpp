/*
 * Collects the fields of a new line item in a modal form and turns the typed texts into a
 * brenk::LineItem. The form opens with the texts of addLineItemStartTexts(); the Add button runs
 * submit(), which validates, parses, closes and then calls the callback. While the form runs a
 * rewrite, both buttons are disabled and submit() and reject() return early, so the dialog stays
 * open until the rewrite ends.
 */
#include "kestrova/screens/assessments/line_items/add_line_item_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>

#include "brenk_common/utils/unit_system.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_dialog_parts.h"

namespace kestrova::lineitems {

namespace {

LineItemEditTexts addLineItemStartTexts() {
  LineItemEditTexts t;
  t.quantity = QStringLiteral("1");
  t.unitPrice = QStringLiteral("0");
  t.margin = QStringLiteral("0");
  t.markup = QStringLiteral("0");
  t.discount = QStringLiteral("0");
  t.type = brenk::LineItemType::material;
  // The type has to be set before this line, since the unit is looked up from its wire name;
  // submit() uses the same lookup for a blank unit.
  t.unit = brenk::units::defaultLineItemUnitForType(brenk::toWire(t.type));
  return t;
}

}  // namespace

AddLineItemDialog::AddLineItemDialog(std::function<void(std::shared_ptr<brenk::LineItem>)> onSubmit,
                                     std::optional<QString> unitSystem, TextRewriter rewriter, QWidget* parent)
    : QDialog(parent),
      onSubmit_(std::move(onSubmit)),
      form_(new LineItemForm(addLineItemStartTexts(), {std::move(unitSystem), true, std::move(rewriter)})),
      add_(new QPushButton(QStringLiteral("Add"))),
      cancel_(new QPushButton(QStringLiteral("Cancel"))) {
  setObjectName(QStringLiteral("add_line_item_dialog"));
  setModal(true);
  setWindowTitle(QStringLiteral("Add Line Item"));
  LineItemDialogFrame frame(this, kMobileWidth, QStringLiteral("add_line_item_back"));
  fullScreen_ = frame.fullScreen();
  auto* title = new QLabel(QStringLiteral("Add Line Item"));
  title->setFont(brenk::currentTheme().textTheme.titleLarge.toFont(font()));
  frame.titleRow()->addWidget(title, 1);
  frame.addFormScroll(form_);

  styleLineItemDialogSubmit(add_, QStringLiteral("add_line_item_submit"));
  styleLineItemDialogCancel(cancel_, QStringLiteral("add_line_item_cancel"));
  frame.addActions({cancel_, add_});

  form_->onBusyChanged = [this] {
    add_->setEnabled(!form_->isRewriting());
    cancel_->setEnabled(!form_->isRewriting());
  };
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(add_, &QPushButton::clicked, this, &AddLineItemDialog::submit);
}

bool AddLineItemDialog::submit() {
  // The rewrite check repeats what the disabled button does, because submit() is public and can be
  // called without a click.
  if (form_->isRewriting() || !form_->validate(true)) return false;
  const LineItemEditTexts t = form_->texts();
  auto item = std::make_shared<brenk::LineItem>(QString::number(QDateTime::currentMSecsSinceEpoch()));
  item->name = t.name;
  item->lineItemType = brenk::toWire(t.type);
  item->unitPrice = readEditFormNumber(t.unitPrice);
  item->quantity = readEditFormNumber(t.quantity);
  const QString unit = t.unit.trimmed();
  item->unit = unit.isEmpty() ? brenk::units::defaultLineItemUnitForType(item->lineItemType) : unit;
  // The form takes percentages and the item stores fractions: "15" becomes 0.15. A text that gives
  // no number counts as 0.
  item->margin = readEditFormNumber(t.margin).value_or(0) / 100;
  item->discount = readEditFormNumber(t.discount).value_or(0) / 100;
  item->description = t.description;
  // The local copy lets the callback run after accept() without reading a member of the closed
  // dialog, and an empty callback is skipped.
  auto onSubmit = onSubmit_;
  accept();
  if (onSubmit) onSubmit(item);
  return true;
}

// Escape and the window's close button reach this method too, so disabling Cancel alone would not
// keep the dialog open.
void AddLineItemDialog::reject() {
  if (form_->isRewriting()) return;
  QDialog::reject();
}

}  // namespace kestrova::lineitems
