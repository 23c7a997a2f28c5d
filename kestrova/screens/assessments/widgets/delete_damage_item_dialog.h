#pragma once

#include <QDialog>
#include <functional>

#include "kestrova/screens/assessments/models/assessment_detail_models.h"

class QPushButton;

namespace kestrova {

class DamageDialogCard;
class DialogPopAnimator;

// Asks to confirm the deletion of one damage item; deletes nothing itself. It closes itself
// before it reports: a confirm closes at once and then calls `onConfirm` (at most once); a
// cancel plays the closing animation, closes and then calls `onCancel`. Return confirms and
// Escape cancels.
class DeleteDamageItemDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAnimationMs = 300;

  DeleteDamageItemDialog(DamageTag damageTag, std::function<void()> onCancel, std::function<void()> onConfirm,
                         int animationMs = kAnimationMs, QWidget* parent = nullptr);

  bool isDeleting() const { return deleting_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* cancelButton() const { return cancel_; }

  void handleConfirm();
  void handleCancel();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  DamageTag tag_;
  std::function<void()> onCancel_;
  std::function<void()> onConfirm_;
  bool deleting_ = false;
  bool cancelling_ = false;
  bool finished_ = false;
  DamageDialogCard* card_ = nullptr;
  DialogPopAnimator* animator_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace kestrova
