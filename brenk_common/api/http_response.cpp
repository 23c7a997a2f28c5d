/*
 * Builds an HttpResponse from a raw answer and reads its body back as text or JSON. fromParts()
 * decodes the text by the Content-Type and may keep an already parsed value, which json() prefers
 * over parsing again. Both use the same charset test, so a kept value stands for the very bytes
 * json() would parse.
 */
#include "brenk_common/api/http_response.h"

#include <QStringDecoder>

namespace brenk {

namespace {

// `text/html; Charset="utf-8"` gives `utf-8`: the prefix matches in any case, its eight characters
// are dropped, then the pair of quotes. The loop goes on after a match, so the last charset wins;
// without one the result is empty.
QString charsetOf(const QString& contentType) {
  QString charset;
  const QStringList parts = contentType.split(QLatin1Char(';'));
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString part = parts[i].trimmed();
    if (part.startsWith(QStringLiteral("charset="), Qt::CaseInsensitive)) {
      charset = part.mid(8).trimmed();
      if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) && charset.endsWith(QLatin1Char('"'))) {
        charset = charset.mid(1, charset.size() - 2);
      }
    }
  }
  return charset;
}

// Whether JSON is read from the body's bytes as they arrived (a UTF-8 body, so a malformed byte
// fails instead of being replaced) rather than from its decoded text.
bool jsonReadsTheBytes(const QString& contentType) {
  const QString charset = charsetOf(contentType);
  return charset.isEmpty() || charset.compare(QStringLiteral("utf-8"), Qt::CaseInsensitive) == 0 ||
         charset.compare(QStringLiteral("utf8"), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<Json> HttpResponse::json() const {
  if (bodyBytes.isEmpty()) return std::nullopt;
  if (std::optional<Json> parsed = parsedBody_.take()) return parsed;
  if (jsonReadsTheBytes(headers.value(QStringLiteral("content-type")))) return brenk::json::parse(bodyBytes);
  // The text was decoded from another charset, so it is encoded as UTF-8 again for the parser.
  return brenk::json::parse(body.toUtf8());
}

QString HttpResponse::decodeBody(const QByteArray& bytes, const QString& contentType) {
  const QString charset = charsetOf(contentType);
  const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
  if (charset.isEmpty()) {
    if (mime == QStringLiteral("application/json")) return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
  }
  QStringDecoder decoder(charset.toLatin1().constData());
  // An unknown charset name falls back to Latin-1, which has a character for every byte.
  if (!decoder.isValid()) return QString::fromLatin1(bytes);
  return decoder.decode(bytes);
}

HttpResponse HttpResponse::fromParts(int statusCode, QMap<QString, QString> headers, QByteArray bodyBytes,
                                     std::optional<Json> parsedBody) {
  HttpResponse response;
  response.statusCode = statusCode;
  const QString contentType = headers.value(QStringLiteral("content-type"));
  response.body = decodeBody(bodyBytes, contentType);
  if (parsedBody && jsonReadsTheBytes(contentType)) response.parsedBody_.hold(std::move(parsedBody));
  response.headers = std::move(headers);
  response.bodyBytes = std::move(bodyBytes);
  return response;
}

}  // namespace brenk
