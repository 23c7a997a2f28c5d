#pragma once

#include <QCoroTask>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/app_indicators.h"
#include "kestrova/services/api/mcp_servers_api.h"

namespace kestrova {

// A row's command line: the command and each argument, joined by single spaces.
QString mcpCommandPreview(const McpServer& server);

// One scope's registrations: the heading with "Add Server", then the list (loading, error with
// Retry, empty, one row per registration with edit and delete).
class McpServersCard : public QWidget {
  Q_OBJECT

 public:
  McpServersCard(brenk::ProviderContainer& container, QString scope, QWidget* parent = nullptr);

  const QString& scope() const { return scope_; }
  QPushButton* addButton() const { return add_; }
  void openAddDialog();
  void openEditDialog(const McpServer& server);
  void confirmDelete(const McpServer& server);

 private:
  void rebuild();
  QWidget* buildRow(const McpServer& server);
  QCoro::Task<> runForm(std::optional<McpServer> server);
  QCoro::Task<> runDelete(McpServer server);

  brenk::ProviderContainer& container_;
  QString scope_;
  QPushButton* add_;
  QVBoxLayout* body_;
  QWidget* content_ = nullptr;
  brenk::ProviderSubscription servers_;
};

// The "MCP Servers" tab: the scope selector ("Personal" / "Company", starting on "Personal")
// and the list card of the selected scope.
class McpServersSettings : public QWidget {
  Q_OBJECT

 public:
  explicit McpServersSettings(brenk::ProviderContainer& container, QWidget* parent = nullptr);

  QString selectedScope() const { return scope_; }
  brenk::SegmentedButton* scopeSelector() const { return selector_; }
  McpServersCard* card() const { return card_; }

 private:
  void showScope(const QString& scope);

  brenk::ProviderContainer& container_;
  QString scope_ = QStringLiteral("user");
  brenk::SegmentedButton* selector_;
  QVBoxLayout* cardHolder_;
  McpServersCard* card_ = nullptr;
};

}  // namespace kestrova
