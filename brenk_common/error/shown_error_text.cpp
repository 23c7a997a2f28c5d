#include "brenk_common/error/shown_error_text.h"

#include "brenk_common/error/errors.h"

namespace brenk {

QString shownErrorText(const QString& text) {
  static const QString prefix = QStringLiteral("Exception: ");
  for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
    if (at == 0 || !text.at(at - 1).isLetterOrNumber()) return QString(text).remove(at, prefix.size());
  }
  return text;
}

QString shownErrorText(std::exception_ptr e) { return shownErrorText(errorText(e)); }

}  // namespace brenk
