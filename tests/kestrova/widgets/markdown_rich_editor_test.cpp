/*
 * Exercises the Markdown editor at two levels. Tests of the controller load Markdown into a text
 * document, apply block or inline toggles through a cursor and compare the Markdown written back.
 * Tests of the widget put an editor on top of a controller, then type, click toolbar buttons or
 * resize, and read the outcome from the same controller, since editor and controller share one
 * document. The rest covers what content may reach: images are not loaded and only web links are
 * passed to the opener.
 */
#include "kestrova/widgets/markdown_rich_editor.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/text/safe_text_document.h"
#include "tests/support/run_sync.h"

using namespace kestrova;

namespace {

// The cursor stays attached to the document and follows its edits, so a test can toggle a block
// and then query the same cursor again.
QTextCursor selectAll(QTextDocument* doc) {
  QTextCursor c(doc);
  c.select(QTextCursor::Document);
  return c;
}


// Matches the whole tooltip, shortcut included, so "Bold" alone does not find "Bold (Ctrl+B)".
// Gives null when nothing matches; callers that pass the result straight on rely on the tooltip
// being present.
EditorToolButton* button(MarkdownRichEditor& editor, const QString& tooltip) {
  for (auto* b : editor.findChildren<EditorToolButton*>()) {
    if (b->toolTip() == tooltip) return b;
  }
  return nullptr;
}

class MarkdownRichEditorTest : public ::testing::Test {
 protected:
  // The theme manager is one shared instance, so a fixed light theme is applied before each test
  // to keep looks independent of what ran earlier.
  void SetUp() override {
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  }
};

}  // namespace

TEST_F(MarkdownRichEditorTest, EveryBlockAndInlineKindRoundTrips) {
  struct Case {
    const char* name;
    const char* in;
    // The expected text is the writer's normal form and may differ from the input: "1. one" comes
    // back as "1.  one" with two spaces, and blank lines and indent around a heading vanish.
    const char* out;
  };
  const Case cases[] = {
      {"heading 1", "# Title", "# Title"},
      {"heading 2", "## Section", "## Section"},
      {"heading 3", "### Part", "### Part"},
      {"paragraphs", "First line.\n\nSecond line.", "First line.\n\nSecond line."},
      {"bulleted list", "- one\n- two", "- one\n- two"},
      {"nested list", "- one\n  - inner", "- one\n  - inner"},
      {"numbered list", "1. one\n2. two", "1.  one\n2.  two"},
      {"task items", "- [ ] open\n- [x] done", "- [ ] open\n- [x] done"},
      {"quote", "> quoted words", "> quoted words"},
      {"bold", "a **strong** word", "a **strong** word"},
      {"italic", "an *emphasised* word", "an *emphasised* word"},
      {"underline", "an _underlined_ word", "an _underlined_ word"},
      {"strikethrough", "a ~~struck~~ word", "a ~~struck~~ word"},
      {"inline code", "call `run()` now", "call `run()` now"},
      {"link", "see [the site](https://example.com/a)", "see [the site](https://example.com/a)"},
      {"surrounding blank lines", "\n\n  # Title\n\n\n", "# Title"},
      {"raw HTML stays text", "a <b>tag</b>", "a <b>tag</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brenk::MarkdownRichEditorController controller(QString::fromUtf8(c.in));
    EXPECT_EQ(controller.markdown(), QString::fromUtf8(c.out));
    // A second pass yields the same text.
    brenk::MarkdownRichEditorController again(controller.markdown());
    // Shows that the normal form is stable: "1.  one" read again must give "1.  one", or stored
    // texts would drift with each load and save.
    EXPECT_EQ(again.markdown(), controller.markdown());
  }
}

TEST_F(MarkdownRichEditorTest, ABlankTextGivesOneEmptyParagraph) {
  // Covers no characters at all, spaces only, and a mix of line breaks and a tab. An empty
  // document still has one block, which must be a plain paragraph and be written as an empty
  // string.
  for (const char* text : {"", "   ", "\n\n \t\n"}) {
    brenk::MarkdownRichEditorController controller(QString::fromUtf8(text));
    EXPECT_EQ(controller.document()->blockCount(), 1);
    EXPECT_EQ(controller.document()->firstBlock().text(), QString());
    EXPECT_EQ(brenk::MarkdownRichEditorController::blockKind(controller.document()->firstBlock()), brenk::BlockKind::paragraph);
    EXPECT_EQ(controller.markdown(), QString());
  }
}

TEST_F(MarkdownRichEditorTest, NeitherTheFirstLoadNorAReplacementCanBeUndone) {
  brenk::MarkdownRichEditorController controller("# Stored text\n\nbody");
  MarkdownRichEditor editor(&controller);
  editor.resize(500, 300);
  editor.show();
  EXPECT_FALSE(controller.document()->isUndoAvailable());
  // Undo is called directly on the text edit as well, because the flag alone would not show that
  // the stored text survives the command.
  editor.textEdit()->undo();
  EXPECT_EQ(controller.markdown(), "# Stored text\n\nbody");

  // Typing is undoable as usual...
  editor.textEdit()->setFocus();
  // textCursor() returns a copy, so moving it has no effect on the editor until it is set back.
  // Without the move to the end, " more" would be typed at the start, inside the heading.
  QTextCursor c = editor.textEdit()->textCursor();
  c.movePosition(QTextCursor::End);
  editor.textEdit()->setTextCursor(c);
  QTest::keyClicks(editor.textEdit(), " more");
  EXPECT_EQ(controller.markdown(), "# Stored text\n\nbody more");

  // ...but a replacement is not, and leaves no cursor.
  controller.setMarkdown("   ");
  // The three spaces must leave the same single empty block that a fresh controller has, and the
  // typing done above must no longer be in the undo history.
  EXPECT_EQ(controller.document()->blockCount(), 1);
  EXPECT_EQ(controller.markdown(), QString());
  EXPECT_FALSE(editor.hasCursor());
  EXPECT_FALSE(controller.document()->isUndoAvailable());
  editor.textEdit()->undo();
  EXPECT_EQ(controller.markdown(), QString());

  // Repeats the check with text that has content, since undo on an empty result could hide a step
  // that brings back the earlier document.
  controller.setMarkdown("replaced **text**");
  editor.textEdit()->undo();
  EXPECT_EQ(controller.markdown(), "replaced **text**");
}

TEST_F(MarkdownRichEditorTest, AHeadingButtonTogglesByWhatTheWholeSelectionIs) {
  {
    brenk::MarkdownRichEditorController controller("## One\n\n## Two");
    QTextCursor c = selectAll(controller.document());
    // Both blocks are headings of level 2, so the selection as a whole counts as that type and the
    // toggle takes the heading away, leaving two paragraphs.
    EXPECT_TRUE(brenk::MarkdownRichEditorController::isBlockType(c, brenk::BlockKind::heading, 2));
    brenk::MarkdownRichEditorController::toggleBlock(c, brenk::BlockKind::heading, 2);
    EXPECT_EQ(controller.markdown(), "One\n\nTwo");
  }
  {
    brenk::MarkdownRichEditorController controller("## One\n\nplain *words*\n\n# Three");
    QTextCursor c = selectAll(controller.document());
    // One plain paragraph and one level 1 heading are enough to make the answer false. The toggle
    // then sets level 2 on all three blocks instead of clearing the one that already had it.
    EXPECT_FALSE(brenk::MarkdownRichEditorController::isBlockType(c, brenk::BlockKind::heading, 2));
    brenk::MarkdownRichEditorController::toggleBlock(c, brenk::BlockKind::heading, 2);
    // The writer keeps no emphasis inside headings.
    EXPECT_EQ(controller.markdown(), "## One\n\n## plain words\n\n## Three");
    EXPECT_TRUE(brenk::MarkdownRichEditorController::isBlockType(c, brenk::BlockKind::heading, 2));
    // The level is part of the type: a selection made of level 2 headings does not count as level
    // 1.
    EXPECT_FALSE(brenk::MarkdownRichEditorController::isBlockType(c, brenk::BlockKind::heading, 1));
  }
}

TEST_F(MarkdownRichEditorTest, BlockTogglesCarryOnlyTheTextAndItsInlineAttributes) {
  struct Case {
    const char* name;
    const char* in;
    brenk::BlockKind kind;
    // Belongs to headings; the kinds in this table have no level and pass 0.
    int level;
    const char* out;
  };
  const Case cases[] = {
      {"ticked to-do to quote drops the tick", "- [x] **done** item", brenk::BlockKind::quote, 0, "> **done** item"},
      {"paragraphs to one bulleted list", "a\n\nb", brenk::BlockKind::bulletedList, 0, "- a\n- b"},
      {"paragraphs to one numbered list", "a\n\nb", brenk::BlockKind::numberedList, 0, "1.  a\n2.  b"},
      {"paragraph to to-do", "task", brenk::BlockKind::todoList, 0, "- [ ] task"},
      {"bulleted list off", "- a\n- b", brenk::BlockKind::bulletedList, 0, "a\n\nb"},
      {"numbered to bulleted", "1. a\n2. b", brenk::BlockKind::bulletedList, 0, "- a\n- b"},
      {"heading to quote loses the heading look", "# Big", brenk::BlockKind::quote, 0, "> Big"},
      {"quote off", "> said", brenk::BlockKind::quote, 0, "said"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brenk::MarkdownRichEditorController controller(QString::fromUtf8(c.in));
    // The whole document is selected, so in rows with two blocks the toggle has to treat both. "a"
    // and "b" must end up in one list numbered 1 and 2, not in two lists that each start at 1.
    QTextCursor cursor = selectAll(controller.document());
    brenk::MarkdownRichEditorController::toggleBlock(cursor, c.kind, c.level);
    EXPECT_EQ(controller.markdown(), QString::fromUtf8(c.out));
  }
}

TEST_F(MarkdownRichEditorTest, InlineButtonsAreActiveOnlyWhenAllSelectedTextHasTheAttribute) {
  brenk::MarkdownRichEditorController controller("**bold** plain\n\n**also**");
  QTextDocument* doc = controller.document();
  QTextCursor all = selectAll(doc);
  EXPECT_FALSE(brenk::MarkdownRichEditorController::isInlineActive(all, brenk::InlineStyle::bold));
  QTextCursor boldOnly(doc);
  boldOnly.setPosition(0);
  // Positions count the document's own characters, without the Markdown asterisks: 0 to 4 covers
  // exactly "bold" in "bold plain".
  boldOnly.setPosition(4, QTextCursor::KeepAnchor);
  EXPECT_TRUE(brenk::MarkdownRichEditorController::isInlineActive(boldOnly, brenk::InlineStyle::bold));
  EXPECT_FALSE(brenk::MarkdownRichEditorController::isInlineActive(boldOnly, brenk::InlineStyle::italic));

  // Toggling a mixed selection sets the attribute everywhere; again clears it.
  brenk::MarkdownRichEditorController::toggleInline(all, brenk::InlineStyle::bold);
  // The first paragraph is now one bold run, so it is written with a single pair of markers. The
  // second was bold already and must not be flipped off.
  EXPECT_EQ(controller.markdown(), "**bold plain**\n\n**also**");
  brenk::MarkdownRichEditorController::toggleInline(all, brenk::InlineStyle::bold);
  EXPECT_EQ(controller.markdown(), "bold plain\n\nalso");

  // On a cursor the attribute is pending for the next typed text.
  QTextCursor caret(doc);
  // A new cursor starts at position 0; the move puts it after "bold plain", at position 10, still
  // in the first paragraph.
  caret.movePosition(QTextCursor::EndOfBlock);
  brenk::MarkdownRichEditorController::toggleInline(caret, brenk::InlineStyle::code);
  EXPECT_TRUE(brenk::MarkdownRichEditorController::isInlineActive(caret, brenk::InlineStyle::code));
  // insertText uses the cursor's current character format. That is how the pending code style
  // reaches "x()" while the text before it stays as it was.
  caret.insertText("x()");
  EXPECT_EQ(controller.markdown(), "bold plain`x()`\n\nalso");
}

TEST_F(MarkdownRichEditorTest, TheToolbarFormatsTheSelectionAndShowsWhatIsActive) {
  brenk::MarkdownRichEditorController controller("hello world\n\nsecond");
  MarkdownRichEditor editor(&controller);
  editor.resize(640, 320);
  editor.show();
  ASSERT_NE(editor.toolbar(), nullptr);
  // Counts the whole toolbar, so adding or removing a button needs a change here as well.
  ASSERT_EQ(editor.findChildren<EditorToolButton*>().size(), 12);
  QTextEdit* edit = editor.textEdit();
  // The toolbar acts on the editor's own cursor, so the widget gets focus and then the selection
  // of positions 0 to 5, which is "hello".
  edit->setFocus(Qt::MouseFocusReason);
  QTextCursor c(controller.document());
  c.setPosition(0);
  c.setPosition(5, QTextCursor::KeepAnchor);
  edit->setTextCursor(c);

  EditorToolButton* bold = button(editor, "Bold (Ctrl+B)");
  ASSERT_NE(bold, nullptr);
  EXPECT_FALSE(bold->isActive());
  QTest::mouseClick(bold, Qt::LeftButton);
  EXPECT_EQ(controller.markdown(), "**hello** world\n\nsecond");
  // The button must follow the new format at once, with the selection still in place after the
  // click; the next click depends on that selection too.
  EXPECT_TRUE(bold->isActive());

  // Block formats apply to the whole block: only "hello" is selected, yet "hello world" becomes
  // the heading, and the paragraph "second" is left alone.
  QTest::mouseClick(button(editor, "Heading 2"), Qt::LeftButton);
  // The heading look replaces bold inside a heading.
  EXPECT_EQ(controller.markdown(), "## hello world\n\nsecond");
  EXPECT_TRUE(button(editor, "Heading 2")->isActive());
  EXPECT_FALSE(button(editor, "Heading 1")->isActive());

  // After a replacement there is no selection: nothing is active and the buttons do nothing.
  controller.setMarkdown("# new");
  // The new text is itself a level 1 heading, so an inactive button shows that the state comes
  // from the cursor and not from the first block.
  EXPECT_FALSE(button(editor, "Heading 1")->isActive());
  QTest::mouseClick(button(editor, "Quote"), Qt::LeftButton);
  EXPECT_EQ(controller.markdown(), "# new");
}

TEST_F(MarkdownRichEditorTest, AReadOnlyEditorHasNoToolbarAndRefusesTyping) {
  brenk::MarkdownRichEditorController controller("fixed *text*");
  // The second argument turns editing off; then no toolbar is built at all, rather than one with
  // disabled buttons.
  MarkdownRichEditor editor(&controller, false);
  editor.show();
  EXPECT_EQ(editor.toolbar(), nullptr);
  EXPECT_TRUE(editor.findChildren<EditorToolButton*>().isEmpty());
  editor.textEdit()->setFocus();
  QTest::keyClicks(editor.textEdit(), "typed");
  EXPECT_EQ(controller.markdown(), "fixed *text*");
}

TEST_F(MarkdownRichEditorTest, AGivenHeightIsTheBoxHeightAndNarrowEditorsHaveSmallerMargins) {
  brenk::MarkdownRichEditorController controller("x");
  MarkdownRichEditor editor(&controller, true, 200);
  // The widget is made taller than the given 200, so the next check can tell the height of the box
  // from that of the editor around it.
  editor.resize(500, 400);
  editor.show();
  QFrame* box = editor.findChild<QFrame*>("markdownEditorBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->height(), 200);
  // Margins are left, top, right, bottom. At 500 wide they are 10 and 8, at 800 wide 16 and 12;
  // the width where they switch lies between and is not pinned here.
  EXPECT_EQ(box->layout()->contentsMargins(), QMargins(10, 8, 10, 8));
  editor.resize(800, 400);
  EXPECT_EQ(box->layout()->contentsMargins(), QMargins(16, 12, 16, 12));
}

TEST_F(MarkdownRichEditorTest, ImagesInTheTextLoadNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("secret.png");
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  // Must hold before going on: without a real file on disk the resource would be missing for the
  // wrong reason and the main check would prove nothing.
  ASSERT_TRUE(image.save(path));
  const QUrl url = QUrl::fromLocalFile(path);
  brenk::MarkdownRichEditorController controller(QStringLiteral("![x](%1)").arg(url.toString()));
  MarkdownRichEditor editor(&controller, false);
  editor.resize(300, 200);
  editor.show();
  // Gives layout and painting a chance to ask for the image, as they would on screen.
  testsupport::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(controller.document()->resource(QTextDocument::ImageResource, url).isValid());
  // A plain document would have read the file.
  QTextDocument plain;
  EXPECT_TRUE(plain.resource(QTextDocument::ImageResource, url).isValid());
}

TEST_F(MarkdownRichEditorTest, OnlyHttpAndHttpsLinksAreHandedOn) {
  QList<QUrl> opened;
  // The opener is set for the whole program and captures a local list by reference, so it has to
  // be removed before this test returns.
  brenk::setContentLinkOpener([&](const QUrl& u) {
    opened << u;
    // The opener accepts whatever it gets, so a false result in the loop below can only come from
    // the check made before the opener is called.
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {{"https://example.com/x", true}, {"http://example.com", true}, {"HTTPS://EXAMPLE.COM", true},
                        {"file:///etc/passwd", false},   {"javascript:alert(1)", false}, {"mailto:a@b.c", false},
                        {"ftp://example.com", false},    {"https://", false},            {"relative/page", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(brenk::openContentLink(QUrl(QString::fromLatin1(c.url))), c.opens);
  }
  // Matches the three rows marked true, so refused addresses were not handed on despite the false
  // answer.
  EXPECT_EQ(opened.size(), 3);

  // A click on a link of a read-only editor opens it.
  opened.clear();
  brenk::MarkdownRichEditorController controller("[site](https://example.com/page)");
  MarkdownRichEditor editor(&controller, false);
  editor.resize(400, 120);
  editor.show();
  QTextEdit* edit = editor.textEdit();
  // The rectangle is in viewport coordinates and marks the caret before the first letter. Six
  // pixels to the right of it lies on the word "site", and the click goes to the viewport for the
  // same reason.
  const QRect r = edit->cursorRect(QTextCursor(controller.document()->firstBlock()));
  const QPoint onLink = r.center() + QPoint(6, 0);
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, onLink);
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/page")});
  brenk::setContentLinkOpener({});
}

TEST_F(MarkdownRichEditorTest, Screenshot) {
  // The variable only decides whether the picture is saved; the checks at the end run either way.
  const QString dir = qEnvironmentVariable("KESTROVA_SHOT_DIR");
  brenk::MarkdownRichEditorController controller(
      "# Roof inspection\n\nThe **north slope** shows *hail bruising* and a `split` shingle; see "
      "[the guide](https://example.com).\n\n- [x] photos taken\n- [ ] measure valley\n\n1. strip\n2. replace\n\n"
      "> Owner reports the leak after the storm.");
  MarkdownRichEditor editor(&controller, true);
  editor.resize(720, 460);
  editor.show();
  editor.textEdit()->setFocus(Qt::MouseFocusReason);
  QTextCursor c(controller.document());
  // Position 2 lies within "Roof inspection", as the "# " is not part of the document text. This
  // is why the Heading 1 button must be active in the end.
  c.setPosition(2);
  editor.textEdit()->setTextCursor(c);
  testsupport::processEventsFor(std::chrono::milliseconds(30));
  const QImage shot = editor.grab().toImage();
  if (!dir.isEmpty()) shot.save(dir + "/markdown-editor.png");
  EXPECT_TRUE(button(editor, "Heading 1")->isActive());
  EXPECT_FALSE(shot.isNull());
}
