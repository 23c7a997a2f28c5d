#pragma once

#include <QDialog>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "kestrova/screens/assessments/line_items/line_item_form.h"

namespace kestrova::lineitems {

// A new line item: quantity 1, unit price, margin, markup and discount 0, "Material" in "each" at
// the start, the total cost as typed. "Add" checks the form, closes and then hands the new item
// (id from the current time in milliseconds, margin and discount as fractions) to `onSubmit`.
class AddLineItemDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;

  AddLineItemDialog(std::function<void(std::shared_ptr<brenk::LineItem>)> onSubmit,
                    std::optional<QString> unitSystem = std::nullopt, TextRewriter rewriter = {},
                    QWidget* parent = nullptr);

  LineItemForm* form() const { return form_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* cancelButton() const { return cancel_; }
  bool isFullScreenForm() const { return fullScreen_; }

  // Returns false (and stays open) when the form does not validate.
  bool submit();
  void reject() override;

 private:
  std::function<void(std::shared_ptr<brenk::LineItem>)> onSubmit_;
  LineItemForm* form_;
  QPushButton* add_;
  QPushButton* cancel_;
  bool fullScreen_ = false;
};

}  // namespace kestrova::lineitems
