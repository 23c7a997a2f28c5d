#pragma once

#include <QWidget>

#include "kestrova/screens/assessments/line_items/line_item_row_actions.h"

namespace kestrova::lineitems {

struct AccessibleRowPart;

// One painted row (a line-item card or a group header) as a widget of its own, for hosts that
// show a few items outside the editor. It keeps no state: the owner's inputs and callbacks.
class LineItemRowView : public QWidget {
  Q_OBJECT

 public:
  explicit LineItemRowView(bool group, QWidget* parent = nullptr);

  void setInputs(RowInputs inputs, LineItemRowCallbacks callbacks);
  const RowInputs& inputs() const { return inputs_; }
  // The layout at the current width (for tests and hosts that place things beside it).
  const RowLayout& rowLayout() const;
  // The parts assistive technology sees (citation chips), in this widget's coordinates.
  QList<AccessibleRowPart> accessibleParts();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  RowInputs inputs_;
  LineItemRowCallbacks callbacks_;
  mutable RowLayout layout_;
  mutable int layoutWidth_ = -1;
};

class LineItemCard : public LineItemRowView {
  Q_OBJECT
 public:
  explicit LineItemCard(QWidget* parent = nullptr) : LineItemRowView(false, parent) {}
};

class LineItemGroupHeader : public LineItemRowView {
  Q_OBJECT
 public:
  explicit LineItemGroupHeader(QWidget* parent = nullptr) : LineItemRowView(true, parent) {}
};

}  // namespace kestrova::lineitems
