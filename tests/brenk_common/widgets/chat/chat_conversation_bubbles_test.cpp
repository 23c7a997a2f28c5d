// A long conversation builds the widgets of the bubbles near its shown part only; the others
// are empty widgets of their built height.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>

#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/widgets/markdown_view.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"
#include "tests/brenk_common/widgets/theme_restorer.h"

using namespace brenk;
using chattest::ChatPanelTest;

namespace {

constexpr int kMessages = 240;

// The texts the conversation repeats: short and long, headings, lists, code, links, a word too
// long for any line, several paragraphs.
const char* const kTexts[] = {
    "What about the east wall?",
    "## Answer\n\nThe wall needs **two** things:\n\n- new render\n- a damp course\n\nSee [the guide](https://example.com/g).",
    "ok",
    "Run `measure --ridge` first, then:\n\n```\nridge: 12.4 m\nvalley: 3.1 m\n```",
    "Supercalifragilisticexpialidociouslylongwordwithoutanyplacetobreakitanywhereatall_0123456789_abcdefghij",
    ("First paragraph of a longer reply that wraps over several lines in a narrow panel.\n\nSecond paragraph, "
     "with *emphasis* and a [citation](citation:image/i-9).\n\n1. one\n2. two\n3. three"),
};

class ChatConversationBubblesTest : public ChatPanelTest {
 protected:
  static Json conversation() {
    Json messages = Json::array();
    for (int i = 0; i < kMessages; ++i) {
      messages.push_back(Json{{"role", i % 2 == 0 ? "user" : "assistant"}, {"content", kTexts[i % std::size(kTexts)]}});
    }
    return messages;
  }
  void openConversation(int width) {
    openPanel({width, 800}, true);
    ASSERT_TRUE(waitReady());
    pushState({{"messages", conversation()}});
    ASSERT_TRUE(testsupport::waitUntil([&] { return bubbles().size() == kMessages; }));
    settle();
  }
  QList<ChatMessageBubble*> bubbles() const { return panel->conversation()->bubbles(); }
  QScrollBar* bar() const { return panel->conversation()->scrollArea()->verticalScrollBar(); }
  int builtCount() const {
    int built = 0;
    for (auto* b : bubbles()) built += b->viewsBuilt() ? 1 : 0;
    return built;
  }
  // The bubbles that overlap the shown part of the list.
  QList<ChatMessageBubble*> shownBubbles() const {
    QWidget* viewport = panel->conversation()->scrollArea()->viewport();
    QList<ChatMessageBubble*> shown;
    for (auto* b : bubbles()) {
      const QRect place(b->mapTo(viewport, QPoint(0, 0)), b->size());
      if (place.intersects(viewport->rect())) shown.append(b);
    }
    return shown;
  }
  // Scrolls from the end to the top a screen at a time; at each stop what shows is built at once
  // (before anything paints) and the list's height is what it was.
  void scrollThrough(const std::string& where) {
    const int range = bar()->maximum();
    ASSERT_GT(range, 20 * bar()->pageStep()) << where;
    for (int value = range;; value = std::max(0, value - bar()->pageStep())) {
      bar()->setValue(value);
      const QList<ChatMessageBubble*> shown = shownBubbles();
      ASSERT_FALSE(shown.isEmpty()) << where << " at " << value;
      for (auto* b : shown) ASSERT_TRUE(b->viewsBuilt()) << where << " at " << value << ": " << b->objectName().toStdString();
      settle();
      ASSERT_EQ(bar()->maximum(), range) << where << " at " << value << ": a bubble's height changed when it was built";
      ASSERT_EQ(bar()->value(), value) << where;
      EXPECT_LT(builtCount(), kMessages / 3) << where << " at " << value;
      if (value == 0) break;
    }
  }
};

// Counts the events of a set of widgets that would mean they were painted or placed again.
class RepaintAndPlacementCounter : public QObject {
 public:
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
  }
  int paints = 0;
  int placements = 0;  // resizes, moves and layout requests

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::LayoutRequest) {
      ++placements;
    }
    return false;
  }
};

// What the window shows now, as it is in its backing store (no paint of its own).
QImage shownPicture(QWidget* window) { return window->screen()->grabWindow(window->winId()).toImage(); }

}  // namespace

TEST_F(ChatConversationBubblesTest, OnlyBubblesNearTheShownPartAreBuiltAndNoHeightChangesWhenTheyAre) {
  const testsupport::ThemeRestorer restoreTheme;
  openConversation(500);
  // At the end, where a conversation opens: the last bubbles are built, the first are not.
  EXPECT_EQ(bar()->value(), bar()->maximum());
  EXPECT_TRUE(bubbles().back()->viewsBuilt());
  EXPECT_FALSE(bubbles().front()->viewsBuilt());
  EXPECT_FALSE(bubbles().front()->textView());
  EXPECT_LT(builtCount(), kMessages / 4);
  EXPECT_LT(host->findChildren<QWidget*>().size(), kMessages * 4) << "built, each bubble had about ten widgets";
  scrollThrough("500 px");
  EXPECT_FALSE(bubbles().back()->viewsBuilt()) << "let go once far from the shown part";

  // Narrower, every line wraps anew; dark, the colours change and the heights do not.
  host->resize(360, 800);
  settle();
  bar()->setValue(bar()->maximum());
  settle();
  scrollThrough("360 px");
  applyTheme(Brightness::dark);
  settle();
  bar()->setValue(bar()->maximum());
  settle();
  scrollThrough("360 px, dark");
}

TEST_F(ChatConversationBubblesTest, ABubbleBuiltLateCopiesAndOpensLinksAndASelectionKeepsItBuilt) {
  openConversation(500);
  bar()->setValue(0);
  settle();
  ChatMessageBubble* answer = bubbles()[1];
  ASSERT_TRUE(answer->viewsBuilt());
  ASSERT_TRUE(answer->copyButton());
  answer->copyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(kTexts[1]));
  EXPECT_EQ(adapter->notes.size(), 1);
  QStringList opened;
  setContentLinkOpener([&](const QUrl& url) {
    opened.append(url.toString());
    return true;
  });
  emit answer->textView()->linkActivated(QStringLiteral("https://example.com/g"));
  setContentLinkOpener({});
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.com/g")});

  // A selection keeps the bubble with its text while the list goes far away and back.
  QTextCursor cursor = answer->textView()->textCursor();
  cursor.select(QTextCursor::Document);
  answer->textView()->setTextCursor(cursor);
  const QString selected = answer->textView()->textCursor().selectedText();
  ASSERT_FALSE(selected.isEmpty());
  bar()->setValue(bar()->maximum());
  settle();
  ASSERT_FALSE(bubbles()[2]->viewsBuilt()) << "its neighbour, unselected, went";
  ASSERT_TRUE(answer->viewsBuilt());
  bar()->setValue(0);
  settle();
  EXPECT_EQ(answer->textView()->textCursor().selectedText(), selected);

  // Without it, the bubble goes like the others.
  cursor.clearSelection();
  answer->textView()->setTextCursor(cursor);
  bar()->setValue(bar()->maximum());
  settle();
  EXPECT_FALSE(answer->viewsBuilt());
}

// A reply streamed word by word under a long conversation: the bubbles above it are neither
// placed nor painted again, not even when a word adds a line and the list scrolls to follow it
// (the move is a blit), the input bar is not painted either, and what the window shows at the
// end, made of those partial paints and blits, is what a full paint of the same state shows.
TEST_F(ChatConversationBubblesTest, AStreamedWordPaintsTheGrowingReplyAloneAndLeavesThePictureWhole) {
  openConversation(500);
  // A blinking text cursor paints on its own.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QString reply = QStringLiteral("## Render\n\nThe east wall ");
  pushState({{"messages", conversation()}, {"streaming_text", reply.toStdString()}});
  ChatStreamingMessage* streaming = panel->conversation()->streamingMessage();
  ASSERT_TRUE(streaming->isVisible());
  RepaintAndPlacementCounter bubblesCounter;
  for (auto* b : bubbles()) bubblesCounter.watch(b);
  RepaintAndPlacementCounter inputCounter;
  inputCounter.watch(panel->inputBar());
  const int startValue = bar()->value();
  int newLines = 0;
  for (int word = 0; word < 40; ++word) {
    const int height = streaming->height();
    reply += QStringLiteral("needs%1 ").arg(word);
    pushState({{"messages", conversation()}, {"streaming_text", reply.toStdString()}});
    ASSERT_EQ(bar()->value(), bar()->maximum()) << "the list follows the reply's end";
    newLines += streaming->height() > height ? 1 : 0;
    EXPECT_EQ(bubblesCounter.paints, 0) << "word " << word << ": a bubble above the reply was painted";
    EXPECT_EQ(inputCounter.paints, 0) << "word " << word << ": the input bar was painted";
  }
  EXPECT_GE(newLines, 5);
  EXPECT_GT(bar()->value(), startValue) << "the reply grew by lines";
  EXPECT_EQ(bubblesCounter.placements, 0) << "the bubbles above the reply were placed again";
  EXPECT_EQ(streaming->textView()->markdown(), reply);

  // Pending paints (the turning ring's) land first; nothing turns between the two pictures.
  QCoreApplication::sendPostedEvents();
  const QImage shown = shownPicture(host.get());
  host->repaint();
  EXPECT_EQ(shown, shownPicture(host.get()));
  screenshot(QStringLiteral("streamed_reply_under_a_long_conversation"));
}
