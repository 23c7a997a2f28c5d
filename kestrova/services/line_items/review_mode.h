#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "kestrova/services/line_items/line_item_tree.h"

namespace kestrova::lineitems {

inline const QString kUngroupedReviewStepId = QStringLiteral("__ungrouped__");

// An item counts as reviewed when someone approved it.
inline bool isLineItemReviewed(const brenk::LineItem& item) { return !item.approvedBy.isEmpty(); }
// The item's name when not empty, else its description when not empty, else its id.
QString reviewItemName(const brenk::LineItem& item);
// The non-group items reached from the group through groups only, in tree order; groups found
// anywhere below a non-group item contribute the same way.
QList<LineItemPtr> reviewableItemsInGroup(const brenk::LineItem& group);

// One step of review: a group (its children shown, its reviewable items tracked), or the
// ungrouped root items.
struct ReviewStep {
  QString id;
  LineItemPtr group;
  QStringList path;  // labels of the enclosing groups, outermost first
  QList<LineItemPtr> items;
  QList<LineItemPtr> reviewableItems;
  double totalCost = 0;
  int warningCount = 0;

  bool isReviewed() const;
  int reviewedCount() const;
  QString label() const;
};

struct ReviewOutlineNode {
  ReviewStep step;
  QList<ReviewOutlineNode> children;
  QString label() const { return step.label(); }
  bool hasChildren() const { return !children.isEmpty(); }
};

struct ReviewSteps {
  QList<ReviewOutlineNode> outline;
  QList<ReviewStep> steps;
};
// Group steps in pre-order (also of groups inside non-group items), then the ungrouped step
// when there are ungrouped roots; groups found inside ungrouped roots are outline roots.
ReviewSteps computeReviewSteps(const QList<LineItemPtr>& roots);

struct ReviewModeState {
  bool enabled = false;
  std::optional<QString> currentStepId;
  // An absent argument keeps the old value, so a current step, once set, stays set.
  ReviewModeState copyWith(std::optional<bool> enabled, std::optional<QString> currentStepId = std::nullopt) const {
    return {enabled.value_or(this->enabled), currentStepId ? currentStepId : this->currentStepId};
  }
};

// Review mode of one assessment: on or off, the current step, and the approvals (one batch edit
// of {"uid", "approved"} per call, then the assessment's line items reload).
class ReviewModeController : public brenk::StateController<ReviewModeState> {
 public:
  ReviewModeController(brenk::ProviderContainer& container, QString assessmentId);

  const QString& assessmentId() const { return assessmentId_; }
  void toggle();
  void goTo(const QString& stepId);
  void next(const QList<ReviewStep>& steps);
  void previous(const QList<ReviewStep>& steps);
  void reconcileAfterRefresh(const QList<ReviewStep>& steps, const QList<ReviewStep>& previousSteps);
  static std::optional<ReviewStep> findNextUnreviewed(const ReviewStep& step, const QList<ReviewStep>& steps,
                                                      const QSet<QString>& justApproved);

  QCoro::Task<> setItemReviewed(LineItemPtr item, bool approved);
  // Only the group's reviewable items whose state differs; none: nothing is sent.
  QCoro::Task<> setGroupReviewed(LineItemPtr group, bool approved);
  // Moves on to the next step with unreviewed items before the request is sent.
  QCoro::Task<> markReviewedAndNext(ReviewStep step, QList<ReviewStep> steps);
  QCoro::Task<> unmarkReviewed(ReviewStep step);

 private:
  QCoro::Task<> sendApprovals(QList<LineItemPtr> items, bool approved);

  brenk::ProviderContainer& container_;
  QString assessmentId_;
};

extern const brenk::StateControllerProviderFamily<ReviewModeController, QString> reviewModeControllerProvider;

}  // namespace kestrova::lineitems
