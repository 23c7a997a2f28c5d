#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "brenk_common/providers/provider_container.h"

class QWidget;

namespace kestrova {

// One pill above the chat input naming something the assistant is given with each message.
struct ChatContextChip {
  char16_t glyph = 0;  // icon font code point
  QString text;
  QString tooltip;                // the whole text when empty
  std::function<void()> onRemove;  // none: the chip has no remove button
};

// The chips of an adapter as a view that follows the holders they are made from: `chips` gives
// the chips of now; `watch` subscribes `changed` to every holder they read, for as long as
// `owner` lives, so the row is rebuilt when one of them changes.
struct ChatContextChipsSource {
  std::function<QList<ChatContextChip>(brenk::ProviderContainer&)> chips;
  std::function<std::vector<brenk::ProviderSubscription>(brenk::ProviderContainer&, QObject* owner, std::function<void()> changed)>
      watch;
};

// Adapters live below the widgets; the program installs the view of the chips at start-up.
using ChatContextChipsView = std::function<QWidget*(ChatContextChipsSource, brenk::ProviderContainer&)>;
void setChatContextChipsView(ChatContextChipsView view);
// What an adapter's `buildContextChips` gives: the one row of chips, or nothing while no view is
// installed.
QList<QWidget*> buildChatContextChips(ChatContextChipsSource source, brenk::ProviderContainer& container);

}  // namespace kestrova
