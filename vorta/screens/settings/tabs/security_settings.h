#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "brenk_common/providers/password_change_state.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/widgets/auth/password_feedback.h"

namespace vorta {

// The "Security" tab of the module's settings: the password change with its strength meter
// and match line, and three announced features ("Coming Soon"). Failures show in the card's
// error box; only success uses a toast. The change itself is its `brenk::PasswordChangeState`.
class SecuritySettings : public QWidget {
  Q_OBJECT
 public:
  explicit SecuritySettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* currentPasswordField() const { return current_; }
  QLineEdit* newPasswordField() const { return proposed_; }
  QLineEdit* confirmationField() const { return confirmation_; }
  brenk::BusyButton* updateButton() const { return update_; }
  // The error box's message (empty while none is shown).
  QString errorMessage() const;
  QWidget* strengthBlock() const { return feedback_->strengthBlock(); }
  QString strengthPercentText() const { return feedback_->strengthPercent()->text(); }
  QString strengthLabelText() const { return feedback_->strengthLevel()->text(); }
  QWidget* matchLine() const { return feedback_->matchLine(); }
  QString matchText() const { return feedback_->matchText()->text(); }
  bool isBusy() const { return change_->isBusy(); }

  void changePassword();

 private:
  QWidget* buildPasswordCard();
  QWidget* buildComingSoonCard(const QString& title, const QString& text, char16_t glyph);
  QLineEdit* passwordField(const QString& hint, const QString& name, QWidget* parent);
  void showChangeState();

  brenk::PasswordChangeState* change_;
  QWidget* errorBox_ = nullptr;
  QLabel* errorText_ = nullptr;
  QLineEdit* current_ = nullptr;
  QLineEdit* proposed_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  brenk::PasswordFeedback* feedback_ = nullptr;
  brenk::BusyButton* update_ = nullptr;
};

}  // namespace vorta
