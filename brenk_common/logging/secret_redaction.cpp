#include "brenk_common/logging/secret_redaction.h"

#include <QRegularExpression>

namespace brenk {

namespace {

const QString kRedacted = QStringLiteral("[redacted]");

// The names under which secrets travel, in query strings, forms, JSON and headers.
const QString kSecretName = QStringLiteral(
    "(?:x-amz-(?:signature|credential|security-token)"
    "|(?:access|id|refresh|session|auth|bearer)[_-]?token|token"
    "|(?:client[_-]?)?secret(?:[_-]?(?:access[_-]?)?key)?|api[_-]?key"
    "|(?:new|previous|proposed)?[_-]?password(?:[_-]?claim[_-]?signature)?|passwd"
    "|signature|code[_-]?verifier|authorization|cookie|set-cookie)");

struct Rule {
  QRegularExpression pattern;
  QString replacement;
};

// The rules and patterns below are never destroyed: the log handler may still redact a message while
// the program's statics are being torn down at exit.
const std::vector<Rule>& rules() {
  static const std::vector<Rule>& all = *new std::vector<Rule>([] {
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    std::vector<Rule> list;
    // "password": "…" in JSON text.
    list.push_back({QRegularExpression(QStringLiteral("\"(") + kSecretName + QStringLiteral(R"re()"\s*:\s*"(?:[^"\\]|\\.)*")re"), ci),
                    QStringLiteral("\"\\1\":\"") + kRedacted + QStringLiteral("\"")});
    // Headers: "Authorization: Bearer …" up to the end of the line.
    list.push_back({QRegularExpression(QStringLiteral(
                                           R"re((?<![A-Za-z0-9_-])(authorization|proxy-authorization|cookie|set-cookie|x-api-key|x-amz-security-token)\s*:\s*[^\r\n]+)re"),
                                       ci),
                    QStringLiteral("\\1: ") + kRedacted});
    // token=… in addresses and forms.
    list.push_back({QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_-])(") + kSecretName +
                                           QStringLiteral(R"re()=[^&\s#"'<>]+)re"),
                                       ci),
                    QStringLiteral("\\1=") + kRedacted});
    // Credentials given with their scheme.
    list.push_back({QRegularExpression(QStringLiteral(R"re(\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=-]+)re"), ci),
                    QStringLiteral("\\1 ") + kRedacted});
    // A password inside an address: scheme://user:password@host.
    list.push_back({QRegularExpression(QStringLiteral(R"re((://[^/\s:@]+):[^/\s@]+@)re")),
                    QStringLiteral("\\1:") + kRedacted + QStringLiteral("@")});
    // Signed tokens wherever they stand (a JWT's header always starts with '{"', "eyJ" in base64).
    list.push_back({QRegularExpression(QStringLiteral(R"re(eyJ[A-Za-z0-9_-]{4,}\.[A-Za-z0-9_-]{4,}(?:\.[A-Za-z0-9_-]*)?)re")),
                    kRedacted});
    // Access key ids of the object storage.
    list.push_back({QRegularExpression(QStringLiteral(R"re(\b(?:AKIA|ASIA)[A-Z0-9]{16}\b)re")), kRedacted});
    return list;
  }());
  return all;
}

// One scan for anything a rule could touch; most texts have none and are returned as they are.
bool mayCarrySecret(const QString& text) {
  static const QRegularExpression& hint = *new QRegularExpression(
      QStringLiteral("eyJ|bearer|basic|token|passw|passwd|secret|signature|credential|key|authorization|cookie|"
                     "code[_-]?verifier|://[^/\\s]*@|AKIA|ASIA"),
      QRegularExpression::CaseInsensitiveOption);
  return hint.match(text).hasMatch();
}

bool isSecretKey(const std::string& key) {
  static const QRegularExpression& whole = *new QRegularExpression(
      QStringLiteral("^") + kSecretName + QStringLiteral("$"), QRegularExpression::CaseInsensitiveOption);
  return whole.match(QString::fromStdString(key)).hasMatch();
}

}  // namespace

QString redactSecrets(const QString& text) {
  if (text.size() < 8 || !mayCarrySecret(text)) return text;
  QString out = text;
  for (const Rule& rule : rules()) out.replace(rule.pattern, rule.replacement);
  return out;
}

Json redactSecretFields(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(redactSecretFields(item));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, item] : value.items()) {
      out[key] = item.is_string() && isSecretKey(key) ? Json(kRedacted.toStdString()) : redactSecretFields(item);
    }
    return out;
  }
  return value;
}

}  // namespace brenk
