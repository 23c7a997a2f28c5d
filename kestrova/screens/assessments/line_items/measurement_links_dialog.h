#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>

#include "kestrova/services/line_items/line_item_tree.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brenk {
class ProviderContainer;
}

namespace kestrova::lineitems {

// The measurements one line item rests on, one row each (name, value and where it was drawn),
// each with an unlink button. One unlink runs at a time; while it runs every button waits.
class LineItemMeasurementLinksDialog : public QDialog {
  Q_OBJECT
 public:
  LineItemMeasurementLinksDialog(brenk::ProviderContainer& container, QString assessmentId, LineItemPtr item,
                                 QWidget* parent = nullptr);

  bool busy() const { return busy_; }
  // The annotation ids of the rows, in the item's order.
  QStringList shownAnnotationIds() const;
  QToolButton* unlinkButtonFor(const QString& annotationId) const;
  // Removes the link on the service, then from the item, and reloads the assessment's line items.
  QCoro::Task<> unlink(QString annotationId);

 signals:
  void unlinkFinished();

 private:
  void refill();

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  LineItemPtr item_;
  bool busy_ = false;
  QVBoxLayout* rows_;
  QLabel* empty_;
  QList<QToolButton*> unlinkButtons_;
};

// Opens the dialog of the item's measurement links over `context`.
void showLineItemMeasurementLinks(QWidget* context, brenk::ProviderContainer& container, const QString& assessmentId,
                                  LineItemPtr item);

}  // namespace kestrova::lineitems
