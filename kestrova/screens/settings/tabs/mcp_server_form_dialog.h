#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "kestrova/screens/settings/tabs/mcp_server_form.h"

namespace kestrova {

// An ordered list of texts with an input line below it: Enter or the add button appends the
// trimmed input (when not empty); each entry has a remove button.
class McpEntryListEditor : public QWidget {
  Q_OBJECT

 public:
  McpEntryListEditor(const QString& label, const QString& hint, QStringList entries, QWidget* parent = nullptr);
  QStringList entries() const { return entries_; }
  QLineEdit* input() const { return input_; }
  void add();
  void removeAt(int index);
  void setEditable(bool editable);

 private:
  void rebuild();

  QStringList entries_;
  QVBoxLayout* rows_;
  QWidget* rowsHolder_ = nullptr;
  QLineEdit* input_;
  QToolButton* addButton_;
  bool editable_ = true;
};

// Secret (name, value) pairs: the value field is obscured and write-only.
class McpSecretPairsEditor : public QWidget {
  Q_OBJECT

 public:
  McpSecretPairsEditor(const QString& label, const QString& nameHint, QList<QPair<QString, QString>> pairs,
                       QWidget* parent = nullptr);
  QList<QPair<QString, QString>> pairs() const;
  int count() const { return names_.size(); }
  QLineEdit* nameField(int index) const { return names_.value(index); }
  QLineEdit* valueField(int index) const { return values_.value(index); }
  void addPair(const QString& name = QString(), const QString& value = QString());
  void removeAt(int index);
  void setEditable(bool editable);

 private:
  QString nameHint_;
  QVBoxLayout* rows_;
  QList<QWidget*> lines_;
  QList<QLineEdit*> names_;
  QList<QLineEdit*> values_;
  QPushButton* add_;
  bool editable_ = true;
};

// The form that adds a tool-server registration to a scope or changes one, and tries a remote
// server's connection. It writes through the scope's holder and calls `close` after a
// successful save and on "Cancel"; the one who opened it closes it otherwise.
class McpServerFormDialog : public QWidget {
  Q_OBJECT

 public:
  McpServerFormDialog(brenk::ProviderContainer& container, QString scope, std::optional<McpServer> server,
                      std::function<void()> close, QWidget* parent = nullptr);

  bool isEditing() const { return server_.has_value(); }
  // What the form holds now (hidden blocks included).
  McpServerForm form() const;

  QLineEdit* nameField() const { return name_; }
  QComboBox* transportBox() const { return transport_; }
  QLineEdit* commandField() const { return command_; }
  QLineEdit* argumentsField() const { return arguments_; }
  QLineEdit* urlField() const { return url_; }
  McpEntryListEditor* envEditor() const { return env_; }
  McpEntryListEditor* headerEditor() const { return headers_; }
  McpEntryListEditor* allowlistEditor() const { return allowlist_; }
  McpSecretPairsEditor* secretEnvEditor() const { return secretEnv_; }
  McpSecretPairsEditor* secretHeaderEditor() const { return secretHeaders_; }
  brenk::ToggleSwitch* enabledSwitch() const { return enabled_; }
  brenk::ToggleSwitch* replaceSecretsSwitch() const { return replaceSecrets_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* testButton() const { return test_; }
  // The result banner of the last test, when one is shown.
  QWidget* testResultBanner() const { return result_; }

  void submit();
  void testConnection();

 private:
  void showTransportBlocks();
  void setSaving(bool saving);
  void setTesting(bool testing);
  void showTestResult(const std::optional<TestMcpServerResult>& result);
  QCoro::Task<> runSubmit(McpServerForm form);
  QCoro::Task<> runTest(TestMcpServerRequest request);

  brenk::ProviderContainer& container_;
  QString scope_;
  std::optional<McpServer> server_;
  std::function<void()> close_;
  bool saving_ = false;
  bool testing_ = false;
  brenk::MessageBanner* banner_;
  QLineEdit* name_;
  QComboBox* transport_;
  QWidget* localBlock_;
  QLineEdit* command_;
  QLineEdit* arguments_;
  QWidget* urlBlock_;
  QLineEdit* url_;
  McpEntryListEditor* env_;
  McpEntryListEditor* headers_;
  McpSecretPairsEditor* secretEnv_;
  McpSecretPairsEditor* secretHeaders_;
  McpEntryListEditor* allowlist_;
  brenk::ToggleSwitch* enabled_;
  brenk::ToggleSwitch* replaceSecrets_ = nullptr;
  QWidget* testBlock_;
  QVBoxLayout* resultHolder_;
  QWidget* result_ = nullptr;
  QPushButton* test_;
  QPushButton* cancel_;
  brenk::BusyButton* save_;
};

}  // namespace kestrova
