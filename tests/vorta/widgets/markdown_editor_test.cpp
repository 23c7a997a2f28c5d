/*
 * Tests the rich Markdown editor together with the text controller it edits. Text flows both ways:
 * the controller's Markdown is parsed into document blocks, and each edit is serialised and
 * written back. The tests check that this loop loses nothing, that the document is rebuilt only
 * when the controller's text really differs, and that toolbar, spacing, hint and height follow the
 * document. Editors live in a shown window, because focus, key events and layout need one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "tests/support/run_sync.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/widgets/markdown_editor.h"

namespace {

using brenk::BlockKind;
using brenk::MarkdownRichEditorController;
using testsupport::waitUntil;
using vorta::MarkdownEditor;
using vorta::MarkdownTextController;

// Each test gets a new window with one column, to which editor() adds as many editors as the test
// needs.
class MarkdownEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vortatest::applyTheme(brenk::Brightness::light);
    window_ = std::make_unique<QWidget>();
    window_->resize(700, 500);
    column_ = new QVBoxLayout(window_.get());
  }
  // Editors still in the window die here, after the controllers declared in the test body, so an
  // editor must cope with its controller going first.
  void TearDown() override { window_.reset(); }
  // The window owns the editor. It is shown and its events are processed before the return, so
  // callers can measure and focus it at once. The 4 and 10 are the least and greatest height in
  // lines, and parse can be replaced to make reading fail.
  MarkdownEditor* editor(MarkdownTextController* controller, bool autofocus = false,
                         MarkdownEditor::ParseStep parse = MarkdownEditor::defaultParse()) {
    auto* e = new MarkdownEditor(controller, QStringLiteral("Add a description..."), 4, 10, autofocus, window_.get(),
                                 std::move(parse));
    column_->addWidget(e);
    column_->addStretch(1);
    window_->show();
    QApplication::processEvents();
    return e;
  }
  static BlockKind kindOf(const QTextBlock& block, int* level = nullptr) {
    return MarkdownRichEditorController::blockKind(block, level);
  }
  // Block numbers count from 0 and include dividers. The cursor lands at the block's start, and
  // toolbar buttons act on that block.
  static void putCursorIn(MarkdownEditor* e, int blockNumber) {
    QTextCursor cursor(e->document()->findBlockByNumber(blockNumber));
    e->editingArea()->setTextCursor(cursor);
  }
  // Buttons are found by their exact tooltip, so rewording a tooltip breaks these tests.
  static QToolButton* button(MarkdownEditor* e, const char* tooltip) {
    return static_cast<vorta::MarkdownEditorToolbar*>(e->toolbar())->button(QString::fromLatin1(tooltip));
  }

  std::unique_ptr<QWidget> window_;
  QVBoxLayout* column_ = nullptr;
};

TEST_F(MarkdownEditorTest, EveryToolbarConstructSurvivesARoundTrip) {
  // Each construct is read into its block kind and written back as the same Markdown.
  struct Case {
    const char* markdown;
    BlockKind kind;
    int level;
  };
  // The text is compared exactly after the round trip, so each entry is spelled as the serialiser
  // writes it, including the two spaces after "1.".
  const Case cases[] = {
      {"# Title", BlockKind::heading, 1},
      {"## Section", BlockKind::heading, 2},
      {"### Part", BlockKind::heading, 3},
      {"Some **bold** text", BlockKind::paragraph, 0},
      {"Some *italic* text", BlockKind::paragraph, 0},
      {"Some ~~struck~~ text", BlockKind::paragraph, 0},
      {"Run `make` now", BlockKind::paragraph, 0},
      {"- one\n- two", BlockKind::bulletedList, 0},
      {"1.  one\n2.  two", BlockKind::numberedList, 0},
      {"> quoted", BlockKind::quote, 0},
  };
  for (const Case& c : cases) {
    MarkdownTextController controller(QString::fromUtf8(c.markdown));
    MarkdownEditor* e = editor(&controller);
    int level = 0;
    // Inline styles count as plain paragraphs here; that bold or code survives is shown by the
    // serialised text alone.
    EXPECT_EQ(kindOf(e->document()->firstBlock(), &level), c.kind) << c.markdown;
    EXPECT_EQ(level, c.level) << c.markdown;
    EXPECT_EQ(e->serialize(), QString::fromUtf8(c.markdown));
    // Deleted while its controller, local to this pass of the loop, is still alive.
    delete e;
  }
  // The divider is kept between two paragraphs.
  MarkdownTextController divided(QStringLiteral("above\n\n---\n\nbelow"));
  MarkdownEditor* e = editor(&divided);
  ASSERT_EQ(e->document()->blockCount(), 3);
  // Qt marks a horizontal rule by this property on an otherwise ordinary block, which is why the
  // divider counts as the second of three blocks.
  EXPECT_TRUE(e->document()->findBlockByNumber(1).blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
  MarkdownTextController again(e->serialize());
  MarkdownEditor* second = editor(&again);
  EXPECT_EQ(second->document()->blockCount(), 3);
  // Compared with the first output and not with the source, so the test asks for a stable divider
  // without fixing how it is spelled.
  EXPECT_EQ(second->serialize(), e->serialize());
}

TEST_F(MarkdownEditorTest, EachKeystrokeWritesTheControllerOnceWithoutAReseed) {
  MarkdownTextController controller(QStringLiteral("Hello  \n\n"));
  MarkdownEditor* e = editor(&controller, true);
  ASSERT_TRUE(waitUntil([&] { return e->editingArea()->hasFocus(); }));
  // Created after the editor, so anything written while it was being set up is not counted.
  QSignalSpy writes(&controller, &MarkdownTextController::textChanged);
  e->editingArea()->moveCursor(QTextCursor::End);
  QTest::keyClicks(e->editingArea(), QStringLiteral("abc"));
  EXPECT_EQ(writes.count(), 3);
  EXPECT_EQ(controller.text(), QStringLiteral("Helloabc")) << "right-trimmed Markdown";
  // The editor's own write also signals a text change; treating that as outside text would rebuild
  // the document under the user's cursor.
  EXPECT_EQ(e->reseedCount(), 0);
}

TEST_F(MarkdownEditorTest, OnlyDifferentControllerTextReseeds) {
  MarkdownTextController controller(QStringLiteral("First  \n\n"));
  MarkdownEditor* e = editor(&controller);
  // The controller's text does change here, from "First  \n\n" to "First", but the document
  // already serialises to "First", so there is nothing to rebuild.
  controller.setText(QStringLiteral("First"));
  EXPECT_EQ(e->reseedCount(), 0) << "the document already gives that Markdown";
  controller.setText(QStringLiteral("## Second"));
  EXPECT_EQ(e->reseedCount(), 1);
  int level = 0;
  EXPECT_EQ(kindOf(e->document()->firstBlock(), &level), BlockKind::heading);
  EXPECT_EQ(level, 2);
  // A selection left by the rebuild would be overwritten by the next key.
  EXPECT_FALSE(e->editingArea()->textCursor().hasSelection());
  // Typing after the reseed still reaches the controller.
  e->editingArea()->moveCursor(QTextCursor::End);
  QTest::keyClicks(e->editingArea(), QStringLiteral("!"));
  EXPECT_EQ(controller.text(), QStringLiteral("## Second!"));
  // A new controller is taken over.
  MarkdownTextController other(QStringLiteral("Other text"));
  e->setController(&other);
  EXPECT_EQ(e->serialize(), QStringLiteral("Other text"));
  QTest::keyClicks(e->editingArea(), QStringLiteral("x"));
  // After the switch, typing must reach the new controller only. For the new one just a difference
  // is checked, so the position of the typed letter stays open.
  EXPECT_EQ(controller.text(), QStringLiteral("## Second!"));
  EXPECT_NE(other.text(), QStringLiteral("Other text"));
}

TEST_F(MarkdownEditorTest, ToolbarTogglesHeadingsListsAndInsertsDividers) {
  // Gives block 0 the heading, block 1 the list item and block 2 "last".
  MarkdownTextController controller(QStringLiteral("## Two\n\n1. item\n\nlast"));
  MarkdownEditor* e = editor(&controller);
  putCursorIn(e, 0);
  EXPECT_TRUE(button(e, "Heading 2")->property("active").toBool());
  // Clicking the button of the level already active turns the heading back into a paragraph.
  QTest::mouseClick(button(e, "Heading 2"), Qt::LeftButton);
  EXPECT_EQ(kindOf(e->document()->firstBlock()), BlockKind::paragraph);
  EXPECT_TRUE(controller.text().startsWith(QStringLiteral("Two"))) << controller.text().toStdString();

  putCursorIn(e, 1);
  // Another list button converts the numbered item directly, without clearing the list first.
  QTest::mouseClick(button(e, "Bullet list"), Qt::LeftButton);
  EXPECT_EQ(kindOf(e->document()->findBlockByNumber(1)), BlockKind::bulletedList);
  EXPECT_TRUE(controller.text().contains(QStringLiteral("- item"))) << controller.text().toStdString();

  putCursorIn(e, 1);
  const int before = e->document()->blockCount();
  QTest::mouseClick(button(e, "Divider"), Qt::LeftButton);
  EXPECT_EQ(e->document()->blockCount(), before + 1);
  // The divider goes in after the cursor's block 1 and becomes block 2, which moves "last" from 2
  // to 3.
  EXPECT_TRUE(e->document()->findBlockByNumber(2).blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
  EXPECT_EQ(e->document()->findBlockByNumber(3).text(), QStringLiteral("last"));
}

// Every block is laid out at one and a half lines: the blocks read from the caller's Markdown,
// a block made with Enter and one whose type a toolbar button changed; the Markdown stays the same.
TEST_F(MarkdownEditorTest, EveryBlockIsLaidOutAtOneAndAHalfLines) {
  MarkdownTextController controller(QStringLiteral("# Title\n\nfirst line\n\nnext line\n\n- item"));
  MarkdownEditor* e = editor(&controller);
  auto allSpaced = [&] {
    QApplication::processEvents();
    for (QTextBlock block = e->document()->begin(); block.isValid(); block = block.next()) {
      const QTextBlockFormat format = block.blockFormat();
      // Proportional line height is given in percent, so 150 means one and a half lines.
      if (format.lineHeightType() != QTextBlockFormat::ProportionalHeight || format.lineHeight() != 150) return false;
    }
    return true;
  };
  EXPECT_TRUE(allSpaced());
  EXPECT_EQ(controller.text(), QStringLiteral("# Title\n\nfirst line\n\nnext line\n\n- item"));
  // Two paragraphs lie one and a half of their line apart, beside their block spacing.
  const QTextBlock first = e->document()->findBlockByNumber(1);
  const QTextBlock next = first.next();
  QAbstractTextDocumentLayout* layout = e->document()->documentLayout();
  // The distance between the tops of two one-line paragraphs. With a line of 16 pixels it should
  // be 24 plus the two margins; one pixel is allowed for rounding.
  const double pitch = layout->blockBoundingRect(next).top() - layout->blockBoundingRect(first).top();
  const double line = first.layout()->lineAt(0).height();
  EXPECT_NEAR(pitch, 1.5 * line + first.blockFormat().bottomMargin() + next.blockFormat().topMargin(), 1.0)
      << "line " << line;

  putCursorIn(e, 2);
  e->editingArea()->moveCursor(QTextCursor::EndOfBlock);
  // Return at the end of block 2 makes block 3, which takes "second" and then becomes a heading;
  // the list item moves to block 4.
  QTest::keyClick(e->editingArea(), Qt::Key_Return);
  QTest::keyClicks(e->editingArea(), QStringLiteral("second"));
  EXPECT_TRUE(allSpaced());
  putCursorIn(e, 3);
  QTest::mouseClick(button(e, "Heading 1"), Qt::LeftButton);
  EXPECT_TRUE(allSpaced());
  EXPECT_EQ(controller.text(), QStringLiteral("# Title\n\nfirst line\n\nnext line\n\n# second\n\n- item"));
}

TEST_F(MarkdownEditorTest, HintShowsOnlyInAnEmptyFirstParagraph) {
  MarkdownTextController controller;
  MarkdownEditor* e = editor(&controller);
  // An empty document still has one block, and the hint stands in it.
  EXPECT_EQ(e->document()->blockCount(), 1);
  EXPECT_TRUE(e->editingArea()->hintVisible());
  vortatest::saveShot(window_.get(), QStringLiteral("markdown_editor_empty"));
  QTest::keyClicks(e->editingArea(), QStringLiteral("a"));
  EXPECT_FALSE(e->editingArea()->hintVisible());
  e->editingArea()->selectAll();
  QTest::keyClick(e->editingArea(), Qt::Key_Backspace);
  EXPECT_TRUE(e->editingArea()->hintVisible());
  QTest::keyClick(e->editingArea(), Qt::Key_Return);
  EXPECT_FALSE(e->editingArea()->hintVisible()) << "two empty paragraphs";
  // One empty block again, so only its kind can keep the hint away.
  controller.setText(QStringLiteral("# "));
  EXPECT_FALSE(e->editingArea()->hintVisible()) << "an empty heading is no paragraph";
  // Between 4 × 24 and 10 × 24 + 16 pixels high.
  EXPECT_GE(e->editingArea()->height(), 96);
  controller.setText(QString(QStringLiteral("line\n\n")).repeated(30));
  // Thirty paragraphs need far more room than ten lines, so the height stops at 10 × 24 + 16 =
  // 256.
  EXPECT_EQ(e->editingArea()->height(), 256);
}

TEST_F(MarkdownEditorTest, AFailedParseStartsBlankAndDestroyingWritesTheLastEdit) {
  MarkdownTextController controller(QStringLiteral("unreadable"));
  // The exception must stay inside the editor, which then starts with one empty block.
  MarkdownEditor* e = editor(&controller, true, [](MarkdownRichEditorController&, const QString&) {
    throw std::runtime_error("bad input");
  });
  EXPECT_EQ(e->document()->blockCount(), 1);
  EXPECT_TRUE(e->document()->firstBlock().text().isEmpty());
  // Writing the blank document back at this point would destroy text that merely could not be
  // read.
  EXPECT_EQ(controller.text(), QStringLiteral("unreadable")) << "kept until the user edits";

  MarkdownTextController kept(QStringLiteral("draft"));
  MarkdownEditor* focused = editor(&kept, true);
  // The first editor is still in the window and may hold the focus.
  focused->editingArea()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return focused->editingArea()->hasFocus(); }));
  // An edit the document holds but the controller does not yet know of.
  {
    // Blocks the document's change signals, so the editor does not write this insertion to the
    // controller. The scope ends before the delete, so the signals are on again by then.
    QSignalBlocker quiet(focused->document());
    QTextCursor cursor(focused->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" final"));
  }
  EXPECT_EQ(kept.text(), QStringLiteral("draft"));
  // Destroying the editor has to serialise the document once more, or the last edit would be lost.
  delete focused;
  EXPECT_EQ(kept.text(), QStringLiteral("draft final"));
}

}  // namespace
