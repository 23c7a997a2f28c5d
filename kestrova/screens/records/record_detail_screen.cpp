/*
 * Shows one recording as a page that is rebuilt whole when the theme changes or the window crosses
 * the mobile width, or a short notice when no record was handed over. The constructor subscribes
 * to the audio address, the records list and the active route, then buildPage lays out the wide or
 * narrow form with the column from buildDetails. The audio block, the chat adapter and
 * overviewIndex_ are kept outside the page widget, so they outlast a rebuild. App bar actions are
 * published, and the chat host is synced, only while the screen is visible, so showEvent starts
 * both again.
 */
#include "kestrova/screens/records/record_detail_screen.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/records/record_bundle.h"
#include "kestrova/screens/records/record_sharing.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"
#include "kestrova/screens/records/widgets/diarized_transcript_card.h"
#include "kestrova/services/chat/record_chat_adapter.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/markdown_text_view.h"
#include "kestrova/widgets/mermaid_mindmap.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Code points for the icon font, drawn through pageIcon and iconFontIcon. The transcript glyph
// also marks the Details tab of the narrow layout.
constexpr char16_t kRecordShareGlyph = 0xE80D;
constexpr char16_t kRecordDownloadGlyph = 0xE2C4;
constexpr char16_t kRecordSummaryGlyph = 0xE8D2;
constexpr char16_t kRecordMindmapGlyph = 0xE97A;
constexpr char16_t kRecordTranscriptGlyph = 0xE873;
constexpr char16_t kRecordErrorGlyph = 0xE000;

// Appends the title label to headers, which is where sectionTitles later finds it. The label
// belongs to the page, so buildPage has to clear that list whenever it deletes the page.
QWidget* sectionHeader(char16_t glyph, const QString& title, QList<QLabel*>& headers, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(pageIcon(glyph, scheme.primary, 20, row));
  QLabel* text = pageText(title, 16, 600, scheme.onSurface, row);
  text->setObjectName(QStringLiteral("recordSectionTitle"));
  headers << text;
  layout->addWidget(text, 1);
  return row;
}

// The app bar's control while the bundle is prepared: a disabled button showing a progress ring.
QToolButton* busyActionButton(const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("pageAction"));
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setEnabled(false);
  button->setFixedSize(32, 32);
  auto* ring = new brenk::ProgressRing(16, 2, brenk::currentTheme().colorScheme.onPrimary, button);
  // The button has no layout, so the ring is placed by hand: (32 - 16) / 2 = 8 px on each side
  // centres it.
  ring->setGeometry(8, 8, 16, 16);
  return button;
}

}  // namespace

// Without a record the constructor stops after the notice and leaves adapter_, audioBlock_ and the
// subscriptions unset. Methods that can still be reached in that state test record_, or a pointer
// that is set with the page, before using any of them.
RecordDetailScreen::RecordDetailScreen(brenk::ProviderContainer& container, QString route, std::optional<RecordItem> record,
                                       QWidget* parent)
    : QWidget(parent),
      container_(&container),
      route_(std::move(route)),
      record_(std::move(record)),
      chatHost_(container, brenk::ChatPanelMode::primary, /*shellHosted=*/true) {
  setObjectName(QStringLiteral("recordDetailScreen"));
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);
  if (!record_) {
    auto* missing = pageText(QStringLiteral("Recording not found"), 16, 500, brenk::currentTheme().colorScheme.onSurfaceVariant, this);
    missing->setObjectName(QStringLiteral("notFoundMessage"));
    missing->setAlignment(Qt::AlignCenter);
    outer_->addWidget(missing);
    return;
  }
  // The chat host and the panel in the Chat tab are both given this one adapter, and it is not
  // remade on a rebuild.
  adapter_ = std::make_shared<RecordChatAdapter>(*record_);
  audioBlock_ = new QWidget(this);
  audioBlock_->setObjectName(QStringLiteral("recordAudioBlock"));
  audioColumn_ = new QVBoxLayout(audioBlock_);
  audioColumn_->setContentsMargins(0, 0, 0, 0);
  audioSubscription_ = container.listen(recordAudioUrlProvider(record_->s3Key), this,
                                        [this](const brenk::AsyncValue<QString>&) { showAudio(); });
  // A share changes the record's people: the fresh list's copy of this record replaces ours.
  recordsSubscription_ = container.listen(recordsListProvider, this, [this](const brenk::AsyncValue<QList<RecordItem>>& value) {
    // Only assessmentFile is taken over. Title, summary and transcript stay as they were handed
    // in, so the page needs no rebuild. A list state without a value leaves the copy alone, and a
    // match needs both the file id and the audio key.
    if (!value.hasValue() || !record_) return;
    for (const RecordItem& fresh : value.value()) {
      if (fresh.fileId == record_->fileId && fresh.s3Key == record_->s3Key) record_->assessmentFile = fresh.assessmentFile;
    }
  });
  routeSubscription_ = container.listen(activeRouteLocationProvider, this, [this](const QString&) { publishActions(); });
  // Until the screen sits inside a window, window() is the widget itself, so this is a first
  // guess. resizeEvent measures again and rebuilds if the guess was wrong.
  narrow_ = isMobileWidth(window()->width());
  buildPage();
  showAudio();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    // Colours are read while the widgets are made, so a new theme needs new widgets. showAudio
    // then remakes a loading or error card in the new colours, while an existing player stays as
    // it is.
    buildPage();
    showAudio();
  });
}

// Once destruction has begun, a hide event no longer reaches this class's hideEvent, so the chat
// has to be released here as well.
RecordDetailScreen::~RecordDetailScreen() { chatHost_.deactivate(); }

// Titles come in the order buildDetails made the sections. A wide page that shows summary and mind
// map as tabs lists neither of them here, because tabs do not go through sectionHeader.
QStringList RecordDetailScreen::sectionTitles() const {
  QStringList titles;
  for (QLabel* label : sectionHeaders_) {
    if (label) titles << label->text();
  }
  return titles;
}

// Null in the wide layout, which has no bottom pages.
QWidget* RecordDetailScreen::currentBottomPage() const { return bottomPages_ ? bottomPages_->currentWidget() : nullptr; }

// Goes through the tab bar's own signal, so selecting "Chat" here also creates the chat panel,
// just as a click does. An unknown label, or the wide layout, changes nothing.
void RecordDetailScreen::selectBottomTab(const QString& label) {
  if (!bottomTabs_) return;
  for (int i = 0; i < bottomTabs_->count(); ++i) {
    if (bottomTabs_->tabText(i) == label) bottomTabs_->setCurrentIndex(i);
  }
}

// Fills the audio block from the provider's present state: the player, an error card or a loading
// card. Once player_ exists it stays, so a later reload or failure of the address cannot interrupt
// playback.
void RecordDetailScreen::showAudio() {
  if (!record_ || !audioColumn_) return;
  const brenk::AsyncValue<QString> address = container_->read(recordAudioUrlProvider(record_->s3Key));
  // An address that arrives together with an error is not played; the error card further down is
  // shown instead.
  if (address.hasValue() && !address.hasError()) {
    if (player_) return;
    // takeAt hands the item over without freeing anything, so the widget and its layout item are
    // deleted one after the other.
    while (QLayoutItem* item = audioColumn_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    // The bar keeps its address for its life, so it is made once.
    player_ = new AudioPlayerBar(address.value(), audioBlock_);
    audioColumn_->addWidget(player_);
    return;
  }
  if (player_) return;
  while (QLayoutItem* item = audioColumn_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (address.hasError()) {
    auto* card = new AudioErrorCard(audioBlock_);
    card->setText(QStringLiteral("Failed to load audio: ") + address.errorText());
    audioColumn_->addWidget(card);
  } else {
    audioColumn_->addWidget(makeAudioLoadingCard(audioBlock_));
  }
}

// Returns the column without a parent; the scroll area in buildPage takes ownership. The wide form
// with both summary and mind map puts them in two tabs, and with just one of them it gives that
// one a section. The narrow form leaves the mind map out, because buildPage gives it a bottom tab.
QWidget* RecordDetailScreen::buildDetails(bool wide) {
  const RecordItem& record = *record_;
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* details = new QWidget();
  details->setObjectName(QStringLiteral("recordDetails"));
  auto* column = new QVBoxLayout(details);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QLabel* title = pageText(record.displayTitle(), 24, 600, scheme.onSurface, details);
  title->setObjectName(QStringLiteral("recordTitle"));
  title->setWordWrap(true);
  column->addWidget(title);
  QLabel* date = pageText(record.displayDate(), 14, 400, scheme.onSurfaceVariant, details);
  date->setObjectName(QStringLiteral("recordDate"));
  column->addWidget(date);
  // This moves the block under the new column, so from here on it would be deleted with the page
  // if buildPage did not take it out first.
  column->addWidget(audioBlock_);

  if (wide && record.hasSummary() && record.hasMindmap()) {
    overviewTabs_ = new QTabBar(details);
    overviewTabs_->setObjectName(QStringLiteral("recordOverviewTabs"));
    overviewTabs_->setExpanding(false);
    overviewTabs_->setUsesScrollButtons(true);
    overviewTabs_->setDrawBase(false);
    overviewTabs_->addTab(QStringLiteral("Summary"));
    overviewTabs_->addTab(QStringLiteral("Mindmap"));
    column->addWidget(overviewTabs_, 0, Qt::AlignLeft);
    auto* stack = new QStackedWidget();
    stack->addWidget(new MarkdownTextView(*record.summary));
    stack->addWidget(new MermaidMindmap(*record.mindmap));
    auto* card = new PaddedContentCard(stack, std::nullopt, details);
    card->setObjectName(QStringLiteral("recordOverviewCard"));
    column->addWidget(card);
    // Restores the tab chosen before the rebuild. The signal is connected after this: adding the
    // first tab already makes index 0 current, and a handler connected earlier would have
    // overwritten overviewIndex_ with 0.
    overviewTabs_->setCurrentIndex(overviewIndex_);
    stack->setCurrentIndex(overviewIndex_);
    connect(overviewTabs_, &QTabBar::currentChanged, this, [this, stack](int index) {
      overviewIndex_ = index;
      stack->setCurrentIndex(index);
    });
  } else {
    if (record.hasSummary()) {
      column->addWidget(sectionHeader(kRecordSummaryGlyph, QStringLiteral("Summary"), sectionHeaders_, details));
      auto* card = new PaddedContentCard(new MarkdownTextView(*record.summary), std::nullopt, details);
      card->setObjectName(QStringLiteral("recordSummaryCard"));
      column->addWidget(card);
    }
    if (wide && record.hasMindmap()) {
      column->addWidget(sectionHeader(kRecordMindmapGlyph, QStringLiteral("Mindmap"), sectionHeaders_, details));
      auto* card = new PaddedContentCard(new MermaidMindmap(*record.mindmap), std::nullopt, details);
      card->setObjectName(QStringLiteral("recordMindmapCard"));
      column->addWidget(card);
    }
  }

  // A transcript wins over a failed status. Failed with a transcript shows the transcript, failed
  // without one shows the error card, and a record that is neither failed nor transcribed gets no
  // section at all.
  if (record.status == RecordStatus::failed || record.hasTranscript()) {
    column->addWidget(sectionHeader(kRecordTranscriptGlyph, QStringLiteral("Transcript"), sectionHeaders_, details));
    if (record.hasTranscript()) {
      transcript_ = new DiarizedTranscriptCard(*record.transcriptJson, details);
      column->addWidget(transcript_);
    } else {
      auto* card = new brenk::AppCard(details);
      card->setObjectName(QStringLiteral("recordProcessingFailed"));
      card->setFillColor(scheme.errorContainer);
      card->setPadding(QMargins(16, 16, 16, 16));
      auto* row = new QHBoxLayout();
      row->setSpacing(12);
      row->addWidget(pageIcon(kRecordErrorGlyph, scheme.onErrorContainer, 22, card), 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout();
      texts->addWidget(pageText(QStringLiteral("Processing failed"), 14, 600, scheme.onErrorContainer, card));
      // The server's reason is optional; without it the card keeps just its heading.
      if (record.errorMessage && !record.errorMessage->isEmpty()) {
        QLabel* message = pageText(*record.errorMessage, 13, 400, scheme.onErrorContainer, card);
        message->setObjectName(QStringLiteral("recordFailureMessage"));
        message->setWordWrap(true);
        texts->addWidget(message);
      }
      row->addLayout(texts, 1);
      card->contentLayout()->addLayout(row);
      failure_ = card;
      column->addWidget(card);
    }
  }
  column->addStretch(1);
  return details;
}

// Replaces the whole page for the current theme and narrow_. The audio block must be moved back to
// the screen before page_ is deleted, since it is a child of the old details column and would be
// destroyed with it. A rebuilt narrow page starts on the Details tab again.
void RecordDetailScreen::buildPage() {
  if (!record_) return;
  // The audio block lives across rebuilds (its player keeps playing).
  audioBlock_->setParent(this);
  audioBlock_->hide();
  if (page_) {
    delete page_;
    page_ = nullptr;
  }
  // These pointed into the page just deleted. Null is also how selectBottomTab, currentBottomPage
  // and openChatTab tell that a part is not there, so each pointer has to be reset before the new
  // layout sets the ones it uses.
  chatPanel_ = nullptr;
  overviewTabs_ = nullptr;
  bottomTabs_ = nullptr;
  bottomPages_ = nullptr;
  transcript_ = nullptr;
  failure_ = nullptr;
  sectionHeaders_.clear();

  const auto scrolled = [](QWidget* content) {
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    // The content is fitted to the viewport's width, so long text wraps and the page scrolls
    // vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns auto-fill on for the widget it receives and would
    // otherwise paint over the card behind it.
    content->setAutoFillBackground(false);
    return scroll;
  };
  if (!narrow_) {
    page_ = new ContentLayout(scrolled(buildDetails(true)), std::nullopt, this);
  } else {
    page_ = new QWidget(this);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bottomPages_ = new QStackedWidget(page_);
    // Pages and tabs must be added in the same order, because the tab index is used directly as
    // the page index. With a mind map that is Details 0, Mindmap 1, Chat 2; without one Chat moves
    // to 1.
    bottomPages_->addWidget(new ContentLayout(scrolled(buildDetails(false))));
    bottomTabs_ = new QTabBar(page_);
    bottomTabs_->setObjectName(QStringLiteral("recordBottomTabs"));
    bottomTabs_->setExpanding(true);
    bottomTabs_->addTab(QStringLiteral("Details"));
    const auto& scheme = brenk::currentTheme().colorScheme;
    bottomTabs_->setTabIcon(0, brenk::iconFontIcon(kRecordTranscriptGlyph, scheme.onSurface, 18));
    if (record_->hasMindmap()) {
      auto* map = new MermaidMindmap(*record_->mindmap);
      auto* card = new brenk::AppCard();
      card->setObjectName(QStringLiteral("recordMindmapTab"));
      card->setPadding(QMargins(0, 0, 0, 0));
      card->contentLayout()->addWidget(map);
      bottomPages_->addWidget(new ContentLayout(card));
      const int at = bottomTabs_->addTab(QStringLiteral("Mindmap"));
      bottomTabs_->setTabIcon(at, brenk::iconFontIcon(kRecordMindmapGlyph, scheme.onSurface, 18));
    }
    auto* chatSlot = new QWidget();
    chatSlot->setObjectName(QStringLiteral("recordChatSlot"));
    new QVBoxLayout(chatSlot);
    chatSlot->layout()->setContentsMargins(0, 0, 0, 0);
    // The slot stays empty until openChatTab fills it, and it must remain the last page, since
    // that is where openChatTab looks.
    bottomPages_->addWidget(chatSlot);
    const int chat = bottomTabs_->addTab(QStringLiteral("Chat"));
    bottomTabs_->setTabIcon(chat, brenk::iconFontIcon(0xE0B7, scheme.onSurface, 18));
    // Chat is recognised by its text because its index depends on whether there is a mind map.
    connect(bottomTabs_, &QTabBar::currentChanged, this, [this](int index) {
      bottomPages_->setCurrentIndex(index);
      if (bottomTabs_->tabText(index) == QLatin1String("Chat")) openChatTab();
    });
    column->addWidget(bottomPages_, 1);
    column->addWidget(bottomTabs_);
  }
  // The hide() before the rebuild was explicit and stays with the block under its new parent, so
  // it would remain invisible without this.
  audioBlock_->show();
  outer_->addWidget(page_);
  built_ = true;
  // Both depend on narrow_: the app bar switches between two buttons and one menu, and the chat
  // host is told which layout is up.
  publishActions();
  scheduleChatSync();
}

// Creates the panel on the first visit to the tab; later visits find chatPanel_ set and return.
// The panel is a child of the slot, so a rebuild deletes it and the next visit makes a new one.
void RecordDetailScreen::openChatTab() {
  if (chatPanel_ || !bottomPages_) return;
  QWidget* slot = bottomPages_->widget(bottomPages_->count() - 1);
  brenk::FloatingChatPanel::Options options;
  options.sessionKey = adapter_->sessionKey();
  options.adapter = adapter_;
  options.availableSize = bottomPages_->size();
  options.mode = brenk::ChatPanelMode::primary;
  options.embedded = true;
  chatPanel_ = new brenk::FloatingChatPanel(*container_, options, slot);
  chatPanel_->setObjectName(QStringLiteral("recordChatPanel"));
  slot->layout()->addWidget(chatPanel_);
}

// Hands the app bar a fresh set of actions for the present width and download state. The actions
// are snapshots, so this has to be called again whenever narrow_ or downloading_ changes.
void RecordDetailScreen::publishActions() {
  if (!record_) return;
  QPointer<RecordDetailScreen> self(this);
  // The callbacks are held outside this screen and may be called after it is gone, so they capture
  // a guarded pointer instead of this.
  const auto share = [self] {
    if (self) self->share();
  };
  const auto download = [self] {
    if (self && !self->downloading_) brenk::spawn(self->downloadBundle());
  };
  QList<PageAction> actions;
  if (!narrow_) {
    PageAction shareAction{kRecordShareGlyph, QStringLiteral("Share"), share};
    shareAction.owner = this;
    PageAction downloadAction{kRecordDownloadGlyph, QStringLiteral("Download bundle"), download};
    downloadAction.owner = this;
    if (downloading_) {
      downloadAction.tooltip = QStringLiteral("Preparing download...");
      // While the bundle is prepared, this view replaces the plain button with the disabled one.
      downloadAction.makeView = [](QObject* parent) -> QObject* {
        return busyActionButton(QStringLiteral("Preparing download..."), qobject_cast<QWidget*>(parent));
      };
    }
    actions = {shareAction, downloadAction};
  } else {
    PageAction menu;
    menu.tooltip = QStringLiteral("More actions");
    menu.owner = this;
    // Copied now, because makeView runs later and should show the state these actions were
    // published for.
    const bool busy = downloading_;
    menu.makeView = [share, download, busy](QObject* parent) -> QObject* {
      if (busy) return busyActionButton(QStringLiteral("More actions"), qobject_cast<QWidget*>(parent));
      auto* button = new QToolButton(qobject_cast<QWidget*>(parent));
      button->setObjectName(QStringLiteral("recordActionsMenu"));
      button->setToolTip(QStringLiteral("More actions"));
      button->setAutoRaise(true);
      button->setPopupMode(QToolButton::InstantPopup);
      button->setIcon(brenk::iconFontIcon(PageGlyph::moreVert, brenk::currentTheme().colorScheme.onPrimary, 22));
      button->setFixedSize(32, 32);
      auto* entries = new QMenu(button);
      entries->addAction(brenk::iconFontIcon(kRecordShareGlyph, brenk::currentTheme().colorScheme.onSurface, 18),
                         QStringLiteral("Share"), share);
      entries->addAction(brenk::iconFontIcon(kRecordDownloadGlyph, brenk::currentTheme().colorScheme.onSurface, 18),
                         QStringLiteral("Download"), download);
      button->setMenu(entries);
      return button;
    };
    // The button opens its own menu, so pressing the action itself has nothing to do.
    menu.onPressed = [] {};
    actions = {menu};
  }
  // A hidden screen must not replace the actions of the page on top. In the constructor this is
  // still false; showEvent then does the first publishing.
  if (isVisible()) publishPageActions(*container_, this, route_, actions);
}

void RecordDetailScreen::share() {
  if (!record_) return;
  brenk::spawn(showRecordShareDialog(this, *container_, *record_));
}

// Runs across two awaits during which the screen may be deleted, so between them it works with
// locals alone and looks at self before touching a member again.
QCoro::Task<> RecordDetailScreen::downloadBundle() {
  if (!record_ || downloading_) co_return;
  QPointer<RecordDetailScreen> self(this);
  const RecordItem record = *record_;
  // Set before the first await, so a second call while this one is pending returns at once.
  // Publishing right after puts the progress ring in the app bar.
  downloading_ = true;
  publishActions();
  std::exception_ptr failure;
  bool written = false;
  try {
    const RecordBundle bundle = co_await buildRecordBundle(record);
    written = co_await brenk::triggerBrowserDownload(bundle.bytes, bundle.fileName);
  } catch (...) {
    // Kept rather than handled here, so that success and failure share the path below that clears
    // downloading_ and restores the buttons.
    failure = std::current_exception();
  }
  // Logged before the check on self, so a failure is recorded even when the screen has been closed
  // meanwhile.
  if (failure) brenk::logError(QStringLiteral("Recording bundle download failed: ") + brenk::errorText(failure));
  if (!self) co_return;
  downloading_ = false;
  publishActions();
  if (failure) {
    showErrorToast(this, QStringLiteral("Download failed: ") + brenk::errorText(failure));
  } else if (written) {
    // Only a file written is a download; a closed save dialog says nothing.
    showSuccessToast(this, QStringLiteral("Bundle downloaded"));
  }
}

void RecordDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  publishActions();
  scheduleChatSync();
}

void RecordDetailScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A spontaneous hide comes from the window system, such as minimising the window. The record is
  // still the current page then, so the chat stays bound to it.
  if (event->spontaneous()) return;
  // Covered by another page or left: the assistant is no longer this record's.
  chatHost_.deactivate();
}

void RecordDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!record_) return;
  // The whole window decides, not the width left to this widget, so something docked beside the
  // page does not flip the layout.
  const bool narrow = isMobileWidth(window()->width());
  if (narrow != narrow_) {
    narrow_ = narrow;
    buildPage();
  }
  scheduleChatSync();
}

// Gathers the calls of one event-loop turn into a single sync. A resize that crosses the mobile
// width asks twice, once through buildPage and once from resizeEvent, and still leads to one run
// after the layout has settled.
void RecordDetailScreen::scheduleChatSync() {
  if (chatSyncScheduled_ || !record_) return;
  chatSyncScheduled_ = true;
  QPointer<RecordDetailScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // Cleared before the sync, so a request made during it is scheduled and not dropped.
    self->chatSyncScheduled_ = false;
    self->syncChat();
  });
}

void RecordDetailScreen::syncChat() {
  if (!record_) return;
  // The screen may have been hidden between scheduling and now; binding the chat then would undo
  // what hideEvent did.
  if (!isVisible()) {
    chatHost_.deactivate();
    return;
  }
  chatHost_.sync(adapter_, narrow_);
}

}  // namespace kestrova
