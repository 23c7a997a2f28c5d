#pragma once

#include <QWidget>
#include <vector>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/chat/chat_context_chips.h"

namespace brenk {
class FlowLayout;
}

namespace kestrova {

// The adapter's context chips above the chat input, wrapping: one pill per chip (a secondary tint with a
// 12 px icon, the text cut at 220 px, and a remove button where the chip offers one), rebuilt
// whenever a holder the chips follow changes. Hidden while there is no chip.
class ChatContextChipRow : public QWidget {
  Q_OBJECT

 public:
  ChatContextChipRow(ChatContextChipsSource source, brenk::ProviderContainer& container, QWidget* parent = nullptr);
  // The texts of the chips on show.
  QStringList chipTexts() const;

 private:
  void rebuild();

  brenk::ProviderContainer& container_;
  ChatContextChipsSource source_;
  std::vector<brenk::ProviderSubscription> watched_;
  brenk::FlowLayout* row_ = nullptr;
  QStringList texts_;
};

// Installs the row as the view of every adapter's chips.
void installChatContextChipRow();

}  // namespace kestrova
