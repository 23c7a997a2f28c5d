#pragma once

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "kestrova/services/api/api_keys_api.h"

namespace kestrova {

// The label of a scope value ("api:full" "API: Full Access", "worker:enroll" "Worker: Enroll");
// another value as it is.
QString apiKeyScopeLabel(const QString& scope);
// The local date of a key's times: year-month-day with two-digit month and day.
QString apiKeyDate(const brenk::DateTime& time);

// The form of a new personal API key and, once the service made it, the key itself, shown
// this once. The key lives only here and goes with the dialog.
class GenerateApiKeyDialog : public QWidget {
  Q_OBJECT

 public:
  GenerateApiKeyDialog(brenk::ProviderContainer& container, std::function<void()> close, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QCheckBox* scopeBox(const QString& scope) const;
  QStringList selectedScopes() const { return scopes_; }
  brenk::DateTime expiresAt() const { return expiresAt_; }
  void setExpiryDate(const QDate& date);
  QPushButton* generateButton() const { return generate_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  // The created key as shown (empty before).
  QString shownKey() const { return key_.value_or(QString()); }
  QPushButton* copyButton() const { return copy_; }
  void submit();
  void copyKey();

 private:
  void showReveal();
  QCoro::Task<> runSubmit(QString name, QStringList scopes, brenk::DateTime expiresAt);

  brenk::ProviderContainer& container_;
  std::function<void()> close_;
  QStringList scopes_;
  brenk::DateTime expiresAt_;
  std::optional<QString> key_;
  bool submitting_ = false;
  QLabel* title_;
  QWidget* form_;
  QWidget* reveal_ = nullptr;
  QVBoxLayout* column_;
  brenk::MessageBanner* banner_;
  QLineEdit* name_;
  QList<QCheckBox*> boxes_;
  QPushButton* expiry_;
  QPushButton* cancel_;
  brenk::BusyButton* generate_;
  QPushButton* copy_ = nullptr;
};

// The personal API keys of the Security tab: the list (loading, error with Retry, empty, rows),
// "Generate" (the dialog, then the list loads again) and revoking an active key.
class ApiKeysCard : public QWidget {
  Q_OBJECT

 public:
  explicit ApiKeysCard(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QPushButton* generateButton() const { return generate_; }
  void openGenerateDialog();
  void confirmRevoke(const ApiKeyView& key);

 private:
  void rebuild();
  QWidget* buildRow(const ApiKeyView& key);
  QCoro::Task<> runGenerate();
  QCoro::Task<> runRevoke(ApiKeyView key);

  brenk::ProviderContainer& container_;
  QPushButton* generate_;
  QVBoxLayout* body_;
  QWidget* content_ = nullptr;
  brenk::ProviderSubscription keys_;
};

}  // namespace kestrova
