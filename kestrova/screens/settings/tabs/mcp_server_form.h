#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "kestrova/services/api/mcp_servers_api.h"

namespace kestrova {

// What the tool-server form holds, without its widgets, and the requests it makes of it.
struct McpServerForm {
  QString name;
  QString transport = QStringLiteral("stdio");
  QString command;
  QString arguments;  // one line, words separated by white space
  QString url;
  QStringList env;
  QStringList headers;
  QStringList toolAllowlist;
  QList<QPair<QString, QString>> secretEnv;  // (name, value) as typed
  QList<QPair<QString, QString>> secretHeaders;
  bool enabled = true;
  bool replaceSecrets = false;

  // The form of a registration being changed: its fields, its arguments joined by single
  // spaces, one empty-valued pair per secret name.
  static McpServerForm of(const McpServer& server);
  bool isRemote() const { return McpTransport::isRemote(transport); }

  // The first failing check: the name, then the address (remote) or command (stdio), then the
  // first environment or header entry without "=" (both lists whatever the transport).
  std::optional<QString> problem() const;

  CreateMcpServerRequest createRequest(const QString& scope) const;
  // `opened` is the registration the form was filled from: while the arguments text is still
  // the one it was filled with, its arguments go back as they were (an argument holding a space
  // stays one argument).
  UpdateMcpServerRequest updateRequest(const McpServer& opened) const;
  TestMcpServerRequest testRequest() const;
};

// The label of a transport ("sse" "SSE", "http" "HTTP", "streamable_http" "Streamable HTTP");
// any other value as it is.
QString mcpTransportLabel(const QString& transport);
// The arguments text split at every run of white space, empty pieces dropped.
QStringList parseMcpArgs(const QString& text);
// Pairs to a map: names trimmed, empty names skipped, values exactly as typed; a later pair of
// the same name replaces the earlier value.
SecretMap buildMcpSecretMap(const QList<QPair<QString, QString>>& pairs);
// Header entries to a map for a connection test: split at the first "=" (neither side trimmed);
// an entry without one or starting with it is left out; a later name replaces the value.
SecretMap mcpTestHeaderMap(const QStringList& entries);

}  // namespace kestrova
