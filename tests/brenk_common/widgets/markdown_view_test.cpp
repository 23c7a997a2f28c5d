/*
 * Feeds Markdown to MarkdownView and reads back the document it builds, its heights, its pictures
 * and its copied text. One group of checks covers what a single text becomes: words and links
 * around images, and the cut with a note once a text passes the view's limits. The other covers a
 * text set again and again with a longer ending: one view is kept and grown while a new view gets
 * the same part at each step, and the two must agree. The last test listens to the document's
 * layout to see how far up a small addition repaints.
 */
#include "brenk_common/widgets/markdown_view.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <memory>

namespace {

using brenk::MarkdownStyles;
using brenk::MarkdownView;

// Walks the blocks in document order and the runs of like formatting inside each. A link is listed
// once per run, so one whose text changes format midway, say half in bold, would appear twice.
QStringList anchorsOf(const QTextDocument* doc) {
  QStringList hrefs;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().isAnchor()) hrefs << it.fragment().charFormat().anchorHref();
    }
  }
  return hrefs;
}

// Images among the text (inline, in links, in tables) are shown as the view shows them, and the
// text and links around them stay as they are.
TEST(MarkdownView, ImagesAmongTextLinksAndTablesKeepTheTextAroundThem) {
  struct Case {
    const char* markdown;
    // Each of these must occur somewhere in the shown text; their order and what stands between
    // them are not checked. The links, by contrast, are compared as an exact ordered list.
    QStringList texts;
    QStringList links;
  };
  const Case cases[] = {
      {"before ![a](x.png) after", {"before", "after"}, {}},
      {"![a](x.png)", {}, {}},
      {"a ![b](y.png) **c** ![d](z.png) [e](https://e.test) f", {"a", "c", "e", "f"}, {"https://e.test"}},
      // The toolkit's reader keeps no link on an image inside one.
      {"see [![logo](x.png)](https://link.test) now [after](https://after.test)", {"see", "now", "after"},
       {"https://after.test"}},
      {"| a | b |\n|---|---|\n| ![i](x.png) cell | [l](https://t.test) |\n\nafter", {"a", "cell", "after"}, {"https://t.test"}},
      {"- one ![i](x.png)\n- two *em* ![j](y.png) three", {"one", "two", "em", "three"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markdown);
    MarkdownView view;
    view.setMarkdown(QString::fromUtf8(c.markdown));
    const QString shown = view.document()->toPlainText();
    for (const QString& text : c.texts) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    EXPECT_EQ(anchorsOf(view.document()), c.links);
    EXPECT_TRUE(view.showsAll());
    if (!c.texts.isEmpty()) {
      EXPECT_GT(view.heightForWidth(300), 0);
    }
  }
}

// A text longer than the view takes at once is cut at a line's end, with a note saying how much
// is shown; the view keeps the whole text it was given.
TEST(MarkdownView, ALongTextIsCutAtALineEndWithANoteAndKeptWhole) {
  const QString line = QStringLiteral("line of text\n");
  struct Case {
    const char* what;
    QString markdown;
    bool all;
    QString lastShown;  // the last line of text shown before the note
  };
  // The line is 13 characters long, so the division rounds down by less than one line and the 100
  // added lines take the text well past the limit.
  QString longLines = line.repeated(MarkdownView::kShownCharacters / line.size() + 100);
  QString manyItems;
  for (int i = 1; i <= MarkdownView::kShownListItems + 500; ++i) manyItems += QStringLiteral("- item %1\n").arg(i);
  QString fewItems;
  for (int i = 1; i <= MarkdownView::kShownListItems; ++i) fewItems += QStringLiteral("%1. item %1\n").arg(i);
  QString shortLists;
  // Holds two items in each of kShownListItems + 1 separate lists, so more items in all than the
  // limit. It must still be shown whole: the items of separate short lists may not be added up
  // against the limit.
  for (int i = 0; i <= MarkdownView::kShownListItems; ++i) shortLists += QStringLiteral("- a\n- b\n\nParagraph %1\n\n").arg(i);
  const Case cases[] = {
      {"lines past the characters", longLines, false, {}},
      {"many short lists", shortLists, true, QStringLiteral("Paragraph %1").arg(MarkdownView::kShownListItems)},
      {"one paragraph past the characters", QStringLiteral("word ").repeated(MarkdownView::kShownCharacters / 5 + 10), false, {}},
      {"items past the list items", manyItems, false, QStringLiteral("item %1").arg(MarkdownView::kShownListItems)},
      {"as many items as it takes", fewItems, true, QStringLiteral("item %1").arg(MarkdownView::kShownListItems)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkdownView view;
    view.setMarkdown(c.markdown);
    EXPECT_EQ(view.markdown(), c.markdown);
    EXPECT_EQ(view.showsAll(), c.all);
    const QString shown = view.document()->toPlainText();
    // The 200 characters above the limit leave room for the note, which is part of the same
    // document.
    EXPECT_LE(shown.size(), MarkdownView::kShownCharacters + 200);
    const QString note = view.document()->lastBlock().text();
    EXPECT_EQ(note.startsWith(QStringLiteral("This text is too long to show in full: the first ")), !c.all) << note.toStdString();
    if (!c.lastShown.isEmpty()) {
      const QTextBlock beforeNote = c.all ? view.document()->lastBlock() : view.document()->lastBlock().previous();
      EXPECT_EQ(beforeNote.text(), c.lastShown);
    }
  }
}

MarkdownStyles growingTextStyles() {
  MarkdownStyles styles;
  styles.body = QFont(QStringLiteral("Sans"));
  styles.body.setPixelSize(13);
  styles.bodyColor = Qt::black;
  styles.linkColor = Qt::blue;
  styles.linkUnderline = true;
  styles.blockSpacing = 6;
  styles.headings = {QFont(QStringLiteral("Sans"), 18), QFont(QStringLiteral("Sans"), 15)};
  styles.codeBackground = QColor(220, 220, 250);
  styles.codeBlockBackground = QColor(230, 230, 230);
  return styles;
}

// Goes through the real clipboard and replaces what it holds. The selection is cleared afterwards
// so that it does not show in the pictures taken at later steps.
QString copiedText(MarkdownView& view) {
  view.selectAll();
  view.copy();
  QTextCursor cursor = view.textCursor();
  cursor.clearSelection();
  view.setTextCursor(cursor);
  return QApplication::clipboard()->text();
}

// A text that grows, as a reply does while it streams in, shows at each step what the same text
// set afresh shows: the same picture, height, widest line and copied text.
TEST(MarkdownView, AGrowingTextShowsAtEachStepWhatTheSameTextSetAfreshShows) {
  const MarkdownStyles styles = growingTextStyles();
  constexpr int kWrap = 300;
  const QString cases[] = {
      QStringLiteral("word ").repeated(120),
      QStringLiteral("## Answer\n\nThe wall needs **two** things, and the first of them is a long sentence that wraps. ")
              .repeated(2) +
          QStringLiteral("\n\n- new render that is long enough to wrap at least once in the box\n- a damp course\n\n"
                         "See [the guide](https://example.com/x) and words after it to wrap the line twice over."),
      QStringLiteral("1. one\n2. two\n\n   inside the second item, a paragraph that wraps around at least once\n"
                     "3. three\n\nafter the list\n\n```\ncode line one\n\ncode line two\n```\n\nend ") +
          QStringLiteral("tail words ").repeated(30),
      QStringLiteral("Some `inline code spans` and *emphasis that goes on over a line break* with **bold text "
                     "running long across many words of the paragraph** end. ")
          .repeated(3),
      QStringLiteral("> quoted text that wraps, quoted text that wraps, quoted text that wraps\n\n| a | b |\n|---|---|\n"
                     "| one cell | two cell |\n\nafter the table more text, long enough to wrap a few times ") +
          QStringLiteral("more ").repeated(40),
      QStringLiteral("- a\n  - nested b that is long enough to wrap in the box\n- c\n\nparagraph\n\n- d\n- e ") +
          QStringLiteral("long item ").repeated(20),
      QStringLiteral("[link text over words](https://a.test/b) ").repeated(8) + QStringLiteral("a hard break  \nnext line ").repeated(8),
      QStringLiteral("\u0645\u0631\u062d\u0628\u0627 text ").repeated(20),
  };
  for (const QString& text : cases) {
    for (const int step : {3, 11}) {
      SCOPED_TRACE(text.left(30).toStdString() + " by " + std::to_string(step));
      // Both views in shown windows of their own.
      QWidget host;
      QWidget freshHost;
      auto* grown = new MarkdownView(&host);
      grown->setStyles(styles);
      grown->setWrapWidth(kWrap);
      for (QWidget* window : {&host, &freshHost}) {
        window->resize(400, 400);
        window->show();
      }
      // The bound lets the last step run past the end, so the whole text is tried too: 600
      // characters by 11 go 594, then 605, where left() gives all 600.
      for (qsizetype length = step; length < text.size() + step; length += step) {
        const QString part = text.left(length);
        grown->setMarkdown(part);
        // Shown before its text, as the grown view was.
        std::unique_ptr<MarkdownView> made = std::make_unique<MarkdownView>(&freshHost);
        // The fresh view is deleted at the end of each step, so nothing it laid out carries over;
        // the grown one belongs to its host and lives through all the steps.
        MarkdownView& fresh = *made;
        fresh.show();
        fresh.setStyles(styles);
        fresh.setWrapWidth(kWrap);
        fresh.setMarkdown(part);
        ASSERT_EQ(grown->idealWidthFor(kWrap), fresh.idealWidthFor(kWrap)) << length;
        const int width = std::max(20, fresh.idealWidthFor(kWrap));
        // Both get the same width, at least 20 for parts with little or nothing to show, and keep
        // their own height, so a height that differs comes from the views themselves.
        grown->resize(width, grown->height());
        fresh.resize(width, fresh.height());
        ASSERT_EQ(grown->height(), fresh.height()) << length;
        ASSERT_EQ(grown->heightForWidth(width), fresh.heightForWidth(width)) << length;
        ASSERT_EQ(grown->grab().toImage(), fresh.grab().toImage()) << length;
        // length is a multiple of step, so the copied text is compared at each fifth step (15, 30,
        // 45 when the step is 3) and at the end.
        if (length % (5 * step) == 0 || length >= text.size()) {
          ASSERT_EQ(copiedText(*grown), copiedText(fresh)) << length;
        }
      }
    }
  }
}

// A word more at the end of a long text lays out, and asks to repaint, the last lines only.
TEST(MarkdownView, AWordMoreLaysOutOnlyTheLastLinesOfAGrowingText) {
  QWidget host;
  auto* view = new MarkdownView(&host);
  view->setStyles(growingTextStyles());
  view->setWrapWidth(300);
  host.show();
  QString text = QStringLiteral("## Heading\n\n") + QStringLiteral("A first paragraph of words. ").repeated(20) + QStringLiteral("\n\n");
  for (int i = 0; i < 300; ++i) {
    text += QStringLiteral("word%1 ").arg(i);
    view->setMarkdown(text);
  }
  const qreal height = view->document()->size().height();
  QRectF repainted;
  // Connected after the text has been built up, so the united rectangle holds what the one added
  // word repaints.
  QObject::connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::update, view,
                   [&](const QRectF& rect) { repainted |= rect; });
  view->setMarkdown(text + QStringLiteral("more"));
  ASSERT_TRUE(repainted.isValid());
  const qreal lineHeight = QFontMetricsF(growingTextStyles().body).lineSpacing();
  // The repaint may start no higher than kLinesPerPiece + 1 body lines above the old bottom edge;
  // a layout that began again from the top would give a top near 0.
  EXPECT_GE(repainted.top(), height - (MarkdownView::kLinesPerPiece + 1) * lineHeight);
}

}  // namespace
