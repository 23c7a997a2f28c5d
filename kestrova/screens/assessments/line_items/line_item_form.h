#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/services/line_items/line_item_edit_form.h"

namespace kestrova::lineitems {

// The fields of a line item as the edit and add dialogs show them: name and description with a
// "Rewrite by AI" each, quantity and unit (completed from the unit system's list), type, unit
// price (an hourly rate for labour), margin and markup kept in step, discount and, in the add
// dialog, the total cost. Percentages are typed in percent.
class LineItemForm : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    std::optional<QString> unitSystem;
    bool showTotalCost = false;
    TextRewriter rewriter;  // none: the rewrite buttons are hidden
  };

  LineItemForm(const LineItemEditTexts& initial, Options options, QWidget* parent = nullptr);

  LineItemEditTexts texts() const;
  // True when margin and markup pass their checks (the messages show under the fields), and,
  // with `numbersRequired`, quantity and unit price read as numbers.
  bool validate(bool numbersRequired);
  // unit price × quantity × (1 − discount) ÷ (1 − margin); 0 while a figure is no number.
  double totalCost() const;

  // A save disables name, description and the rewrite buttons.
  void setSaving(bool saving);
  bool isRewriting() const { return rewritingName_ || rewritingDescription_; }
  bool isBusy() const { return saving_ || isRewriting(); }
  std::function<void()> onBusyChanged;

  void rewriteName();
  void rewriteDescription();

  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QLineEdit* quantityField() const { return quantity_; }
  QLineEdit* unitField() const { return unit_; }
  QComboBox* typeBox() const { return type_; }
  QLabel* unitPriceLabel() const { return unitPriceLabel_; }
  QLineEdit* unitPriceField() const { return unitPrice_; }
  QLineEdit* marginField() const { return margin_; }
  QLineEdit* markupField() const { return markup_; }
  QLineEdit* discountField() const { return discount_; }
  QLabel* marginError() const { return marginError_; }
  QLabel* markupError() const { return markupError_; }
  QLabel* totalCostLabel() const { return total_; }
  QPushButton* rewriteNameButton() const { return rewriteName_; }
  QPushButton* rewriteDescriptionButton() const { return rewriteDescription_; }
  // The units the completer offers for a typed text (all for an empty one).
  QStringList unitSuggestions(const QString& typed) const;

 private:
  void onMarkupChanged();
  void onMarginChanged();
  void checkMargin();
  void checkMarkup();
  void refreshBusy();
  void refreshTotal();
  void runRewrite(bool name);

  Options options_;
  QStringList units_;
  QLineEdit* name_;
  QPlainTextEdit* description_;
  QLineEdit* quantity_;
  QLineEdit* unit_;
  QComboBox* type_;
  QLabel* unitPriceLabel_;
  QLineEdit* unitPrice_;
  QLineEdit* margin_;
  QLineEdit* markup_;
  QLineEdit* discount_;
  QLabel* marginError_;
  QLabel* markupError_;
  QLabel* quantityError_;
  QLabel* unitPriceError_;
  QLabel* total_ = nullptr;
  QPushButton* rewriteName_;
  QPushButton* rewriteDescription_;
  bool updatingMargin_ = false;
  bool updatingMarkup_ = false;
  bool saving_ = false;
  bool rewritingName_ = false;
  bool rewritingDescription_ = false;
};

}  // namespace kestrova::lineitems
