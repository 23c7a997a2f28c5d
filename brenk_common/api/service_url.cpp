#include "brenk_common/api/service_url.h"

#include <QUrl>

#include "brenk_common/api/path_segment.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"

namespace brenk {

PathId::PathId(QString v, const char* what) : value(std::move(v)) {
  if (value.isEmpty()) throw ArgumentError(QString::fromLatin1(what) + QStringLiteral(" must not be empty"));
}

PathPart::PathPart(const PathId& id) : text_(pathSegment(id.value)) {}

ApiQuery& ApiQuery::add(const QString& key, const QString& value) {
  // Stored encoded, so the delimiters of the query ("&", "=", "#") inside a value stay data.
  query_.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                      QString::fromLatin1(QUrl::toPercentEncoding(value)));
  return *this;
}

ApiQuery& ApiQuery::addIfNotEmpty(const QString& key, const std::optional<QString>& value) {
  if (value && !value->isEmpty()) add(key, *value);
  return *this;
}

QString ApiQuery::encoded() const {
  QString text = query_.toString(QUrl::FullyEncoded);
  // A literal "+" would be read as a blank by the service; the items were encoded on entry, so
  // any "+" left here is data.
  text.replace(QLatin1Char('+'), QStringLiteral("%2B"));
  return text;
}

QString serviceUrl(QString baseUrl, std::initializer_list<PathPart> parts, const ApiQuery& query) {
  while (baseUrl.endsWith(QLatin1Char('/'))) baseUrl.chop(1);
  QString out = baseUrl + QStringLiteral("/go-api");
  for (const PathPart& part : parts) out += QLatin1Char('/') + part.text();
  if (!query.isEmpty()) out += QLatin1Char('?') + query.encoded();
  return out;
}

QString apiUrl(std::initializer_list<PathPart> parts, const ApiQuery& query) {
  return serviceUrl(Config::apiBaseUrl(), parts, query);
}

}  // namespace brenk
