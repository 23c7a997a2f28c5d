/*
 * Shows Markdown in a text browser without scroll bars that claims as much height as its text
 * needs. Setting the text and resizing both end in fitHeight, which lays the document out at the
 * viewport's width and makes the result the minimum height. Clicked links go to openContentLink
 * instead of the browser's own navigation.
 */
#include "kestrova/widgets/markdown_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include "brenk_common/text/safe_text_document.h"

namespace kestrova {

MarkdownTextView::MarkdownTextView(const QString& markdown, QWidget* parent) : QTextBrowser(parent) {
  setDocument(new brenk::SafeTextDocument(this));
  // A click then only emits anchorClicked; otherwise the browser would try to load the target in
  // place of the text.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0; }"));
  viewport()->setAutoFillBackground(false);
  document()->setDocumentMargin(0);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { brenk::openContentLink(url); });
  setMarkdownText(markdown);
}

void MarkdownTextView::setMarkdownText(const QString& markdown) {
  document()->setMarkdown(markdown, brenk::programMarkdownFeatures());
  // Tab stops here only for the links it can walk; plain text is read, not visited.
  bool hasLinks = false;
  for (QTextBlock block = document()->begin(); block.isValid() && !hasLinks; block = block.next()) {
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      if (fragment.fragment().charFormat().isAnchor()) {
        hasLinks = true;
        break;
      }
    }
  }
  setFocusPolicy(hasLinks ? Qt::StrongFocus : Qt::ClickFocus);
  fitHeight();
}

int MarkdownTextView::heightForWidth(int width) const {
  // Measured on the document itself (a copy would not be a safe document).
  QTextDocument* doc = document();
  // The measuring changes the document that is on screen, so its earlier width is put back
  // afterwards.
  const qreal previous = doc->textWidth();
  doc->setTextWidth(width);
  const int h = qCeil(doc->size().height());
  doc->setTextWidth(previous);
  return h;
}

QSize MarkdownTextView::sizeHint() const {
  // A widget without a width yet is measured at 400 px.
  const int w = width() > 0 ? width() : 400;
  return {w, heightForWidth(w)};
}

void MarkdownTextView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

void MarkdownTextView::fitHeight() {
  document()->setTextWidth(viewport()->width());
  const int h = qCeil(document()->size().height());
  if (minimumHeight() != h) setMinimumHeight(h);
  updateGeometry();
}

}  // namespace kestrova
