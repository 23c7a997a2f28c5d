#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "brenk_common/models/change_order.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/providers/change_order_providers.h"
#include "vorta/screens/project/tabs/tab_body.h"

class QLabel;

namespace vorta {

// A small count chip: the label in bold 11 px on a box with 4 px corners.
QLabel* deltaChip(const QString& label, const QColor& text, const QColor& background, QWidget* parent);

// The project's change orders (accepted customer-quote revisions) with their line counts; a
// tile opens the change order's detail over the window.
class ChangeOrdersTab : public QWidget {
  Q_OBJECT
 public:
  ChangeOrdersTab(brenk::ProviderContainer& container, QString projectId, QWidget* parent = nullptr);

  // "loading", "error", "empty" or "list".
  QString bodyState() const { return body_.state(); }
  // "<title> · Rev <revision>" and "<customer> · Accepted <date>".
  static QString tileTitle(const brenk::ChangeOrderSummary& order);
  static QString tileSubtitle(const brenk::ChangeOrderSummary& order);
  void openOrder(const brenk::ChangeOrderSummary& order);

 private:
  void showValue(const brenk::AsyncValue<ChangeOrderList>& value);
  QWidget* orderTile(const brenk::ChangeOrderSummary& order, QWidget* parent);

  brenk::ProviderContainer& container_;
  QString projectId_;
  TabBody body_;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
