#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// Edits a property's name, address, owner, insurer, policy number and year built, filled once
// when it opens. "Save" sends only what changed (nothing when nothing did) through the
// properties holder, then closes with "Property updated successfully"; a Year Built that is not
// a whole number is refused with "Please enter a valid year" and nothing is sent; a failure
// keeps the dialog and its values.
class EditPropertyDialog : public QDialog {
  Q_OBJECT

 public:
  EditPropertyDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                     QWidget* parent = nullptr);

  static EditPropertyDialog* open(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                  QWidget* context);

  // The field labelled `label` ("Property Name", "Address", ...).
  QLineEdit* field(const QString& label) const;
  QPushButton* saveButton() const { return save_; }
  bool isFullPage() const { return fullPage_; }

 private:
  QCoro::Task<> save();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  QList<QLineEdit*> fields_;
  QPushButton* save_;
  bool fullPage_;
  bool saving_ = false;
};

}  // namespace kestrova
