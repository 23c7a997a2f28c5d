/*
 * Checks what the files library's chat adapter gives the chat: its session key and parameters, the
 * metadata sent with a message, and the chips above the input. The current folder is the input:
 * tests set currentFilesFolderProvider in a container of their own and read the effect back
 * through the adapter. Chips reach a view only through an installed hook, so KeptChipsSource
 * installs one that stores the source, and a test then calls its chips and watch functions itself.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/services/chat/chat_context_chips.h"
#include "kestrova/services/chat/files_chat_adapter.h"
#include "kestrova/services/providers/user_files_providers.h"

using namespace kestrova;
using brenk::Json;

namespace {

// Keeps the chips source the adapter hands to the view.
struct KeptChipsSource {
  // The installed hook captures this object's address, so the object must stay where it was built.
  // Returning no widget is enough because the tests use only the stored source.
  KeptChipsSource() {
    setChatContextChipsView([this](ChatContextChipsSource source, brenk::ProviderContainer&) -> QWidget* {
      kept = std::move(source);
      return nullptr;
    });
  }
  // The hook is global and would outlive the object it writes to, so it is removed here. The last
  // test also depends on this, as it expects no view to be installed.
  ~KeptChipsSource() { setChatContextChipsView({}); }
  ChatContextChipsSource kept;
};

}  // namespace

TEST(FilesChatAdapter, SessionIsTheLibrarysAndMessagesCarryTheCurrentFolder) {
  FilesChatAdapter& adapter = *filesChatAdapter();
  EXPECT_EQ(filesChatAdapter(), filesChatAdapter()) << "one instance for the run";
  EXPECT_EQ(adapter.sessionKey(), QStringLiteral("user-files"));
  const brenk::ChatSessionParams params = adapter.sessionParams();
  EXPECT_EQ(params.agentType, brenk::AgentType::build);
  EXPECT_EQ(params.assessmentCategory, QStringLiteral("files"));
  EXPECT_FALSE(params.assessmentUid);

  struct Case {
    std::optional<QString> folder;
    QStringList attachments;
    Json metadata;
    QStringList chipTexts;
  };
  // A missing folder and an empty one must both leave file_folder out of the metadata instead of
  // sending it blank. Attachments and folder are independent: the fourth row has only the first,
  // the fifth has both.
  const std::vector<Case> cases = {
      {std::nullopt, {}, Json::object(), {}},
      {QString(), {}, Json::object(), {}},
      {QStringLiteral("Claims/2024"), {}, Json{{"file_folder", "Claims/2024"}}, {QStringLiteral("Claims/2024")}},
      {std::nullopt, {QStringLiteral("f-1")}, Json{{"attachment_uids", Json::array({"f-1"})}}, {}},
      {QStringLiteral("Roof"), {QStringLiteral("f-1"), QStringLiteral("f-2")},
       Json{{"attachment_uids", Json::array({"f-1", "f-2"})}, {"file_folder", "Roof"}}, {QStringLiteral("Roof")}},
  };
  KeptChipsSource view;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.value_or(QStringLiteral("<none>")).toStdString());
    brenk::ProviderContainer container;
    container.set(currentFilesFolderProvider, c.folder);
    brenk::ChatMessageDraft draft;
    draft.attachmentUids = c.attachments;
    EXPECT_EQ(adapter.buildMessageMetadata(container, draft), c.metadata);
    adapter.buildContextChips(nullptr, container);
    ASSERT_TRUE(view.kept.chips);
    QStringList texts;
    for (const ChatContextChip& chip : view.kept.chips(container)) {
      texts << chip.text;
      EXPECT_EQ(chip.tooltip, QStringLiteral("Folder: ") + chip.text);
      EXPECT_FALSE(chip.onRemove) << "the folder follows the library's navigation";
    }
    EXPECT_EQ(texts, c.chipTexts);
  }
}

TEST(FilesChatAdapter, TheFolderChipFollowsTheLibrarysNavigation) {
  KeptChipsSource view;
  brenk::ProviderContainer container;
  filesChatAdapter()->buildContextChips(nullptr, container);
  ASSERT_TRUE(view.kept.watch);
  QObject owner;
  int changes = 0;
  // The returned handle keeps the watch alive. Clearing it must end the callbacks, so the second
  // folder change leaves the counter at 1.
  auto held = view.kept.watch(container, &owner, [&] { ++changes; });
  container.set(currentFilesFolderProvider, std::optional<QString>(QStringLiteral("Roof")));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(view.kept.chips(container).size(), 1);
  held.clear();
  container.set(currentFilesFolderProvider, std::optional<QString>());
  EXPECT_EQ(changes, 1) << "no longer watched once the view is gone";
}

TEST(FilesChatAdapter, WithoutAnInstalledViewThereAreNoChips) {
  brenk::ProviderContainer container;
  container.set(currentFilesFolderProvider, std::optional<QString>(QStringLiteral("Roof")));
  EXPECT_TRUE(filesChatAdapter()->buildContextChips(nullptr, container).isEmpty());
}
