#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

#include "brenk_common/utils/json.h"

namespace brenk {

// A successful answer of the service (status 200 to 299).
struct HttpResponse {
  int statusCode = 0;
  // Header names in lower case.
  QMap<QString, QString> headers;
  QString body;
  QByteArray bodyBytes;

  // The body as JSON; none when the body is empty; FormatError when malformed. A value read while
  // the answer was checked for a cut-off end is handed over by the first call, not copied; later
  // calls, and calls on a copy of the response, parse the body anew. Not for two threads at once.
  std::optional<Json> json() const;
  QString header(const QString& name) const { return headers.value(name.toLower()); }

  // Decodes the body by the Content-Type's charset; UTF-8 for "application/json" without one,
  // ISO-8859-1 otherwise. `parsedBody` is the body's bytes already read as JSON, kept for json()
  // when json() would read those same bytes (a UTF-8 body).
  static HttpResponse fromParts(int statusCode, QMap<QString, QString> headers, QByteArray bodyBytes,
                                std::optional<Json> parsedBody = std::nullopt);
  static QString decodeBody(const QByteArray& bytes, const QString& contentType);

 private:
  // A value held for one hand-over: a copy of its holder starts without it, so it never has two
  // owners and is never copied.
  class HandedOnce {
   public:
    HandedOnce() = default;
    HandedOnce(const HandedOnce&) {}
    HandedOnce(HandedOnce&&) noexcept = default;
    HandedOnce& operator=(const HandedOnce&) {
      value_.reset();
      return *this;
    }
    HandedOnce& operator=(HandedOnce&&) noexcept = default;
    ~HandedOnce() = default;

    void hold(std::optional<Json> value) { value_ = std::move(value); }
    std::optional<Json> take() { return std::exchange(value_, std::nullopt); }

   private:
    std::optional<Json> value_;
  };
  mutable HandedOnce parsedBody_;
};

}  // namespace brenk
