#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// Asks before a property is deleted; "Delete" deletes it through the properties holder, which
// reloads the lists. A failure keeps the dialog open with an error toast, so "Delete" can be
// pressed again.
class DeletePropertyDialog : public QDialog {
  Q_OBJECT

 public:
  DeletePropertyDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                       QWidget* parent = nullptr);

  // Opens the dialog over the window of `context`.
  static DeletePropertyDialog* open(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                    QWidget* context);

  QPushButton* deleteButton() const { return delete_; }
  bool isFullPage() const { return fullPage_; }

 private:
  QCoro::Task<> deleteProperty();

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  QPushButton* delete_;
  bool fullPage_;
};

}  // namespace kestrova
