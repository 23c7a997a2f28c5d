#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

// A successful answer of the service (status 200 to 299).
struct HttpResponse {
  int statusCode = 0;
  // Header names in lower case.
  QMap<QString, QString> headers;
  QString body;
  QByteArray bodyBytes;

  // The body parsed anew as JSON; none when the body is empty; FormatError when malformed.
  std::optional<Json> json() const;
  QString header(const QString& name) const { return headers.value(name.toLower()); }

  // Decodes the body by the Content-Type's charset; UTF-8 for "application/json" without one,
  // ISO-8859-1 otherwise.
  static HttpResponse fromParts(int statusCode, QMap<QString, QString> headers, QByteArray bodyBytes);
  static QString decodeBody(const QByteArray& bytes, const QString& contentType);
};

}  // namespace brenk
