#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/models/line_item_totals.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kestrova {

// The narrow workspace's "Items" page: the assessment's damage items by group, the pinned totals
// bar and the whole scope of works. What a tap or an action does is the screen's.
class AssessmentItemsTab : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(std::shared_ptr<brenk::DamageItem>, QList<std::shared_ptr<brenk::DamageItem>> group)>
        onDamageItemChosen;
    std::function<void(std::shared_ptr<brenk::DamageItem>, QList<std::shared_ptr<brenk::DamageItem>> group)>
        onDamageItemEdit;  // absent for a snapshot
    std::function<void(std::shared_ptr<brenk::LineItem>)> onLineItemChosen;
    std::function<QCoro::Task<>(std::shared_ptr<brenk::LineItem>)> onDeleteLineItem;
    std::function<void(std::shared_ptr<brenk::LineItem>)> onEditLineItem;      // absent for a snapshot
    std::function<void(std::shared_ptr<brenk::LineItem>)> onAddChildLineItem;  // absent for a snapshot
    std::function<void()> onShowQuotes;
    std::function<void()> onShowCustomerQuotes;
  };

  AssessmentItemsTab(brenk::ProviderContainer& container, QString assessmentId, bool readOnly, Actions actions,
                     QWidget* parent = nullptr);
  // Whether the workspace has its assessment (without one only a progress indicator shows).
  void setAssessmentLoaded(bool loaded);

  // What the pinned totals bar shows; none while no line items are counted.
  std::optional<LineItemTotals> totals() const { return totals_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuild();
  void placePinnedBar();
  QWidget* buildDamageSection(QWidget* parent);

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  bool readOnly_;
  Actions actions_;
  bool loaded_ = false;
  bool rebuildPending_ = false;
  std::optional<LineItemTotals> totals_;
  std::vector<brenk::ProviderSubscription> subscriptions_;
  QScrollArea* scroll_;
  QWidget* spinner_;
  QWidget* inlineBar_ = nullptr;
  QWidget* pinnedBar_ = nullptr;
};

}  // namespace kestrova
