#include "brenk_common/widgets/markdown_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QMimeData>
#include <cmath>
#include <memory>
#include <vector>

#include "brenk_common/text/growing_text_document.h"
#include "brenk_common/text/safe_text_document.h"

namespace brenk {

namespace {

// The character format a fragment of Markdown text is drawn with.
QTextCharFormat styledFormat(const QTextCharFormat& format, const QFont* heading, bool codeBlock,
                             const MarkdownStyles& styles) {
  QTextCharFormat applied;
  applied.setForeground(styles.bodyColor);
  applied.setFont(heading ? *heading : styles.body);
  if (!heading && format.fontWeight() >= QFont::DemiBold) {
    applied.setFont(styles.strong.value_or(styles.body));
    if (!styles.strong) applied.setFontWeight(QFont::Bold);
    applied.setForeground(styles.strongColor.value_or(styles.bodyColor));
  }
  if (format.fontItalic()) {
    applied.setFontItalic(true);
    applied.setForeground(styles.emphasisColor.value_or(styles.bodyColor));
  }
  if (format.fontFixedPitch() || format.fontFamilies().toStringList().contains(QStringLiteral("monospace"))) {
    applied.setFontFamilies({QStringLiteral("monospace")});
    applied.setForeground(styles.codeColor.value_or(styles.bodyColor));
    if (!codeBlock && styles.codeBackground) applied.setBackground(*styles.codeBackground);
  }
  if (format.isAnchor()) {
    applied.setAnchor(true);
    applied.setAnchorHref(format.anchorHref());
    applied.setForeground(styles.linkColor);
    applied.setFontWeight(styles.linkWeight);
    applied.setFontUnderline(styles.linkUnderline);
  }
  return applied;
}

// Whether `line` is an item of a list: after its indent a bullet
// ("-", "*", "+") or a number of up to nine digits with "." or ")", then a space, a tab or the
// line's end.
bool isListItemLine(QStringView line) {
  qsizetype at = 0;
  while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
  if (at == line.size()) return false;
  qsizetype marker = at;
  if (line[at] == u'-' || line[at] == u'*' || line[at] == u'+') {
    marker = at + 1;
  } else {
    while (marker < line.size() && marker - at < 9 && line[marker].isDigit() && line[marker].unicode() < 128) ++marker;
    if (marker == at || marker == line.size() || (line[marker] != u'.' && line[marker] != u')')) return false;
    ++marker;
  }
  return marker == line.size() || line[marker] == u' ' || line[marker] == u'\t';
}

// The part of `markdown` the view lays out: all of it, or its lines up to the last one that
// ends within kShownCharacters and before the item of one list past kShownListItems (a first
// line longer than that is cut within).
qsizetype shownLength(const QString& markdown) {
  if (markdown.size() <= MarkdownView::kShownCharacters && markdown.count(u'\n') < MarkdownView::kShownListItems) {
    return markdown.size();
  }
  int items = 0;
  qsizetype start = 0;
  while (start < markdown.size()) {
    qsizetype end = markdown.indexOf(u'\n', start);
    end = end < 0 ? markdown.size() : end + 1;
    if (end > MarkdownView::kShownCharacters) {
      if (start > 0) return start;
      // A first line longer than all the view takes is cut at a space (or between characters).
      qsizetype cut = markdown.lastIndexOf(u' ', MarkdownView::kShownCharacters - 1);
      if (cut <= 0) {
        cut = MarkdownView::kShownCharacters;
        if (markdown[cut - 1].isHighSurrogate()) --cut;
      }
      return cut;
    }
    QStringView line = QStringView(markdown).mid(start, end - start);
    if (line.endsWith(u'\n')) line.chop(1);
    if (isListItemLine(line)) {
      if (++items > MarkdownView::kShownListItems) return start;
    } else if (!line.trimmed().isEmpty() && line.front() != u' ' && line.front() != u'\t') {
      items = 0;  // a line of its own ends the list
    }
    start = end;
  }
  return markdown.size();
}

// Reads `markdown` into `doc` (the part of it the view takes, with a note under it when that is
// not all) and styles it; gives whether all of it is shown.
bool buildStyledMarkdown(QTextDocument* doc, const QString& markdown, const MarkdownStyles& styles) {
  const qsizetype shown = shownLength(markdown);
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(styles.body);
  // The whole build is one edit: outside one, every piece of text the reader inserts lays out its
  // whole paragraph again to place the cursor, which makes a paragraph of many lines take time
  // growing with the square of its length. Inside one the layout is made once, at the end.
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  doc->setMarkdown(shown == markdown.size() ? markdown : markdown.left(shown), QTextDocument::MarkdownDialectGitHub);
  doc->setDocumentMargin(0);
  doc->setIndentWidth(styles.listIndent);

  // The whole walk first, the changes after it: a change of format rewrites the fragments (an
  // image's among them) under an iterator that walks them.
  struct BlockChange {
    int position;
    QTextBlockFormat format;
  };
  struct CharChange {
    int position;
    int length;
    QTextCharFormat format;
  };
  std::vector<BlockChange> blockChanges;
  std::vector<CharChange> charChanges;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat bf = block.blockFormat();
    bf.setTopMargin(0);
    bf.setBottomMargin(block.next().isValid() ? styles.blockSpacing : 0);
    const bool codeBlock = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
    if (codeBlock && styles.codeBlockBackground) bf.setBackground(*styles.codeBlockBackground);
    const int level = bf.headingLevel();
    const QFont* heading = level > 0 && level <= styles.headings.size() ? &styles.headings[level - 1] : nullptr;
    blockChanges.push_back({block.position(), bf});
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      charChanges.push_back(
          {fragment.position(), fragment.length(), styledFormat(fragment.charFormat(), heading, codeBlock, styles)});
    }
  }
  for (const BlockChange& change : blockChanges) {
    cursor.setPosition(change.position);
    cursor.setBlockFormat(change.format);
  }
  for (const CharChange& change : charChanges) {
    cursor.setPosition(change.position);
    cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(change.format);
  }
  if (shown < markdown.size()) {
    // The note is the view's own text, not Markdown: nothing of the cut text changes how it reads.
    QTextCharFormat note;
    note.setFont(styles.body);
    note.setFontItalic(true);
    note.setForeground(styles.emphasisColor.value_or(styles.bodyColor));
    QTextBlockFormat noteBlock;
    noteBlock.setTopMargin(styles.blockSpacing);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(noteBlock, note);
    const QLocale locale;
    cursor.insertText(QStringLiteral("This text is too long to show in full: the first %1 of its %2 characters are shown.")
                          .arg(locale.toString(shown), locale.toString(markdown.size())),
                      note);
  }
  cursor.endEditBlock();
  return shown == markdown.size();
}

// Whether `doc`, laid out at its text width with its widest line `ideal`, breaks its lines alike
// at `width`: any width from its widest line up to the one it was laid out at does (each line fits
// it, and the word after each did not fit the wider width either), unless a table shares the
// width among its columns.
bool sameLinesAt(const QTextDocument& doc, qreal ideal, int width) {
  const qreal laidOut = doc.textWidth();
  if (laidOut <= 0 || width > laidOut) return false;
  if (width == laidOut) return true;
  return width >= std::ceil(ideal) && doc.rootFrame()->childFrames().isEmpty();
}

}  // namespace

bool laidOutAlike(const MarkdownStyles& a, const MarkdownStyles& b) {
  return a.body == b.body && a.strong == b.strong && a.linkWeight == b.linkWeight && a.blockSpacing == b.blockSpacing &&
         a.listIndent == b.listIndent && a.headings == b.headings && a.linkUnderline == b.linkUnderline;
}

MarkdownMeasure::MarkdownMeasure(const QString& markdown, const MarkdownStyles& styles, const QFont& defaultFont,
                                 const QTextOption& textOption)
    : doc_(std::make_unique<QTextDocument>()) {
  doc_->setPageSize(QSizeF(0, 0));
  buildStyledMarkdown(doc_.get(), markdown, styles);
  doc_->setDefaultFont(defaultFont);
  doc_->setDefaultTextOption(textOption);
}

MarkdownMeasure::~MarkdownMeasure() = default;

QSize MarkdownMeasure::sizeAt(int width) {
  if (!sameLinesAt(*doc_, doc_->idealWidth(), width)) doc_->setTextWidth(width);
  return {static_cast<int>(std::ceil(doc_->idealWidth())), static_cast<int>(std::ceil(doc_->size().height()))};
}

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
  document()->setDefaultTextOption(textOption());
  connect(document(), &QTextDocument::contentsChanged, this, &MarkdownView::forgetMeasures);
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
    const int changed = document()->findBlock(position).blockNumber();
    if (changed < widestLines_.size()) widestLines_.resize(std::max(0, changed));
  });
  // Under a wrap width wider than the view the text never scrolls sideways: every line fits.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != 0 && wrapWidth_ > 0) horizontalScrollBar()->setValue(0);
  });
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    emit linkActivated(url.toString(QUrl::FullyEncoded));
  });
}

QVariant MarkdownView::loadResource(int, const QUrl&) {
  // Nothing from outside is ever loaded: no local files, no network.
  return {};
}

void MarkdownView::setMarkdown(const QString& markdown) {
  if (markdown == markdown_) return;
  const bool grows = !markdown_.isEmpty() && showsAll_ && markdown.startsWith(markdown_);
  markdown_ = markdown;
  if (!grows || !followGrowingText()) rebuild();
  if (grows) holdLastParagraphInPieces();
}

void MarkdownView::setStyles(const MarkdownStyles& styles) {
  styles_ = styles;
  rebuild();
}

MarkdownView::~MarkdownView() = default;

QTextOption MarkdownView::textOption() {
  // A long word with no place to break wraps within itself, as in any text edit.
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

void MarkdownView::forgetMeasures() {
  measures_.clear();
  measuring_.reset();
}

int MarkdownView::shownTextWidth() const { return viewport()->width() > 0 ? viewport()->width() : width(); }

void MarkdownView::setWrapWidth(int width) {
  width = std::max(0, width);
  if (width == wrapWidth_) return;
  joinPieces();
  wrapWidth_ = width;
  if (width == 0) {
    setLineWrapMode(QTextEdit::WidgetWidth);
  } else {
    // The view lays its text out itself (fitHeight): at the wrap width while that gives the
    // lines its own width would, else at its own width.
    setLineWrapColumnOrWidth(width);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
  }
  fitHeight();
}

int MarkdownView::wrapWidthFor(int shown) const {
  if (wrapWidth_ == 0) return shown;
  const QTextDocument* doc = document();
  return doc->textWidth() == wrapWidth_ && sameLinesAt(*doc, laidOutIdealWidth(), shown) ? wrapWidth_ : shown;
}

qreal MarkdownView::laidOutIdealWidth() const {
  if (!cutIntoPieces_) return document()->idealWidth();
  // Each block's widest line is kept until the block or one before it changes.
  const QTextDocument* doc = document();
  const int blocks = doc->blockCount();
  widestLines_.resize(std::min<qsizetype>(widestLines_.size(), blocks));
  for (QTextBlock block = doc->findBlockByNumber(static_cast<int>(widestLines_.size())); block.isValid(); block = block.next()) {
    widestLines_.append(widestLineOf(block));
  }
  return widestLines_.isEmpty() ? 0 : *std::max_element(widestLines_.cbegin(), widestLines_.cend());
}

void MarkdownView::joinPieces() {
  if (!cutIntoPieces_) return;
  cutIntoPieces_ = false;
  widestLines_.clear();
  joinParagraphPieces(*document());
}

bool MarkdownView::followGrowingText() {
  // The text read afresh into a document that is never laid out; the shown one takes from it
  // what differs, and keeps the layout of the rest.
  if (shownLength(markdown_) != markdown_.size()) return false;
  if (!wanted_) wanted_ = std::make_unique<SafeTextDocument>();
  wanted_->setPageSize(QSizeF(0, 0));
  buildStyledMarkdown(wanted_.get(), markdown_, styles_);
  QTextDocument* doc = document();
  if (!followWantedDocument(*doc, *wanted_)) return false;
  wanted_->clear();
  fitHeight(wrapWidth_ > 0 ? wrapWidth_ : shownTextWidth());
  return true;
}

void MarkdownView::holdLastParagraphInPieces() {
  QTextDocument* doc = document();
  // Beside a table the widest line is the table's own: no pieces with tables.
  if (!doc->rootFrame()->childFrames().isEmpty()) joinPieces();
  // At the wrap width only: a view without one follows its own width, which the text edit
  // changes on its own.
  if (wrapWidth_ == 0 || doc->textWidth() != wrapWidth_) return;
  if (!cutLastParagraphBeforeItsLastLine(*doc, kLinesPerPiece)) return;
  cutIntoPieces_ = true;
  fitHeight(wrapWidth_);
}

void MarkdownView::rebuild() {
  forgetMeasures();
  cutIntoPieces_ = false;
  widestLines_.clear();
  QTextDocument* doc = document();
  // A document without a page size is not laid out: the text is built and styled in one go and
  // laid out once at the end, at the width it is shown at.
  doc->setPageSize(QSizeF(0, 0));
  showsAll_ = buildStyledMarkdown(doc, markdown_, styles_);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, styles_.bodyColor);
  pal.setColor(QPalette::Link, styles_.linkColor);
  setPalette(pal);
  if (wrapWidth_ > 0) {
    // At the wrap width: the view is fitted to the text after a change, and its resize decides
    // whether the lines hold.
    if (lineWrapColumnOrWidth() != wrapWidth_) setLineWrapColumnOrWidth(wrapWidth_);
    fitHeight(wrapWidth_);
  } else {
    fitHeight(shownTextWidth());
  }
}

const MarkdownView::Measure& MarkdownView::measured(int width) const {
  // Layouts ask for the same few widths over and over; a text is measured once per width until
  // it or its fonts change. At the width it is shown at the shown document answers; other widths
  // lay out one second document of the text.
  for (const Measure& m : measures_) {
    if (m.width == width) return m;
  }
  const QTextDocument* doc = document();
  QSize size;
  const qreal ideal = laidOutIdealWidth();
  if (sameLinesAt(*doc, ideal, width)) {
    size = {static_cast<int>(std::ceil(ideal)), static_cast<int>(std::ceil(doc->size().height()))};
  } else {
    // Built afresh like the shown one (a clone copies the shown layout's work and costs more).
    if (!measuring_) {
      measuring_ = std::make_unique<MarkdownMeasure>(markdown_, styles_, doc->defaultFont(), doc->defaultTextOption());
    }
    size = measuring_->sizeAt(width);
  }
  const QMargins frame = contentsMargins();
  Measure m;
  m.width = width;
  m.height = size.height() + frame.top() + frame.bottom();
  m.idealWidth = size.width();
  if (measures_.size() >= kMeasuredWidths) measures_.removeFirst();
  measures_.append(m);
  return measures_.last();
}

int MarkdownView::heightForWidth(int width) const { return measured(width).height; }

int MarkdownView::idealWidthFor(int width) const { return measured(width).idealWidth; }

void MarkdownView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // A new default font may break the lines elsewhere.
    joinPieces();
    forgetMeasures();
  }
  QTextBrowser::changeEvent(event);
}

QMimeData* MarkdownView::createMimeDataFromSelection() const {
  if (!cutIntoPieces_) return QTextBrowser::createMimeDataFromSelection();
  // A paragraph held in pieces is copied as the one paragraph it is.
  auto* data = new QMimeData;
  data->setText(plainTextJoiningPieces(textCursor()));
  return data;
}

QSize MarkdownView::sizeHint() const {
  const int w = std::max(width(), 100);
  return {static_cast<int>(std::ceil(laidOutIdealWidth())), heightForWidth(w)};
}

QSize MarkdownView::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 100))}; }

void MarkdownView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  // A new height is the view taking the height of its text; only a new width may change that.
  if (event->size().width() != event->oldSize().width()) fitHeight();
}

void MarkdownView::fitHeight() { fitHeight(wrapWidthFor(shownTextWidth())); }

void MarkdownView::fitHeight(int wrap) {
  // Each new width lays the whole text out again; the same width keeps the layout, and so does
  // one under the wrap width that breaks the lines alike.
  QTextDocument* doc = document();
  // Pieces hold the lines of the width they were cut at only.
  if (doc->textWidth() != wrap) joinPieces();
  if (wrapWidth_ > 0 && lineWrapColumnOrWidth() != wrap) setLineWrapColumnOrWidth(wrap);
  if (doc->textWidth() != wrap) doc->setTextWidth(wrap);
  const QMargins frame = contentsMargins();
  const QMargins viewportGap = viewportMargins();
  const int h = static_cast<int>(std::ceil(doc->size().height())) + frame.top() + frame.bottom() +
                viewportGap.top() + viewportGap.bottom();
  if (minimumHeight() != h || maximumHeight() != h) setFixedHeight(h);
  updateGeometry();
  // A block's layout forgets its shaped text after each paint unless it keeps it: a shown text is
  // painted over and over (each frame while a reply streams), and shaping it again costs more than
  // its layout.
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (QTextLayout* layout = block.layout(); layout && !layout->cacheEnabled()) layout->setCacheEnabled(true);
  }
}

}  // namespace brenk
