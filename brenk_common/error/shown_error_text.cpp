/*
 * Removes kind prefixes from failure texts before a person sees them, first the plain kind's and
 * then the state error's, at most one of each.
 */
#include "brenk_common/error/shown_error_text.h"

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

// The text without the first `kind` that begins a word.
QString withoutFirstKind(const QString& text, const QString& kind) {
  // In "SocketException: x" the match at 6 follows the letter "t", so it is passed over and the
  // text stays whole.
  for (qsizetype at = text.indexOf(kind); at >= 0; at = text.indexOf(kind, at + 1)) {
    if (at == 0 || !text.at(at - 1).isLetterOrNumber()) return QString(text).remove(at, kind.size());
  }
  return text;
}

}  // namespace

QString withoutStateErrorKind(const QString& text) { return withoutFirstKind(text, QStringLiteral("Bad state: ")); }

QString shownErrorText(const QString& text) {
  return withoutStateErrorKind(withoutFirstKind(text, QStringLiteral("Exception: ")));
}

QString shownErrorText(std::exception_ptr e) { return shownErrorText(errorText(e)); }

}  // namespace brenk
