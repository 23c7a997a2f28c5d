#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/providers/provider_container.h"

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kestrova {

class BusyButton;
class FlowLayoutHost;

// The six line-item types whose Fergus sales account codes an account maps, in their order.
struct FergusMappedType {
  const char* type;   // "MATERIAL"
  const char* label;  // "Material Sales Account Code"
  const char* line;   // the example line under the field
};
const QList<FergusMappedType>& fergusMappedTypes();

// The ten asterisks a configured account's token field shows in place of the stored token.
inline constexpr const char* kFergusTokenMask = "**********";
// Whether the token field's text carries no new token: empty or only asterisks once trimmed.
bool isAsteriskValue(const QString& text);
// The custom settings of a save: {"lineItemTypeMappings": [...]} of the non-empty trimmed codes
// (in the types' order, "isDefault" false), or none when every code is empty.
std::optional<brenk::Json> fergusMappingSettings(const QMap<QString, QString>& codes);

// The Fergus panel of the Integrations tab: the accounts (chips, the default starred, the enabled
// ticked), adding one with a display name and an API token, editing the selected one's name,
// token and line-item type mappings, enabling a disabled one with its stored credentials, making
// it the default, disabling and deleting it, the connection test and the set-up help. The token
// field hides what is typed, the stored token is never shown (a configured account shows the
// mask) and the mask is never sent.
class FergusIntegrationSettings : public QWidget {
  Q_OBJECT

 public:
  explicit FergusIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  bool isAdding() const { return adding_; }
  std::optional<QString> selectedId() const { return selected_; }
  void selectAccount(const QString& instanceId);
  void startAddingNew();
  void cancelAddingNew();

  QLineEdit* tokenField() const { return fields_.value(QStringLiteral("apiToken")); }
  QLineEdit* displayNameField() const { return fields_.value(QStringLiteral("displayName")); }
  QLineEdit* mappingField(const QString& type) const { return fields_.value(type); }
  BusyButton* testButton() const { return test_; }
  BusyButton* saveButton() const { return save_; }
  QPushButton* defaultButton() const { return default_; }
  QPushButton* disableButton() const { return disable_; }
  BusyButton* deleteButton() const { return delete_; }
  QAbstractButton* helpButton() const { return help_; }
  // The account chips' labels in their order (the adding chip is "New Account").
  QStringList chipLabels() const;

  // Opens the set-up help (the action of "Integration Help").
  void showHelpDialog();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<std::shared_ptr<const brenk::FergusIntegration>> accounts() const;
  std::shared_ptr<const brenk::FergusIntegration> selectedAccount() const;
  void onStateChanged();
  void initializeSelectedInstance();
  void loadSettingsForSelectedInstance();
  void loadMappings(const brenk::FergusIntegration* account);
  void clearForm();
  void rebuildSelector();
  void refresh();
  void arrangeButtons();
  QString stateSignature() const;

  QCoro::Task<> saveSettings();
  QCoro::Task<> testConnection();
  QCoro::Task<> deleteInstance();
  QCoro::Task<> disableIntegration();
  QCoro::Task<> setAsDefault();

  brenk::ProviderContainer& container_;
  QMap<QString, QLineEdit*> fields_;
  std::optional<QString> selected_;
  bool adding_ = false;
  bool testing_ = false;
  bool saving_ = false;
  bool deleting_ = false;
  bool narrow_ = false;
  QString lastSignature_;

  QWidget* selector_ = nullptr;
  QWidget* chips_ = nullptr;
  QPushButton* addAccount_ = nullptr;
  QPushButton* cancelAdd_ = nullptr;
  QAbstractButton* help_ = nullptr;
  QWidget* disabledNotice_ = nullptr;
  QLabel* nameLine_ = nullptr;
  QWidget* mappings_ = nullptr;
  QWidget* buttons_ = nullptr;
  BusyButton* test_ = nullptr;
  BusyButton* save_ = nullptr;
  QPushButton* default_ = nullptr;
  QPushButton* disable_ = nullptr;
  BusyButton* delete_ = nullptr;
  brenk::ProviderSubscription state_;
};

}  // namespace kestrova
