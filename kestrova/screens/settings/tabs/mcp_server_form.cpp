/*
 * Carries the tool-server form's values between a stored registration and the create, update and
 * test requests. A registration opened for editing comes in through of(). The request builders
 * check nothing themselves, so problem() has to return nothing before a create or update request
 * is built. The free functions at the end turn typed text and pairs into argument lists and maps.
 */
#include "kestrova/screens/settings/tabs/mcp_server_form.h"

#include <QRegularExpression>

namespace kestrova {

namespace {

// Puts the value under the name, in place when the name is already there.
void putInSecretMap(SecretMap& map, const QString& name, const QString& value) {
  // Entries are searched in order and a repeat keeps its first position: A=1, B=2, A=3 ends as
  // A=3, B=2.
  for (auto& entry : map) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  map.append({name, value});
}

}  // namespace

// Absent optional fields become empty text or lists. replaceSecrets keeps its default of false, so
// saving an opened form sends no secrets until the user asks for it.
McpServerForm McpServerForm::of(const McpServer& server) {
  McpServerForm form;
  form.name = server.name;
  form.transport = server.transport;
  form.command = server.command.value_or(QString());
  form.arguments = server.args.value_or(QStringList()).join(QLatin1Char(' '));
  form.url = server.url.value_or(QString());
  form.env = server.env.value_or(QStringList());
  form.headers = server.headers.value_or(QStringList());
  form.toolAllowlist = server.toolAllowlist.value_or(QStringList());
  // A registration gives only the names of its secrets, so the value half of each pair starts
  // empty.
  for (const QString& key : server.secretEnvKeys.value_or(QStringList())) form.secretEnv.append({key, QString()});
  for (const QString& key : server.secretHeaderKeys.value_or(QStringList())) form.secretHeaders.append({key, QString()});
  form.enabled = server.enabled;
  return form;
}

// Names, URLs and commands of nothing but white space count as missing. For entries only the
// presence of "=" matters, so "TIMEOUT=" passes.
std::optional<QString> McpServerForm::problem() const {
  if (name.trimmed().isEmpty()) return QStringLiteral("Please enter a name for this server.");
  if (isRemote() && url.trimmed().isEmpty()) return QStringLiteral("Please enter a URL for this server.");
  if (!isRemote() && command.trimmed().isEmpty()) return QStringLiteral("Please enter the command to launch this server.");
  for (const QStringList* list : {&env, &headers}) {
    for (const QString& entry : *list) {
      if (!entry.contains(QLatin1Char('='))) {
        return QStringLiteral("Entries must be in KEY=VALUE format: \"") + entry + QStringLiteral("\" is invalid.");
      }
    }
  }
  return std::nullopt;
}

CreateMcpServerRequest McpServerForm::createRequest(const QString& scope) const {
  CreateMcpServerRequest request;
  request.name = name.trimmed();
  request.transport = transport;
  request.enabled = enabled;
  request.scope = scope;
  // Only the field that fits the transport is sent, command or URL; arguments, environment and
  // headers go along in both cases.
  if (!isRemote()) request.command = command.trimmed();
  request.args = parseMcpArgs(arguments);
  request.env = env;
  if (isRemote()) request.url = url.trimmed();
  request.headers = headers;
  request.toolAllowlist = toolAllowlist;
  const SecretMap secretEnvMap = buildMcpSecretMap(secretEnv);
  const SecretMap secretHeaderMap = buildMcpSecretMap(secretHeaders);
  // With no usable names the secret fields stay unset here, unlike in updateRequest.
  if (!secretEnvMap.isEmpty()) request.secretEnv = secretEnvMap;
  if (!secretHeaderMap.isEmpty()) request.secretHeaders = secretHeaderMap;
  return request;
}

UpdateMcpServerRequest McpServerForm::updateRequest(const McpServer& opened) const {
  UpdateMcpServerRequest request;
  request.name = name.trimmed();
  request.transport = transport;
  if (!isRemote()) request.command = command.trimmed();
  if (isRemote()) request.url = url.trimmed();
  request.enabled = enabled;
  const QStringList stored = opened.args.value_or(QStringList());
  // Stored arguments "--dir" and "my files" show as "--dir my files". Left untouched they go back
  // as two arguments; parsing that text would make three.
  request.args = arguments == stored.join(QLatin1Char(' ')) ? stored : parseMcpArgs(arguments);
  request.env = env;
  request.headers = headers;
  request.toolAllowlist = toolAllowlist;
  // The maps are assigned even when empty, so an update can carry the removal of all secrets.
  if (replaceSecrets) {
    request.secretEnv = buildMcpSecretMap(secretEnv);
    request.secretHeaders = buildMcpSecretMap(secretHeaders);
  }
  request.updateSecrets = replaceSecrets;
  return request;
}

TestMcpServerRequest McpServerForm::testRequest() const {
  TestMcpServerRequest request;
  request.transport = transport;
  request.url = url.trimmed();
  const SecretMap headerMap = mcpTestHeaderMap(headers);
  const SecretMap secretHeaderMap = buildMcpSecretMap(secretHeaders);
  if (!headerMap.isEmpty()) request.headers = headerMap;
  if (!secretHeaderMap.isEmpty()) request.secretHeaders = secretHeaderMap;
  return request;
}

QString mcpTransportLabel(const QString& transport) {
  if (transport == QLatin1String("sse")) return QStringLiteral("SSE");
  if (transport == QLatin1String("http")) return QStringLiteral("HTTP");
  if (transport == QLatin1String("streamable_http")) return QStringLiteral("Streamable HTTP");
  return transport;
}

QStringList parseMcpArgs(const QString& text) {
  static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"));
  // Quotes have no special meaning and stay in the pieces. Blank text gives an empty list.
  return text.trimmed().split(kWhiteSpace, Qt::SkipEmptyParts);
}

SecretMap buildMcpSecretMap(const QList<QPair<QString, QString>>& pairs) {
  SecretMap map;
  for (const auto& [name, value] : pairs) {
    const QString key = name.trimmed();
    // Trimming comes before the lookup, so " KEY" and "KEY" are the same name.
    if (!key.isEmpty()) putInSecretMap(map, key, value);
  }
  return map;
}

SecretMap mcpTestHeaderMap(const QStringList& entries) {
  SecretMap map;
  for (const QString& entry : entries) {
    const qsizetype at = entry.indexOf(QLatin1Char('='));
    // This covers both -1 (no "=") and 0 (no name). "A=b=c" becomes the name "A" with the value
    // "b=c".
    if (at <= 0) continue;
    putInSecretMap(map, entry.left(at), entry.mid(at + 1));
  }
  return map;
}

}  // namespace kestrova
