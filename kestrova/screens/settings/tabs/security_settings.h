#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

class QProgressBar;

namespace kestrova {

class ApiKeysCard;

// The "Security" tab: the password change (with the strength block and the match line), three
// announced features, the personal API keys, and the deletion of the account, which ends the
// session.
class SecuritySettings : public QWidget {
  Q_OBJECT

 public:
  explicit SecuritySettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QLineEdit* currentPasswordField() const { return current_; }
  QLineEdit* newPasswordField() const { return proposed_; }
  QLineEdit* confirmationField() const { return confirmation_; }
  brenk::BusyButton* updateButton() const { return update_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  QWidget* strengthBlock() const { return strength_; }
  QLabel* strengthLabel() const { return strengthLevel_; }
  QLabel* strengthPercentLabel() const { return strengthPercent_; }
  QLabel* matchLabel() const { return matchText_; }
  QWidget* matchLine() const { return match_; }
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
  void refreshStrengthAndMatch();
  void setBusy(bool busy);
  void setDeleting(bool deleting);
  QCoro::Task<> runChange(QString current, QString proposed);
  QCoro::Task<> runDelete();

  brenk::ProviderContainer& container_;
  bool busy_ = false;
  bool deleting_ = false;
  brenk::MessageBanner* banner_;
  QLineEdit* current_;
  QLineEdit* proposed_;
  QLineEdit* confirmation_;
  QWidget* match_;
  QLabel* matchIcon_;
  QLabel* matchText_;
  QWidget* strength_;
  QLabel* strengthPercent_;
  QProgressBar* strengthBar_;
  QLabel* strengthLevel_;
  brenk::BusyButton* update_;
  QPushButton* delete_;
  ApiKeysCard* apiKeys_;
};

}  // namespace kestrova
