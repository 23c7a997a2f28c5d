/*
 * Drives the chat widgets directly, without a session or server, and checks what they emit, show
 * and measure. The fixture applies a light theme and swaps the application's link opener for one
 * that records addresses, so tests on links compare lists of strings. The geometry tests hold no
 * fixed pixel heights: they compare a widget that has been through changes with a fresh view, a
 * cloned document or a second widget, so the expected values follow the fonts of the machine.
 * Where a size settles in the event loop, the test waits for it before it measures.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>

#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/chat/chat_conversation_view.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "tests/support/run_sync.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_manager.h"

using namespace brenk;

namespace {

class ChatMessageViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThemeManager::instance().apply(AppTheme::build(std::nullopt, Brightness::light, AppStyle::material));
    // Returning true reports the link as opened, so nothing reaches the desktop's browser and
    // `opened` holds the addresses in the order they came.
    setContentLinkOpener([this](const QUrl& url) {
      opened.append(url.toString());
      return true;
    });
  }
  void TearDown() override {
    // The opener captures `this`, and gtest destroys the fixture right after TearDown, so the hook
    // must go first. The verb picker is reset as well, or the next test would inherit this one's
    // draws.
    setContentLinkOpener({});
    setSpinnerVerbRandom({});
  }
  QStringList opened;
};

TEST_F(ChatMessageViewsTest, LinksOpenOnlyTheWebAndHandCitationsOn) {
  struct Case {
    const char* target;
    bool withCallback;
    QStringList opened;
    QStringList cited;
  };
  // Each row gives the target, whether a citation callback is set, and what should land in each
  // list. A citation goes to the callback with its link text and never to the opener; without a
  // callback it lands in neither list. A file or script address, an empty target and a malformed
  // one are dropped even when a callback is there.
  const Case cases[] = {
      {"https://example.com/a?b=1", true, {"https://example.com/a?b=1"}, {}},
      {"http://example.com", false, {"http://example.com"}, {}},
      {"citation:file/f-1?page=2", true, {}, {"citation:file/f-1?page=2|the data sheet"}},
      {"citation:file/f-1", false, {}, {}},
      {"file:///etc/passwd", true, {}, {}},
      {"javascript:alert(1)", true, {}, {}},
      {"", true, {}, {}},
      {"http://exa mple.com/%zz", true, {}, {}},
  };
  for (const Case& c : cases) {
    // The list belongs to the fixture, so without this the rows before would still be in it.
    opened.clear();
    QStringList cited;
    ChatCitationCallback onCitation;
    // Left empty when the row has no callback, which is the case the view has to check before it
    // calls.
    if (c.withCallback) onCitation = [&](const QUrl& url, const QString& text) { cited << url.toString() + "|" + text; };
    activateChatLink(QString::fromUtf8(c.target), QStringLiteral("the data sheet"), onCitation);
    EXPECT_EQ(opened, c.opened) << c.target;
    EXPECT_EQ(cited, c.cited) << c.target;
  }
}

TEST_F(ChatMessageViewsTest, BubblesByRoleWithCopyAndTheirLinkText) {
  QList<std::pair<ChatNotifyLevel, QString>> notes;
  QStringList cited;
  ChatMessageBubble::Options options;
  options.onNotify = [&](ChatNotifyLevel l, const QString& t) { notes.append({l, t}); };
  options.onCitationTap = [&](const QUrl& url, const QString& text) { cited << url.toString() + "|" + text; };
  ChatMessageBubble assistant(ChatMessage{"m1", "assistant", "See [the roof photo](citation:image/i-9) and **more**.", {}},
                              options);
  assistant.resize(400, 200);
  ASSERT_TRUE(assistant.copyButton());
  assistant.copyButton()->click();
  // The clipboard gets the Markdown source, with its asterisks and link target, not the rendered
  // text.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("See [the roof photo](citation:image/i-9) and **more**."));
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(notes[0], std::make_pair(ChatNotifyLevel::info, QStringLiteral("Copied to clipboard")));
  // The signal carries the address alone, so the bubble has to find the link's text, "the roof
  // photo", in its own document before it calls the callback.
  emit assistant.textView()->linkActivated(QStringLiteral("citation:image/i-9"));
  EXPECT_EQ(cited, QStringList{"citation:image/i-9|the roof photo"});
  EXPECT_FALSE(assistant.findChild<ChatAvatar*>()->persona()) << "no persona: the fallback avatar";

  // A system message is a plain note in a label of its own, with neither avatar nor copy button.
  ChatMessageBubble system(ChatMessage{"s1", "system", "Session cleared", {}});
  EXPECT_FALSE(system.copyButton());
  EXPECT_FALSE(system.findChild<ChatAvatar*>());
  EXPECT_EQ(system.findChild<QLabel*>(QStringLiteral("chatSystemNote"))->text(), QStringLiteral("Session cleared"));

  ChatMessageBubble empty(ChatMessage{"u1", "user", "", {}});
  // An empty message has nothing to copy, so its button is absent, yet the user's avatar still
  // stands.
  EXPECT_FALSE(empty.copyButton());
  EXPECT_TRUE(empty.findChild<ChatAvatar*>()->isUser());

  // A citation without a callback does nothing; an ordinary link opens outside.
  ChatMessageBubble claim(ChatMessage{"c1", "assistant", "[doc](citation:file/x) [site](https://example.com)", {}});
  emit claim.textView()->linkActivated(QStringLiteral("citation:file/x"));
  emit claim.textView()->linkActivated(QStringLiteral("https://example.com"));
  // One entry proves both halves: the citation left no trace in the opener's list, and the web
  // link arrived once.
  EXPECT_EQ(opened, QStringList{"https://example.com"});
}

TEST_F(ChatMessageViewsTest, ThinkingVerbRotatesOnlyWhileItShows) {
  // Shared ownership, because the hook stays installed until TearDown, after this test's locals
  // are gone. Once the four draws are used up the picker answers 0.
  auto picks = std::make_shared<QList<int>>(QList<int>{3, 7, 7, 20});
  setSpinnerVerbRandom([picks](int) { return picks->isEmpty() ? 0 : picks->takeFirst(); });
  ChatThinkingIndicator indicator(nullptr);
  indicator.setInputs({.status = QStringLiteral("thinking")});
  // The first draw, 3, gives this verb; a change to the order of the verb list shows up here.
  EXPECT_EQ(indicator.currentVerb(), QStringLiteral("Baking"));
  EXPECT_EQ(indicator.text(), QStringLiteral("Baking..."));
  indicator.rotateVerb();
  EXPECT_NE(indicator.currentVerb(), QStringLiteral("Baking"));
  const QString second = indicator.currentVerb();
  // The draws hold 7 twice in a row. If each verb takes one draw, this rotation is offered the
  // verb already showing and must pick another.
  indicator.rotateVerb();
  EXPECT_NE(indicator.currentVerb(), second) << "the same verb never shows twice in a row";

  const QString kept = indicator.currentVerb();
  indicator.setInputs({.status = QStringLiteral("calling_ai"), .stateMetadata = Json{{"iteration", 3}}});
  EXPECT_EQ(indicator.text(), QStringLiteral("Waiting for AI response (step 3)..."));
  // The status now has a text of its own, with the step taken from the metadata's iteration, so a
  // rotation must leave the hidden verb as it was.
  indicator.rotateVerb();
  EXPECT_EQ(indicator.currentVerb(), kept);
}

TEST_F(ChatMessageViewsTest, ConnectionBannerPerStatus) {
  ConnectionStatusBanner banner;
  int reconnects = 0;
  QObject::connect(&banner, &ConnectionStatusBanner::reconnectRequested, [&] { ++reconnects; });
  banner.setBanner(SseConnectionStatus::connected, std::nullopt);
  // isHidden reads the widget's own flag, so the checks on the banner and on the link inside it
  // don't depend on a parent being on screen.
  EXPECT_TRUE(banner.isHidden());
  banner.setBanner(SseConnectionStatus::reconnecting, std::nullopt);
  EXPECT_FALSE(banner.isHidden());
  EXPECT_EQ(banner.text(), QStringLiteral("Reconnecting to server..."));
  EXPECT_TRUE(banner.findChild<QLabel*>(QStringLiteral("connectionReconnect"))->isHidden());
  // A message handed in replaces the default text of the status; the other calls pass nullopt and
  // get the default.
  banner.setBanner(SseConnectionStatus::connecting, QStringLiteral("Creating session..."));
  EXPECT_EQ(banner.text(), QStringLiteral("Creating session..."));
  banner.setBanner(SseConnectionStatus::disconnected, std::nullopt);
  EXPECT_EQ(banner.text(), QStringLiteral("Disconnected"));
  auto* link = banner.findChild<QLabel*>(QStringLiteral("connectionReconnect"));
  EXPECT_FALSE(link->isHidden());
  // The reconnect control is a label with a link, so emitting its signal stands for a click, and
  // the banner turns it into reconnectRequested.
  emit link->linkActivated(QStringLiteral("reconnect"));
  EXPECT_EQ(reconnects, 1);
}

TEST_F(ChatMessageViewsTest, ThePlanOpensInADialog) {
  QWidget window;
  window.resize(700, 800);
  // The window owns the strip through Qt's parent and child tree, so it isn't deleted here.
  auto* strip = new ChatPlanStrip(&window);
  GoAgentPlanSummary plan;
  plan.name = QStringLiteral("Roof repair");
  plan.markdown = QStringLiteral("## Steps\n\n1. Measure\n2. Quote");
  strip->refresh({}, plan);
  window.show();
  strip->setExpanded(true);
  EXPECT_EQ(strip->titleText().contains(QStringLiteral("Roof repair")), true);
  strip->openPlan();
  // The dialog is looked up beneath the strip's window. QPointer turns null if closing deletes it,
  // so the wait at the end can accept either a deleted dialog or one that is merely hidden.
  QPointer<OverlayDialogHost> dialog = window.findChild<OverlayDialogHost*>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("chatPlanDialogTitle"))->text(), QStringLiteral("Roof repair"));
  dialog->findChild<QPushButton*>(QStringLiteral("chatPlanDialogClose"))->click();
  EXPECT_TRUE(testsupport::waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
}

}  // namespace

namespace {

// A view measured afresh: what a view that measured before must answer after its changes.
int freshMarkdownHeight(const QString& markdown, const MarkdownStyles& styles, int width) {
  // Without a parent and never shown, this view has only the styles, the text and the width to go
  // by, and no earlier measurement to reuse.
  MarkdownView fresh;
  fresh.setStyles(styles);
  fresh.setMarkdown(markdown);
  return fresh.heightForWidth(width);
}

}  // namespace

TEST_F(ChatMessageViewsTest, MarkdownHeightsFollowTheTextTheStylesAndTheWidth) {
  MarkdownStyles small;
  small.body = QFont(QStringLiteral("Sans"));
  small.body.setPixelSize(12);
  // A copy of the small styles, so the pixel size is the one thing that differs.
  MarkdownStyles large = small;
  large.body.setPixelSize(24);
  const QString shortText = QStringLiteral("A line.");
  const QString longText = QStringLiteral("## Heading\n\n") + QStringLiteral("many words of a streamed reply ").repeated(40);

  MarkdownView view;
  view.setStyles(small);
  view.setMarkdown(shortText);
  // Measuring before the changes matters: a height kept from here would be wrong after the next
  // setMarkdown, and the steps below change text, styles and width one at a time to show which of
  // them failed to refresh it.
  const int shortHeight = view.heightForWidth(300);
  EXPECT_EQ(shortHeight, freshMarkdownHeight(shortText, small, 300));

  view.setMarkdown(longText);
  EXPECT_GT(view.heightForWidth(300), shortHeight);
  EXPECT_EQ(view.heightForWidth(300), freshMarkdownHeight(longText, small, 300));

  view.setStyles(large);
  EXPECT_EQ(view.heightForWidth(300), freshMarkdownHeight(longText, large, 300));

  EXPECT_EQ(view.heightForWidth(120), freshMarkdownHeight(longText, large, 120));
  // Asks for 120 and then 300 again, so a height remembered for one width must not be given for
  // the other.
  EXPECT_GT(view.heightForWidth(120), view.heightForWidth(300));

  // At the width it is shown at, the shown document's height.
  view.resize(260, 100);
  // The viewport's own width is used rather than 260, since a frame around it may take some
  // pixels.
  EXPECT_EQ(view.heightForWidth(view.viewport()->width()), freshMarkdownHeight(longText, large, view.viewport()->width()));
}

namespace {

// `view`'s text wrapped at `width`, measured on a copy of its document: its widest line and height.
QSize measuredOnACopy(const MarkdownView* view, int width) {
  // A clone made without a parent belongs to the caller. Setting the width on it leaves the shown
  // document's layout alone, so measuring doesn't disturb what is being tested.
  std::unique_ptr<QTextDocument> copy(view->document()->clone());
  copy->setTextWidth(width);
  // Sizes in a text layout are fractions of pixels; rounding up keeps the last pixel of the widest
  // line and of the bottom line.
  return {static_cast<int>(std::ceil(copy->idealWidth())), static_cast<int>(std::ceil(copy->size().height()))};
}

}  // namespace

TEST_F(ChatMessageViewsTest, AStreamingBubbleFitsItsBoxToItsTextAsTheTextGrowsAndShrinks) {
  QWidget host;
  auto* message = new ChatStreamingMessage(nullptr, {}, {}, &host);
  message->resize(500, 600);
  host.resize(500, 600);
  host.show();
  auto* box = message->findChild<ChatBubbleBox*>();
  ASSERT_TRUE(box);
  // With the message 500 wide this is 500 - 28 - 8 - 50 = 414. It repeats the widget's own layout
  // arithmetic and has to change along with it.
  const int available = message->width() - 28 - 8 - message->width() / 10;
  const struct {
    QString text;
    bool wraps;  // a wrapped text's box takes nearly the row, a short one's hugs the text
  } steps[] = {
      {QStringLiteral("A short reply."), false},
      {QStringLiteral("**Render** the east wall, then a damp course. ").repeated(12), true},
      {QStringLiteral("A short reply again."), false},
  };
  // The order is the point: the short text after the long one shows that the box gets narrower
  // again and doesn't keep its widest size.
  for (const auto& step : steps) {
    message->setText(step.text);
    // The text is wrapped at 414 - 40 = 374. A widest line of 100 gives a box of 142, whose text
    // view is 102 wide, two pixels more than the line needs. The box must have this width as soon
    // as setText returns.
    const int wanted = std::clamp(measuredOnACopy(message->textView(), available - 40).width() + 42, 40, available);
    EXPECT_EQ(box->width(), wanted) << step.text.toStdString();
    // Three quarters of 414 is 310 in whole numbers, the line between a box that hugs its text and
    // one that fills the row.
    EXPECT_EQ(wanted > available * 3 / 4, step.wraps) << step.text.toStdString();
    // Laid out, the text is as high as a copy of it at the width it is shown at.
    ASSERT_TRUE(testsupport::waitUntil([&] { return message->textView()->width() == wanted - 40; })) << step.text.toStdString();
    EXPECT_EQ(message->textView()->height(), measuredOnACopy(message->textView(), wanted - 40).height()) << step.text.toStdString();
  }
}

// A reply streamed in word by word looks, once all of it has come, as the same reply shown whole.
TEST_F(ChatMessageViewsTest, AStreamedReplyLooksAsTheSameReplyShownWhole) {
  const QString reply = QStringLiteral("## Render\n\n") +
                        QStringLiteral("The east wall needs new render, and the damp course under it is **broken** in places. ")
                            .repeated(8) +
                        QStringLiteral("\n\n- strip the old render\n- a new damp course\n\n```\nrender: 2 coats\n```\n\nSee "
                                       "[the guide](https://example.com/guide) for the rest.");
  QWidget streamedHost;
  QWidget wholeHost;
  auto* streamed = new ChatStreamingMessage(nullptr, {}, {}, &streamedHost);
  auto* whole = new ChatStreamingMessage(nullptr, {}, {}, &wholeHost);
  for (QWidget* host : {&streamedHost, &wholeHost}) {
    host->findChild<ChatStreamingMessage*>()->resize(500, 900);
    host->resize(500, 900);
    host->show();
  }
  // Each prefix ends just after a space, the first being "## ". On the way the view is given
  // half-written Markdown, such as an unclosed code block or a link cut off after "[the ".
  for (qsizetype at = reply.indexOf(u' '); at >= 0; at = reply.indexOf(u' ', at + 1)) streamed->setText(reply.left(at + 1));
  // No space follows the last word, so the loop never sends the complete reply.
  streamed->setText(reply);
  whole->setText(reply);
  auto* streamedBox = streamed->findChild<ChatBubbleBox*>();
  auto* wholeBox = whole->findChild<ChatBubbleBox*>();
  ASSERT_TRUE(streamedBox && wholeBox);
  ASSERT_TRUE(testsupport::waitUntil([&] {
    // The views get their widths from the layout after the boxes do, so both must have settled
    // before sizes and pictures are compared.
    return streamed->textView()->width() == streamedBox->width() - 40 && whole->textView()->width() == wholeBox->width() - 40;
  }));
  EXPECT_EQ(streamedBox->width(), wholeBox->width());
  EXPECT_EQ(streamed->textView()->size(), whole->textView()->size());
  // Equal sizes could still hide a leftover format or a shifted line, so the pixels are compared
  // too.
  EXPECT_EQ(streamed->textView()->grab().toImage(), whole->textView()->grab().toImage());
}

// A view with a wrap width lays its text out there and keeps that layout when shown as narrow as
// its widest line: what it shows and answers is what a view laid out at its own width gives.
TEST_F(ChatMessageViewsTest, AWrapWidthKeepsTheLinesOfTheWidthTheViewIsShownAt) {
  MarkdownStyles styles;
  styles.body = QFont(QStringLiteral("Sans"));
  styles.body.setPixelSize(13);
  styles.blockSpacing = 6;
  const QString texts[] = {
      QStringLiteral("A short line."),
      QStringLiteral("many words of a streamed reply, "
                     "wrapping over several lines ").repeated(12),
      QStringLiteral("## Heading\n\n- one item that is long enough to wrap in the box twice over at least\n- two\n\n"
                     "```\ncode line\n```\n\n> quoted text that wraps, quoted text that wraps, quoted text"),
      QStringLiteral("Supercalifragilisticexpialidociouslylongwordwithoutanyplacetobreakitanywhereatall_0123456789"),
      QStringLiteral("| a | b |\n|---|---|\n| a cell with a longer text | another cell of text |"),
  };
  constexpr int kWrap = 300;
  for (const QString& text : texts) {
    SCOPED_TRACE(text.left(40).toStdString());
    QWidget host;
    auto* view = new MarkdownView(&host);
    view->setStyles(styles);
    view->setWrapWidth(kWrap);
    view->setMarkdown(text);
    const int widest = view->idealWidthFor(kWrap);
    host.show();
    // For a widest line of 250 these are 252, 210 and 300: a width that can keep the lines wrapped
    // at 300, one too narrow for them, which forces a new wrap, and the wrap width itself. The
    // floor of 60 keeps short texts from getting a tiny or negative width.
    for (const int width : {widest + 2, std::max(widest - 40, 60), kWrap}) {
      // The height is passed on unchanged, so a new height after this is the view's own doing.
      view->resize(width, view->height());
      ASSERT_TRUE(testsupport::waitUntil([&] { return view->viewport()->width() == width; }));
      const int fresh = freshMarkdownHeight(text, styles, width);
      EXPECT_EQ(view->height(), fresh) << width;
      EXPECT_EQ(view->heightForWidth(width), fresh) << width;
      EXPECT_EQ(view->idealWidthFor(width), measuredOnACopy(view, width).width()) << width;
    }
  }
}

// A box is painted in the part asked for only, with its corners where they lie: a strip of a
// tall box painted alone is the same strip of the whole box painted.
TEST_F(ChatMessageViewsTest, APartOfATallBubbleBoxPaintsAsTheWholeBoxDoes) {
  ChatBubbleBox box(ChatBubbleBox::Tail::bottomLeft, nullptr);
  box.setFill(QColor(40, 90, 160));
  box.resize(320, 3000);
  const QImage whole = box.grab().toImage();
  // The top strip has the upper corners, the middle one straight sides alone, and the last ends at
  // 2890 + 110 = 3000, the box's lower edge. Corners placed by the painted part and not by the box
  // would show up in the middle strip.
  for (const QRect part : {QRect(0, 0, 320, 120), QRect(0, 1400, 320, 200), QRect(0, 2890, 320, 110)}) {
    // grab counts in widget units and copy in image pixels, so the two strips match up at a device
    // pixel ratio of 1.
    EXPECT_EQ(box.grab(part).toImage(), whole.copy(part)) << part.y();
  }
}
