#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/damage_item.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/models/assessment_detail_models.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brenk {
class MarkdownRichEditorController;
}

namespace kestrova {

class MarkdownRichEditor;
class DamageDialogCard;
class DialogPopAnimator;

// "Area: 25.0% × 40.0%" for a box of left, top, right and bottom in percent.
QString damageAreaBadgeText(const QList<double>& box);
// One of "Low", "Medium", "High", "Critical" exactly; anything else is "Medium".
QString damageDialogSeverity(const std::optional<QString>& severity);

// The form of one damage item: a new one for a drawn box (create) or an existing one (edit).
// It saves nothing and never closes itself: the caller closes it from `onConfirm` / `onCancel`,
// exactly one of which runs per interaction. Wide windows get a 500-wide card that scales and
// fades in and out; below 768 wide it fills the window and has no animation. Escape cancels and
// Return confirms, both refused while a rewrite runs.
class DamageItemInputDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;
  static constexpr int kAnimationMs = 300;

  DamageItemInputDialog(std::optional<QList<double>> boundingBox, std::shared_ptr<brenk::DamageItem> damageItem,
                        std::function<void()> onCancel, std::function<void(DamageItemData)> onConfirm,
                        lineitems::TextRewriter rewriter, int animationMs = kAnimationMs, QWidget* parent = nullptr);
  ~DamageItemInputDialog() override;

  bool isEditMode() const { return editMode_; }
  bool isNarrow() const { return narrow_; }
  bool isRewriting() const { return rewritingName_ || rewritingDescription_; }
  bool isAnimating() const;

  QLineEdit* nameField() const { return name_; }
  QLabel* nameError() const { return nameError_; }
  MarkdownRichEditor* descriptionEditor() const { return description_; }
  brenk::MarkdownRichEditorController* descriptionController() const { return controller_; }
  QComboBox* typeBox() const { return type_; }
  QComboBox* causeBox() const { return cause_; }
  QComboBox* severityBox() const { return severity_; }
  QComboBox* payoutBox() const { return payout_; }
  QLineEdit* materialsField() const { return materials_; }
  QToolButton* nameRewriteButton() const { return nameRewrite_; }
  QToolButton* descriptionRewriteButton() const { return descriptionRewrite_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* areaBadge() const { return areaBadge_; }

  // The form as it would be handed back now.
  DamageItemData formData() const;

  void handleConfirm();
  void handleCancel();
  void rewriteName();
  void rewriteDescription();
  // Closes the dialog without any callback (what the caller does from its callbacks).
  void dismiss();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Closing the window counts as a cancel.
  void reject() override;

 private:
  QWidget* buildFields();
  void buildWide(QWidget* fields, const QString& title);
  void buildNarrow(QWidget* fields, const QString& title);
  void refreshEnabled();
  // Plays the closing animation (wide layouts) and then runs `then`.
  void closeThen(std::function<void()> then);
  void setNameRewriting(bool on);
  void setDescriptionRewriting(bool on);

  std::optional<QList<double>> box_;
  std::shared_ptr<brenk::DamageItem> item_;
  std::function<void()> onCancel_;
  std::function<void(DamageItemData)> onConfirm_;
  lineitems::TextRewriter rewriter_;
  int animationMs_;
  bool editMode_;
  bool narrow_ = false;
  bool rewritingName_ = false;
  bool rewritingDescription_ = false;
  bool closing_ = false;
  bool dismissed_ = false;

  brenk::MarkdownRichEditorController* controller_;
  QLineEdit* name_ = nullptr;
  QLabel* nameError_ = nullptr;
  MarkdownRichEditor* description_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* cause_ = nullptr;
  QComboBox* severity_ = nullptr;
  QComboBox* payout_ = nullptr;
  QLineEdit* materials_ = nullptr;
  QToolButton* nameRewrite_ = nullptr;
  QToolButton* descriptionRewrite_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QToolButton* close_ = nullptr;
  QLabel* areaBadge_ = nullptr;
  DamageDialogCard* card_ = nullptr;
  DialogPopAnimator* animator_ = nullptr;
};

}  // namespace kestrova
