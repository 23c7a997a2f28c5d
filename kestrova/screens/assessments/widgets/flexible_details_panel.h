#pragma once

#include <QCoroTask>
#include <QWidget>
#include <functional>

#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

namespace kestrova {

// The details of the workspace's selection: the damage item's or the line item's details view,
// or a hint when nothing (or an object of the other kind) is selected.
class FlexibleDetailsPanel : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(brenk::Json)> onDamageItemUpdate;
    std::function<void()> onCodeCompliance;
    std::function<void(brenk::Json)> onLineItemUpdate;
    std::function<void()> onCancel;
    bool readOnly = false;
    std::function<QCoro::Task<QString>(QString)> rewriter;  // the text dialogs' rewrite
  };
  FlexibleDetailsPanel(SelectionState selection, Callbacks callbacks, QWidget* parent = nullptr);
  const SelectionState& selection() const { return selection_; }
  bool isReadOnly() const { return callbacks_.readOnly; }
  // The hosted details view (none while the hint shows).
  QWidget* detailsView() const { return view_; }

 private:
  SelectionState selection_;
  Callbacks callbacks_;
  QWidget* view_ = nullptr;
};

}  // namespace kestrova
