#pragma once

#include <QTextDocument>
#include <QUrl>
#include <functional>

namespace brenk {

// A rich-text document for outside content (Markdown from the service or the user): it loads
// no resource at all, neither local files nor remote addresses, so an image reference in the
// text shows as nothing and reveals nothing.
class SafeTextDocument : public QTextDocument {
  Q_OBJECT
 public:
  using QTextDocument::QTextDocument;

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// The Markdown dialect the program reads and writes: GitHub's, with raw HTML kept as text.
QTextDocument::MarkdownFeatures programMarkdownFeatures();

// Opens a link from content in the external browser when its scheme is http or https; any other
// address is refused. Gives whether the address was handed on.
bool openContentLink(const QUrl& url);
// Replaces what hands an address on (tests); empty restores the desktop's browser.
void setContentLinkOpener(std::function<bool(const QUrl&)> opener);

}  // namespace brenk
