#pragma once

#include <QAccessibleWidget>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

#include "kestrova/screens/assessments/line_items/line_item_row_layout.h"

namespace kestrova::lineitems {

// One painted part of a line-item row that assistive technology should see on its own (a source
// citation chip, the control that counts the hidden ones).
struct AccessibleRowPart {
  QString name;
  QString hint;  // what a press does; empty when the part cannot be pressed
  QRect rect;    // in the coordinates of the widget that paints it
  std::function<void()> press;  // empty: the part cannot be pressed
};

// The parts of `layout` that have an accessible name, placed at `offset`; `press` activates one.
QList<AccessibleRowPart> accessibleRowParts(const RowLayout& layout, QPoint offset,
                                            const std::function<void(const RowPiece&)>& press);

// The accessible form of a widget that paints line-item rows: its child widgets, then one child
// per accessible part, read afresh each time (the rows change under it).
class PaintedRowsAccessible : public QAccessibleWidget {
 public:
  using PartsFunction = std::function<QList<AccessibleRowPart>()>;
  PaintedRowsAccessible(QWidget* widget, PartsFunction parts);
  ~PaintedRowsAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  // The part at `index` (counted among the parts only), as it is now; none when gone.
  std::optional<AccessibleRowPart> part(int index) const;

 private:
  int widgetChildCount() const;

  PartsFunction parts_;
  mutable QList<QAccessible::Id> partChildren_;
};

// Makes line-item rows and the editor's tree answer with their parts; installed once.
void installLineItemRowAccessibility();

}  // namespace kestrova::lineitems
