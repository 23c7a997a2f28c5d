/*
 * Works out where the floating assistant panel sits, how large it is and whether it is docked,
 * floating or shrunk to its icon. Each operation collects the fields it alters in a Change, and
 * update publishes a merged copy of the state. A view calls initializeDefaultPosition first,
 * because reAnchorBottomRight does nothing while the position is still infinite. From then on size
 * changes of the area go through reAnchorBottomRight, while drags and buttons use the other
 * setters. Chat selections and dismissed contexts are kept in the same state, by session key.
 */
#include "brenk_common/providers/chat/floating_chat_panel_controller.h"

#include <algorithm>
#include <cmath>

namespace brenk {

namespace {
using PanelState = FloatingChatPanelState;

// Clamp whose empty range (upper below lower) gives the lower limit.
double clampToRange(double value, double lower, double upper) { return std::max(lower, std::min(value, upper)); }

// A zero side is enough to fail, so 800 × 0 has no area and the callers do not place the panel by
// it.
bool hasArea(const QSizeF& size) { return size.width() > 0 && size.height() > 0; }

// Keeps 50 px of the panel reachable at the sides and its top edge inside the window. A panel 500
// wide in a 1280 × 800 window may have x from -450 to 1230 and y from 0 to 750.
QPointF keptVisible(const QPointF& requested, double panelWidth, const QSizeF& window) {
  return QPointF(clampToRange(requested.x(), -panelWidth + PanelState::kKeepVisibleMargin,
                              window.width() - PanelState::kKeepVisibleMargin),
                 clampToRange(requested.y(), 0, window.height() - PanelState::kKeepVisibleMargin));
}

// The box of the minimized panel, used in place of the card's size when a corner position is
// worked out.
const QSizeF kIcon(PanelState::kIconSize, PanelState::kIconSize);
}  // namespace

// An empty optional keeps the old value. The test is for presence and not for the value, so an
// isMinimized of false or a width of 0 is applied like anything else.
FloatingChatPanelState FloatingChatPanelState::copyWith(const Change& c) const {
  FloatingChatPanelState next = *this;
  if (c.position) next.position = *c.position;
  if (c.givenSize) next.givenSize = *c.givenSize;
  if (c.size) next.size = *c.size;
  if (c.isMinimized) next.isMinimized = *c.isMinimized;
  if (c.isDocked) next.isDocked = *c.isDocked;
  if (c.dockedWidth) next.dockedWidth = *c.dockedWidth;
  if (c.docksWhenWide) next.docksWhenWide = *c.docksWhenWide;
  if (c.minimizedByWidth) next.minimizedByWidth = *c.minimizedByWidth;
  if (c.anchoredArea) next.anchoredArea = *c.anchoredArea;
  if (c.anchoredWindowWidth) next.anchoredWindowWidth = *c.anchoredWindowWidth;
  if (c.selectedLineItemUidsBySessionKey) next.selectedLineItemUidsBySessionKey = *c.selectedLineItemUidsBySessionKey;
  if (c.dismissedContextKeysBySessionKey) next.dismissedContextKeysBySessionKey = *c.dismissedContextKeysBySessionKey;
  return next;
}

// A 500 × 640 box in a 1280 × 800 area lands at (756, 136). Nothing is clamped here, so a box
// larger than the area gets negative coordinates.
QPointF FloatingChatPanelState::bottomRightPosition(const QSizeF& area, const QSizeF& box) {
  return QPointF(area.width() - box.width() - kCornerMargin, area.height() - box.height() - kCornerMargin);
}

// The width passes through as given. A given height of 650 becomes 560 in an area 700 high; in one
// 300 high the limit of 240 lies below the minimum, and 300 wins.
QSizeF FloatingChatPanelState::shownSizeIn(const QSizeF& area) const {
  return QSizeF(givenSize.width(), clampToRange(givenSize.height(), kMinHeight, kMaxHeightShare * area.height()));
}

// An available width of 1600 gives 400 and 1920 gives 537.6; from about 2858 on the result stays
// at 800. Narrower areas than 1600 get the fixed 420.
double FloatingChatPanelState::computeDockedWidth(double availableWidth) {
  if (availableWidth >= 1920) return clampToRange(0.28 * availableWidth, kMinDockedWidth, kMaxWidth);
  if (availableWidth >= kAutoDockWidth) return clampToRange(0.25 * availableWidth, kMinDockedWidth, kMaxWidth);
  return kDefaultDockedWidth;
}

// One infinite coordinate is enough to count as not placed.
bool FloatingChatPanelState::needsPositionInit() const { return std::isinf(position.x()) || std::isinf(position.y()); }

QStringList FloatingChatPanelState::selectedLineItemUidsFor(const QString& sessionKey) const {
  return selectedLineItemUidsBySessionKey.value(sessionKey);
}

// Looks the set up in place instead of copying it; a session without an entry has dismissed
// nothing.
bool FloatingChatPanelState::isContextDismissed(const QString& sessionKey, const QString& contextKey) const {
  const auto it = dismissedContextKeysBySessionKey.constFind(sessionKey);
  return it != dismissedContextKeysBySessionKey.constEnd() && it->contains(contextKey);
}

// A call that changes nothing returns before the flags are touched. Otherwise minimizedByWidth is
// cleared, which marks the new form as chosen by hand: a panel minimized this way is not docked
// again when the area becomes wide.
void FloatingChatPanelController::setMinimized(bool minimized, std::optional<QSizeF> availableSize) {
  const PanelState& s = state();
  if (minimized == s.isMinimized) return;
  PanelState::Change change;
  change.isMinimized = minimized;
  change.minimizedByWidth = false;
  if (minimized) {
    // Without a usable area the icon takes the panel's own bottom-right corner: a 500 × 650 panel
    // at (100, 100) leaves its icon at (544, 694).
    change.position = availableSize && hasArea(*availableSize)
                          ? PanelState::bottomRightPosition(*availableSize, kIcon)
                          : QPointF(s.position.x() + s.size.width() - PanelState::kIconSize,
                                    s.position.y() + s.size.height() - PanelState::kIconSize);
  }
  update(change);
}

// Opens the panel so that its bottom-right corner meets the icon's. Without a usable area the
// position stays the icon's.
void FloatingChatPanelController::expandFromMinimized(const QSizeF& availableSize) {
  const PanelState& s = state();
  if (!s.isMinimized) return;
  PanelState::Change change;
  change.isMinimized = false;
  change.minimizedByWidth = false;
  if (hasArea(availableSize)) {
    const double w = s.size.width();
    const double h = s.size.height();
    // The reverse of the step in setMinimized: an icon at (544, 694) and a size of 500 × 650 give
    // (100, 100) again, then kept within the same visible margins as a drag.
    change.position = QPointF(clampToRange(s.position.x() - w + PanelState::kIconSize, -w + PanelState::kKeepVisibleMargin,
                                           availableSize.width() - PanelState::kKeepVisibleMargin),
                              clampToRange(s.position.y() - h + PanelState::kIconSize, 0,
                                           availableSize.height() - PanelState::kKeepVisibleMargin));
  }
  update(change);
}

// The limited size is stored as given and as shown, so later placements start from what the user
// chose here.
void FloatingChatPanelController::updateSize(const QSizeF& size, const QPointF& position, const QSizeF& windowSize) {
  const double width = clampToRange(size.width(), PanelState::kMinWidth, PanelState::kMaxWidth);
  const double height =
      clampToRange(size.height(), PanelState::kMinHeight, PanelState::kMaxHeightShare * windowSize.height());
  PanelState::Change change;
  change.givenSize = QSizeF(width, height);
  change.size = change.givenSize;
  // Uses the limited width, not the requested one, so the visible margin fits the card as it will
  // be drawn.
  change.position = keptVisible(position, width, windowSize);
  update(change);
}

void FloatingChatPanelController::updatePosition(const QPointF& position, const QSizeF& windowSize) {
  PanelState::Change change;
  change.position = keptVisible(position, state().size.width(), windowSize);
  update(change);
}

// A positive delta narrows the panel: 420 with a delta of 30 becomes 390.
void FloatingChatPanelController::updateDockedWidth(double delta, double availableWidth) {
  // In an area 400 wide the 70 % share is 280, below the minimum, so the upper limit is raised to
  // 300 and the range is never empty.
  const double upper = std::max(PanelState::kMaxDockedShare * availableWidth, PanelState::kMinDockedWidth);
  PanelState::Change change;
  change.dockedWidth = clampToRange(state().dockedWidth - delta, PanelState::kMinDockedWidth, upper);
  update(change);
}

// The choice is remembered in docksWhenWide, so a panel undocked by hand is not docked again by a
// later widening. Docking also opens a minimized panel, while undocking leaves that flag alone.
void FloatingChatPanelController::toggleDocked() {
  PanelState::Change change;
  change.isDocked = !state().isDocked;
  change.docksWhenWide = *change.isDocked;
  change.minimizedByWidth = false;
  if (*change.isDocked) change.isMinimized = false;
  update(change);
}

void FloatingChatPanelController::reAnchorBottomRight(const QSizeF& availableSize, bool minimized) {
  reAnchorBottomRight(availableSize, minimized, ChatPanelViewWidths{state().anchoredArea.width(), availableSize.width()});
}

void FloatingChatPanelController::reAnchorBottomRight(const QSizeF& availableSize, bool minimized,
                                                      const ChatPanelViewWidths& view) {
  // The minimized argument decides which box goes into the corner, unless the docking changes
  // below and overrides it.
  const PanelState& s = state();
  if (!hasArea(availableSize) || s.needsPositionInit()) return;
  PanelState::Change change;
  bool docked = s.isDocked;
  if (availableSize != s.anchoredArea) change.anchoredArea = availableSize;
  if (view.windowWidth != s.anchoredWindowWidth) change.anchoredWindowWidth = view.windowWidth;
  // A new width of the view's own area or of the window decides the docking again; a new height
  // or another view's area in a window of the same width does not.
  const bool areaWidthChanged = view.previousAreaWidth > 0 && view.previousAreaWidth != availableSize.width();
  // Going from 1700 to 1500 turns a docked panel into its icon and sets minimizedByWidth; going
  // back to 1700 docks it again.
  if (areaWidthChanged || view.windowWidth != s.anchoredWindowWidth) {
    const bool wide = availableSize.width() >= PanelState::kAutoDockWidth;
    if (!wide && s.isDocked) {
      docked = false;
      minimized = true;
      change.isMinimized = true;
      change.minimizedByWidth = true;
    } else if (wide && !s.isDocked && (s.minimizedByWidth || (s.docksWhenWide && !s.isMinimized))) {
      // Reached by a panel the width had folded away, or by an open floating one the user never
      // undocked. One the user minimized stays an icon.
      docked = true;
      minimized = false;
      change.isMinimized = false;
      change.minimizedByWidth = false;
    }
    if (docked != s.isDocked) change.isDocked = docked;
  }
  // The floating panel keeps to the height limit of a resize, so its header stays in the area;
  // the limit is taken from the given size each time, so a short area never shrinks it for good.
  const QSizeF size = s.shownSizeIn(availableSize);
  if (size != s.size) change.size = size;
  change.position = PanelState::bottomRightPosition(availableSize, minimized ? kIcon : size);
  // While docked, each placement sets the default width again, so a width dragged through
  // updateDockedWidth lasts until the next one.
  change.dockedWidth = docked ? PanelState::computeDockedWidth(availableSize.width()) : s.dockedWidth;
  update(change);
}

void FloatingChatPanelController::initializeDefaultPosition(const QSizeF& availableSize) {
  initializeDefaultPosition(availableSize, availableSize.width());
}

void FloatingChatPanelController::initializeDefaultPosition(const QSizeF& availableSize, double windowWidth) {
  const PanelState& s = state();
  // Works once: the finite position set below makes later calls return here.
  if (!s.needsPositionInit() || !hasArea(availableSize)) return;
  PanelState::Change change;
  // The first size keeps to the limits a resize keeps to, so in a short window the panel leaves
  // the header with its actions uncovered.
  const QSizeF size = s.shownSizeIn(availableSize);
  if (size != s.size) change.size = size;
  change.position = PanelState::bottomRightPosition(availableSize, s.isMinimized ? kIcon : size);
  // The first placement docks by width alone, without asking docksWhenWide: 1600 docks, 1599
  // floats.
  change.isDocked = availableSize.width() >= PanelState::kAutoDockWidth;
  change.dockedWidth = PanelState::computeDockedWidth(availableSize.width());
  // Recorded so that the next reAnchorBottomRight can tell a new width from the same one.
  change.anchoredArea = availableSize;
  change.anchoredWindowWidth = windowWidth;
  update(change);
}

// Replaces the session's whole list, also with an empty one; the other sessions' entries are
// carried over in the copied hash.
void FloatingChatPanelController::setSelectedLineItemUidsForChat(const QString& sessionKey, const QStringList& uids) {
  QHash<QString, QStringList> selections = state().selectedLineItemUidsBySessionKey;
  // The stored copy is the state's own (copy on write): the caller's later changes do not reach it.
  selections.insert(sessionKey, uids);
  PanelState::Change change;
  change.selectedLineItemUidsBySessionKey = std::move(selections);
  update(change);
}

void FloatingChatPanelController::dismissChatContext(const QString& sessionKey, const QString& contextKey) {
  // A repeated dismissal publishes nothing, so listeners are not woken for it.
  if (state().isContextDismissed(sessionKey, contextKey)) return;
  QHash<QString, QSet<QString>> dismissed = state().dismissedContextKeysBySessionKey;
  QSet<QString> keys = dismissed.value(sessionKey);
  keys.insert(contextKey);
  dismissed.insert(sessionKey, std::move(keys));
  PanelState::Change change;
  change.dismissedContextKeysBySessionKey = std::move(dismissed);
  update(change);
}

// Kept alive so that the placement outlasts the views that show it.
const StateControllerProvider<FloatingChatPanelController> floatingChatPanelControllerProvider(
    QStringLiteral("floatingChatPanelControllerProvider"),
    [](Ref&) { return std::make_unique<FloatingChatPanelController>(); }, Lifetime::KeepAlive);

}  // namespace brenk
