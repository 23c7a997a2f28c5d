/*
 * Builds the bottom area of the chat panel and turns keys, clicks and speech into messages, slash
 * commands and attachments. refresh takes in the session state and shows either a colleague's
 * banner or the own input. updateControls then sets the buttons, and through rebuildTextField the
 * command list and the hint, from the flags kept here and the panel's mirror. Text and cursor
 * changes reach onTextChanged, keys pass eventFilter before the field, and Enter, the buttons and
 * speech meet in sendMessage. The coroutines hold a QPointer to the bar, which can be destroyed
 * while they wait.
 */
#include "brenk_common/widgets/chat/chat_input_bar.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/chat/go_agent_session_controller.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/services/chat/chat_status_texts.h"
#include "brenk_common/services/chat/slash_command_matching.h"
#include "brenk_common/services/chat/slash_command_reply_text.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/chat/chat_conversation_view.h"
#include "brenk_common/widgets/chat/chat_inline_completion.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/chat/chat_slash_command_list.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/progress_ring.h"

namespace brenk {

namespace {

// These code points lie in Unicode's private use area, so they stand for pictures only in the icon
// font and not in a text font.
constexpr char16_t kInputAttachGlyph = 0xE226;    // attach_file
constexpr char16_t kInputImageGlyph = 0xE3F4;     // image
constexpr char16_t kInputFileGlyph = 0xE24D;      // insert_drive_file
constexpr char16_t kInputKeyboardGlyph = 0xE312;  // keyboard
constexpr char16_t kInputStopGlyph = 0xE047;      // stop
constexpr char16_t kInputQueueGlyph = 0xE03B;     // queue
constexpr char16_t kInputCompactGlyph = 0xE8D4;   // compress-like

// HexArgb keeps the alpha in front, a form Qt style sheets accept: opaque red becomes #ffff0000.
QString inputCss(const QColor& c) { return c.name(QColor::HexArgb); }

QToolButton* inputIconButton(QWidget* parent, const QString& name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFixedSize(34, 34);
  b->setIconSize(QSize(20, 20));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Gives a button the glyph's icon unless it shows that icon already: a new icon repaints the
// button, and the bar is refreshed with every streamed word.
void setInputGlyphIcon(QAbstractButton* button, char16_t glyph, const QColor& color, int size) {
  // The key holds all that changes the picture, so a new theme colour draws the icon again. The
  // attach glyph at size 20 gives "57894 #aarrggbb 20", with the colour's own digits.
  const QString key = QStringLiteral("%1 %2 %3").arg(static_cast<int>(glyph)).arg(color.name(QColor::HexArgb)).arg(size);
  if (button->property("glyphIcon").toString() == key) return;
  button->setProperty("glyphIcon", key);
  button->setIcon(iconFontIcon(glyph, color, size));
}

void clearInputLayout(QLayout* layout) {
  // takeAt hands over the layout item but not its widget, so both are released. The widget goes by
  // deleteLater because the call can come from a click on one of its own children, as with an
  // attachment's remove button.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
}

// The bar's box: the low surface colour with rounded bottom corners, an error border while a
// colleague's session works.
class ChatInputBarBox : public QWidget {
 public:
  explicit ChatInputBarBox(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("chatInputBarBox")); }
  bool busyBorder = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    const ColorScheme& c = themeFor(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the error border: its pen is 2 wide and centred on the path,
    // so half of it falls outside.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(r, 11, 11);
    QPainterPath top;
    // A strip 12 high covers the corners of radius 11, so the union is square at the top and stays
    // rounded at the bottom.
    top.addRect(QRectF(r.left(), r.top(), r.width(), 12));
    path = path.united(top);
    p.fillPath(path, c.surfaceContainerLow);
    if (busyBorder) {
      p.setPen(QPen(c.error, 2));
      p.drawPath(path);
    } else {
      p.setPen(QPen(c.outlineVariant, 1));
      p.drawLine(r.topLeft(), r.topRight());
    }
  }
};

}  // namespace

// ---- ChatInputBar

ChatInputBar::ChatInputBar(FloatingChatPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  setObjectName(QStringLiteral("chatBottomArea"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The colleague's area and the own area share the column, and refresh shows one of them at a
  // time. Each has its own dots row, so the sessions can be switched from both.
  peerArea_ = new QWidget(this);
  peerLayout_ = new QVBoxLayout(peerArea_);
  peerLayout_->setContentsMargins(0, 0, 0, 0);
  peerLayout_->setSpacing(0);
  peerDots_ = new ChatSessionDotsRow(panel_, peerArea_);
  peerLayout_->addWidget(peerDots_);
  peerArea_->hide();
  column->addWidget(peerArea_);

  ownArea_ = new QWidget(this);
  auto* own = new QVBoxLayout(ownArea_);
  own->setContentsMargins(0, 0, 0, 0);
  own->setSpacing(0);
  planStrip_ = new ChatPlanStrip(ownArea_);
  own->addWidget(planStrip_);
  bar_ = new ChatInputBarBox(ownArea_);
  auto* barColumn = new QVBoxLayout(bar_);
  barColumn->setContentsMargins(10, 2, 10, 8);
  barColumn->setSpacing(6);
  dots_ = new ChatSessionDotsRow(panel_, bar_);
  barColumn->addWidget(dots_);
  contextChips_ = new QWidget(bar_);
  contextChips_->setObjectName(QStringLiteral("chatContextChips"));
  contextLayout_ = new FlowLayout(6, 6, contextChips_);
  contextChips_->hide();
  barColumn->addWidget(contextChips_);
  attachmentChips_ = new QWidget(bar_);
  attachmentChips_->setObjectName(QStringLiteral("chatAttachmentChips"));
  attachmentLayout_ = new FlowLayout(6, 6, attachmentChips_);
  attachmentChips_->hide();
  barColumn->addWidget(attachmentChips_);
  queued_ = new ChatQueuedBubbles(bar_);
  barColumn->addWidget(queued_);
  compact_ = new QToolButton(bar_);
  compact_->setObjectName(QStringLiteral("chatCompactButton"));
  compact_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  compact_->setToolTip(QStringLiteral("Reduce chat context before it reaches the compaction limit"));
  compact_->hide();
  connect(compact_, &QToolButton::clicked, this, [this] { spawn(panel_->compactChat()); });
  barColumn->addWidget(compact_, 0, Qt::AlignLeft);
  slashList_ = new ChatSlashCommandList(bar_);
  slashList_->hide();
  connect(slashList_, &ChatSlashCommandList::commandClicked, this, [this](int row) {
    // The row is checked against the list's current commands, since the index comes from outside
    // this class.
    if (row >= 0 && row < slashList_->commands().size()) acceptSlashCommand(slashList_->commands()[row]);
  });
  barColumn->addWidget(slashList_);

  controls_ = new QHBoxLayout();
  controls_->setSpacing(4);
  attach_ = inputIconButton(bar_, QStringLiteral("chatAttachButton"));
  connect(attach_, &QToolButton::clicked, this, [this] { spawn(attach()); });
  attachSpinner_ = new ProgressRing(18, 2, themeFor(this).colorScheme.primary, bar_);
  attachSpinner_->setObjectName(QStringLiteral("chatAttachSpinner"));
  attachSpinner_->hide();
  speechToggle_ = inputIconButton(bar_, QStringLiteral("chatSpeechToggle"));
  connect(speechToggle_, &QToolButton::clicked, this, [this] {
    speechMode_ = !speechMode_;
    rebuildInput();
    updateControls();
  });
  field_ = new ChatInputField(bar_);
  // The filter sees the field's keys before the field does, which lets Tab, Enter and the arrows
  // serve the command list and the completions.
  field_->installEventFilter(this);
  // The completion object makes the field its parent, so it is destroyed with the field and needs
  // no delete here.
  completion_ = new ChatInlineCompletion(panel_, field_);
  // The input's listener sees every change of its text and of its cursor.
  connect(field_, &QPlainTextEdit::textChanged, this, &ChatInputBar::onTextChanged);
  connect(field_, &QPlainTextEdit::cursorPositionChanged, this, &ChatInputBar::onTextChanged);
  connect(field_, &ChatInputField::suggestionKeyCapClicked, this, [this] {
    if (suggestion_) acceptInlineSuggestion(*suggestion_);
  });
  send_ = inputIconButton(bar_, QStringLiteral("chatSendButton"));
  send_->setToolTip(QStringLiteral("Send"));
  connect(send_, &QToolButton::clicked, this, [this] { spawn(sendMessage()); });
  queue_ = inputIconButton(bar_, QStringLiteral("chatQueueButton"));
  queue_->setToolTip(QStringLiteral("Queue message"));
  connect(queue_, &QToolButton::clicked, this, [this] { spawn(sendMessage()); });
  stop_ = inputIconButton(bar_, QStringLiteral("chatStopButton"));
  stop_->setToolTip(QStringLiteral("Stop"));
  connect(stop_, &QToolButton::clicked, this, [this] { spawn(panel_->cancelAgent()); });
  controls_->addWidget(attach_, 0, Qt::AlignBottom);
  controls_->addWidget(attachSpinner_, 0, Qt::AlignBottom);
  controls_->addWidget(speechToggle_, 0, Qt::AlignBottom);
  // Only the field has a stretch, so it takes the width the buttons leave. The bottom alignment
  // keeps the buttons by the last line when the field is taller than they are.
  controls_->addWidget(field_, 1, Qt::AlignBottom);
  controls_->addWidget(queue_, 0, Qt::AlignBottom);
  controls_->addWidget(stop_, 0, Qt::AlignBottom);
  controls_->addWidget(send_, 0, Qt::AlignBottom);
  barColumn->addLayout(controls_);
  own->addWidget(bar_);
  column->addWidget(ownArea_);
}

// The first case that holds wins: a pending question hides the queueing hint even while the agent
// is processing.
QString ChatInputBar::hintText() const {
  if (questionPending_) return QStringLiteral("Please answer the question above...");
  if (panel_->mirror().isProcessing) return QStringLiteral("Type to queue next message...");
  if (panel_->isDocumentMode()) return QStringLiteral("Ask about the documents...");
  return QStringLiteral("Ask a question...");
}

void ChatInputBar::refresh(const GoAgentSessionState& state) {
  const std::shared_ptr<ChatDomainAdapter> adapter = panel_->options().adapter;
  // The adapter chooses the starting mode once, on the first refresh. Later refreshes leave
  // speechMode_ alone, so the user's own switch is kept.
  if (!speechModeInitialized_) {
    speechMode_ = adapter && adapter->startsInSpeechMode();
    speechModeInitialized_ = true;
    rebuildInput();
  }
  const std::shared_ptr<ChatPeerSessionsSource> source = panel_->peerSource();
  const std::optional<PeerSession> selected = source ? source->selectedPeer() : std::nullopt;
  if (selected) {
    ownArea_->hide();
    peerArea_->show();
    peerDots_->refresh();
    // The banner is rebuilt only when another session is selected, not on each refresh. The old
    // one is looked up among the children because no member points to it.
    if (peerBannerFor_ != selected->sessionId) {
      peerBannerFor_ = selected->sessionId;
      for (auto* old : peerArea_->findChildren<ChatReadonlyBanner*>()) old->deleteLater();
      peerLayout_->addWidget(new ChatReadonlyBanner(*selected, [source] { source->selectPeer(std::nullopt); }, peerArea_));
    }
    // While a colleague's session is shown the own area is hidden and none of its state is brought
    // up to date; the first refresh after the return does that.
    return;
  }
  if (!peerBannerFor_.isEmpty()) {
    peerBannerFor_.clear();
    for (auto* old : peerArea_->findChildren<ChatReadonlyBanner*>()) old->deleteLater();
  }
  peerArea_->hide();
  ownArea_->show();

  questionPending_ = state.pendingQuestion.has_value();
  peerBusy_ = false;
  if (source) {
    for (const PeerSession& p : source->sessions()) peerBusy_ = peerBusy_ || isPeerSessionBusy(p);
  }
  // The cast holds because the constructor creates bar_ as a ChatInputBarBox.
  auto* box = static_cast<ChatInputBarBox*>(bar_);
  if (box->busyBorder != peerBusy_) {
    box->busyBorder = peerBusy_;
    box->update();
  }
  planStrip_->refresh(state.todos, state.plan);
  dots_->refresh();
  // The chips are rebuilt for a different adapter object only. Its address serves as an identity
  // here and is not followed.
  if (contextChipsAdapter_ != adapter.get()) rebuildContextChips();
  subscribeSuggestions();
  queued_->refresh(state.queuedMessages, [this](const QString& id) { spawn(panel_->dequeueMessage(id)); });

  // Compaction is not offered while the agent works, unless that work is the compaction itself:
  // then the button stays visible but disabled and shows the progress text.
  const bool offerCompaction = state.compactionMetrics().shouldOfferCompaction && !questionPending_ &&
                               (!panel_->mirror().isProcessing || panel_->isCompacting());
  compact_->setVisible(offerCompaction);
  if (offerCompaction) {
    const ColorScheme& c = themeFor(this).colorScheme;
    compact_->setText(panel_->isCompacting() ? QStringLiteral("Compacting chat...") : QStringLiteral("Compact chat"));
    compact_->setEnabled(!panel_->isCompacting());
    setInputGlyphIcon(compact_, kInputCompactGlyph, c.primary, 14);
  }
  updateControls();
}

void ChatInputBar::rebuildContextChips() {
  const std::shared_ptr<ChatDomainAdapter> adapter = panel_->options().adapter;
  contextChipsAdapter_ = adapter.get();
  clearInputLayout(contextLayout_);
  // Without an adapter the list is empty, which clears the old chips and hides the row.
  const QList<QWidget*> chips = adapter ? adapter->buildContextChips(panel_, panel_->container()) : QList<QWidget*>{};
  for (QWidget* chip : chips) {
    chip->setParent(contextChips_);
    contextLayout_->addWidget(chip);
  }
  contextChips_->setVisible(!chips.isEmpty());
}

void ChatInputBar::rebuildAttachmentChips() {
  clearInputLayout(attachmentLayout_);
  const ThemeData& theme = themeFor(this);
  for (int i = 0; i < pendingAttachments_.size(); ++i) {
    const ChatAttachment& a = pendingAttachments_[i];
    auto* chip = new QWidget(attachmentChips_);
    chip->setObjectName(QStringLiteral("chatAttachmentChip"));
    chip->setAttribute(Qt::WA_StyledBackground, true);
    chip->setStyleSheet(QStringLiteral("QWidget#chatAttachmentChip { background: %1; border-radius: 8px; }")
                            .arg(inputCss(theme.colorScheme.surfaceContainerHighest)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 2, 2);
    row->setSpacing(4);
    auto* icon = new QLabel(chip);
    icon->setPixmap(iconFontIcon(a.isImage ? kInputImageGlyph : kInputFileGlyph, theme.colorScheme.onSurfaceVariant, 14)
                        .pixmap(14, 14));
    icon->setProperty("isImage", a.isImage);
    row->addWidget(icon);
    auto* name = new QLabel(a.name, chip);
    name->setObjectName(QStringLiteral("chatAttachmentName"));
    name->setFont(theme.textTheme.labelSmall.toFont());
    row->addWidget(name);
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("chatAttachmentRemove"));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAutoRaise(true);
    remove->setIcon(iconFontIcon(IconGlyph::close, theme.colorScheme.onSurfaceVariant, 12));
    // The button remembers its chip's index. That stays right because each change of the list
    // rebuilds all chips: after the first of three is removed, the old second chip is made anew
    // with index 0. The check covers a click on a chip that is waiting for its deletion.
    connect(remove, &QToolButton::clicked, this, [this, i] {
      if (i < pendingAttachments_.size()) pendingAttachments_.removeAt(i);
      rebuildAttachmentChips();
    });
    row->addWidget(remove);
    attachmentLayout_->addWidget(chip);
  }
  attachmentChips_->setVisible(!pendingAttachments_.isEmpty());
}

// Puts either the adapter's speech widget or the text field in the controls row. The field is
// hidden rather than removed, since sendMessage reads its text in both modes. builtSpeechMode_
// records the mode built, so updateControls can tell when a rebuild is due.
void ChatInputBar::rebuildInput() {
  const std::shared_ptr<ChatDomainAdapter> adapter = panel_->options().adapter;
  if (speechInput_) {
    speechInput_->deleteLater();
    speechInput_ = nullptr;
  }
  builtSpeechMode_ = speechMode_;
  QWidget* speech = nullptr;
  if (speechMode_ && adapter) {
    QPointer<ChatInputBar> self(this);
    // The callback is held by the adapter's widget, so it reaches the bar through a QPointer and
    // does nothing once the bar is gone.
    speech = adapter->buildSpeechInput(!questionPending_, [self](const QString& text) {
      if (!self) return;
      // Spoken text goes through the field, so it gets the same trimming, command handling and
      // restoring after a failure as typed text.
      self->field_->setPlainText(text);
      spawn(self->sendMessage());
    });
  }
  if (speech) {
    speechInput_ = speech;
    speech->setParent(bar_);
    // The speech widget takes the field's place in the row, with the same stretch.
    controls_->insertWidget(controls_->indexOf(field_), speech, 1);
    field_->hide();
  } else {
    field_->show();
  }
}

// The controls' glyphs are drawn in the theme's colours: drawn again when the theme changes.
void ChatInputBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette change before the first refresh is ignored, because the speech mode and the state
  // the controls depend on are not set until then.
  if (event->type() == QEvent::PaletteChange && speechModeInitialized_) updateControls();
}

// Sets every control from the current flags, so callers change a flag first and then call this. It
// can run often: the icons skip equal keys and the command list skips equal contents.
void ChatInputBar::updateControls() {
  const ThemeData& theme = themeFor(this);
  const ColorScheme& c = theme.colorScheme;
  const std::shared_ptr<ChatDomainAdapter> adapter = panel_->options().adapter;
  const bool processing = panel_->mirror().isProcessing;

  // The adapter returns a picker only if it supports attachments. Asking for it here opens
  // nothing; attach runs it.
  const bool canAttach = adapter && adapter->pickAndUploadAttachments().has_value();
  attach_->setVisible(canAttach && !uploading_);
  attachSpinner_->setVisible(canAttach && uploading_);
  attach_->setEnabled(!processing && !questionPending_);
  attach_->setToolTip(questionPending_ ? QStringLiteral("Answer the question first")
                      : panel_->isDocumentMode() ? QStringLiteral("Attach images or files")
                                                 : QStringLiteral("Attach images"));
  setInputGlyphIcon(attach_, kInputAttachGlyph, c.onSurfaceVariant, 20);

  const bool speech = adapter && adapter->supportsSpeechInput();
  speechToggle_->setVisible(speech);
  speechToggle_->setEnabled(!questionPending_);
  speechToggle_->setToolTip(speechMode_ ? QStringLiteral("Switch to text input") : QStringLiteral("Switch to speech input"));
  setInputGlyphIcon(speechToggle_, speechMode_ ? kInputKeyboardGlyph : IconGlyph::mic, c.onSurfaceVariant, 20);
  if (builtSpeechMode_ != speechMode_) rebuildInput();

  field_->setEnabled(!questionPending_);
  rebuildTextField();

  // Stop and Send exclude each other. While processing with text typed, Queue and Stop are shown;
  // with an empty field only Stop is; when idle, only Send.
  queue_->setVisible(processing && hasText_);
  queue_->setEnabled(!questionPending_);
  setInputGlyphIcon(queue_, kInputQueueGlyph, c.primary, 20);
  stop_->setVisible(processing);
  setInputGlyphIcon(stop_, kInputStopGlyph, c.error, 22);
  send_->setVisible(!processing);
  send_->setEnabled(!questionPending_);
  setInputGlyphIcon(send_, IconGlyph::send, questionPending_ ? c.onSurfaceVariant : c.primary, 20);
}

void ChatInputBar::onTextChanged() {
  const QString text = field_->toPlainText();
  const bool hasText = !text.trimmed().isEmpty();
  const bool visible = isSlashCommandWord(text);
  // Typing "h" into an empty field flips hasText_ and updates the controls, while going on to "he"
  // does not. A command word updates them on each change, because its matches depend on each
  // letter, and so does the change that ends it, which hides the list.
  if (hasText != hasText_ || visible || visible != slashAutocompleteVisible_) {
    hasText_ = hasText;
    slashAutocompleteVisible_ = visible;
    if (!visible) slashSelectedIndex_ = 0;
    updateControls();
  }
  completion_->schedule(text);
}

// Follows the suggestions of the current session key. Nothing happens while the key is the same
// and its subscription is active. A new key releases the old subscription first, and an empty key
// leaves none.
void ChatInputBar::subscribeSuggestions() {
  const QString key = panel_->options().sessionKey;
  if (key == suggestionsKey_ && (key.isEmpty() || suggestionsSubscription_.isActive())) return;
  suggestionsKey_ = key;
  suggestionsSubscription_.release();
  if (key.isEmpty()) return;
  suggestionsSubscription_ =
      panel_->container().listen(goAgentSuggestionsProvider(key), this, [this](const auto&) { updateControls(); });
}

std::optional<QString> ChatInputBar::currentInlineSuggestion() const {
  // A suggestion is offered only where it could be sent at once: the agent idle, no question open
  // and the field blank.
  if (panel_->mirror().isProcessing || questionPending_ || hasText_ || !suggestionsSubscription_.isActive()) {
    return std::nullopt;
  }
  const auto suggestions = panel_->container().read(goAgentSuggestionsProvider(suggestionsKey_));
  // The pointer leads into the local value above, so the entry is returned as a copy.
  const QStringList* list = suggestions.valueOrNull();
  if (!list || list->isEmpty()) return std::nullopt;
  return list->front();
}

void ChatInputBar::rebuildTextField() {
  const QString text = field_->toPlainText();
  // The catalogue is watched only while a command word is typed.
  QList<AgentSlashCommandSpec> catalogue;
  if (isSlashCommandWord(text)) {
    if (!catalogueSubscription_.isActive()) {
      catalogueSubscription_ =
          panel_->container().listen(goAgentSlashCommandsProvider, this, [this](const auto&) { updateControls(); });
    }
    // The read follows the subscription. If the catalogue has no value yet, the matches are made
    // from an empty list, and the listener runs this again when it changes.
    const auto loaded = panel_->container().read(goAgentSlashCommandsProvider);
    if (const QList<AgentSlashCommandSpec>* commands = loaded.valueOrNull()) catalogue = *commands;
  } else {
    catalogueSubscription_.release();
  }
  slashMatches_ = slashCommandMatches(text, catalogue);
  // The matches can shrink under the selection: with row 4 selected and two matches left, the
  // first row is selected.
  if (slashSelectedIndex_ >= slashMatches_.size()) slashSelectedIndex_ = 0;
  const bool listShown = !slashMatches_.isEmpty() && !questionPending_;
  const auto sameNames = [](const QList<AgentSlashCommandSpec>& a, const QList<AgentSlashCommandSpec>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.name == y.name && x.argumentHint == y.argumentHint && x.description == y.description;
    });
  };
  // Setting equal commands again would rebuild the rows for nothing, so names, argument hints and
  // descriptions are compared first.
  if (!sameNames(slashList_->commands(), slashMatches_)) slashList_->setCommands(slashMatches_);
  slashList_->setSelectedIndex(slashSelectedIndex_);
  slashList_->setVisible(listShown);

  suggestion_ = currentInlineSuggestion();
  field_->setHint(suggestion_, hintText());
}

void ChatInputBar::moveSlashSelection(int step) {
  const int count = static_cast<int>(slashMatches_.size());
  // The count is added because % keeps the sign in C++. With three rows, up from row 0 gives (-1 +
  // 3) % 3 = 2, and down from row 2 gives 0. There must be at least one match, which eventFilter
  // checks before calling.
  slashSelectedIndex_ = ((slashSelectedIndex_ + step) % count + count) % count;
  slashList_->setSelectedIndex(slashSelectedIndex_);
  slashList_->scrollSelectionIntoView();
}

void ChatInputBar::acceptSlashCommand(const AgentSlashCommandSpec& command) {
  slashSelectedIndex_ = 0;
  // The name is read before the field changes, as the change can replace slashMatches_, which the
  // command may refer into. It is not used after this line.
  field_->setTextWithCursorAtEnd(QLatin1Char('/') + command.name);
  field_->setFocus();
  updateControls();
}

void ChatInputBar::acceptInlineSuggestion(const QString& suggestion) {
  field_->setTextWithCursorAtEnd(suggestion);
  field_->setFocus();
}

// Returning true keeps a key from the field, and false lets the field handle it. The order decides
// who gets Tab and Enter: the command list first, then the completion or suggestion, then sending.
bool ChatInputBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::FocusOut) {
    completion_->cancelDebounce();
    // The ghost text goes when the focus does, and the stopped pause cannot start a new request.
    // The event itself still reaches the field.
    completion_->clear();
    return QWidget::eventFilter(watched, event);
  }
  if (watched != field_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Repeats of a held key go to the field, so holding Enter does not send again and again.
  if (key->isAutoRepeat()) return false;
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool tab = key->key() == Qt::Key_Tab;
  // The list counts as shown when the field's last build found matches.
  if (!slashMatches_.isEmpty()) {
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      moveSlashSelection(key->key() == Qt::Key_Up ? -1 : 1);
      return true;
    }
    if (tab || enter) {
      const qsizetype at = std::min<qsizetype>(slashSelectedIndex_, slashMatches_.size() - 1);
      acceptSlashCommand(slashMatches_[at]);
      return true;
    }
  }
  // hasText_ separates the two uses of Tab: with text it takes the completion, and in a blank
  // field the suggestion shown as the hint. With neither, Tab is left to the field.
  if (tab && hasText_ && completion_->completion()) {
    completion_->accept();
    return true;
  }
  if (tab && !hasText_ && suggestion_) {
    acceptInlineSuggestion(*suggestion_);
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    completion_->cancelDebounce();
    completion_->clear();
    return true;
  }
  // Shift+Enter falls through to the field and makes a line break.
  if (enter && !(key->modifiers() & Qt::ShiftModifier) && !questionPending_) {
    // With nothing to send Enter is the field's own (a line break); otherwise it sends and the
    // emptied field keeps no line break.
    if (field_->toPlainText().trimmed().isEmpty() && pendingAttachments_.isEmpty()) return false;
    spawn(sendMessage());
    return true;
  }
  return false;
}

QCoro::Task<> ChatInputBar::attach() {
  // The shared pointer stays in the coroutine, so the adapter lives as long as its picker runs,
  // even if the panel's options change meanwhile.
  const std::shared_ptr<ChatDomainAdapter> adapter = panel_->options().adapter;
  const std::optional<ChatAttachmentPicker> picker = adapter ? adapter->pickAndUploadAttachments() : std::nullopt;
  // uploading_ admits one picker at a time.
  if (!picker || uploading_) co_return;
  QPointer<ChatInputBar> self(this);
  uploading_ = true;
  updateControls();
  try {
    const QList<ChatAttachment> picked = co_await (*picker)(panel_, panel_->container());
    if (self) {
      pendingAttachments_ = pendingAttachments_ + picked;
      rebuildAttachmentChips();
    }
  } catch (...) {
    logError(QStringLiteral("Failed to pick/upload attachments: ") + errorText(std::current_exception()));
  }
  if (!self) co_return;
  // Success and failure both arrive here, so the spinner does not stay after an error.
  uploading_ = false;
  updateControls();
}

QCoro::Task<> ChatInputBar::sendMessage() {
  // The untrimmed text is kept so that a failed send can give it back exactly as typed.
  const QString typed = field_->toPlainText();
  const QString text = typed.trimmed();
  if (text.isEmpty() && pendingAttachments_.isEmpty()) co_return;
  if (text.startsWith(QLatin1Char('/')) && !pendingAttachments_.isEmpty()) {
    panel_->notify(ChatNotifyLevel::warning, QStringLiteral("Slash commands cannot include attachments."));
    co_return;
  }
  const bool command = text.startsWith(QLatin1Char('/'));
  GoAgentSessionController* controller = panel_->sessionController();
  // A command goes on without a controller, because executeSlashCommand tells the user that no
  // session is active. The refusals up to here leave the field and the attachments untouched.
  if (!controller && !command) co_return;
  QPointer<ChatInputBar> self(this);
  completion_->cancelDebounce();
  completion_->clear();
  // The field is emptied before the wait, so the user can write the next message while this one is
  // being sent.
  field_->clear();
  field_->clearFocus();
  if (command) {
    co_await executeSlashCommand(text);
    co_return;
  }
  panel_->beginProcessing();
  // The copy is taken before the list is emptied: it is what gets sent and what comes back on
  // failure. Attachments picked during the wait go into the emptied list and are not mixed in.
  const QList<ChatAttachment> attachments = pendingAttachments_;
  if (!pendingAttachments_.isEmpty()) {
    pendingAttachments_ = {};
    rebuildAttachmentChips();
  }
  updateControls();
  const auto systemMessages = [controller] {
    qsizetype n = 0;
    for (const ChatMessage& m : controller->state().messages) n += m.isSystem() ? 1 : 0;
    return n;
  };
  // The count shows whether the failure has already been told in the conversation. If it goes from
  // 2 to 3 during the send, no notification follows; if it stays at 2, the user gets one.
  const qsizetype systemBefore = systemMessages();
  try {
    co_await controller->sendMessage(text, attachments);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    const QString error = errorText(failure);
    // The controller's refusals carry a sentence meant for the user.
    QString told = error;
    try {
      // Throwing the stored exception again is the way to find its type. Another type than
      // StateError keeps the general error text.
      std::rethrow_exception(failure);
    } catch (const StateError& refused) {
      told = refused.message();
    } catch (...) {
    }
    if (!self) co_return;
    handleSendError(QStringLiteral("Failed to send message: ") + error);
    // Nothing the user wrote is lost: the text comes back unless something new was typed, the
    // attachments come back in front of any picked since.
    if (field_->toPlainText().isEmpty()) field_->setPlainText(typed);
    if (!attachments.isEmpty()) {
      // If a was sent and b was picked meanwhile, the list becomes a, b.
      pendingAttachments_ = attachments + pendingAttachments_;
      rebuildAttachmentChips();
    }
    if (systemMessages() == systemBefore) panel_->notify(ChatNotifyLevel::error, told);
  }
}

QCoro::Task<> ChatInputBar::executeSlashCommand(QString line) {
  // The controller and the bar are watched separately, since either can go during the command. The
  // reply needs only the controller, so it still enters the conversation when the bar is gone.
  QPointer<GoAgentSessionController> controller = panel_->sessionController();
  if (!controller || !controller->state().session) {
    panel_->notify(ChatNotifyLevel::warning, QStringLiteral("No active chat session."));
    co_return;
  }
  QPointer<ChatInputBar> self(this);
  panel_->setCommandRunning(true);
  updateControls();
  try {
    const Json reply = co_await controller->executeSlashCommand(line);
    const QString text = formatSlashCommandResult(reply);
    if (controller) controller->addSystemMessage(text);
  } catch (...) {
    const QString text = QStringLiteral("Failed to run slash command: ") + errorText(std::current_exception());
    if (controller) controller->addSystemMessage(text);
    if (self) panel_->notify(ChatNotifyLevel::error, text);
  }
  if (!self) co_return;
  // Both outcomes reach this line, so the running mark set before the wait is taken back after a
  // failed command too.
  panel_->setCommandRunning(false);
  updateControls();
}

// Takes back what beginProcessing started when a send fails. updateControls comes last because it
// reads the panel's mirror to choose between Send and Stop.
void ChatInputBar::handleSendError(const QString& text) {
  logError(QStringLiteral("Chat send error: ") + text);
  panel_->clearBusyMirror();
  panel_->cancelProcessingTimeout();
  updateControls();
}

}  // namespace brenk
