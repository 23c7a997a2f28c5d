/*
 * Works out everything about one chat panel in a single repeatable pass, refresh, which runs at
 * construction, when the chat context or the panel placement changes, and when the area is
 * resized. A pass decides whether the panel shows, publishes or withdraws the minimised icon's
 * rectangle, reports the docked width to the owner, and then makes the panel or gives it new
 * options. publishedIcon_ and reserved_ hold the last pass's results for the next one to compare
 * with.
 */
#include "kestrova/widgets/layouts/global_chat_panel_slot.h"

#include <QEvent>
#include <QWidget>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/layouts/chat_icon_clearance.h"

namespace kestrova {

GlobalChatPanelSlot::GlobalChatPanelSlot(brenk::ProviderContainer& container, QWidget* area, QString viewKey,
                                         bool shellHosted, std::function<void(int)> onReservedWidth)
    : QObject(area),
      container_(container),
      area_(area),
      viewKey_(std::move(viewKey)),
      shellHosted_(shellHosted),
      onReservedWidth_(std::move(onReservedWidth)) {
  area_->installEventFilter(this);
  context_ = container_.listen(brenk::globalChatContextProvider, this, [this](const auto&) { refresh(); });
  placement_ = container_.listen(brenk::floatingChatPanelControllerProvider, this, [this](const auto&) { refresh(); });
  refresh();
}

GlobalChatPanelSlot::~GlobalChatPanelSlot() {
  // Views of a later window must not keep clear of an icon that is gone.
  ChatIconClearance& clearance = ChatIconClearance::instance();
  if (!publishedIcon_.isEmpty() && clearance.iconRect() == publishedIcon_) clearance.setIconRect(QRect());
}

brenk::FloatingChatPanel* GlobalChatPanelSlot::panel() const { return panel_.data(); }

bool GlobalChatPanelSlot::eventFilter(QObject* watched, QEvent* event) {
  // The area already has its new size when this event arrives; the event is not consumed, so the
  // area still handles it.
  if (watched == area_ && event->type() == QEvent::Resize) refresh();
  return QObject::eventFilter(watched, event);
}

void GlobalChatPanelSlot::refresh() {
  const std::optional<brenk::GlobalChatContextState>& state = container_.read(brenk::globalChatContextProvider);
  const brenk::FloatingChatPanelState& placement = container_.read(brenk::floatingChatPanelControllerProvider);
  // Narrow windows embed the screens' own panels.
  const bool narrow = isMobileWidth(area_->window()->width());
  // False when nothing is published, which is what keeps the later reads through state from
  // touching an empty optional.
  const bool ours = state && state->shellHosted == shellHosted_;
  const bool shown = !narrow && ours && state->visible;

  // The round icon of a minimised panel, for the views that keep clear of it.
  QRect icon;
  if (shown && placement.isMinimized && !placement.isDocked) {
    const QSizeF box(brenk::FloatingChatPanelState::kIconSize, brenk::FloatingChatPanelState::kIconSize);
    // A placement without a position yet gets the bottom right corner of the area, worked out here
    // without writing it back.
    const QPointF at = placement.needsPositionInit()
                           ? brenk::FloatingChatPanelState::bottomRightPosition(QSizeF(area_->size()), box)
                           : placement.position;
    icon = QRect(area_->mapTo(area_->window(), at.toPoint()), box.toSize());
  }
  // The window has two slots and one clearance: a slot without an icon on show clears only the
  // place it published itself, never the other slot's icon.
  ChatIconClearance& clearance = ChatIconClearance::instance();
  if (!icon.isEmpty()) {
    clearance.setIconRect(icon);
  } else if (!publishedIcon_.isEmpty() && clearance.iconRect() == publishedIcon_) {
    clearance.setIconRect(QRect());
  }
  publishedIcon_ = icon;

  const int reserve = shown && placement.isDocked ? static_cast<int>(placement.dockedWidth) : 0;
  if (reserve != reserved_) {
    // Stored before the callback, so a refresh that re-enters from it finds the width unchanged
    // and does not report it again.
    reserved_ = reserve;
    if (onReservedWidth_) onReservedWidth_(reserve);
  }

  if (!panel_ && !shown) return;
  // Starting from the panel's present options keeps its last session, adapter and mode while the
  // window is narrow or the publication is not this slot's; only size and visibility then change.
  brenk::FloatingChatPanel::Options options = panel_ ? panel_->options() : brenk::FloatingChatPanel::Options{};
  if (!narrow && ours) {
    options.sessionKey = state->sessionKey;
    options.adapter = state->adapter;
    options.mode = state->mode;
  }
  options.availableSize = area_->size();
  options.embedded = false;
  options.hidden = !shown;
  if (!panel_) {
    ++panelBuilds_;
    panel_ = new brenk::FloatingChatPanel(container_, std::move(options), area_);
    panel_->setObjectName(viewKey_);
    return;
  }
  const brenk::FloatingChatPanel::Options& current = panel_->options();
  // Placement changes that leave these options alone stop here, so moving the icon does not count
  // as a build.
  if (current.sessionKey == options.sessionKey && current.adapter == options.adapter && current.mode == options.mode &&
      current.availableSize == options.availableSize && current.hidden == options.hidden) {
    return;
  }
  ++panelBuilds_;
  panel_->setOptions(std::move(options));
}

}  // namespace kestrova
