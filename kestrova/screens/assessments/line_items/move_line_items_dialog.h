#pragma once

#include <QDialog>
#include <QListWidget>
#include <functional>

#include "kestrova/services/line_items/line_item_tree.h"

namespace kestrova::lineitems {

// Picks a new parent for the selected line items; closes with the chosen item, or with nothing
// on "Cancel".
class MoveLineItemsDialog : public QDialog {
  Q_OBJECT

 public:
  MoveLineItemsDialog(QList<MoveTargetOption> options, int selectedCount, QWidget* parent = nullptr);

  // 420 × 320 on a window of at least 520 × 520; else 0.9 × its width and 0.55 × its height.
  static QSize contentSizeFor(const QSize& window);
  // The option's text: its name, else its description, else "Line Item".
  static QString optionLabel(const brenk::LineItem& item);

  QListWidget* optionList() const { return list_; }
  LineItemPtr chosen() const { return chosen_; }
  void choose(int index);

 signals:
  void parentChosen(kestrova::lineitems::LineItemPtr item);

 private:
  QList<MoveTargetOption> options_;
  QListWidget* list_;
  LineItemPtr chosen_;
};

}  // namespace kestrova::lineitems
