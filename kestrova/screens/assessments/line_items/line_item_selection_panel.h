#pragma once

#include <QLabel>
#include <QWidget>

#include "kestrova/services/line_items/line_item_tree.h"

namespace kestrova::lineitems {

// The panel beside the editor: what the chosen line item is, costs and where it came from.
class LineItemSelectionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit LineItemSelectionPanel(QWidget* parent = nullptr);
  void setItem(LineItemPtr item);
  LineItemPtr item() const { return item_; }
  QString shownText() const;

 private:
  LineItemPtr item_;
  QLabel* title_;
  QLabel* body_;
};

}  // namespace kestrova::lineitems
