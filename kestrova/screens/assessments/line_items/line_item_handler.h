#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json.h"

namespace brenk {
class ProviderContainer;
}

namespace kestrova::lineitems {

// What the line-item operations need of the photo workspace they run in.
class LineItemWorkspace {
 public:
  virtual ~LineItemWorkspace() = default;
  // Dialogs and toasts open over it; none once the workspace is gone.
  virtual QWidget* context() const = 0;
  virtual std::shared_ptr<brenk::AssessmentImage> selectedImage() const = 0;
  // Reloads the selected photo's items.
  virtual QCoro::Task<> reloadSelectedImage() = 0;
  // Reloads the whole workspace.
  virtual QCoro::Task<> refresh() = 0;
  // True when the user confirmed.
  virtual QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel) = 0;
  // Shows a modal progress dialog; the returned action closes it.
  virtual std::function<void()> showLoading(QString title, QString message) = 0;
};

// The photo workspace's line-item operations: create (attached to the selected photo, also as a
// child), update (one batch edit) and delete (after confirmation), each with its progress dialog
// and toasts. They complete normally; failures end in an error toast.
class LineItemHandler {
 public:
  LineItemHandler(brenk::ProviderContainer& container, std::shared_ptr<LineItemWorkspace> workspace,
                  QString assessmentId);

  QCoro::Task<> addLineItem(std::shared_ptr<brenk::LineItem> item);
  QCoro::Task<> addChildLineItem(std::shared_ptr<brenk::LineItem> item, std::shared_ptr<brenk::LineItem> parent);
  QCoro::Task<> updateLineItem(std::shared_ptr<brenk::LineItem> item, brenk::Json changes);
  QCoro::Task<> deleteLineItem(std::shared_ptr<brenk::LineItem> item);

 private:
  QCoro::Task<> create(std::shared_ptr<brenk::LineItem> item, std::shared_ptr<brenk::LineItem> parent);

  QPointer<brenk::ProviderContainer> container_;
  std::shared_ptr<LineItemWorkspace> workspace_;
  QString assessmentId_;
};

// The workspace of the photo assessment screen `screen` (its detail controller in `container`).
std::shared_ptr<LineItemWorkspace> photoLineItemWorkspace(brenk::ProviderContainer& container, QWidget* screen,
                                                          QString assessmentId);

// Installs the line-item dialogs and operations into the photo workspace's neighbours.
void installLineItemNeighbours();

}  // namespace kestrova::lineitems
