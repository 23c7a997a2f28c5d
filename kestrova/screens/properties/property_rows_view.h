#pragma once

#include <QListView>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>

#include "brenk_common/models/property.h"
#include "kestrova/services/properties/property_list_model.h"

class QCheckBox;

namespace kestrova {

// What a row or card of the property lists does when pressed.
struct PropertyRowActions {
  // "View", "View Details" and a click on a card.
  std::function<void(const std::shared_ptr<brenk::Property>&)> view;
  // The "more" button, with the centre of the button in global coordinates.
  std::function<void(const std::shared_ptr<brenk::Property>&, QPoint)> more;
};

// The properties of one list, painted: table rows (wide) with a header row above them, or
// cards (compact, and the recent list on all widths). One view over a `PropertyListModel`, so
// a long list costs no widget per row.
class PropertyRowsView : public QListView {
  Q_OBJECT

 public:
  enum class Look { table, chipTable, cards };
  enum class Part { none, check, title, view, more };

  PropertyRowsView(PropertyListModel* model, Look look, bool checkBoxes, PropertyRowActions actions,
                   QWidget* parent = nullptr);

  PropertyListModel* listModel() const { return model_; }
  Look look() const { return look_; }
  // Where a part of row `row` is drawn, in viewport coordinates (tests press there).
  QRect partRect(int row, Part part) const;
  // The header's select-all box (table looks only).
  QCheckBox* selectAllBox() const { return selectAll_; }
  // Room around the cards (cards look only): left and right, and above the first.
  void setCardRoom(int sides, int top) { setViewportMargins(sides, top, sides, 0); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeHeader();

  PropertyListModel* model_;
  Look look_;
  bool checkBoxes_;
  PropertyRowActions actions_;
  QWidget* header_ = nullptr;
  QCheckBox* selectAll_ = nullptr;
};

}  // namespace kestrova
