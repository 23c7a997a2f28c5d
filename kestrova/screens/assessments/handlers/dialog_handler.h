#pragma once

#include <QCoroTask>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/json.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

namespace kestrova {

class AssessmentDetailController;

// The request bodies of the damage item dialogs, keys in the service's order; a cleared cause,
// materials or payout type is null.
brenk::Json damageItemCreateBody(const QString& imageId, const QList<double>& boundingBox, const DamageItemData& data);
brenk::Json damageItemUpdateBody(const DamageItemData& data);
// {"authenticity": 100.0, "isChecked": true} to verify, {"authenticity": 0.0, "isChecked": false} to flag.
brenk::Json imageAuthenticityBody(bool verified);

// The workspace's dialogs: a progress dialog, a confirmation, the damage item dialogs (create
// for a drawn box, edit, delete) and the details, code compliance and authenticity dialogs. The
// damage item and authenticity flows write to the service, refresh the workspace controller and
// end in a toast (only while the workspace is shown). A cheap value: it holds the workspace
// view, the holders and the assessment id, and every flow keeps its own copy.
class DialogHandler {
 public:
  DialogHandler(QWidget* workspace, brenk::ProviderContainer& container, QString assessmentId,
                int animationMs = 300);

  // A dialog nothing but the returned operation closes (no close button, Escape ignored).
  std::function<void()> showLoadingDialog(const QString& message, const QString& title) const;
  // "Delete Scope of Work": true for "Delete", false for "Cancel", none for a click outside.
  QCoro::Task<std::optional<bool>> showConfirmationDialog(QColor accent, QString message) const;

  void showDamageItemInputDialog(QList<double> boundingBox, std::function<void()> onCreated,
                                 std::shared_ptr<brenk::AssessmentImage> image) const;
  void showEditDamageItemDialog(QList<std::shared_ptr<brenk::DamageItem>> damageItems, std::function<void()> onUpdated,
                                DamageTag tag) const;
  void showDeleteDamageItemDialog(QList<std::shared_ptr<brenk::DamageItem>> damageItems,
                                  std::function<void()> onDeleted, DamageTag tag) const;
  void showDamageDetailsDialog(const DamageTag& tag) const;
  void showCodeComplianceDialog() const;
  void showImageAuthenticityDialog(const ImageData& imageData, std::shared_ptr<brenk::AssessmentImage> image) const;

  // The service side of the dialogs, run once the user has decided.
  QCoro::Task<> createDamageItem(QList<double> boundingBox, DamageItemData data,
                                 std::shared_ptr<brenk::AssessmentImage> image, std::function<void()> onCreated) const;
  QCoro::Task<> updateDamageItem(std::shared_ptr<brenk::DamageItem> item, DamageItemData data,
                                 std::function<void()> onUpdated) const;
  QCoro::Task<> deleteDamageItem(QList<std::shared_ptr<brenk::DamageItem>> damageItems, DamageTag tag,
                                 std::function<void()> onDeleted) const;
  QCoro::Task<> setImageAuthenticity(std::shared_ptr<brenk::AssessmentImage> image, bool verified) const;

  bool isWorkspaceShown() const;
  QWidget* workspace() const { return workspace_; }
  const QString& assessmentId() const { return assessmentId_; }
  brenk::ProviderContainer& container() const { return *container_; }
  AssessmentDetailController& controller() const;

 private:
  QPointer<QWidget> workspace_;
  brenk::ProviderContainer* container_;
  QString assessmentId_;
  int animationMs_;
};

}  // namespace kestrova
