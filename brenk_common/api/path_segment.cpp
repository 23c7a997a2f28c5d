/*
 * Keeps dot segments out of request paths, either while encoding a single segment or by checking a
 * whole path.
 */
#include "brenk_common/api/path_segment.h"

#include <QUrl>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

bool isDotSegment(QStringView segment) { return segment == u"." || segment == u".."; }

}  // namespace

QString pathSegment(const QString& segment) {
  if (isDotSegment(segment)) {
    throw ArgumentError(QStringLiteral("\"%1\" cannot be used as a path segment").arg(segment));
  }
  return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

void requireNoDotSegments(const QString& path, const char* what) {
  // Whole segments are compared: `a/../b` splits into `a`, `..` and `b` and is refused, while
  // `a..b` passes.
  for (const QStringView segment : QStringView(path).split(u'/')) {
    if (isDotSegment(segment)) {
      throw ArgumentError(QStringLiteral("%1 \"%2\" has a \".\" or \"..\" segment").arg(QString::fromLatin1(what), path));
    }
  }
}

}  // namespace brenk
