/*
 * Shows a chat session as bubbles in a scrolling list, with the streamed reply, the thinking line
 * and the question card in a tail below them. refresh() is the way in: it draws either the user's
 * own session or a selected peer's, and both share the scroll area and the streaming view. Bubbles
 * are compared with the new messages and reused, and their inner views are made and released as
 * the list scrolls. The plan strip, the queued messages and the read-only banner are separate
 * widgets; the first two redraw themselves only when their data differ from what they show.
 */
#include "brenk_common/widgets/chat/chat_conversation_view.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "brenk_common/providers/chat/go_agent_session_controller.h"
#include "brenk_common/services/chat/chat_status_texts.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

constexpr char16_t kConversationPlanGlyph = 0xE896;      // list
constexpr char16_t kConversationCurrentGlyph = 0xE863;   // autorenew
constexpr char16_t kConversationDoneGlyph = 0xE86C;      // check_circle
constexpr char16_t kConversationPendingGlyph = 0xE836;   // empty circle
constexpr char16_t kConversationCancelGlyph = 0xE5C9;    // cancel
constexpr char16_t kConversationQueuedGlyph = 0xE192;    // schedule
constexpr char16_t kConversationEyeGlyph = 0xE8F4;       // visibility

// HexArgb keeps the alpha, which the plain name() would drop. A colour at 0.08 alpha comes out as
// #14 followed by its red, green and blue, since 0.08 of 255 is about 20, or 14 in hex.
QString conversationCss(const QColor& c) { return c.name(QColor::HexArgb); }

QColor conversationAlpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// The values are matched by position, so their order has to follow the declaration of
// ChatThinkingInputs.
ChatThinkingInputs thinkingInputsOf(const ChatPanelMirror& m) {
  return {m.statusText, m.currentTool, m.currentToolContext, m.stateMetadata,
          m.isSubagentActive, m.subagentTool, m.subagentStatus};
}

// Decides whether a bubble can be kept. A message that differs in anything else, such as its time,
// keeps the bubble it has.
bool sameMessage(const ChatMessage& a, const ChatMessage& b) {
  return a.id == b.id && a.role == b.role && a.content == b.content;
}

// Holds its content's height; the scroll area shrinks the list to what it needs.
void removeLayoutItems(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Deleted later rather than now, because a rebuild can start from a click on one of these very
    // widgets, whose signal is then still being delivered.
    if (item->widget()) item->widget()->deleteLater();
    // For a nested layout the item is the layout itself, so its own items are taken out first and
    // the delete below then destroys the empty layout.
    if (item->layout()) removeLayoutItems(item->layout());
    delete item;
  }
}

// The column of bubbles: measured once per width until a bubble comes, goes or changes (each of
// which invalidates the layout), so laying out the list around it does not walk every bubble.
// After each placing of the bubbles it calls `placed`.
class ChatMessagesColumn : public QVBoxLayout {
 public:
  ChatMessagesColumn(QWidget* parent, std::function<void()> placed) : QVBoxLayout(parent), placed_(std::move(placed)) {}

  void setGeometry(const QRect& rect) override {
    // The base class places the bubbles first, so the callback reads their new geometry.
    QVBoxLayout::setGeometry(rect);
    placed_();
  }

  int heightForWidth(int width) const override {
    return measured(heights_, width, [&] { return QVBoxLayout::heightForWidth(width); });
  }
  int minimumHeightForWidth(int width) const override {
    return measured(minimumHeights_, width, [&] { return QVBoxLayout::minimumHeightForWidth(width); });
  }
  // Both caches have to go before a layout is measured again; otherwise a bubble that grew would
  // keep the height it had before.
  void invalidate() override {
    heights_.clear();
    minimumHeights_.clear();
    QVBoxLayout::invalidate();
  }

 private:
  // Looks the width up and measures only on a miss. Four widths are kept: with 300, 310, 320 and
  // 330 held, asking for 340 drops 300. A hit does not move its entry, so the one that goes is the
  // oldest, not the least used.
  template <typename Measure>
  static int measured(QList<QPair<int, int>>& cache, int width, Measure measure) {
    for (const auto& [w, h] : cache) {
      if (w == width) return h;
    }
    const int h = measure();
    if (cache.size() >= 4) cache.removeFirst();
    cache.append({width, h});
    return h;
  }

  mutable QList<QPair<int, int>> heights_;  // width → height, the latest last
  mutable QList<QPair<int, int>> minimumHeights_;
  std::function<void()> placed_;
};

// The list the scroll area moves: it paints the panel's surface under the bubbles itself, so that
// it is opaque and following the bottom of a growing reply scrolls what is shown by a blit, and
// its contents stay where they are when it grows at the bottom, so that a taller list paints only
// the part it gained rather than the whole conversation again.
class ChatMessageListContent : public QWidget {
 public:
  explicit ChatMessageListContent(QWidget* parent) : QWidget(parent) {
    // With this attribute Qt paints nothing beneath the widget, so paintEvent() has to cover the
    // whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
  }

 protected:
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    // The program's style sheet makes the contents of scroll areas transparent, and polishing
    // clears the attribute: the list paints its own background all the same.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
  }
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.fillRect(event->rect(), themeFor(this).colorScheme.surface);
  }
  void changeEvent(QEvent* event) override {
    // The surface colour comes from the theme, and static contents would otherwise keep the old
    // colour outside newly exposed parts.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
  }
};

// The list's column (the bubbles, then the tail): the list lays itself out before the scroll area
// makes it taller for a grown reply, and that pass has less room than the column's height. The
// column is laid out at its height then, running over the list's end for that moment, so that the
// bubbles keep their places and sizes rather than being squeezed and placed back.
class ChatListColumn : public QVBoxLayout {
 public:
  explicit ChatListColumn(QWidget* parent) : QVBoxLayout(parent) {}

  void setGeometry(const QRect& rect) override {
    // With a list 500 high and a column that needs 620, the column is laid out at 620. If nothing
    // in it depends on the width, heightForWidth() gives -1 and the given rectangle stands.
    const int needed = heightForWidth(rect.width());
    QVBoxLayout::setGeometry(rect.height() < needed ? QRect(rect.topLeft(), QSize(rect.width(), needed)) : rect);
  }
};

// A conversation's bubble: the panel's persona and notices, its views made when near the shown part.
ChatMessageBubble::Options conversationBubbleOptions(ChatConversationHost* panel, const ChatMessage& message) {
  ChatMessageBubble::Options options;
  // Messages of other roles get no persona. The panel is captured as a plain pointer, so it has to
  // outlive the bubbles.
  if (message.role == QLatin1String("assistant")) options.makePersona = [panel] { return panel->makePersona(); };
  options.onNotify = [panel](ChatNotifyLevel l, const QString& t) { panel->notify(l, t); };
  // Leaves the inner views to buildBubblesNearView(), which makes them once the bubble has a place
  // near the shown part.
  options.deferViews = true;
  return options;
}

}  // namespace

// ---- ChatQuestionCard

ChatQuestionCard::ChatQuestionCard(const PendingQuestion& question, QWidget* parent)
    : QWidget(parent), question_(question) {
  setObjectName(QStringLiteral("chatQuestionCard"));
  // A subclass of QWidget paints the background of its style sheet only with this attribute. The
  // contents of the card are added by buildQuestionCard().
  setAttribute(Qt::WA_StyledBackground, true);
  const ThemeData& theme = themeFor(parent);
  setStyleSheet(QStringLiteral("QWidget#chatQuestionCard { background: %1; border-radius: 12px; }")
                    .arg(conversationCss(conversationAlpha(theme.colorScheme.primary, 0.08))));
}

// ---- ChatConversationView

ChatConversationView::ChatConversationView(ChatConversationHost* panel, QWidget* parent)
    : QWidget(parent), panel_(panel) {
  setObjectName(QStringLiteral("chatConversation"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_ = new ConnectionStatusBanner(this);
  connect(banner_, &ConnectionStatusBanner::reconnectRequested, this, [this] { spawn(panel_->reconnect()); });
  column->addWidget(banner_);
  auto* stackHost = new QWidget(this);
  // The pages are the empty state, the note for a peer and the message list. The first page added
  // becomes the current one, so the empty state shows until the first refresh.
  stack_ = new QStackedLayout(stackHost);
  column->addWidget(stackHost, 1);

  empty_ = new ChatEmptyState(QStringLiteral("How can I help?"), QStringLiteral("Ask questions or request assistance."),
                              panel_->makePersona(), stackHost);
  stack_->addWidget(empty_);

  peerNote_ = new QWidget(stackHost);
  peerNote_->setObjectName(QStringLiteral("chatPeerNote"));
  auto* peerColumn = new QVBoxLayout(peerNote_);
  auto* peerText = new QLabel(peerNote_);
  peerText->setObjectName(QStringLiteral("chatPeerNoteText"));
  peerText->setAlignment(Qt::AlignCenter);
  peerColumn->addWidget(peerText);
  stack_->addWidget(peerNote_);

  scroll_ = new QScrollArea(stackHost);
  scroll_->setObjectName(QStringLiteral("chatMessageList"));
  // The list takes the width of the viewport, so with the horizontal bar off long messages have to
  // wrap rather than run out of sight.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new ChatMessageListContent(scroll_);
  list_->setObjectName(QStringLiteral("chatMessageListContent"));
  auto* listColumn = new ChatListColumn(list_);
  listColumn->setContentsMargins(12, 12, 12, 4);
  listColumn->setSpacing(0);
  // The bubbles have a widget and layout of their own: a streamed reply or a new thinking line
  // lays out the tail only, and the messages keep their measured heights and places.
  messagesHost_ = new QWidget(list_);
  messagesHost_->setObjectName(QStringLiteral("chatMessages"));
  // Runs after each placing of the column. Only then do the bubbles have the positions that
  // buildBubblesNearView() goes by, hence the flag.
  messagesLayout_ = new ChatMessagesColumn(messagesHost_, [this] {
    bubblesPlaced_ = true;
    buildBubblesNearView();
  });
  messagesLayout_->setContentsMargins(0, 0, 0, 0);
  messagesLayout_->setSpacing(0);
  tailLayout_ = new QVBoxLayout();
  tailLayout_->setSpacing(0);
  listColumn->addWidget(messagesHost_);
  listColumn->addLayout(tailLayout_);
  // Takes up the spare height, so that a short conversation stays at the top of the view.
  listColumn->addStretch(1);
  streaming_ = new ChatStreamingMessage(
      panel_->makePersona(), [this](ChatNotifyLevel l, const QString& t) { panel_->notify(l, t); },
      [this](const QUrl& url, const QString& text) {
        // The adapter is looked up at the time of the tap, and without one the tap does nothing.
        if (auto adapter = panel_->options().adapter) adapter->handleCitationLink(panel_->container(), this, url.toString(), text);
      },
      list_);
  streaming_->hide();
  // Stays the first item of the tail. The thinking line is inserted at index 1 and the question
  // card is added at the end, so the order on screen does not depend on which came first.
  tailLayout_->addWidget(streaming_);
  // Comes after the layout was set on the list, as QScrollArea requires of the widget it takes.
  scroll_->setWidget(list_);
  stack_->addWidget(scroll_);
  // Sticks to the bottom while the user has not scrolled up.
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Connected after the scroll area's own: the list has moved when these run.
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    // Four pixels of slack: with a maximum of 1000, a value of 996 still follows and 995 does not.
    // A growing range leaves the value alone, so the flag survives until the handler below has
    // moved the bar.
    following_ = value >= bar->maximum() - 4;
    buildBubblesNearView();
  });
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    if (following_ && bar->value() != max) {
      // The window paints what the grown reply left to paint first: the list then moves by a blit
      // of what is shown (one over parts still to paint is refused, and all of it is painted anew).
      if (QWidget* shown = window(); shown->isVisible()) {
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(shown, &paintNow);
      }
      // Calls the handler above, which keeps following_ set and builds the bubbles at the new
      // place. The call below is for the case where the bar did not move.
      bar->setValue(max);
    }
    buildBubblesNearView();
  });

  // One field serves all questions: buildQuestionCard() moves it into the card and takes it out
  // again before the card goes, so text being typed survives a rebuild and Return is connected
  // only once.
  answerField_ = new QLineEdit(this);
  answerField_->setObjectName(QStringLiteral("chatAnswerField"));
  answerField_->setPlaceholderText(QStringLiteral("Type your answer..."));
  answerField_->hide();
  connect(answerField_, &QLineEdit::returnPressed, this, [this] {
    const QString text = answerField_->text().trimmed();
    if (!text.isEmpty()) answer(text);
  });
}

ChatThinkingIndicator* ChatConversationView::thinkingIndicator() const { return thinking_.data(); }

bool ChatConversationView::showsEmptyState() const { return stack_->currentWidget() == empty_; }

// Called with the state of the user's own session. When a peer is selected that state is left
// aside and everything is read from the peer source instead.
void ChatConversationView::refresh(const GoAgentSessionState& state) {
  const std::shared_ptr<ChatPeerSessionsSource> source = panel_->peerSource();
  if (source && source->selectedPeer()) {
    showingPeer_ = true;
    refreshPeer();
    return;
  }
  if (showingPeer_) {
    showingPeer_ = false;
    for (auto* b : peerBubbles_) b->deleteLater();
    peerBubbles_.clear();
    // Without this, opening the same unchanged peer again would match the old signature and show
    // no bubbles, as they were just deleted.
    peerSignature_.clear();
    // The user's own bubbles were only hidden while the peer was shown, so they come back as they
    // were and refreshOwn() adds just what is new.
    for (auto* b : bubbles_) b->show();
    shownMessages_.clear();
    for (auto* b : bubbles_) shownMessages_.append(b->message());
  }
  refreshOwn(state);
}

void ChatConversationView::refreshOwn(const GoAgentSessionState& state) {
  const ChatPanelMirror& m = panel_->mirror();
  const ChatConnectionBanner banner = chatConnectionBannerFor(state.connectionStatus, state.phase, state.workerConnected);
  banner_->setBanner(banner.status, banner.message);

  // A running turn without any text yet is not empty, so the thinking line can show before the
  // first message arrives.
  const bool empty = state.messages.isEmpty() && state.streamingMessage.isEmpty() && !m.isProcessing;
  if (empty) {
    stack_->setCurrentWidget(empty_);
    // An empty list matches no bubble, so this removes all of them.
    syncBubbles({}, bubbles_, messagesLayout_, QStringLiteral("chat_message_"));
    shownMessages_.clear();
    syncQuestion(std::nullopt);
    if (thinking_) thinking_->deleteLater();
    streaming_->hide();
    return;
  }
  stack_->setCurrentWidget(scroll_);
  syncBubbles(state.messages, bubbles_, messagesLayout_, QStringLiteral("chat_message_"));

  streaming_->setText(state.streamingMessage);
  streaming_->setVisible(!state.streamingMessage.isEmpty());

  // The thinking line stands for work that has nothing to show yet: it gives way as soon as text
  // streams in or a question waits for the user.
  const bool showThinking = m.isProcessing && state.streamingMessage.isEmpty() && !state.pendingQuestion;
  if (showThinking) {
    // An indicator already shown is kept and only gets new inputs, so frequent refreshes do not
    // replace the widget.
    if (!thinking_) {
      thinking_ = new ChatThinkingIndicator(panel_->makePersona(), list_);
      tailLayout_->insertWidget(1, thinking_);
    }
    thinking_->setInputs(thinkingInputsOf(m));
  } else if (thinking_) {
    thinking_->deleteLater();
    // Cleared at once, since deleteLater() leaves the widget alive for now and a refresh before it
    // is gone would otherwise take it up again.
    thinking_ = nullptr;
  }
  syncQuestion(state.pendingQuestion);
}

// Makes the bubbles match the messages and keeps the longest unchanged beginning. With A, B and C
// shown, a new D makes one bubble, while a changed B removes B and C and makes both anew. The new
// bubbles are children of messagesHost_, so the layout passed in has to be that widget's.
void ChatConversationView::syncBubbles(const QList<ChatMessage>& messages, QList<ChatMessageBubble*>& bubbles,
                                       QVBoxLayout* layout, const QString& keyPrefix) {
  // Keep the bubbles of the unchanged beginning; only what follows is made anew.
  qsizetype same = 0;
  while (same < bubbles.size() && same < messages.size() && sameMessage(bubbles[same]->message(), messages[same])) ++same;
  while (bubbles.size() > same) {
    ChatMessageBubble* gone = bubbles.takeLast();
    // Taken out of the layout now, because the widget itself lives on until the event loop deletes
    // it and would keep its place.
    layout->removeWidget(gone);
    gone->deleteLater();
  }
  for (qsizetype i = same; i < messages.size(); ++i) {
    ChatMessageBubble::Options options = conversationBubbleOptions(panel_, messages[i]);
    options.onCitationTap = [this](const QUrl& url, const QString& text) {
      if (auto adapter = panel_->options().adapter) adapter->handleCitationLink(panel_->container(), this, url.toString(), text);
    };
    auto* bubble = new ChatMessageBubble(messages[i], std::move(options), messagesHost_);
    // The new bubble has no position yet. This holds back buildBubblesNearView() until the column
    // has placed its items again.
    bubblesPlaced_ = false;
    bubble->setObjectName(keyPrefix + messages[i].id);
    layout->addWidget(bubble);
    bubbles.append(bubble);
  }
}

// Makes the inner views of bubbles near the visible part and releases those far away, so a long
// conversation holds only some of them. It runs after each placing, on scrolling and when the
// scroll range changes.
void ChatConversationView::buildBubblesNearView() {
  // Bubbles made since the column last placed them are not where they will be yet.
  if (!bubblesPlaced_ || buildingBubbles_) return;
  const QList<ChatMessageBubble*>& shown = showingPeer_ ? peerBubbles_ : bubbles_;
  QWidget* viewport = scroll_->viewport();
  // The upper edge of the viewport in the coordinates of the messages. Scrolled down by 1200, with
  // the list's top margin of 12, this gives 1188. A viewport 600 high then builds from 588 to 2388
  // and keeps views from -612 to 3588.
  const int top = messagesHost_->mapFrom(viewport, QPoint(0, 0)).y();
  const int screen = std::max(1, viewport->height());
  // Built: what lies within a screen of the shown part; let go: what lies over three screens away.
  const int buildFrom = top - screen;
  const int buildTo = top + 2 * screen;
  const int keepFrom = top - 3 * screen;
  const int keepTo = top + 4 * screen;
  // Making a view can change a bubble's height and so place the column again, which calls this
  // method. The flag turns that inner call away while the loop runs.
  buildingBubbles_ = true;
  for (ChatMessageBubble* bubble : shown) {
    const QRect place = bubble->geometry();
    if (place.bottom() >= buildFrom && place.top() <= buildTo) {
      bubble->buildViews();
    } else if (bubble->viewsBuilt() && (place.bottom() < keepFrom || place.top() > keepTo)) {
      bubble->releaseViews();
    }
  }
  buildingBubbles_ = false;
}

void ChatConversationView::syncQuestion(const std::optional<PendingQuestion>& question) {
  // For a question with a new id, the options picked for the one before are cleared in the next
  // event-loop turn and the card is built again without them. The view is the timer's context, so
  // nothing runs once it is gone.
  if (question && question->id != lastQuestionId_) {
    const QString id = question->id;
    QTimer::singleShot(0, this, [this, id] {
      selectedOptions_.clear();
      lastQuestionId_ = id;
      if (shownQuestion_) buildQuestionCard(*shownQuestion_);
    });
  }
  // Refreshes come often, so a card that already shows this question with this selection is left
  // alone. Otherwise the field would be moved from card to card while the user types.
  if (question == shownQuestion_ && selectedOptions_ == shownSelection_ && (questionCard_ || !question)) return;
  shownQuestion_ = question;
  if (!question) {
    if (questionCard_) {
      // Rescued before the card goes, because a deleted widget takes its children with it.
      answerField_->setParent(this);
      answerField_->hide();
      questionCard_->deleteLater();
      questionCard_ = nullptr;
    }
    return;
  }
  buildQuestionCard(*question);
}

// Builds the whole card anew from the question and the current selection; picking an option in a
// multiple choice comes through here as well.
void ChatConversationView::buildQuestionCard(const PendingQuestion& question) {
  // Notes which selection this card shows, so that the next syncQuestion() finds nothing to do.
  shownSelection_ = selectedOptions_;
  if (questionCard_) {
    answerField_->setParent(this);
    answerField_->hide();
    tailLayout_->removeWidget(questionCard_);
    // Deleted later, since the click on an option that asked for the rebuild comes from a button
    // inside this card.
    questionCard_->deleteLater();
  }
  const ThemeData& theme = themeFor(this);
  auto* card = new ChatQuestionCard(question, list_);
  questionCard_ = card;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  if (question.header && !question.header->isEmpty()) {
    auto* header = new QLabel(*question.header, card);
    header->setObjectName(QStringLiteral("chatQuestionHeader"));
    QFont f = theme.textTheme.labelMedium.toFont();
    f.setWeight(QFont::DemiBold);
    header->setFont(f);
    header->setStyleSheet(QStringLiteral("color: %1;").arg(conversationCss(theme.colorScheme.primary)));
    column->addWidget(header);
  }
  if (question.context && !question.context->isEmpty()) {
    auto* box = new QScrollArea(card);
    box->setObjectName(QStringLiteral("chatQuestionContext"));
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(true);
    auto* text = new MarkdownView(box);
    MarkdownStyles styles;
    styles.body = theme.textTheme.bodySmall.toFont();
    styles.bodyColor = theme.colorScheme.onSurface;
    styles.linkColor = theme.colorScheme.primary;
    text->setStyles(styles);
    text->setMarkdown(*question.context);
    box->setWidget(text);
    // At most 60 percent of the window's height: 540 in a window 900 high. Longer context scrolls
    // inside its box.
    const int maxHeight = static_cast<int>((window() ? window()->height() : 800) * 0.6);
    box->setMaximumHeight(maxHeight);
    // The box is as tall as its text needs, up to that limit. The text is measured at an estimated
    // width, the view's less 80 but at least 200: a view 700 wide gives 620, one 250 wide gives
    // 200.
    box->setMinimumHeight(std::min(maxHeight, text->heightForWidth(std::max(200, width() - 80))));
    column->addWidget(box);
  }
  auto* text = new QLabel(question.question, card);
  text->setObjectName(QStringLiteral("chatQuestionText"));
  text->setWordWrap(true);
  // The question is shown literally, so characters that look like markup stay visible.
  text->setTextFormat(Qt::PlainText);
  QFont qf = theme.textTheme.bodyMedium.toFont();
  qf.setWeight(QFont::Medium);
  text->setFont(qf);
  column->addWidget(text);

  // Decides the form of the card: without options the user types an answer, with options there are
  // buttons. A missing list counts as an empty one.
  const QStringList options = question.options.value_or(QStringList());
  if (options.isEmpty()) {
    auto* row = new QHBoxLayout();
    answerField_->setParent(card);
    // Needed because changing the parent hides a widget.
    answerField_->show();
    row->addWidget(answerField_, 1);
    auto* send = new QToolButton(card);
    send->setObjectName(QStringLiteral("chatAnswerSend"));
    send->setToolTip(QStringLiteral("Send answer"));
    send->setIcon(iconFontIcon(IconGlyph::send, theme.colorScheme.primary, 18));
    connect(send, &QToolButton::clicked, this, [this] {
      const QString t = answerField_->text().trimmed();
      if (t.isEmpty()) return;
      // Emptied before the answer goes out, as the same field serves the next question.
      answerField_->clear();
      answer(t);
    });
    row->addWidget(send);
    column->addLayout(row);
  } else {
    auto* choices = new QWidget(card);
    auto* flow = new FlowLayout(8, 8, choices);
    for (const QString& option : options) {
      auto* button = new QPushButton(option, choices);
      button->setObjectName(question.multiSelect ? QStringLiteral("chatQuestionChip") : QStringLiteral("chatQuestionOption"));
      button->setCursor(Qt::PointingHandCursor);
      if (question.multiSelect) {
        button->setCheckable(true);
        button->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; border-color: %2; }")
                                  .arg(conversationCss(conversationAlpha(theme.colorScheme.primary, 0.28)),
                                       conversationCss(theme.colorScheme.primary)));
        // The selection is kept as texts, not as button states, which is why it survives the
        // rebuild. Two options with the same text would be picked and dropped together.
        button->setChecked(selectedOptions_.contains(option));
        connect(button, &QPushButton::clicked, this, [this, option] {
          if (selectedOptions_.contains(option)) {
            selectedOptions_.removeAll(option);
          } else {
            selectedOptions_.append(option);
          }
          // The new card brings the Submit button, its count and the checked chips into line with
          // the selection. It replaces the button that was clicked.
          if (shownQuestion_) buildQuestionCard(*shownQuestion_);
        });
      } else {
        button->setProperty("filled", true);
        // With a single choice the click is the answer, and nothing is stored in the selection.
        connect(button, &QPushButton::clicked, this, [this, option] { answer(option); });
      }
      flow->addWidget(button);
    }
    column->addWidget(choices);
    // There is no Submit button until something is picked, so an empty multiple choice cannot be
    // sent.
    if (question.multiSelect && !selectedOptions_.isEmpty()) {
      auto* submit = new QPushButton(QStringLiteral("Submit (%1 selected)").arg(selectedOptions_.size()), card);
      submit->setObjectName(QStringLiteral("chatQuestionSubmit"));
      submit->setProperty("filled", true);
      connect(submit, &QPushButton::clicked, this, [this] {
        if (selectedOptions_.isEmpty()) return;
        // The options are passed in the order in which they were picked, not in which they were
        // offered.
        answer(joinedChoiceAnswer(selectedOptions_));
      });
      column->addWidget(submit, 0, Qt::AlignLeft);
    }
  }
  tailLayout_->addWidget(card);
}

// Only sends the text. The card stays until a refresh brings a state without this question.
void ChatConversationView::answer(const QString& text) { spawn(panel_->answerQuestion(text)); }

void ChatConversationView::clearSelections() {
  if (selectedOptions_.isEmpty()) return;
  selectedOptions_.clear();
  if (shownQuestion_) buildQuestionCard(*shownQuestion_);
}

// Draws the selected peer's session from the source. It uses the source without a check, so
// refresh() has to make sure first that there is one with a selected peer.
void ChatConversationView::refreshPeer() {
  const std::shared_ptr<ChatPeerSessionsSource> source = panel_->peerSource();
  // The banner tells of the user's own connection, which does not matter here, so it is set to
  // connected without a message.
  banner_->setBanner(SseConnectionStatus::connected, std::nullopt);
  // Hidden rather than deleted, so that refresh() can show them again on the way back. Hidden
  // widgets take no room in the layout they share with the peer's bubbles.
  for (auto* b : bubbles_) b->hide();
  streaming_->hide();
  if (thinking_) {
    thinking_->deleteLater();
    thinking_ = nullptr;
  }
  // A question of the user's own session must not be answered while someone else's is on screen.
  syncQuestion(std::nullopt);
  auto* note = peerNote_->findChild<QLabel*>(QStringLiteral("chatPeerNoteText"));
  if (source->isLoading()) {
    note->setText(QStringLiteral("Loading..."));
    stack_->setCurrentWidget(peerNote_);
    return;
  }
  const std::optional<SessionStateBuffer> buffer = source->stateBuffer();
  QList<ChatMessage> messages;
  const DateTime now = DateTime::now();
  if (buffer) {
    for (const ClientMessage& m : buffer->messages) {
      // The id is made from the role and the first 12 hex digits of the content's SHA-1, so
      // "assistant_" with its digits is 22 characters long. The same message gets the same id at
      // each refresh, which is what the signature below relies on.
      const QByteArray hash = QCryptographicHash::hash(m.content.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
      // Each message gets the time of this refresh, so the time must not count when messages are
      // compared.
      messages.append(ChatMessage{m.role + QLatin1Char('_') + QString::fromLatin1(hash), m.role, m.content, now});
    }
  }
  const QString streamingText = source->streamingMessage();
  const bool busy = source->isProcessing();
  if (messages.isEmpty() && streamingText.isEmpty() && !busy) {
    note->setText(QStringLiteral("No messages yet"));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(conversationCss(themeFor(this).colorScheme.onSurfaceVariant)));
    stack_->setCurrentWidget(peerNote_);
    return;
  }
  stack_->setCurrentWidget(scroll_);
  // Two equal messages of one role share an id: the peer's list is drawn afresh when it changes.
  QString signature;
  for (const ChatMessage& m : messages) signature += m.id + QLatin1Char('\n');
  // Unlike syncBubbles() this keeps no unchanged beginning: one new message replaces all the
  // peer's bubbles, while an unchanged list leaves them alone.
  if (signature != peerSignature_) {
    peerSignature_ = signature;
    for (auto* b : peerBubbles_) {
      messagesLayout_->removeWidget(b);
      b->deleteLater();
    }
    peerBubbles_.clear();
    for (const ChatMessage& m : messages) {
      auto* bubble = new ChatMessageBubble(m, conversationBubbleOptions(panel_, m), messagesHost_);
      bubblesPlaced_ = false;
      bubble->setObjectName(QStringLiteral("peer_chat_message_") + m.id);
      messagesLayout_->addWidget(bubble);
      peerBubbles_.append(bubble);
    }
  }
  streaming_->setText(streamingText);
  streaming_->setVisible(!streamingText.isEmpty());
  // The indicator of the last refresh was dropped further up, so a new one is made each time the
  // peer is still at work.
  if (busy && streamingText.isEmpty() && buffer) {
    thinking_ = new ChatThinkingIndicator(panel_->makePersona(), list_);
    tailLayout_->insertWidget(1, thinking_);
    ChatThinkingInputs in;
    // Reading the status and writing it out again gives the indicator one of the known names,
    // whatever text the buffer holds.
    in.status = toWire(agentStatusFromString(buffer->agentStatus));
    in.currentTool = buffer->currentTool;
    in.isSubagentActive = buffer->subagentActive;
    in.subagentTool = buffer->subagentTool;
    in.subagentStatus = buffer->subagentStatus;
    thinking_->setInputs(in);
  }
}

// ---- ChatPlanStrip

ChatPlanStrip::ChatPlanStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chatPlanStrip"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 6, 12, 6);
  column->setSpacing(4);
  // Hidden until rebuild() finds a plan or a task to show.
  hide();
}

// Redraws only when something visible in the strip or its dialog has changed. The first call goes
// through even with empty data, as built_ is still false.
void ChatPlanStrip::refresh(const QList<GoAgentTodoItem>& todos, const std::optional<GoAgentPlanSummary>& plan) {
  const auto sameTodos = [&] {
    if (todos.size() != todos_.size()) return false;
    for (qsizetype i = 0; i < todos.size(); ++i) {
      if (todos[i].id != todos_[i].id || todos[i].content != todos_[i].content || todos[i].status != todos_[i].status) {
        return false;
      }
    }
    return true;
  };
  const auto samePlan = [&] {
    if (plan.has_value() != plan_.has_value()) return false;
    // Both are present or both absent by now, so a missing plan means that the two are equal.
    return !plan || (plan->name == plan_->name && plan->status == plan_->status && plan->markdown == plan_->markdown);
  };
  if (built_ && sameTodos() && samePlan()) return;
  todos_ = todos;
  plan_ = plan;
  rebuild();
}

void ChatPlanStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The strip's colours are written into its style: a new theme redraws it, after the change has
  // reached every child (a rebuild replaces them).
  if (event->type() != QEvent::PaletteChange || !built_ || themeRebuildScheduled_) return;
  // Several palette changes in one turn lead to a single check.
  themeRebuildScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    themeRebuildScheduled_ = false;
    const ColorScheme& c = themeFor(this).colorScheme;
    // A change that leaves both colours as they were drawn needs no rebuild. This also ends the
    // matter if the style sheet set by a rebuild brings another palette change.
    if (c.surfaceContainerLow != builtSurface_ || c.primary != builtPrimary_) rebuild();
  });
}

void ChatPlanStrip::setExpanded(bool expanded) {
  expanded_ = expanded;
  rebuild();
}

// The labels exist only while the strip shows them, so these answer with an empty text for a part
// that is absent, such as the current task in the expanded strip.
QString ChatPlanStrip::titleText() const { return title_ ? title_->text() : QString(); }
QString ChatPlanStrip::countText() const { return count_ ? count_->text() : QString(); }
QString ChatPlanStrip::currentTaskText() const { return current_ ? current_->text() : QString(); }

void ChatPlanStrip::openPlan() {
  if (plan_) spawn(showPlanDialog(this, *plan_));
}

// The plan is taken by value, as a refresh may replace the strip's own while the dialog is open.
QCoro::Task<> ChatPlanStrip::showPlanDialog(QWidget* context, GoAgentPlanSummary plan) {
  // The builder and the task are named locals: a temporary inside the awaited expression is
  // destroyed twice by this compiler.
  auto build = [plan](QWidget* host, OverlayComplete<bool> complete) -> QWidget* {
    const ThemeData& theme = themeFor(host);
    auto* box = new QWidget(host);
    box->setObjectName(QStringLiteral("chatPlanDialog"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("QWidget#chatPlanDialog { background: %1; border-radius: 16px; }")
                           .arg(conversationCss(theme.colorScheme.surfaceContainerHigh)));
    const int windowWidth = host->window() ? host->window()->width() : 800;
    // The dialog takes 85 percent of the window's width but at most 560: 510 in a window 600 wide,
    // 560 in one 1000 wide.
    box->setFixedWidth(std::min(static_cast<int>(windowWidth * 0.85), 560));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(plan.name.isEmpty() ? QStringLiteral("Plan") : plan.name, box);
    title->setObjectName(QStringLiteral("chatPlanDialogTitle"));
    title->setFont(theme.textTheme.titleLarge.toFont());
    column->addWidget(title);
    auto* text = new MarkdownView(box);
    text->setObjectName(QStringLiteral("chatPlanDialogText"));
    MarkdownStyles styles;
    styles.body = theme.textTheme.bodySmall.toFont();
    styles.bodyColor = theme.colorScheme.onSurface;
    styles.linkColor = theme.colorScheme.primary;
    styles.blockSpacing = 6;
    styles.headings = {theme.textTheme.titleMedium.toFont(), theme.textTheme.titleSmall.toFont()};
    text->setStyles(styles);
    text->setMarkdown(plan.markdown);
    // Long plans scroll inside the dialog.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int maxHeight = host->window() ? static_cast<int>(host->window()->height() * 0.6) : 480;
    text->setMaximumHeight(maxHeight);
    column->addWidget(text, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), box);
    close->setObjectName(QStringLiteral("chatPlanDialogClose"));
    // Ends the await below. The value itself is not used, so closing the dialog in another way
    // makes no difference to the caller.
    QObject::connect(close, &QPushButton::clicked, box, [complete] { complete(true); });
    column->addWidget(close, 0, Qt::AlignRight);
    return box;
  };
  QCoro::Task<std::optional<bool>> shown = showOverlayDialog<bool>(context, std::move(build));
  co_await std::move(shown);
}

void ChatPlanStrip::rebuild() {
  built_ = true;
  removeLayoutItems(layout());
  // Reset before any return below, so the text getters cannot reach labels that are waiting to be
  // deleted.
  title_ = count_ = current_ = nullptr;
  if (todos_.isEmpty() && !plan_) {
    hide();
    return;
  }
  show();
  const ThemeData& theme = themeFor(this);
  const ColorScheme& c = theme.colorScheme;
  // Kept for changeEvent(), which compares them with the new theme to see whether the strip is out
  // of date.
  builtSurface_ = c.surfaceContainerLow;
  builtPrimary_ = c.primary;
  setStyleSheet(QStringLiteral("QWidget#chatPlanStrip { border-top: 1px solid %1; background: %2; }")
                    .arg(conversationCss(c.outlineVariant), conversationCss(c.surfaceContainerLow)));
  qsizetype done = 0;
  for (const GoAgentTodoItem& t : todos_) done += t.isCompleted() ? 1 : 0;
  // The total counts tasks of every status, cancelled ones too: three completed tasks out of five
  // show as 3/5.
  const qsizetype total = todos_.size();
  auto* column = static_cast<QVBoxLayout*>(layout());

  // The whole row is one flat button with labels laid out inside, so a click on the icon or the
  // count also folds or unfolds the strip.
  auto* headerRow = new QPushButton(this);
  headerRow->setObjectName(QStringLiteral("chatPlanStripHeader"));
  headerRow->setFlat(true);
  headerRow->setCursor(Qt::PointingHandCursor);
  headerRow->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; padding: 0; }"));
  auto* row = new QHBoxLayout(headerRow);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(6);
  auto* icon = new QLabel(headerRow);
  icon->setPixmap(iconFontIcon(kConversationPlanGlyph, c.onSurfaceVariant, 16).pixmap(16, 16));
  row->addWidget(icon);
  title_ = new QLabel(headerRow);
  title_->setObjectName(QStringLiteral("chatPlanStripTitle"));
  QFont semibold = theme.textTheme.labelLarge.toFont();
  semibold.setWeight(QFont::DemiBold);
  title_->setFont(semibold);
  connect(headerRow, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
  if (!expanded_) {
    title_->setText(planStripCollapsedTitle(plan_));
    title_->setMaximumWidth(220);
    row->addWidget(title_);
    if (total > 0) {
      count_ = new QLabel(QStringLiteral("%1/%2").arg(done).arg(total), headerRow);
      count_->setObjectName(QStringLiteral("chatPlanStripCount"));
      row->addWidget(count_);
    }
    // If several tasks are in progress, the first one in the list is shown.
    const auto current = std::find_if(todos_.begin(), todos_.end(), [](const GoAgentTodoItem& t) { return t.isInProgress(); });
    if (current != todos_.end()) {
      auto* mark = new QLabel(headerRow);
      mark->setPixmap(iconFontIcon(kConversationCurrentGlyph, c.primary, 14).pixmap(14, 14));
      row->addWidget(mark);
      current_ = new QLabel(headerRow);
      current_->setObjectName(QStringLiteral("chatPlanStripCurrent"));
      current_->setStyleSheet(QStringLiteral("color: %1;").arg(conversationCss(c.primary)));
      // The width of the text is ignored, so a long task is cut off rather than making the strip
      // wider.
      current_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      current_->setText(current->content);
      row->addWidget(current_, 1);
    } else {
      row->addStretch(1);
    }
    column->addWidget(headerRow);
    return;
  }
  const PlanStripHeading heading = planStripExpandedTitle(plan_);
  if (heading.opensPlan) {
    // The title is escaped because it goes into markup here; a plan name with angle brackets would
    // otherwise be read as tags.
    title_->setText(QStringLiteral("<a href=\"plan\" style=\"color:%1; text-decoration: underline;\">%2</a>")
                        .arg(c.onSurface.name(), heading.title.toHtmlEscaped()));
    title_->setTextFormat(Qt::RichText);
    title_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // text() returns the markup of the link in this case, so the bare title is kept beside it.
    title_->setProperty("plainTitle", heading.title);
    connect(title_, &QLabel::linkActivated, this, [this] { openPlan(); });
  } else {
    title_->setText(heading.title);
  }
  row->addWidget(title_);
  if (plan_ && !plan_->status.isEmpty()) {
    auto* chip = new QLabel(plan_->status, headerRow);
    chip->setObjectName(QStringLiteral("chatPlanStatus"));
    chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 1px 6px; font-size: 11px;")
                            .arg(conversationCss(conversationAlpha(c.primary, 0.12)), conversationCss(c.primary)));
    row->addWidget(chip);
  }
  row->addStretch(1);
  if (total > 0) {
    count_ = new QLabel(QStringLiteral("%1/%2").arg(done).arg(total), headerRow);
    count_->setObjectName(QStringLiteral("chatPlanStripCount"));
    row->addWidget(count_);
  }
  column->addWidget(headerRow);
  // A plan without tasks shows just its header row.
  if (todos_.isEmpty()) return;
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("chatTodoList"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget(scroll);
  auto* rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(2);
  for (const GoAgentTodoItem& todo : todos_) {
    auto* line = new QWidget(rows);
    line->setObjectName(QStringLiteral("chatTodoRow"));
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 1, 0, 1);
    lineRow->setSpacing(6);
    // Any status that is not completed, in progress or cancelled is shown as pending. A cancelled
    // task changes only the glyph and keeps the muted colour.
    char16_t glyph = kConversationPendingGlyph;
    QColor color = c.onSurfaceVariant;
    if (todo.isCompleted()) {
      glyph = kConversationDoneGlyph;
      color = c.tertiary;
    } else if (todo.isInProgress()) {
      glyph = kConversationCurrentGlyph;
      color = c.primary;
    } else if (todo.isCancelled()) {
      glyph = kConversationCancelGlyph;
    }
    auto* mark = new QLabel(line);
    mark->setPixmap(iconFontIcon(glyph, color, 14).pixmap(14, 14));
    mark->setProperty("status", todo.status);
    lineRow->addWidget(mark, 0, Qt::AlignTop);
    auto* text = new QLabel(todo.content, line);
    text->setObjectName(QStringLiteral("chatTodoText"));
    text->setWordWrap(true);
    QFont f = theme.textTheme.bodySmall.toFont();
    f.setStrikeOut(todo.isCancelled());
    text->setFont(f);
    const bool muted = todo.isCompleted() || todo.isCancelled();
    text->setStyleSheet(QStringLiteral("color: %1;").arg(conversationCss(muted ? c.onSurfaceVariant : c.onSurface)));
    lineRow->addWidget(text, 1);
    rowsColumn->addWidget(line);
  }
  scroll->setWidget(rows);
  scroll->setMaximumHeight(180);
  // The list is as tall as its rows up to 180 and scrolls beyond that: rows of 100 give 100, rows
  // of 300 give 180.
  scroll->setMinimumHeight(std::min(180, rows->sizeHint().height()));
  column->addWidget(scroll);
}

// ---- ChatReadonlyBanner

ChatReadonlyBanner::ChatReadonlyBanner(const PeerSession& peer, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("chatReadonlyBanner"));
  setAttribute(Qt::WA_StyledBackground, true);
  const ThemeData& theme = themeFor(parent);
  setStyleSheet(QStringLiteral("QWidget#chatReadonlyBanner { border-top: 1px solid %1; background: %2; }")
                    .arg(conversationCss(theme.colorScheme.outlineVariant),
                         conversationCss(theme.colorScheme.surfaceContainerLow)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 8, 8);
  row->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(iconFontIcon(kConversationEyeGlyph, theme.colorScheme.onSurfaceVariant, 16).pixmap(16, 16));
  row->addWidget(icon);
  auto* text = new QLabel(QStringLiteral("Viewing ") + peer.displayName() + QStringLiteral("'s session (read-only)"), this);
  text->setObjectName(QStringLiteral("chatReadonlyText"));
  QFont f = theme.textTheme.bodySmall.toFont();
  f.setItalic(true);
  text->setFont(f);
  row->addWidget(text, 1);
  auto* back = new QToolButton(this);
  back->setObjectName(QStringLiteral("chatReadonlyBack"));
  back->setText(QStringLiteral("Back"));
  back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  back->setIcon(iconFontIcon(IconGlyph::close, theme.colorScheme.primary, 14));
  back->setAutoRaise(true);
  // Called without a check, so the host has to pass a function that is not empty.
  connect(back, &QToolButton::clicked, this, [onBack] { onBack(); });
  row->addWidget(back);
}

// ---- ChatQueuedBubbles

ChatQueuedBubbles::ChatQueuedBubbles(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chatQueuedBubbles"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  hide();
}

// Rebuilds the bubbles when an id, a text or the length of the queue has changed. The buttons keep
// the callback of the last rebuild, so one passed along with an unchanged queue is not taken over.
void ChatQueuedBubbles::refresh(const QList<QueuedMessageData>& queue, std::function<void(const QString&)> onRemove) {
  bool same = queue.size() == shown_.size();
  for (qsizetype i = 0; same && i < queue.size(); ++i) same = queue[i].id == shown_[i].id && queue[i].content == shown_[i].content;
  // The visibility has to fit as well. isVisible() is also false while a parent is hidden, so a
  // queue with messages is then built again at each refresh.
  if (same && isVisible() == !queue.isEmpty()) return;
  shown_ = queue;
  removeLayoutItems(layout());
  setVisible(!queue.isEmpty());
  const ThemeData& theme = themeFor(this);
  const ColorScheme& c = theme.colorScheme;
  const bool dark = theme.brightness == Brightness::dark;
  for (const QueuedMessageData& q : queue) {
    auto* bubble = new QWidget(this);
    bubble->setObjectName(QStringLiteral("chatQueuedBubble"));
    bubble->setAttribute(Qt::WA_StyledBackground, true);
    bubble->setStyleSheet(QStringLiteral("QWidget#chatQueuedBubble { background: %1; border-radius: 10px; }")
                              .arg(conversationCss(conversationAlpha(c.primary, dark ? 0.35 : 0.15))));
    // Applies to the bubble with everything in it, the remove button included.
    auto* fade = new QGraphicsOpacityEffect(bubble);
    fade->setOpacity(0.55);
    bubble->setGraphicsEffect(fade);
    auto* row = new QHBoxLayout(bubble);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(6);
    auto* icon = new QLabel(bubble);
    icon->setPixmap(iconFontIcon(kConversationQueuedGlyph, c.onSurface, 14).pixmap(14, 14));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(QStringLiteral("Queued"), bubble);
    QFont small = theme.textTheme.labelSmall.toFont();
    small.setWeight(QFont::DemiBold);
    label->setFont(small);
    row->addWidget(label, 0, Qt::AlignTop);
    auto* text = new QLabel(bubble);
    text->setObjectName(QStringLiteral("chatQueuedText"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    const QFontMetrics fm(theme.textTheme.bodySmall.toFont());
    text->setFont(theme.textTheme.bodySmall.toFont());
    // Room for two lines and 2 pixels more: a line spacing of 16 gives 34. The rest of a longer
    // message is cut off.
    text->setMaximumHeight(fm.lineSpacing() * 2 + 2);
    text->setText(q.content);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    auto* remove = new QToolButton(bubble);
    remove->setObjectName(QStringLiteral("chatQueuedRemove"));
    remove->setToolTip(QStringLiteral("Remove from queue"));
    remove->setAutoRaise(true);
    remove->setIcon(iconFontIcon(IconGlyph::close, c.onSurface, 14));
    // Copied, because the loop's reference is gone by the time the button is clicked.
    const QString id = q.id;
    connect(remove, &QToolButton::clicked, this, [onRemove, id] { onRemove(id); });
    row->addWidget(remove, 0, Qt::AlignTop);
    layout()->addWidget(bubble);
  }
}

}  // namespace brenk
