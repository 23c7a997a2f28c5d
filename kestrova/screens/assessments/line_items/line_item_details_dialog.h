#pragma once

#include <QDialog>

#include "kestrova/screens/assessments/line_items/line_item_details_view.h"

namespace kestrova::lineitems {

// A line item read in full, without editing, for hosts that have no details panel of their own.
// "Close" closes it; full-screen below 768 wide.
class LineItemDetailsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;

  LineItemDetailsDialog(LineItemPtr item, std::function<void(const brenk::LineItemCitation&)> onCitationTap,
                        QWidget* parent = nullptr);
  LineItemDetailsView* view() const { return view_; }

 private:
  LineItemDetailsView* view_;
};

}  // namespace kestrova::lineitems
