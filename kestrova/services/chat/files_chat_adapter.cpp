/*
 * Tells the assistant which library folder is current and shows the same folder as a chip. Both go
 * through one helper, so the message metadata and the chip agree on when there is no folder. The
 * folder is read anew for each message and each time the chips are asked for, never stored here.
 */
#include "kestrova/services/chat/files_chat_adapter.h"

#include "kestrova/services/chat/chat_context_chips.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace kestrova {

namespace {

constexpr char16_t kFilesChatFolderGlyph = 0xE2C7;  // folder

// The library's current folder, none at its root.
std::optional<QString> currentFolderPath(brenk::ProviderContainer& container) {
  const std::optional<QString> folder = container.read(currentFilesFolderProvider);
  // An empty path counts as the root just like an absent one, so callers need only test for a
  // value.
  if (!folder || folder->isEmpty()) return std::nullopt;
  return folder;
}

}  // namespace

brenk::ChatSessionParams FilesChatAdapter::sessionParams() const {
  brenk::ChatSessionParams params;
  params.agentType = brenk::AgentType::build;
  params.assessmentCategory = QStringLiteral("files");
  return params;
}

brenk::Json FilesChatAdapter::buildMessageMetadata(brenk::ProviderContainer& container,
                                                   const brenk::ChatMessageDraft& draft) {
  brenk::Json metadata = ChatDomainAdapter::buildMessageMetadata(container, draft);
  // The folder is added to what the base class gives; anything but an object is replaced first, so
  // that the key has somewhere to go. At the root the key is left out.
  if (!metadata.is_object()) metadata = brenk::Json::object();
  if (const std::optional<QString> folder = currentFolderPath(container)) metadata["file_folder"] = folder->toStdString();
  return metadata;
}

QList<QWidget*> FilesChatAdapter::buildContextChips(QWidget*, brenk::ProviderContainer& container) {
  ChatContextChipsSource source;
  source.chips = [](brenk::ProviderContainer& c) {
    QList<ChatContextChip> chips;
    // The folder follows the library's navigation, so the chip has no remove button.
    if (const std::optional<QString> folder = currentFolderPath(c)) {
      chips.append(ChatContextChip{kFilesChatFolderGlyph, *folder, QStringLiteral("Folder: ") + *folder, {}});
    }
    return chips;
  };
  source.watch = [](brenk::ProviderContainer& c, QObject* owner, std::function<void()> changed) {
    std::vector<brenk::ProviderSubscription> held;
    // The callback is captured by value because it runs after this function has returned.
    held.push_back(c.listen(currentFilesFolderProvider, owner, [changed](const auto&) { changed(); }));
    return held;
  };
  return buildChatContextChips(std::move(source), container);
}

std::shared_ptr<FilesChatAdapter> filesChatAdapter() {
  static const std::shared_ptr<FilesChatAdapter> adapter = std::make_shared<FilesChatAdapter>();
  return adapter;
}

}  // namespace kestrova
