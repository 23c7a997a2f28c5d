#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

class QProgressBar;

namespace vorta {

// The "Security" tab of the module's settings: the password change with its strength meter
// and match line, and three announced features ("Coming Soon"). Failures show in the card's
// error box; only success uses a toast.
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
  QWidget* strengthBlock() const { return strength_; }
  QString strengthPercentText() const;
  QString strengthLabelText() const;
  QWidget* matchLine() const { return match_; }
  QString matchText() const;
  bool isBusy() const { return busy_; }

  void changePassword();

 private:
  QWidget* buildPasswordCard();
  QWidget* buildComingSoonCard(const QString& title, const QString& text, char16_t glyph);
  QLineEdit* passwordField(const QString& hint, const QString& name, QWidget* parent);
  void refresh();
  void setBusy(bool busy);
  void setError(const QString& message);

  brenk::ProviderContainer& container_;
  bool busy_ = false;
  QWidget* errorBox_ = nullptr;
  QLabel* errorText_ = nullptr;
  QLineEdit* current_ = nullptr;
  QLineEdit* proposed_ = nullptr;
  QLineEdit* confirmation_ = nullptr;
  QWidget* match_ = nullptr;
  QLabel* matchIcon_ = nullptr;
  QLabel* matchText_ = nullptr;
  QWidget* strength_ = nullptr;
  QLabel* strengthPercent_ = nullptr;
  QProgressBar* strengthBar_ = nullptr;
  QLabel* strengthLabel_ = nullptr;
  brenk::BusyButton* update_ = nullptr;
};

}  // namespace vorta
