/*
 * Exposes the tab's fields, labels and buttons as plain pointers, while the work starts from two
 * calls, changePassword and confirmDeleteAccount. The password side leans on a shared state object
 * and one feedback widget. The deletion side is a coroutine with its own progress flag, so the two
 * can be in progress independently of each other.
 */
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

namespace kestrova {

class ApiKeysCard;

// The "Security" tab: the password change (with the strength block and the match line), three
// announced features, the personal API keys, and the deletion of the account, which ends the
// session. The password change itself is its `brenk::PasswordChangeState`.
class SecuritySettings : public QWidget {
  Q_OBJECT

 public:
  explicit SecuritySettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* currentPasswordField() const { return current_; }
  QLineEdit* newPasswordField() const { return proposed_; }
  QLineEdit* confirmationField() const { return confirmation_; }
  brenk::BusyButton* updateButton() const { return update_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  // This accessor and the four label and line accessors below forward to feedback_, so they need
  // it to be built already; the widget keeps no copies of those pointers.
  QWidget* strengthBlock() const { return feedback_->strengthBlock(); }
  QLabel* strengthLabel() const { return feedback_->strengthLevel(); }
  QLabel* strengthPercentLabel() const { return feedback_->strengthPercent(); }
  QLabel* matchLabel() const { return feedback_->matchText(); }
  QWidget* matchLine() const { return feedback_->matchLine(); }
  QPushButton* deleteButton() const { return delete_; }
  bool isDeleting() const { return deleting_; }
  ApiKeysCard* apiKeysCard() const { return apiKeys_; }

  void changePassword();
  void confirmDeleteAccount();

 private:
  QWidget* buildPasswordCard();
  QWidget* buildComingSoonCard(const QString& title, const QString& description, char16_t glyph);
  QWidget* buildDeleteAccountCard();
  QLineEdit* passwordField(const QString& hint, const QString& name, QWidget* parent);
  void showChangeState();
  void setDeleting(bool deleting);
  QCoro::Task<> runDelete();

  // Held by reference, so the container has to outlive this widget.
  brenk::ProviderContainer& container_;
  brenk::PasswordChangeState* change_;
  // The one member with an initial value here; the pointers below hold nothing usable until the
  // constructor has set them.
  bool deleting_ = false;
  brenk::MessageBanner* banner_;
  QLineEdit* current_;
  QLineEdit* proposed_;
  QLineEdit* confirmation_;
  brenk::PasswordFeedback* feedback_;
  brenk::BusyButton* update_;
  QPushButton* delete_;
  ApiKeysCard* apiKeys_;
};

}  // namespace kestrova
