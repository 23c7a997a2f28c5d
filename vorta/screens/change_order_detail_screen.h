#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "brenk_common/models/change_order.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"

class QPushButton;
class QToolButton;

namespace vorta {

// One change order of a project, line by line with old and new prices, quantities and costs,
// and "Apply": after a confirmation the service updates the project's tasks, the project's
// change orders are fetched again and the page closes.
class ChangeOrderDetailScreen : public QWidget {
  Q_OBJECT
 public:
  ChangeOrderDetailScreen(brenk::ProviderContainer& container, QString projectId, QString customerQuoteId, QString title,
                          QWidget* parent = nullptr);

  // "loading", "error" or "data".
  QString bodyState() const { return bodyState_; }
  bool isApplying() const { return applying_; }
  QPushButton* applyButton() const { return apply_; }
  QToolButton* refreshButton() const { return refresh_; }
  void handleApply();
  // The error text as shown to the user (`brenk::shownErrorText`).
  static QString applyFailureText(const QString& error);

 signals:
  void closeRequested();

 private:
  void showValue(const brenk::AsyncValue<brenk::ChangeOrderDetail>& value);
  void showBody(QWidget* body, const QString& state);
  QWidget* headerCard(const brenk::ChangeOrderDetail& detail, QWidget* parent);
  QWidget* lineItemsCard(const brenk::ChangeOrderDetail& detail, QWidget* parent);
  QWidget* lineRow(const brenk::ChangeOrderLineItem& line, QWidget* parent);
  QWidget* applyCard(QWidget* parent);
  void runApply();
  void setApplying(bool applying);
  void reload();

  brenk::ProviderContainer& container_;
  QString projectId_;
  QString customerQuoteId_;
  QWidget* body_ = nullptr;
  QPointer<QWidget> current_;
  QPointer<QPushButton> apply_;
  QToolButton* refresh_ = nullptr;
  bool applying_ = false;
  QString bodyState_;
  brenk::ProviderSubscription watch_;
};

// Opens the change order over the window of `context` (closed by its back button or after a
// successful apply); gives the screen.
ChangeOrderDetailScreen* openChangeOrderDetail(QWidget* context, brenk::ProviderContainer& container, QString projectId,
                                               QString customerQuoteId, QString title);

}  // namespace vorta
