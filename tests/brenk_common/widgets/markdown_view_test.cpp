#include "brenk_common/widgets/markdown_view.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

using brenk::MarkdownView;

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
  QString longLines = line.repeated(MarkdownView::kShownCharacters / line.size() + 100);
  QString manyItems;
  for (int i = 1; i <= MarkdownView::kShownListItems + 500; ++i) manyItems += QStringLiteral("- item %1\n").arg(i);
  QString fewItems;
  for (int i = 1; i <= MarkdownView::kShownListItems; ++i) fewItems += QStringLiteral("%1. item %1\n").arg(i);
  QString shortLists;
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
    EXPECT_LE(shown.size(), MarkdownView::kShownCharacters + 200);
    const QString note = view.document()->lastBlock().text();
    EXPECT_EQ(note.startsWith(QStringLiteral("This text is too long to show in full: the first ")), !c.all) << note.toStdString();
    if (!c.lastShown.isEmpty()) {
      const QTextBlock beforeNote = c.all ? view.document()->lastBlock() : view.document()->lastBlock().previous();
      EXPECT_EQ(beforeNote.text(), c.lastShown);
    }
  }
}

}  // namespace
