/*
 * Exercises the chat panel of a signed-in shell window from publication to release. An adapter is
 * published by the fixture's host, by the files page or by the assistant, and the checks then read
 * which slot shows a panel, where it sits and how much width the pages give up. The window's
 * overlay serves ordinary publications and the shell's own slot serves those marked shellHosted.
 * Docking and position sit in one controller of the container that both slots follow. A release
 * takes effect in a later turn, so settle() has to run between such an action and the checks on
 * its result.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/chat_conversation_view.h"
#include "brenk_common/widgets/chat/chat_input_bar.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "kestrova/screens/files/global_files_screen.h"
#include "kestrova/services/assistant/assessment_assistant.h"
#include "kestrova/services/chat/files_chat_adapter.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/chat/chat_context_chip_row.h"
#include "kestrova/widgets/layouts/global_chat_overlay.h"
#include "kestrova/widgets/layouts/global_chat_panel_slot.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/agent_script.h"

using namespace kestrova;
using brenk::FloatingChatPanel;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// A workspace's adapter: fixed key and context signature, typed input only.
class OverlayTestAdapter : public brenk::ChatDomainAdapter {
 public:
  OverlayTestAdapter(QString key, QString signature) : key_(std::move(key)), signature_(std::move(signature)) {}
  QString sessionKey() const override { return key_; }
  brenk::ChatSessionParams sessionParams() const override { return {}; }
  std::optional<QString> contextSignature() const override { return signature_; }
  bool supportsSpeechInput() const override { return false; }

 private:
  QString key_;
  QString signature_;
};

class GlobalChatOverlayTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    // The delay keeps an answer running long enough for a test to see isProcessing as true and to
    // release the panel in the middle of it.
    standin().agent().setStepDelay(std::chrono::milliseconds(15));
    installChatContextChipRow();
  }
  void TearDown() override {
    // The host holds on to the fixture's container, so it goes before the base class tears down.
    // The two setters are free functions whose effect would otherwise carry over into the next
    // test.
    host_.reset();
    setChatContextChipsView({});
    setAssessmentAssistantFactory({});
    ShellTest::TearDown();
  }

  // Built on first use, so the tests that publish through the files page or the assistant run
  // without this host.
  brenk::GlobalChatHost& host() {
    if (!host_) host_ = std::make_unique<brenk::GlobalChatHost>(container());
    return *host_;
  }
  GlobalChatPanelSlot* overlaySlot() { return window().chatOverlay()->panelSlot(); }
  std::optional<brenk::GlobalChatContextState> published() {
    return container().read(brenk::globalChatContextProvider);
  }
  brenk::FloatingChatPanelController& placement() {
    return container().notifier(brenk::floatingChatPanelControllerProvider);
  }
  // The panel of a slot while it is on show.
  static FloatingChatPanel* shownPanel(GlobalChatPanelSlot* slot) {
    // Null covers three cases: no slot, a slot without a panel, and a panel that is kept but
    // hidden. A test that must tell the last two apart asks slot->panel() itself.
    FloatingChatPanel* panel = slot ? slot->panel() : nullptr;
    return panel && panel->isVisible() ? panel : nullptr;
  }
  bool waitConnected(FloatingChatPanel* panel) {
    return waitUntil([&] {
      const brenk::GoAgentSessionState s = panel->sessionState();
      return s.phase == brenk::GoAgentSessionPhase::ready && s.stateLoaded && panel->mirror().workerConnected;
    });
  }
  // Types a message into the panel and waits for the agent's answer.
  bool askAndWait(FloatingChatPanel* panel, const QString& text) {
    // Counted before typing, because the wait expects exactly two more messages, the question and
    // its answer: from 0 it waits for 2, from 2 for 4. Checking isProcessing alone would not do,
    // since it can still be false just after Return. Call waitConnected() first, so that the count
    // starts from a loaded state.
    const qsizetype before = panel->sessionState().messages.size();
    brenk::ChatInputField* field = panel->inputBar()->field();
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    return waitUntil([&] {
      const brenk::GoAgentSessionState s = panel->sessionState();
      return !s.isProcessing && s.messages.size() == before + 2;
    });
  }
  std::vector<standin::RecordedRequest> messagePosts() {
    std::vector<standin::RecordedRequest> out;
    const std::string prefix = "/go-api/agent/sessions/";
    const std::string tail = "/messages";
    // Keeps only posts to a session's messages. The size check demands at least one character
    // between prefix and tail: they are 23 and 9 long, so "/go-api/agent/sessions/messages" with
    // its 31 characters is left out. It also keeps the subtraction in the tail comparison from
    // wrapping below zero.
    for (const auto& r : standin().requests()) {
      if (r.method == "POST" && r.path.rfind(prefix, 0) == 0 && r.path.size() > prefix.size() + tail.size() &&
          r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0) {
        out.push_back(r);
      }
    }
    return out;
  }

  std::unique_ptr<brenk::GlobalChatHost> host_;
};

}  // namespace

// All cases run on one window and one container, so the docked setting of one case is still there
// in the next and the order of the table matters.
TEST_F(GlobalChatOverlayTest, ThePanelShowsFrom768AndADockedPanelNarrowsThePages) {
  signInToDashboard();
  struct Case {
    int width;
    bool docked;
    bool shown;
  };
  // The two sides of the limit are 767 and 768. The last row comes after the docked 1280 case on
  // purpose: docking is still switched on, yet a hidden panel must reserve nothing.
  const std::vector<Case> cases = {{767, false, false}, {768, false, true}, {1280, true, true}, {767, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    resizeTo(c.width);
    host().sync(std::make_shared<OverlayTestAdapter>("a-1", "image:1"), isMobileWidth(c.width));
    settle();
    // toggleDocked() flips the current state, so it is called only when the state differs from the
    // one wanted. Hidden cases leave it alone.
    if (c.shown && placement().state().isDocked != c.docked) {
      placement().toggleDocked();
      settle();
    }
    FloatingChatPanel* panel = shownPanel(overlaySlot());
    EXPECT_EQ(panel != nullptr, c.shown);
    // Only a panel that is both shown and docked takes width from the pages; a floating one lies
    // over them and reserves 0.
    const int reserve = c.shown && c.docked ? static_cast<int>(placement().state().dockedWidth) : 0;
    EXPECT_EQ(overlaySlot()->reservedWidth(), reserve);
    EXPECT_EQ(window().routerView()->width(), window().chatOverlay()->width() - reserve);
    if (!panel) continue;
    EXPECT_EQ(panel->objectName(), QStringLiteral("global_chat_panel"));
    EXPECT_EQ(panel->options().sessionKey, QStringLiteral("a-1"));
    EXPECT_FALSE(panel->options().embedded);
    if (c.docked) {
      EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::docked);
      // QRect::right() is left plus width minus 1, so a panel flush with the edge of a 1280 px
      // overlay ends at 1279. The floating checks add 1 for the same reason: right() is 1255
      // there, and 1256 is 1280 minus 24.
      EXPECT_EQ(panel->geometry().right(), window().chatOverlay()->width() - 1);
      EXPECT_EQ(panel->x(), window().routerView()->width());
    } else {
      EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::floating);
      // At the bottom right of the window, 24 px from both edges.
      EXPECT_EQ(panel->geometry().right() + 1, window().chatOverlay()->width() - 24);
      EXPECT_EQ(panel->geometry().bottom() + 1, window().chatOverlay()->height() - 24);
    }
  }
  // The narrow window released the publication: hidden, not removed.
  ASSERT_TRUE(published());
  EXPECT_FALSE(published()->visible);
  EXPECT_EQ(published()->sessionKey, QStringLiteral("a-1"));
}

// Follows one panel object by its pointer through a repeated publication, a release and a return.
// Only the last step, with a new signature, may build again.
TEST_F(GlobalChatOverlayTest, ThePanelKeepsItsConversationAndPlaceThroughAReleaseAndANewPublication) {
  signInToDashboard();
  resizeTo(1280);
  host().sync(std::make_shared<OverlayTestAdapter>("a-1", "image:1"), false);
  settle();
  FloatingChatPanel* panel = shownPanel(overlaySlot());
  ASSERT_TRUE(panel);
  ASSERT_TRUE(waitConnected(panel));
  ASSERT_TRUE(askAndWait(panel, QStringLiteral("hello")));
  settle();
  placement().updatePosition(QPointF(100, 60), QSizeF(window().chatOverlay()->size()));
  settle();
  const QRect placed = panel->geometry();
  EXPECT_EQ(placed.topLeft(), QPoint(100, 60));
  // Baseline for the next publication: the build count must stay the same although the registry
  // entry changes, because the signature decides on a rebuild and not the identity of the adapter.
  const int builds = overlaySlot()->panelBuilds();

  // A new adapter object with the same signature: registered, but the panel is not rebuilt.
  auto again = std::make_shared<OverlayTestAdapter>("a-1", "image:1");
  host().sync(again, false);
  settle();
  EXPECT_EQ(container().read(brenk::chatAdapterRegistryProvider)->lookup(QStringLiteral("a-1")), again);
  EXPECT_EQ(overlaySlot()->panelBuilds(), builds);

  // Leaving while the agent answers the next message: the release comes a turn later and only
  // hides the panel.
  brenk::ChatInputField* field = panel->inputBar()->field();
  QTest::keyClicks(field, QStringLiteral("and the roof?"));
  QTest::keyClick(field, Qt::Key_Return);
  // The agent must be busy before the host lets go, or the case of leaving in the middle of an
  // answer would not be covered.
  ASSERT_TRUE(waitUntil([&] { return panel->mirror().isProcessing; }));
  host().deactivate();
  EXPECT_TRUE(panel->isVisible()) << "released only in a later turn";
  settle();
  EXPECT_FALSE(published()->visible);
  // The pointer is used again below, so the test stops here if the slot has dropped or replaced
  // its panel.
  ASSERT_EQ(overlaySlot()->panel(), panel);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(overlaySlot()->reservedWidth(), 0);
  // Two questions and two answers make four. Reaching that count while the panel is hidden shows
  // that the session keeps receiving without being on show.
  ASSERT_TRUE(waitUntil([&] {
    const brenk::GoAgentSessionState s = panel->sessionState();
    return !s.isProcessing && s.messages.size() == 4;
  }));

  // Published again: the same panel with the whole conversation, where the user left it, and no
  // longer busy.
  host().sync(std::make_shared<OverlayTestAdapter>("a-1", "image:1"), false);
  settle();
  ASSERT_EQ(shownPanel(overlaySlot()), panel);
  EXPECT_EQ(panel->geometry(), placed);
  const QList<brenk::ChatMessageBubble*> bubbles = panel->conversation()->bubbles();
  // Bubbles follow the order of the conversation: 0 and 2 are the questions, 1 and 3 the answers.
  ASSERT_EQ(bubbles.size(), 4);
  EXPECT_EQ(bubbles[0]->message().content, QStringLiteral("hello"));
  EXPECT_TRUE(bubbles[3]->message().content.startsWith(QStringLiteral("You asked about \"and the roof?\"")));
  EXPECT_FALSE(panel->mirror().isProcessing);
  EXPECT_TRUE(panel->inputBar()->sendButton()->isVisible());

  // Another context (a changed signature) rebuilds it.
  const int shownBuilds = overlaySlot()->panelBuilds();
  host().sync(std::make_shared<OverlayTestAdapter>("a-1", "image:2"), false);
  settle();
  EXPECT_EQ(overlaySlot()->panelBuilds(), shownBuilds + 1);
}

TEST_F(GlobalChatOverlayTest, FilesShowsTheShellHostedPanelWithTheFolderAndAnswersAMessage) {
  signInToDashboard();
  resizeTo(1280);
  router().go(QStringLiteral("/files"));
  settle();
  // No host() call here: going to the files route is what makes the page publish, so the panel is
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return shownPanel(shell()->chatSlot()) != nullptr; }));
  FloatingChatPanel* panel = shownPanel(shell()->chatSlot());
  EXPECT_EQ(panel->objectName(), QStringLiteral("shell_chat_panel"));
  EXPECT_EQ(panel->options().sessionKey, QStringLiteral("user-files"));
  EXPECT_EQ(panel->options().adapter, filesChatAdapter());
  EXPECT_FALSE(shownPanel(overlaySlot())) << "the window's overlay leaves shell-hosted panels to the shell";
  ASSERT_TRUE(published());
  EXPECT_TRUE(published()->shellHosted);
  // Floating at the bottom right of the content column, the app bar above it left free.
  QWidget* column = panel->parentWidget();
  EXPECT_GT(column->mapTo(&window(), QPoint(0, 0)).y(), 0);
  EXPECT_EQ(panel->geometry().right() + 1, column->width() - 24);
  EXPECT_EQ(panel->geometry().bottom() + 1, column->height() - 24);
  // The page's body is the library itself.
  auto* page = qobject_cast<GlobalFilesScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->findChild<QWidget*>(QStringLiteral("globalFilesBody")));
  // An unset property reads as an invalid QVariant, which toBool() turns into false, so a body
  // that never sets it passes.
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("globalFilesBody"))->property("placeholderScreen").toBool());

  // In a folder the chip names it and each message carries it.
  container().set(currentFilesFolderProvider, std::optional<QString>(QStringLiteral("Claims/2024")));
  settle();
  auto* chips = panel->findChild<ChatContextChipRow*>();
  ASSERT_TRUE(chips);
  // isVisibleTo(panel) looks at the row relative to the panel, so the answer does not depend on
  // whether the window itself is on screen.
  EXPECT_TRUE(chips->isVisibleTo(panel));
  EXPECT_EQ(chips->chipTexts(), QStringList{QStringLiteral("Claims/2024")});
  ASSERT_TRUE(waitConnected(panel));
  ASSERT_TRUE(askAndWait(panel, QStringLiteral("Which files are new?")));
  settle();
  const std::vector<standin::RecordedRequest> posts = messagePosts();
  ASSERT_EQ(posts.size(), 1u);
  // The whole object is compared, so an extra key fails too. Missing metadata falls back to a null
  // Json and fails the comparison instead of throwing.
  EXPECT_EQ(Json::parse(posts[0].body).value("metadata", Json()), (Json{{"file_folder", "Claims/2024"}}));
  const auto created = standin().requests("POST", "/go-api/agent/sessions");
  ASSERT_FALSE(created.empty());
  const Json params = Json::parse(created[0].body);
  EXPECT_EQ(params.value("assessment_category", std::string()), "files");
  EXPECT_EQ(params.value("agent_type", std::string()), "build");
  const QList<brenk::ChatMessageBubble*> bubbles = panel->conversation()->bubbles();
  ASSERT_EQ(bubbles.size(), 2);
  EXPECT_TRUE(bubbles[1]->message().content.startsWith(QStringLiteral("You asked about \"Which files are new?\"")));
  // At the root again: no chip.
  container().set(currentFilesFolderProvider, std::optional<QString>());
  settle();
  EXPECT_FALSE(chips->isVisibleTo(panel));

  // Docked, the content column gives the panel its width; the window's pages keep theirs.
  placement().toggleDocked();
  settle();
  const int docked = static_cast<int>(placement().state().dockedWidth);
  // The same docking controller now acts on the shell's slot, and the overlay must stay at 0 or
  // the width would be taken twice. The files branch ends where the panel begins, at the column's
  // width minus the docked width.
  EXPECT_EQ(shell()->chatSlot()->reservedWidth(), docked);
  EXPECT_EQ(overlaySlot()->reservedWidth(), 0);
  EXPECT_EQ(shell()->branchStack(static_cast<int>(ShellBranch::files))->width(), column->width() - docked);
  EXPECT_EQ(panel->x(), column->width() - docked);

  // Another branch: the page's release a turn later hides the panel and frees the width.
  router().go(QStringLiteral("/dashboard"));
  settle();
  EXPECT_FALSE(published()->visible);
  EXPECT_FALSE(shownPanel(shell()->chatSlot()));
  EXPECT_EQ(shell()->chatSlot()->reservedWidth(), 0);
  router().go(QStringLiteral("/files"));
  settle();
  // Equality with the earlier pointer shows that coming back reuses the hidden panel, which is why
  // its two bubbles are still there.
  ASSERT_TRUE(waitUntil([&] { return shownPanel(shell()->chatSlot()) == panel; }));
  EXPECT_EQ(panel->conversation()->bubbles().size(), 2);

  // Mobile widths: the page withdraws it.
  resizeTo(700);
  settle();
  EXPECT_FALSE(published()->visible);
  EXPECT_FALSE(shownPanel(shell()->chatSlot()));
}

TEST_F(GlobalChatOverlayTest, TheAssessmentAssistantPublishesTheWorkspacesAdapterToTheOverlay) {
  installGlobalChatAssessmentAssistant();
  signInToDashboard();
  resizeTo(1280);
  std::shared_ptr<AssessmentAssistant> assistant = assessmentAssistant(container());
  QObject screen;
  // Publishing looks for an adapter registered under the key. Without one it yields no token, and
  // the same call succeeds below once "a-7" is registered.
  EXPECT_EQ(assistant->publishPanel(&screen, QStringLiteral("a-7")), std::nullopt) << "no workspace has a-7 open";
  auto adapter = std::make_shared<OverlayTestAdapter>("a-7", "image:1");
  container().read(brenk::chatAdapterRegistryProvider)->registerAdapter(QStringLiteral("a-7"), adapter);
  const std::optional<int> token = assistant->publishPanel(&screen, QStringLiteral("a-7"));
  ASSERT_TRUE(token);
  settle();
  FloatingChatPanel* panel = shownPanel(overlaySlot());
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->options().sessionKey, QStringLiteral("a-7"));
  EXPECT_EQ(panel->options().adapter, adapter);
  EXPECT_FALSE(published()->shellHosted);

  // The token from publishPanel() names the publication to release. The state still reads visible
  // right after the call and changes only once settle() has run.
  assistant->releasePanel(*token);
  EXPECT_TRUE(published()->visible) << "released in a later turn";
  settle();
  EXPECT_FALSE(published()->visible);
  EXPECT_FALSE(shownPanel(overlaySlot()));
}
