/*
 * Shortens a failure's text by trying patterns from the most specific to the least and returning
 * the first that fits; a text that fits none comes back unchanged.
 */
#include "kestrova/screens/assessments/handlers/readable_error_message.h"

#include <QRegularExpression>

#include "brenk_common/error/errors.h"

namespace kestrova {

namespace {

std::optional<QString> detailOf(const QString& text) {
  // The match must lie within one pair of braces and have a value that isn't empty: {"code": 400,
  // "detail": "Name taken"} gives "Name taken".
  static const QRegularExpression detail(QStringLiteral(R"re(\{[^}]*"detail"\s*:\s*"([^"]+)"[^}]*\})re"));
  const QRegularExpressionMatch match = detail.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

}  // namespace

QString readableErrorMessage(const QString& text) {
  if (std::optional<QString> detail = detailOf(text)) return *detail;
  if (text.contains(QStringLiteral("Exception: Failed to"))) {
    // `.` stops at a line end and `\z` is the very end of the text (`$` would also match
    // before a final line break).
    static const QRegularExpression cause(QStringLiteral(R"re(Failed to [^:]+:\s*(.+)\z)re"));
    // "Exception: Failed to save item: Timeout" gives "Timeout"; without a colon after the action
    // there is no match and the checks go on.
    const QRegularExpressionMatch match = cause.match(text);
    if (match.hasMatch()) {
      const QString rest = match.captured(1);
      return detailOf(rest).value_or(rest);
    }
  }
  if (text.contains(QStringLiteral("ClientException:"))) {
    QString rest = text;
    const qsizetype at = rest.indexOf(QStringLiteral("ClientException: "));
    // Cuts out only the marker itself, so text in front of it stays.
    if (at >= 0) rest.remove(at, QStringLiteral("ClientException: ").size());
    return rest;
  }
  return text;
}

QString readableErrorMessage(std::exception_ptr error) { return readableErrorMessage(brenk::errorText(error)); }

}  // namespace kestrova
