/*
 * Shows one agent chat as an embedded, docked, floating or minimised panel. Two streams drive it:
 * changes of the shared placement state go to applyPresentation, which sets geometry and
 * visibility, and changes of the session go through scheduleRefresh to refresh, which updates
 * mirror_ and then the header, conversation and input bar. Drags on the header, grips, strip and
 * icon write to the placement controller, whose listener moves the widget. Session operations are
 * coroutines, and those that touch the panel after an await check a QPointer first. A watchdog
 * asks the backend whether a long silent run is still busy.
 */
#include "brenk_common/widgets/chat/floating_chat_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/services/chat/chat_status_texts.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/chat/chat_conversation_view.h"
#include "brenk_common/widgets/chat/chat_input_bar.h"
#include "brenk_common/widgets/daily_wisp_avatar.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

constexpr int kPanelHeaderHeight = 40;
constexpr int kDockStripWidth = 6;
constexpr char16_t kPanelDragGlyph = 0xE945;      // drag_indicator
constexpr char16_t kPanelDockGlyph = 0xE949;      // vertical_split
constexpr char16_t kPanelUndockGlyph = 0xE069;    // web_asset
constexpr char16_t kPanelMinimizeGlyph = 0xE931;  // minimize
constexpr char16_t kPanelClearGlyph = 0xE0B9;     // comments_disabled
constexpr char16_t kPanelAutoGlyph = 0xE3E7;      // flash_on
constexpr char16_t kPanelChatGlyph = 0xE0B7;      // chat

// With no default branch, a compiler that checks enum switches can report a newly added role; the
// return after the switch covers a value outside the enumerators.
QColor panelDotColor(const ThemeData& theme, ChatDotColor role) {
  const AppSemanticColors semantic = semanticColors(theme);
  switch (role) {
    case ChatDotColor::ready: return semantic.success;
    case ChatDotColor::busy: return semantic.warning;
    case ChatDotColor::idle: return semantic.info;
    case ChatDotColor::closed: return theme.colorScheme.onSurfaceVariant;
    case ChatDotColor::disconnected: return theme.colorScheme.error;
  }
  return theme.colorScheme.onSurfaceVariant;
}

// The theme colour is baked into the icon here, so a button does not follow a later theme change
// by itself; ChatPanelHeader::changeEvent rebuilds the header for that reason.
QToolButton* panelIconButton(QWidget* parent, char16_t glyph, const QString& tip, const QString& name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setFixedSize(28, 28);
  button->setIconSize(QSize(18, 18));
  button->setIcon(iconFontIcon(glyph, themeFor(parent).colorScheme.onSurfaceVariant, 18));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Opposite corners and opposite edges share a cursor because they resize along the same line.
Qt::CursorShape cursorForHandle(ChatPanelResizeHandle handle) {
  switch (handle) {
    case ChatPanelResizeHandle::topLeft:
    case ChatPanelResizeHandle::bottomRight: return Qt::SizeFDiagCursor;
    case ChatPanelResizeHandle::topRight:
    case ChatPanelResizeHandle::bottomLeft: return Qt::SizeBDiagCursor;
    case ChatPanelResizeHandle::top:
    case ChatPanelResizeHandle::bottom: return Qt::SizeVerCursor;
    case ChatPanelResizeHandle::left:
    case ChatPanelResizeHandle::right: return Qt::SizeHorCursor;
    case ChatPanelResizeHandle::none: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// One dot of the session row.
class ChatSessionDotView : public QWidget {
 public:
  // An empty onTap makes a passive dot: it keeps the normal cursor and ignores releases.
  ChatSessionDotView(QColor color, bool ringed, QString tooltip, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), color_(std::move(color)), ringed_(ringed), onTap_(std::move(onTap)) {
    setFixedSize(14, 14);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (ringed_) {
      p.setPen(QPen(themeFor(this).colorScheme.primary, 2));
      p.setBrush(Qt::NoBrush);
      // The 2 px pen is centred on a circle of radius 6, so the ring covers radii 5 to 7: it fills
      // the 14 px widget to its edge and meets the dot of radius 5 without overlapping it.
      p.drawEllipse(QRectF(1, 1, 12, 12));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(2, 2, 10, 10));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release counts as a tap if it lands inside the dot, so dragging off before letting go
    // cancels it.
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  QColor color_;
  bool ringed_;
  std::function<void()> onTap_;
};

// A grip of the floating card's border.
class ChatPanelResizeGrip : public QWidget {
 public:
  ChatPanelResizeGrip(FloatingChatPanel* panel, ChatPanelResizeHandle handle)
      : QWidget(panel), panel_(panel), handle_(handle) {
    setCursor(cursorForHandle(handle));
    setAttribute(Qt::WA_NoSystemBackground);
  }
  ChatPanelResizeHandle handle() const { return handle_; }
  // The panel fills in these callbacks. Positions are global because the grip travels with the
  // border during a resize, which would shift local coordinates under a resting pointer.
  std::function<void(ChatPanelResizeHandle, QPointF)> onStart;
  std::function<void(QPointF)> onMove;
  std::function<void()> onEnd;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    const QPointF inCard = mapTo(panel_, event->position().toPoint());
    // The handle that takes part in the resize is the one handleAt finds under the pressed point
    // in panel coordinates. handle_ merely gives the grip its cursor and its place along the
    // border.
    const ChatPanelResizeHandle under = FloatingChatPanelResize::handleAt(inCard, QSizeF(panel_->size()));
    if (event->button() != Qt::LeftButton || under == ChatPanelResizeHandle::none) {
      // Ignoring the event passes the press on to the parent widget. As onStart is not called,
      // activeHandle_ stays none and the moves that follow have no effect.
      event->ignore();
      return;
    }
    if (onStart) onStart(under, event->globalPosition());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (onMove) onMove(event->globalPosition());
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (onEnd) onEnd();
  }

 private:
  FloatingChatPanel* panel_;
  ChatPanelResizeHandle handle_;
};

// The left strip of the docked panel that changes its width.
class ChatDockedResizeStrip : public QWidget {
 public:
  explicit ChatDockedResizeStrip(FloatingChatPanel* panel) : QWidget(panel), panel_(panel) {
    setObjectName(QStringLiteral("chatDockedResizeStrip"));
    setFixedWidth(kDockStripWidth);
    setCursor(Qt::SizeHorCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor c = themeFor(this).colorScheme.primary;
    c.setAlphaF(0.3f);
    p.fillRect(QRectF(width() - 1, 0, 1, height()), c);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5, height() / 2.0 - 16, 3, 32), 1.5, 1.5);
  }
  // Uses the global x, since the panel's left edge, and this strip with it, moves while the width
  // changes.
  void mousePressEvent(QMouseEvent* event) override { last_ = event->globalPosition().x(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const double x = event->globalPosition().x();
    // Dragging to the left widens the panel.
    panel_->placement().updateDockedWidth(last_ - x, panel_->options().availableSize.width());
    // Each move hands over just the step since the previous one, so last_ has to advance: going
    // from 500 to 490 to 485 passes 10 and then 5. Without this line the second move would pass 15
    // and count the first step twice.
    last_ = x;
  }

 private:
  FloatingChatPanel* panel_;
  double last_ = 0;
};

// The minimised panel: a rounded square with the chat mark; a tap expands it, a drag moves it.
class ChatMinimizedIcon : public QWidget {
 public:
  explicit ChatMinimizedIcon(FloatingChatPanel* panel) : QWidget(panel), panel_(panel) {
    setObjectName(QStringLiteral("chatMinimizedIcon"));
    setToolTip(QStringLiteral("Wisp"));
    setFixedSize(56, 56);
    setCursor(Qt::OpenHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ColorScheme& c = themeFor(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 24, 24);
    p.setBrush(c.primary);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 0, -1, -2), 24, 24);
    p.drawPixmap(16, 15, iconFontIcon(kPanelChatGlyph, c.onPrimary, 24).pixmap(24, 24));
  }
  void mousePressEvent(QMouseEvent* event) override {
    pressGlobal_ = event->globalPosition();
    moved_ = false;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Below the platform's drag distance the press is still a tap. With a distance of 10, a
    // movement of (6, 3) sums to 9 and is ignored, while (6, 4) starts the drag.
    if (!moved_ && (event->globalPosition() - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) return;
    if (!moved_) {
      moved_ = true;
      // While isDragging_ is set, applyPresentation does not re-anchor the panel, which would
      // reset minimizedIconPosition_ in the middle of the drag.
      panel_->isDragging_ = true;
      // The drag is measured from the press, not from the point where the threshold was crossed,
      // so the icon keeps its offset to the pointer.
      panel_->dragStartGlobal_ = pressGlobal_;
      panel_->dragStartPosition_ = panel_->pos();
      setCursor(Qt::ClosedHandCursor);
    }
    // With the panel at (800, 600), a press at (1000, 700) and the pointer now at (980, 690), the
    // icon goes to (780, 590).
    const QPointF p = panel_->dragStartPosition_ + (event->globalPosition() - panel_->dragStartGlobal_);
    // Has to be set before the two calls below: the minimised branch of applyPresentation places
    // the icon from this value, and updatePosition may already reach that branch through the
    // placement listener.
    panel_->minimizedIconPosition_ = p;
    panel_->placement().updatePosition(p, panel_->areaSize());
    panel_->applyPresentation();
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    setCursor(Qt::OpenHandCursor);
    // A release that ends a drag returns here, so that dropping the icon does not also expand the
    // panel.
    if (moved_) {
      panel_->isDragging_ = false;
      moved_ = false;
      return;
    }
    if (panel_->isDragging_) return;
    // Remembers where the icon was tapped, so that the next minimise puts it there again.
    // applyPresentation drops the value when the area changes.
    if (!panel_->minimizedIconPosition_) panel_->minimizedIconPosition_ = QPointF(panel_->pos());
    panel_->placement().expandFromMinimized(panel_->areaSize());
  }

 private:
  FloatingChatPanel* panel_;
  QPointF pressGlobal_;
  bool moved_ = false;
};

// ---- FloatingChatPanel

FloatingChatPanel::FloatingChatPanel(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), container_(container), options_(std::move(options)) {
  setObjectName(QStringLiteral("floatingChatPanel"));
  setAttribute(Qt::WA_StyledBackground, false);
  // The card holds the dock strip beside a column of header, conversation and input bar. The
  // minimised icon and the grips are children of the panel itself, so hiding the card leaves the
  // icon usable.
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("chatPanelCard"));
  auto* cardRow = new QHBoxLayout(card_);
  // The 1 px margin keeps the children off the border line that paintEvent draws on the panel
  // underneath.
  cardRow->setContentsMargins(1, 1, 1, 1);
  cardRow->setSpacing(0);
  dockStrip_ = new ChatDockedResizeStrip(this);
  // The constructor takes the panel as parent and as back pointer. Moving the strip into the card
  // makes it disappear with the card when the panel is minimised.
  dockStrip_->setParent(card_);
  cardRow->addWidget(dockStrip_);
  auto* column = new QWidget(card_);
  cardLayout_ = new QVBoxLayout(column);
  cardLayout_->setContentsMargins(0, 0, 0, 0);
  cardLayout_->setSpacing(0);
  header_ = new ChatPanelHeader(this);
  header_->setParent(column);
  conversation_ = new ChatConversationView(this, column);
  inputBar_ = new ChatInputBar(this, column);
  cardLayout_->addWidget(header_);
  cardLayout_->addWidget(conversation_, 1);
  cardLayout_->addWidget(inputBar_);
  cardRow->addWidget(column, 1);
  outer->addWidget(card_);

  minimizedIcon_ = new ChatMinimizedIcon(this);
  minimizedIcon_->hide();

  // The sides and the bottom get grips; the top belongs to the header, whose drags move the panel.
  for (ChatPanelResizeHandle handle : {ChatPanelResizeHandle::left, ChatPanelResizeHandle::right,
                                       ChatPanelResizeHandle::bottom, ChatPanelResizeHandle::bottomLeft,
                                       ChatPanelResizeHandle::bottomRight}) {
    auto* grip = new ChatPanelResizeGrip(this, handle);
    grips_.append(grip);
    grip->setObjectName(QStringLiteral("chatResizeGrip"));
    grip->onStart = [this](ChatPanelResizeHandle under, QPointF global) {
      // Records the handle and the starting geometry. The move callback works from this snapshot,
      // so it must be complete before the first move arrives.
      activeHandle_ = under;
      dragStartGlobal_ = global;
      resizeStartSize_ = placement().state().size;
      resizeStartPosition_ = placement().state().position;
    };
    grip->onMove = [this](QPointF global) {
      if (activeHandle_ == ChatPanelResizeHandle::none) return;
      // Measured from the press, so steps do not add up: from (1000, 500) to (1030, 520) the delta
      // is (30, 20) however many moves lie between, and going back to the start gives zero.
      const QPointF delta = global - dragStartGlobal_;
      placement().updateSize(FloatingChatPanelResize::newSize(activeHandle_, resizeStartSize_, delta),
                             FloatingChatPanelResize::newPosition(activeHandle_, resizeStartPosition_, delta),
                             areaSize());
    };
    grip->onEnd = [this] { activeHandle_ = ChatPanelResizeHandle::none; };
  }

  if (options_.adapter) container_.read(chatAdapterRegistryProvider)->registerAdapter(options_.sessionKey, options_.adapter);
  subscribe();
  applyPresentation();
  if (!options_.sessionKey.isEmpty()) {
    // Runs once the constructor has returned and the event loop turns. With this as the timer's
    // context, the call is dropped if the panel is destroyed before then.
    QTimer::singleShot(0, this, [this] {
      const GoAgentSessionState state = sessionState();
      // A session that is already connected needs no new attempt; its connection fields are copied
      // so that the refresh shows it as connected at once.
      if (state.isConnected) {
        mirror_.isConnected = state.isConnected;
        mirror_.workerConnected = state.workerConnected;
        mirror_.phase = state.phase;
        scheduleRefresh();
      } else {
        spawn(connectToGoAgent());
      }
    });
  }
}

FloatingChatPanel::~FloatingChatPanel() {
  // Destroying the ticker first keeps a timeout from firing into a panel that is being torn down.
  processingTimer_.reset();
  if (peerConnection_) disconnect(peerConnection_);
  container_.read(chatAdapterRegistryProvider)->unregisterAdapter(options_.sessionKey);
}

void FloatingChatPanel::setOptions(Options options) {
  // The three comparisons have to precede the move below, which overwrites the old options they
  // compare against.
  const bool keyChanged = options.sessionKey != options_.sessionKey;
  const bool adapterChanged = options.adapter != options_.adapter;
  const bool hiddenChanged = options.hidden != options_.hidden;
  options_ = std::move(options);
  if ((adapterChanged || keyChanged) && options_.adapter) {
    container_.read(chatAdapterRegistryProvider)->registerAdapter(options_.sessionKey, options_.adapter);
  }
  // These are the options subscribe reads: the key selects the session, the adapter supplies the
  // peers, and hidden turns listening off.
  if (keyChanged || hiddenChanged || adapterChanged) subscribe();
  // A hidden panel follows no session: shown again, it mirrors the session as it is now.
  if (keyChanged || (hiddenChanged && !options_.hidden)) sessionChanged_ = true;
  if (keyChanged && !options_.sessionKey.isEmpty()) {
    logInfo(QStringLiteral("Session key changed, reconnecting to Go agent..."));
    // Forgets the last attempt, as otherwise connectToGoAgent could throttle the first connection
    // of the new session because of one made for the old session.
    lastConnectAttempt_.reset();
    QTimer::singleShot(0, this, [this] { spawn(connectToGoAgent()); });
  }
  // The avatar comes from the adapter and the buttons depend on the window width, so new options
  // call for a new header. applyPresentation alone rebuilds it just when the presentation changes.
  header_->rebuild();
  applyPresentation();
  scheduleRefresh();
}

void FloatingChatPanel::subscribe() {
  // Everything old is released before anything new is made, so repeated calls do not stack
  // listeners, and a hidden panel ends up with none.
  sessionSubscription_.release();
  placementSubscription_.release();
  if (peerConnection_) disconnect(peerConnection_);
  peerSource_.reset();
  if (options_.hidden) return;
  placementSubscription_ = container_.listen(floatingChatPanelControllerProvider, this,
                                             [this](const auto&) { applyPresentation(); });
  if (!options_.sessionKey.isEmpty()) {
    sessionSubscription_ = container_.listen(goAgentSessionControllerProvider(options_.sessionKey), this,
                                             [this](const auto&) {
                                               // Marks the change as the session's own, which is
                                               // what allows refresh to overwrite the mirror. The
                                               // work itself is deferred, so a burst of
                                               // notifications ends in one refresh.
                                               sessionChanged_ = true;
                                               scheduleRefresh();
                                             });
  }
  if (options_.adapter) {
    peerSource_ = options_.adapter->peerSessions(container_);
    // A peer change schedules a refresh without setting sessionChanged_, so it redraws the dots
    // but leaves the mirror alone.
    if (peerSource_) peerConnection_ = peerSource_->onChanged(this, [this] { scheduleRefresh(); });
  }
}

// Returns null when there is no session key; callers must check for it, and the operations below
// then do nothing.
GoAgentSessionController* FloatingChatPanel::sessionController() const {
  if (options_.sessionKey.isEmpty()) return nullptr;
  return &container_.notifier(goAgentSessionControllerProvider(options_.sessionKey));
}

// Returns a snapshot by value, or a default state without a session, so callers can read fields
// with no null check.
GoAgentSessionState FloatingChatPanel::sessionState() const {
  GoAgentSessionController* controller = sessionController();
  return controller ? controller->state() : GoAgentSessionState{};
}

FloatingChatPanelController& FloatingChatPanel::placement() const {
  return container_.notifier(floatingChatPanelControllerProvider);
}

bool FloatingChatPanel::isMobileWidth() const {
  const QWidget* w = window();
  // Goes by the width of the top-level window, not of the panel: 767 counts as mobile, 768 does
  // not.
  return w && w->width() < 768;
}

QWidget* FloatingChatPanel::makePersona() const {
  QWidget* persona = options_.adapter ? options_.adapter->buildEmptyStateMascot() : nullptr;
  // The fallback avatar is created without a parent, so the caller must give it one, as the
  // header's rebuild does.
  return persona ? persona : new DailyWispAvatar();
}

void FloatingChatPanel::notify(ChatNotifyLevel level, const QString& message) {
  if (options_.adapter) {
    options_.adapter->notify(this, level, message);
  } else {
    showChatNotification(this, level, message);
  }
}

void FloatingChatPanel::scheduleRefresh() {
  if (refreshScheduled_) return;
  refreshScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    // refresh clears the flag, so if refreshNow ran in the meantime this pending timer finds
    // nothing left to do.
    if (refreshScheduled_) refresh();
  });
}

void FloatingChatPanel::refreshNow() {
  // Queued events and due timers run first, then refresh follows directly, even if none was
  // scheduled.
  QApplication::processEvents();
  refresh();
}

void FloatingChatPanel::refresh() {
  // Cleared before the hidden check; if it stayed set, scheduleRefresh would return early from
  // then on.
  refreshScheduled_ = false;
  // Returning here leaves sessionChanged_ untouched, so a change noted before the panel was hidden
  // is still mirrored once it is shown.
  if (options_.hidden) return;
  const GoAgentSessionState state = sessionState();
  // The mirrors follow the session's own changes; a refresh the panel asked for itself (after
  // clearing its busy state, say) leaves them as the panel set them.
  if (std::exchange(sessionChanged_, false)) mirrorSession(state);
  header_->refresh();
  conversation_->refresh(state);
  inputBar_->refresh(state);
  emit refreshed();
}

void FloatingChatPanel::mirrorSession(const GoAgentSessionState& s) {
  const ChatPanelMirror& m = mirror_;
  // Compares with the mirror, not with the previous session state. A busy flag the panel set
  // itself therefore counts as a difference, and the next session change replaces it with the
  // session's value.
  const bool differs = s.isConnected != m.isConnected || s.workerConnected != m.workerConnected ||
                       s.phase != m.phase || s.isProcessing != m.isProcessing || s.currentTool != m.currentTool ||
                       s.currentToolContext != m.currentToolContext || s.isSubagentActive != m.isSubagentActive ||
                       s.subagentTool != m.subagentTool || s.subagentStatus != m.subagentStatus ||
                       s.agentStatus != m.agentStatus;
  if (differs) {
    mirror_.isConnected = s.isConnected;
    mirror_.workerConnected = s.workerConnected;
    mirror_.phase = s.phase;
    mirror_.isProcessing = s.isProcessing;
    mirror_.statusText = s.isProcessing ? std::optional<QString>(toWire(s.agentStatus)) : std::nullopt;
    mirror_.currentTool = s.currentTool;
    mirror_.currentToolContext = s.currentToolContext;
    mirror_.stateMetadata = s.stateMetadata;
    mirror_.isSubagentActive = s.isSubagentActive;
    mirror_.subagentTool = s.subagentTool;
    mirror_.subagentStatus = s.subagentStatus;
    mirror_.agentStatus = s.agentStatus;
    // Restarts an existing ticker but does not create one: beginProcessing sets up the watchdog,
    // mirroring just extends it.
    if (s.isProcessing && processingTimer_) startProcessingTimeout();
  }
  // Stream activity moves the watchdog's deadline out.
  if (mirror_.isProcessing && processingTimer_ && s.lastSseEventTime) startProcessingTimeout();
}

// ---- Presentation

void FloatingChatPanel::applyPresentation() {
  // The order of the checks is the priority: hidden, embedded, not yet placed, then docked before
  // minimised before floating. The first two ignore the shared placement altogether.
  if (options_.hidden) {
    presentation_ = Presentation::hidden;
    hide();
    return;
  }
  const bool wasEmbedded = presentation_ == Presentation::embedded;
  if (options_.embedded) {
    presentation_ = Presentation::embedded;
    card_->show();
    minimizedIcon_->hide();
    dockStrip_->hide();
    for (auto* grip : grips_) grip->hide();
    // The header's buttons depend on the presentation, so it is rebuilt on entering this one, but
    // not on repeated calls.
    if (!wasEmbedded) header_->rebuild();
    show();
    update();
    return;
  }
  const FloatingChatPanelState& g = placement().state();
  const QSizeF area = areaSize();
  if (g.needsPositionInit()) {
    presentation_ = Presentation::unplaced;
    hide();
    // Without a real area there is nothing to place the panel in; it stays hidden until a later
    // call brings one.
    if (area.width() > 0 && area.height() > 0) {
      // Deferred because this method also runs as the placement listener, and a direct write would
      // notify it again from inside itself. Several calls can queue this timer, so the state is
      // checked again and the later ones do nothing.
      QTimer::singleShot(0, this, [this, area] {
        if (placement().state().needsPositionInit()) placement().initializeDefaultPosition(area, window()->width());
      });
    }
    return;
  }
  // Views in areas of their own share one placement: a view shown again after another view
  // placed the panel for its area places it anew, as after a resize of its own area, but keeps
  // the docking unless its own area or the window got a new width.
  const bool placedForAnotherArea = presentation_ == Presentation::hidden && g.anchoredArea != area;
  // A running drag or resize is left alone; re-anchoring then would pull the panel away from the
  // pointer.
  if ((area != lastAvailableSize_ || placedForAnotherArea) && !isDragging_ &&
      activeHandle_ == ChatPanelResizeHandle::none) {
    // Read before the next line overwrites it, since the re-anchoring needs the old width as well
    // as the new one.
    const double previousAreaWidth = lastAvailableSize_.width();
    // Stored at once and not in the timer, so another call with the same area does not queue a
    // second re-anchoring.
    lastAvailableSize_ = area;
    // The remembered icon position belonged to the old area; without it the icon falls back to the
    // bottom right corner.
    minimizedIconPosition_.reset();
    QTimer::singleShot(0, this, [this, area, previousAreaWidth] {
      placement().reAnchorBottomRight(area, placement().state().isMinimized,
                                      ChatPanelViewWidths{previousAreaWidth, static_cast<double>(window()->width())});
    });
  }
  const Presentation before = presentation_;
  const bool floating = !g.isDocked && !g.isMinimized;
  presentation_ = g.isDocked ? Presentation::docked : g.isMinimized ? Presentation::minimized : Presentation::floating;
  // Compared with the value from before, because a rebuild replaces the header's widgets and is
  // not wanted for every step of a drag.
  if (before != presentation_) header_->rebuild();
  for (auto* grip : grips_) grip->setVisible(floating);
  dockStrip_->setVisible(g.isDocked);
  if (g.isDocked) {
    const int w = static_cast<int>(g.dockedWidth);
    // The panel stands against the right edge at full height: an available width of 1200 and a
    // docked width of 400 put it at x 800.
    setGeometry(options_.availableSize.width() - w, 0, w, options_.availableSize.height());
    card_->show();
    minimizedIcon_->hide();
  } else if (g.isMinimized) {
    const QPointF at = minimizedIconPosition_.value_or(
        FloatingChatPanelState::bottomRightPosition(area, {FloatingChatPanelState::kIconSize, FloatingChatPanelState::kIconSize}));
    card_->hide();
    setGeometry(QRect(at.toPoint(), QSize(56, 56)));
    minimizedIcon_->move(0, 0);
    minimizedIcon_->show();
  } else {
    setGeometry(QRect(g.position.toPoint(), g.size.toSize()));
    card_->show();
    minimizedIcon_->hide();
  }
  show();
  raise();
  update();
}

void FloatingChatPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  const int h = height();
  // As an example, with d at 8 a panel of 400 by 600 has side grips from y 40 with a height of
  // 552, a bottom grip at (8, 592) that is 384 wide, and 8 px squares in the corners. The sides
  // start below the header, which keeps its whole width for moving.
  const int d = static_cast<int>(FloatingChatPanelResize::kHandleDistance);
  for (auto* grip : grips_) {
    switch (grip->handle()) {
      case ChatPanelResizeHandle::left: grip->setGeometry(0, kPanelHeaderHeight, d, h - kPanelHeaderHeight - d); break;
      case ChatPanelResizeHandle::right: grip->setGeometry(w - d, kPanelHeaderHeight, d, h - kPanelHeaderHeight - d); break;
      case ChatPanelResizeHandle::bottom: grip->setGeometry(d, h - d, w - 2 * d, d); break;
      case ChatPanelResizeHandle::bottomLeft: grip->setGeometry(0, h - d, d, d); break;
      case ChatPanelResizeHandle::bottomRight: grip->setGeometry(w - d, h - d, d, d); break;
      default: break;
    }
    // The card fills the panel, so the grips must lie above it to receive the mouse.
    grip->raise();
  }
}

void FloatingChatPanel::paintEvent(QPaintEvent*) {
  // The minimised icon draws its own shape, so a panel background would show as a square behind
  // it.
  if (presentation_ == Presentation::minimized || presentation_ == Presentation::hidden) return;
  const ThemeData& theme = themeFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset puts the centre of the 1 px line in the middle of a pixel, which keeps
  // straight edges sharp under antialiasing.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = presentation_ == Presentation::floating ? 12 : 0;
  p.setPen(QPen(theme.colorScheme.surfaceContainerHighest, 1));
  p.setBrush(theme.colorScheme.surface);
  p.drawRoundedRect(r, radius, radius);
}


// Takes the starting point from the placement state rather than from the widget, as moveTo writes
// its result back to that state.
void FloatingChatPanel::startMove(const QPointF& globalPos) {
  isDragging_ = true;
  dragStartGlobal_ = globalPos;
  dragStartPosition_ = placement().state().position;
}

// Moves the panel during a drag, or resizes it while a handle is active. Both results are computed
// from the values stored at the press, and the placement listener then applies them to the widget.
void FloatingChatPanel::moveTo(const QPointF& globalPos) {
  if (isDragging_) {
    placement().updatePosition(dragStartPosition_ + (globalPos - dragStartGlobal_), areaSize());
  } else if (activeHandle_ != ChatPanelResizeHandle::none) {
    const QPointF delta = globalPos - dragStartGlobal_;
    placement().updateSize(FloatingChatPanelResize::newSize(activeHandle_, resizeStartSize_, delta),
                           FloatingChatPanelResize::newPosition(activeHandle_, resizeStartPosition_, delta), areaSize());
  }
}

void FloatingChatPanel::endMove() {
  isDragging_ = false;
  activeHandle_ = ChatPanelResizeHandle::none;
  // Picks up an area change that applyPresentation held back while the drag was running.
  applyPresentation();
}

// ---- Session operations

QCoro::Task<bool> FloatingChatPanel::connectToGoAgent() {
  // Taken before the first suspension, as the panel may be destroyed while the connection is being
  // made.
  QPointer<FloatingChatPanel> self(this);
  const DateTime now = Clock::global().now();
  // Inside the throttle interval no new attempt starts, and the caller gets the last known
  // connection state.
  if (lastConnectAttempt_ && now.microsecondsSince(*lastConnectAttempt_) < std::chrono::microseconds(kConnectThrottle).count()) {
    co_return mirror_.isConnected;
  }
  // Stamped before the await, so a second call made during a pending attempt is throttled too, and
  // a failed attempt also counts.
  lastConnectAttempt_ = now;
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return false;
  try {
    co_await controller->initSession();
  } catch (...) {
    logError(QStringLiteral("_connectToGoAgent: Connection failed: ") + errorText(std::current_exception()));
    co_return false;
  }
  if (!self) co_return false;
  const GoAgentSessionState state = sessionState();
  mirror_.isConnected = state.isConnected;
  mirror_.workerConnected = state.workerConnected;
  mirror_.phase = state.phase;
  scheduleRefresh();
  co_return state.isConnected;
}

QCoro::Task<> FloatingChatPanel::reconnect() {
  // Reconnecting by hand does nothing while connected or busy. It does not consult the throttle of
  // connectToGoAgent.
  if (mirror_.isConnected || mirror_.isProcessing) co_return;
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return;
  QPointer<FloatingChatPanel> self(this);
  logInfo(QStringLiteral("Manually reconnecting to agent..."));
  try {
    co_await controller->reconnect();
    if (!self) co_return;
    const GoAgentSessionState state = sessionState();
    mirror_.isConnected = state.isConnected;
    mirror_.workerConnected = state.workerConnected;
    mirror_.phase = state.phase;
    scheduleRefresh();
  } catch (...) {
    const QString text = QStringLiteral("Failed to reconnect: ") + errorText(std::current_exception());
    logError(text);
    if (self) notify(ChatNotifyLevel::error, text);
  }
}

QCoro::Task<> FloatingChatPanel::clearChatMessages() {
  if (mirror_.isProcessing) co_return;
  QPointer<FloatingChatPanel> self(this);
  const bool yes = co_await showOverlayConfirmation(this);
  if (!yes || !self) co_return;
  GoAgentSessionController* controller = sessionController();
  // A run may have started while the dialog was open. The controller is asked directly because the
  // mirror catches up with it just at the next refresh.
  if (!controller || controller->state().isProcessing) co_return;
  try {
    co_await controller->clearSession();
  } catch (...) {
    logError(QStringLiteral("Failed to clear chat: ") + errorText(std::current_exception()));
  }
}

QCoro::Task<> FloatingChatPanel::toggleAutoAnswer() {
  // Both the connection and the worker are required; the header shows the same condition through
  // the button's cursor.
  if (!mirror_.isConnected || !mirror_.workerConnected) co_return;
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return;
  try {
    co_await controller->toggleAutoAnswer();
  } catch (...) {
    logError(QStringLiteral("Failed to toggle auto-answer: ") + errorText(std::current_exception()));
  }
}

// The answer is taken by value: a coroutine keeps value parameters in its frame, while a reference
// could dangle once the caller has moved on or clearSelections has run.
QCoro::Task<> FloatingChatPanel::answerQuestion(QString answer) {
  QPointer<FloatingChatPanel> self(this);
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return;
  // A copy, so the permission id and the rule stay valid even if the session drops its pending
  // question during the await.
  const std::optional<PendingQuestion> question = controller->state().pendingQuestion;
  conversation_->clearSelections();
  try {
    // A permission request is resolved by its id together with the suggested rule; any other
    // question, or one that is already gone, goes out as a plain answer.
    if (question && question->source == PendingQuestionSource::permission && question->permission) {
      co_await controller->resolvePermission(answer, question->permission->permissionId,
                                             question->permission->suggestedRule);
    } else {
      co_await controller->answerQuestion(answer);
    }
  } catch (...) {
    const QString error = errorText(std::current_exception());
    logError(QStringLiteral("Failed to answer question: ") + error);
    if (self) notify(ChatNotifyLevel::error, QStringLiteral("Failed to send answer: ") + error);
  }
}

QCoro::Task<> FloatingChatPanel::dequeueMessage(QString queueId) {
  QPointer<FloatingChatPanel> self(this);
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return;
  try {
    co_await controller->removeQueuedMessage(queueId);
  } catch (...) {
    logError(QStringLiteral("Failed to dequeue message: ") + errorText(std::current_exception()));
    // The user gets a fixed sentence, while the error text goes to the log.
    if (self) notify(ChatNotifyLevel::error, QStringLiteral("Failed to remove queued message."));
  }
}

QCoro::Task<> FloatingChatPanel::compactChat() {
  if (mirror_.isProcessing || isCompacting_) co_return;
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return;
  QPointer<FloatingChatPanel> self(this);
  // Set before the await to turn away a second request while this one runs; the refresh lets the
  // widgets react to it.
  isCompacting_ = true;
  scheduleRefresh();
  notify(ChatNotifyLevel::info, QStringLiteral("Compacting chat..."));
  try {
    const GoAgentCompactionResult result = co_await controller->compactSession();
    if (!self) co_return;
    notify(result.success ? ChatNotifyLevel::success : ChatNotifyLevel::error, result.message);
  } catch (...) {
    const QString text = QStringLiteral("Failed to compact chat: ") + errorText(std::current_exception());
    logError(text);
    if (self) notify(ChatNotifyLevel::error, text);
  }
  if (!self) co_return;
  // Reached after success and after failure alike, since the handler above falls through.
  // Otherwise one failed attempt would block compaction for good.
  isCompacting_ = false;
  scheduleRefresh();
}

QCoro::Task<> FloatingChatPanel::cancelAgent() {
  if (!mirror_.isProcessing) co_return;
  GoAgentSessionController* controller = sessionController();
  if (!controller) co_return;
  QPointer<FloatingChatPanel> self(this);
  try {
    co_await controller->cancelAgent();
  } catch (...) {
    logError(QStringLiteral("Failed to cancel agent: ") + errorText(std::current_exception()));
    // The mirror stays busy after a failure, so the guard at the top still lets the user try to
    // cancel again.
    co_return;
  }
  if (!self) co_return;
  // Shows the panel as idle right away instead of waiting for the session to report it.
  clearBusyMirror();
  cancelProcessingTimeout();
}

// Marks the panel busy before the session reports anything, and arms the watchdog in case no
// report follows.
void FloatingChatPanel::beginProcessing() {
  mirror_.isProcessing = true;
  mirror_.statusText = mirror_.workerConnected ? QStringLiteral("thinking") : QStringLiteral("waiting for worker");
  startProcessingTimeout();
  scheduleRefresh();
}

// Unlike beginProcessing, this does not arm the watchdog; the caller ends the state by passing
// false.
void FloatingChatPanel::setCommandRunning(bool running) {
  mirror_.isProcessing = running;
  mirror_.statusText = running ? std::optional<QString>(QStringLiteral("running command")) : std::nullopt;
  scheduleRefresh();
}

// Resets the fields of a run and keeps those of the connection. As sessionChanged_ is not set
// here, the refresh it schedules does not copy the session's values back over them.
void FloatingChatPanel::clearBusyMirror() {
  mirror_.isProcessing = false;
  mirror_.statusText.reset();
  mirror_.currentTool.reset();
  mirror_.currentToolContext.reset();
  mirror_.stateMetadata.reset();
  mirror_.subagentTool.reset();
  mirror_.isSubagentActive = false;
  scheduleRefresh();
}

void FloatingChatPanel::startProcessingTimeout() {
  if (!processingTimer_) {
    processingTimer_ = std::make_unique<PeriodicTicker>(std::chrono::milliseconds(kProcessingTimeout),
                                                        [this] { onProcessingTimeout(); });
  }
  // Stop and start give a full interval from now: with an interval T, a restart at T/2 moves the
  // deadline to 1.5 T.
  processingTimer_->stop();
  processingTimer_->start();
}

// Destroying the ticker also ends the extensions in mirrorSession, which acts on an existing one.
void FloatingChatPanel::cancelProcessingTimeout() { processingTimer_.reset(); }

void FloatingChatPanel::onProcessingTimeout() {
  // One-shot: the watchdog stays (it has fired) until a send failure or Stop forgets it.
  processingTimer_->stop();
  // A run that ended normally leaves the ticker going, so its firing on an idle panel is expected
  // and ignored.
  if (!mirror_.isProcessing) return;
  GoAgentSessionController* controller = sessionController();
  if (!controller) return;
  logWarning(QStringLiteral("Processing timeout: reconciling with backend"));
  QPointer<FloatingChatPanel> self(this);
  // The lambda takes parameters instead of captures: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda at the end of this statement, before
  // the coroutine resumes.
  spawn([](QPointer<FloatingChatPanel> self, GoAgentSessionController* controller) -> QCoro::Task<> {
    bool busy = false;
    try {
      busy = co_await controller->reconcileProcessingState();
    } catch (...) {
      // If the backend cannot be asked, the run counts as over, so the panel does not stay locked
      // in its busy state.
      busy = false;
    }
    if (!self) co_return;
    if (busy) {
      logInfo(QStringLiteral("Backend still processing, extending timeout"));
      self->startProcessingTimeout();
    } else {
      logWarning(QStringLiteral("Processing timeout: clearing stuck state after reconciliation"));
      self->clearBusyMirror();
    }
  }(self, controller));
}

// ---- ChatPanelHeader

ChatPanelHeader::ChatPanelHeader(FloatingChatPanel* panel) : QWidget(panel), panel_(panel) {
  // Creates just the empty row; its contents come from rebuild, which applyPresentation calls once
  // the presentation is known.
  setObjectName(QStringLiteral("chatPanelHeader"));
  setFixedHeight(kPanelHeaderHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 8, 0);
  row->setSpacing(0);
}

void ChatPanelHeader::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A theme change arrives here as a palette change. The flag folds several of them into one check
  // on the next event loop turn.
  if (event->type() != QEvent::PaletteChange || themeRebuildScheduled_) return;
  themeRebuildScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    themeRebuildScheduled_ = false;
    // The colour is invalid until the first rebuild, when there are no icons to renew. Afterwards
    // a rebuild follows just if the icon colour really changed.
    if (builtIconColor_.isValid() && themeFor(this).colorScheme.onSurfaceVariant != builtIconColor_) rebuild();
  });
}

void ChatPanelHeader::rebuild() {
  const FloatingChatPanel::Presentation p = panel_->presentation();
  const bool mobile = panel_->isMobileWidth();
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    // Taking an item out of the layout leaves its widget alive. deleteLater is needed because a
    // click on the dock button can lead here through the placement listener while that button is
    // still handling the click.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Kept for the paint and mouse handlers, so that they act on the presentation the header was
  // built for.
  builtFor_ = p;
  builtMobile_ = mobile;
  builtIconColor_ = themeFor(this).colorScheme.onSurfaceVariant;
  const bool floating = p == FloatingChatPanel::Presentation::floating;
  const bool docked = p == FloatingChatPanel::Presentation::docked;
  const bool embedded = p == FloatingChatPanel::Presentation::embedded;
  setCursor(floating ? Qt::OpenHandCursor : Qt::ArrowCursor);
  const ThemeData& theme = themeFor(this);
  if (floating) {
    auto* mark = new QLabel(this);
    mark->setPixmap(iconFontIcon(kPanelDragGlyph, theme.colorScheme.onSurfaceVariant, 18).pixmap(18, 18));
    row->addWidget(mark);
    row->addSpacing(8);
  }
  QWidget* persona = panel_->makePersona();
  persona->setParent(this);
  persona->setFixedSize(20, 20);
  row->addWidget(persona);
  row->addSpacing(6);
  auto* title = new QLabel(QStringLiteral("Wisp"), this);
  title->setObjectName(QStringLiteral("chatPanelTitle"));
  QFont font = theme.textTheme.titleSmall.toFont();
  font.setWeight(QFont::Medium);
  title->setFont(font);
  row->addWidget(title, 1);
  autoAnswer_ = new QToolButton(this);
  autoAnswer_->setObjectName(QStringLiteral("chatAutoAnswer"));
  autoAnswer_->setFixedSize(26, 22);
  autoAnswer_->setIconSize(QSize(14, 14));
  connect(autoAnswer_, &QToolButton::clicked, this, [this] { spawn(panel_->toggleAutoAnswer()); });
  row->addWidget(autoAnswer_);
  row->addSpacing(4);
  // Cleared first because the old button is about to be deleted, and refresh would otherwise still
  // reach it when no new one is made.
  clear_ = nullptr;
  if (!embedded && !mobile) {
    clear_ = panelIconButton(this, kPanelClearGlyph, QStringLiteral("Clear chat"), QStringLiteral("chatClearButton"));
    connect(clear_, &QToolButton::clicked, this, [this] { spawn(panel_->clearChatMessages()); });
    row->addWidget(clear_);
  }
  if (floating) {
    auto* dock = panelIconButton(this, kPanelDockGlyph, QStringLiteral("Dock to side"), QStringLiteral("chatDockButton"));
    connect(dock, &QToolButton::clicked, this, [this] { panel_->placement().toggleDocked(); });
    auto* minimize = panelIconButton(this, kPanelMinimizeGlyph, QStringLiteral("Minimize"), QStringLiteral("chatMinimizeButton"));
    connect(minimize, &QToolButton::clicked, this,
            [this] { panel_->placement().setMinimized(true, panel_->areaSize()); });
    row->addWidget(dock);
    row->addWidget(minimize);
  } else if (docked) {
    auto* undock = panelIconButton(this, kPanelUndockGlyph, QStringLiteral("Undock"), QStringLiteral("chatUndockButton"));
    connect(undock, &QToolButton::clicked, this, [this] { panel_->placement().toggleDocked(); });
    row->addWidget(undock);
  }
  // Comes last because it fills in the new buttons. builtMobile_ is already up to date, so refresh
  // does not call back into rebuild.
  refresh();
}

void ChatPanelHeader::refresh() {
  // The window crossed the mobile width, which decides whether there is a clear button. rebuild
  // ends with its own refresh, hence the return.
  if (builtMobile_ != panel_->isMobileWidth()) {
    rebuild();
    return;
  }
  const ChatPanelMirror& m = panel_->mirror();
  if (clear_) clear_->setEnabled(!m.isProcessing);
  if (autoAnswer_) {
    const bool on = panel_->sessionState().autoAnswer;
    const ThemeData& theme = themeFor(this);
    const QColor fill = on ? semanticColors(theme).warning : theme.colorScheme.outlineVariant;
    const QColor ink = on ? theme.colorScheme.onSurface : theme.colorScheme.onSurfaceVariant;
    autoAnswer_->setIcon(iconFontIcon(kPanelAutoGlyph, ink, 14));
    autoAnswer_->setToolTip(on ? QStringLiteral("Auto-answer ON: questions answered automatically")
                               : QStringLiteral("Auto-answer OFF: questions require manual response"));
    autoAnswer_->setProperty("on", on);
    // A radius of 11 is half the button's height of 22, which gives it fully round ends.
    autoAnswer_->setStyleSheet(QStringLiteral("QToolButton#chatAutoAnswer { background: %1; border: none; border-radius: 11px; }")
                                   .arg(fill.name(QColor::HexArgb)));
    autoAnswer_->setCursor(m.isConnected && m.workerConnected ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

void ChatPanelHeader::paintEvent(QPaintEvent*) {
  const ThemeData& theme = themeFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool rounded = builtFor_ == FloatingChatPanel::Presentation::floating;
  QPainterPath path;
  const QRectF r = rect();
  if (rounded) {
    // Rounds the top corners alone: the shape reaches 12 px below the header, 52 px in all, so its
    // lower curves begin at y 41 and the clip at 40 cuts them off. The radius is 1 px less than
    // the panel's 12 because the card is inset by 1 px.
    path.addRoundedRect(r.adjusted(0, 0, 0, 12), 11, 11);
    QPainterPath clip;
    clip.addRect(r);
    path = path.intersected(clip);
  } else {
    path.addRect(r);
  }
  p.fillPath(path, theme.colorScheme.surfaceContainer);
  p.setPen(QPen(theme.colorScheme.outlineVariant, 1));
  p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void ChatPanelHeader::mousePressEvent(QMouseEvent* event) {
  // In other presentations the header is no handle for moving, so startMove is not reached and the
  // panel stays put.
  if (builtFor_ != FloatingChatPanel::Presentation::floating || event->button() != Qt::LeftButton) return;
  setCursor(Qt::ClosedHandCursor);
  panel_->startMove(event->globalPosition());
}

void ChatPanelHeader::mouseMoveEvent(QMouseEvent* event) {
  if (builtFor_ == FloatingChatPanel::Presentation::floating) panel_->moveTo(event->globalPosition());
}

void ChatPanelHeader::mouseReleaseEvent(QMouseEvent*) {
  if (builtFor_ != FloatingChatPanel::Presentation::floating) return;
  setCursor(Qt::OpenHandCursor);
  panel_->endMove();
}

// ---- ChatSessionDotsRow

ChatSessionDotsRow::ChatSessionDotsRow(FloatingChatPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  setObjectName(QStringLiteral("chatSessionDots"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(0);
}

void ChatSessionDotsRow::refresh() {
  const ChatPanelMirror& m = panel_->mirror();
  const std::shared_ptr<ChatPeerSessionsSource> source = panel_->peerSource();
  const std::optional<PeerSession> selected = source ? source->selectedPeer() : std::nullopt;
  const ChatSessionDot own = ownSessionDot(m.isConnected, m.workerConnected, m.isProcessing);
  const QList<PeerSession> peers = source ? sortedPeerSessions(source->sessions()) : QList<PeerSession>{};
  // The signature sums up what the row shows: the own dot, the selected peer, then an entry for
  // each peer. Peers a and b with tooltips x and y add "|ax|by". If it equals the last one, the
  // existing dots are kept, which spares their hover state and open tooltips.
  QString signature = own.tooltip + QString::number(static_cast<int>(own.color)) + (selected ? selected->sessionId : QString());
  QList<ChatSessionDot> peerDots;
  for (const PeerSession& peer : peers) {
    const bool isSelected = selected && selected->sessionId == peer.sessionId;
    // The source reports processing for the selected peer, so the flag is passed on for that dot
    // and false for the others.
    peerDots.append(peerSessionDot(peer, isSelected && source->isProcessing()));
    signature += QLatin1Char('|') + peer.sessionId + peerDots.back().tooltip;
  }
  if (signature == builtSignature_) return;
  builtSignature_ = signature;
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const ThemeData& theme = themeFor(this);
  // Together with the stretch at the end this centres the dots.
  row->addStretch(1);
  std::function<void()> backToOwn;
  // The own dot reacts to a tap while a peer is selected and then leads back. Otherwise the
  // function stays empty and the dot is passive.
  if (selected) backToOwn = [source] { source->selectPeer(std::nullopt); };
  auto* ownDot = new ChatSessionDotView(panelDotColor(theme, own.color), !selected, own.tooltip, backToOwn, this);
  ownDot->setObjectName(QStringLiteral("chatOwnSessionDot"));
  row->addWidget(ownDot);
  for (int i = 0; i < peers.size(); ++i) {
    // Copied because the tap handler below outlives the local list; it also holds the shared
    // source for as long as the dot exists.
    const PeerSession peer = peers[i];
    const bool isSelected = selected && selected->sessionId == peer.sessionId;
    row->addSpacing(4);
    // A tap on the selected peer deselects it, a tap on another one switches to that peer.
    std::function<void()> tap = isSelected ? std::function<void()>([source] { source->selectPeer(std::nullopt); })
                                           : std::function<void()>([source, peer] { source->selectPeer(peer); });
    auto* dot = new ChatSessionDotView(panelDotColor(theme, peerDots[i].color), isSelected, peerDots[i].tooltip, tap, this);
    dot->setObjectName(QStringLiteral("chatPeerSessionDot"));
    row->addWidget(dot);
  }
  row->addStretch(1);
}

}  // namespace brenk
