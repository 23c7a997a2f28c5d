#pragma once

#include <QString>
#include <QUrlQuery>
#include <initializer_list>
#include <optional>

// Every address of the REST back end is built here: callers name the path by its parts and the
// query by its items, and never write "/go-api/..." strings of their own.

namespace brenk {

// An identifier that goes into a path as one percent-encoded segment ("/", "?", "#", " " and
// every other reserved character encoded). An empty identifier is refused with ArgumentError
// "<what> must not be empty" before anything is sent.
struct PathId {
  PathId(QString value, const char* what);
  QString value;
};

// One part of a service path: a fixed text written as is ("assessments", "user-roles"), or an
// identifier (`PathId`), which is encoded.
class PathPart {
 public:
  PathPart(const char* fixed) : text_(QString::fromLatin1(fixed)) {}  // NOLINT: implicit by design
  PathPart(const PathId& id);                                           // NOLINT
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The query of a request, in the order the items are added. Keys and values are sent fully
// percent-encoded: a "+" travels as "%2B" (never read as a blank), "&", "=", "#" and blanks
// encoded too.
class ApiQuery {
 public:
  ApiQuery() = default;
  ApiQuery& add(const QString& key, const QString& value);
  // Adds the item only when `value` is given and not empty.
  ApiQuery& addIfNotEmpty(const QString& key, const std::optional<QString>& value);
  bool isEmpty() const { return query_.isEmpty(); }
  // "k=v&k2=v2", fully encoded.
  QString encoded() const;

 private:
  QUrlQuery query_;
};

// The address of a service path: `baseUrl` (trailing "/" ignored) + "/go-api/" + the parts joined
// by "/" (+ "?" + the query when it has items).
QString serviceUrl(QString baseUrl, std::initializer_list<PathPart> parts, const ApiQuery& query = {});
// `serviceUrl` on the configured API base address.
QString apiUrl(std::initializer_list<PathPart> parts, const ApiQuery& query = {});

}  // namespace brenk
