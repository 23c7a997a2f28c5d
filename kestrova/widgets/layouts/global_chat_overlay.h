#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace kestrova {

class GlobalChatPanelSlot;

// Wraps the window's pages: the published assistant panel ("global_chat_panel") floats or docks
// above every page from a width of 768, and while it is docked the pages give it its width at
// the right. Publications the shell hosts are left to the shell.
class GlobalChatOverlay : public QWidget {
  Q_OBJECT

 public:
  // Takes `child` over (an empty area when none).
  GlobalChatOverlay(brenk::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  GlobalChatPanelSlot* panelSlot() const { return slot_; }

 private:
  QWidget* child_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  GlobalChatPanelSlot* slot_ = nullptr;
};

}  // namespace kestrova
