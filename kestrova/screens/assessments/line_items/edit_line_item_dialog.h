#pragma once

#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/line_items/line_item_form.h"

namespace brenk {
class ProviderContainer;
}

namespace kestrova::lineitems {

// Edits one line item. "Save Changes" sends only the changed fields in one batch edit, writes
// the reply's cost and quantity and the saved fields into the shared record, hands the changes
// to `onSaved` and closes; with nothing changed it closes without a request. A refused save
// keeps the input for another try. Full-screen below 768 wide, a 600 wide form above.
class EditLineItemDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;

  EditLineItemDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> item,
                     std::function<void(const brenk::Json&)> onSaved, std::optional<QString> unitSystem = std::nullopt,
                     QWidget* parent = nullptr);

  LineItemForm* form() const { return form_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  bool isSaving() const { return saving_; }
  bool isFullScreenForm() const { return fullScreen_; }

  void save();
  // Closes, except while a save or a rewrite runs.
  void reject() override;

 private:
  void setSaving(bool saving);
  void refreshActions();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::LineItem> item_;
  std::function<void(const brenk::Json&)> onSaved_;
  LineItemForm* form_;
  QPushButton* save_;
  QPushButton* cancel_;
  QToolButton* back_ = nullptr;
  bool saving_ = false;
  bool fullScreen_ = false;
};

}  // namespace kestrova::lineitems
