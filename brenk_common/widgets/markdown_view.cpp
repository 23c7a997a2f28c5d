#include "brenk_common/widgets/markdown_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>
#include <memory>

namespace brenk {

MarkdownView::MarkdownView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // The program's style sheet frames and pads text fields; this is text, not a field.
  setStyleSheet(QStringLiteral("QTextBrowser, QTextBrowser:hover, QTextBrowser:focus { background: transparent; "
                               "border: none; padding: 0; margin: 0; }"));
  document()->setDocumentMargin(0);
  connect(document(), &QTextDocument::contentsChanged, this, [this] { measuredHeights_.clear(); });
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    emit linkActivated(url.toString(QUrl::FullyEncoded));
  });
}

QVariant MarkdownView::loadResource(int, const QUrl&) {
  // Nothing from outside is ever loaded: no local files, no network.
  return {};
}

void MarkdownView::setMarkdown(const QString& markdown) {
  markdown_ = markdown;
  rebuild();
}

void MarkdownView::setStyles(const MarkdownStyles& styles) {
  styles_ = styles;
  rebuild();
}

void MarkdownView::rebuild() {
  measuredHeights_.clear();
  QTextDocument* doc = document();
  doc->setDefaultFont(styles_.body);
  doc->setMarkdown(markdown_, QTextDocument::MarkdownDialectGitHub);
  doc->setDocumentMargin(0);
  doc->setIndentWidth(styles_.listIndent);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, styles_.bodyColor);
  pal.setColor(QPalette::Link, styles_.linkColor);
  setPalette(pal);

  QTextCursor cursor(doc);
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat bf = block.blockFormat();
    bf.setTopMargin(0);
    bf.setBottomMargin(block.next().isValid() ? styles_.blockSpacing : 0);
    const bool codeBlock = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
    if (codeBlock && styles_.codeBlockBackground) bf.setBackground(*styles_.codeBlockBackground);
    const int level = bf.headingLevel();
    const QFont* heading = level > 0 && level <= styles_.headings.size() ? &styles_.headings[level - 1] : nullptr;
    cursor.setPosition(block.position());
    cursor.setBlockFormat(bf);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat format = fragment.charFormat();
      QTextCharFormat applied;
      applied.setForeground(styles_.bodyColor);
      applied.setFont(heading ? *heading : styles_.body);
      if (!heading && format.fontWeight() >= QFont::DemiBold) {
        applied.setFont(styles_.strong.value_or(styles_.body));
        if (!styles_.strong) applied.setFontWeight(QFont::Bold);
        applied.setForeground(styles_.strongColor.value_or(styles_.bodyColor));
      }
      if (format.fontItalic()) {
        applied.setFontItalic(true);
        applied.setForeground(styles_.emphasisColor.value_or(styles_.bodyColor));
      }
      if (format.fontFixedPitch() || format.fontFamilies().toStringList().contains(QStringLiteral("monospace"))) {
        applied.setFontFamilies({QStringLiteral("monospace")});
        applied.setForeground(styles_.codeColor.value_or(styles_.bodyColor));
        if (!codeBlock && styles_.codeBackground) applied.setBackground(*styles_.codeBackground);
      }
      if (format.isAnchor()) {
        applied.setAnchor(true);
        applied.setAnchorHref(format.anchorHref());
        applied.setForeground(styles_.linkColor);
        applied.setFontWeight(styles_.linkWeight);
        applied.setFontUnderline(styles_.linkUnderline);
      }
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(applied);
    }
  }
  fitHeight();
}

int MarkdownView::heightForWidth(int width) const {
  // Layouts ask for the same few widths over and over; a text is measured once per width until
  // it or its fonts change, and at the width it is shown at the shown document answers.
  for (const auto& [w, h] : measuredHeights_) {
    if (w == width) return h;
  }
  int h = 0;
  if (document()->textWidth() == width) {
    h = static_cast<int>(std::ceil(document()->size().height()));
  } else {
    std::unique_ptr<QTextDocument> doc(document()->clone());
    doc->setTextWidth(width);
    h = static_cast<int>(std::ceil(doc->size().height()));
  }
  const QMargins frame = contentsMargins();
  h += frame.top() + frame.bottom();
  if (measuredHeights_.size() >= kMeasuredWidths) measuredHeights_.removeFirst();
  measuredHeights_.append({width, h});
  return h;
}

void MarkdownView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measuredHeights_.clear();
  QTextBrowser::changeEvent(event);
}

QSize MarkdownView::sizeHint() const {
  const int w = std::max(width(), 100);
  return {static_cast<int>(std::ceil(document()->idealWidth())), heightForWidth(w)};
}

QSize MarkdownView::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 100))}; }

void MarkdownView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitHeight();
}

void MarkdownView::fitHeight() {
  document()->setTextWidth(viewport()->width() > 0 ? viewport()->width() : width());
  const QMargins frame = contentsMargins();
  const QMargins viewportGap = viewportMargins();
  const int h = static_cast<int>(std::ceil(document()->size().height())) + frame.top() + frame.bottom() +
                viewportGap.top() + viewportGap.bottom();
  if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
  updateGeometry();
}

}  // namespace brenk
