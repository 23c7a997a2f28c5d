/*
 * Keeps document content from loading resources and passes web links to a replaceable opener or,
 * by default, to the desktop.
 */
#include "brenk_common/text/safe_text_document.h"

#include <QDesktopServices>

namespace brenk {

namespace {
// Built on first use, so setting an opener during static initialization works.
std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> slot;
  return slot;
}
}  // namespace

QVariant SafeTextDocument::loadResource(int, const QUrl&) { return {}; }

QTextDocument::MarkdownFeatures programMarkdownFeatures() {
  return QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML);
}

bool openContentLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      url.host().isEmpty()) {
    return false;
  }
  if (opener()) return opener()(url);
  return QDesktopServices::openUrl(url);
}

void setContentLinkOpener(std::function<bool(const QUrl&)> fn) { opener() = std::move(fn); }

}  // namespace brenk
