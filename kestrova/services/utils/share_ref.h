#pragma once

#include <QString>

namespace kestrova {

// Where an in-app share reference ("/s/<ref>") leads. The prefixes are tried in this order and
// are case-sensitive: "recordpub_" and "reportpub_" (public links, which belong in the web
// viewer), "record_" and "report_" followed by the id; anything else is refused with its reason.
struct ShareRefTarget {
  enum class Kind { publicLink, record, report, invalid };
  Kind kind = Kind::invalid;
  QString id;
  QString reason;  // for a refused reference
};
ShareRefTarget parseShareRef(const QString& ref);

// A share reference as the log may name it (references are secrets): the prefix with at most the
// first four characters of what follows it and "…" when more follow; "(empty)" for none.
QString shareRefForLog(const QString& ref);

}  // namespace kestrova
