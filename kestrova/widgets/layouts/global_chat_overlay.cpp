/*
 * Lays the pages out in a column without margins and lets a chat slot float over them, turning the
 * width the slot reserves into the column's right margin.
 */
#include "kestrova/widgets/layouts/global_chat_overlay.h"

#include <QVBoxLayout>

#include "kestrova/widgets/layouts/global_chat_panel_slot.h"

namespace kestrova {

GlobalChatOverlay::GlobalChatOverlay(brenk::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child ? child : new QWidget) {
  setObjectName(QStringLiteral("globalChatOverlay"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addWidget(child_);
  // The slot can report a width from inside its constructor, so column_ must exist first.
  slot_ = new GlobalChatPanelSlot(container, this, QStringLiteral("global_chat_panel"), /*shellHosted=*/false,
                                  [this](int reserve) { column_->setContentsMargins(0, 0, reserve, 0); });
}

}  // namespace kestrova
