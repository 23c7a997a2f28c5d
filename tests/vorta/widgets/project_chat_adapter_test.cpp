#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/chat/chat_adapter_view_defaults.h"
#include "brenk_common/widgets/chat/speech_input_button.h"
#include "brenk_common/widgets/daily_wisp_avatar.h"
#include "brenk_common/widgets/theme_scope.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/widgets/project_chat_adapter.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Another kind of adapter under a given key.
class KeyedChatAdapter : public brenk::ChatDomainAdapter {
 public:
  explicit KeyedChatAdapter(QString key) : key_(std::move(key)) {}
  QString sessionKey() const override { return key_; }
  brenk::ChatSessionParams sessionParams() const override { return {}; }

 private:
  QString key_;
};

// Adds nothing to its base; it gives these tests a suite name of their own along with the base's
// container, window and project "p1".
class ProjectChatAdapterTest : public vortatest::TaskViewTest {};

TEST_F(ProjectChatAdapterTest, SessionsAreBuildSessionsOnTheProjectAndMessagesCarryTheirAttachments) {
  ProjectChatAdapter adapter(QStringLiteral("p1"));
  EXPECT_EQ(adapter.sessionKey(), QStringLiteral("p1"));
  const brenk::ChatSessionParams params = adapter.sessionParams();
  EXPECT_EQ(params.agentType, brenk::AgentType::build);
  EXPECT_EQ(params.assessmentUid, std::optional<QString>(QStringLiteral("p1")));
  EXPECT_FALSE(params.assessmentCategory);
  EXPECT_FALSE(params.recordFileUid);
  EXPECT_FALSE(params.rateScope);
  EXPECT_FALSE(params.country);

  // A draft without attachments gives an empty object, not an attachment key with an empty list.
  EXPECT_EQ(adapter.buildMessageMetadata(container(), brenk::ChatMessageDraft{}), Json::object());
  brenk::ChatMessageDraft draft;
  // The uids are deliberately out of alphabetical order, so the check also shows that they are
  // sent in the draft's order and not sorted.
  draft.attachmentUids = {QStringLiteral("file-b"), QStringLiteral("file-a")};
  EXPECT_EQ(adapter.buildMessageMetadata(container(), draft), (Json{{"attachment_uids", {"file-b", "file-a"}}}));
  EXPECT_TRUE(adapter.buildContextChips(window_.get(), container()).isEmpty());

  brenk::installChatAdapterViewDefaults();
  // Both widgets are built without a parent, so the test owns them through unique_ptr.
  std::unique_ptr<QWidget> speech(adapter.buildSpeechInput(true, [](const QString&) {}));
  std::unique_ptr<QWidget> mascot(adapter.buildEmptyStateMascot());
  // The factories are global. They are cleared as soon as both widgets exist, so that later tests
  // do not inherit them.
  brenk::setChatAdapterViewFactories({});
  EXPECT_NE(qobject_cast<brenk::SpeechInputButton*>(speech.get()), nullptr);
  // An ASSERT, because the next check dereferences the mascot.
  ASSERT_NE(qobject_cast<brenk::DailyWispAvatar*>(mascot.get()), nullptr);
  EXPECT_EQ(mascot->sizeHint(), QSize(48, 48));
}

TEST_F(ProjectChatAdapterTest, TwoAdaptersOfOneProjectAreOneContext) {
  auto first = std::make_shared<ProjectChatAdapter>(QStringLiteral("p1"));
  auto second = std::make_shared<ProjectChatAdapter>(QStringLiteral("p1"));
  const ProjectChatAdapter other(QStringLiteral("p2"));
  EXPECT_TRUE(*first == *second);
  EXPECT_FALSE(*first == other);
  // Equality goes by session key across adapter classes, so an adapter of an unrelated class with
  // the key "p1" is equal too.
  EXPECT_TRUE(*first == KeyedChatAdapter(QStringLiteral("p1"))) << "any kind of adapter with the same key";
  EXPECT_FALSE(*first == KeyedChatAdapter(QStringLiteral("p2")));
  EXPECT_EQ(first->contextSignature(), second->contextSignature());
  EXPECT_NE(first->contextSignature(), other.contextSignature());

  brenk::GlobalChatContext& context = container().notifier(brenk::globalChatContextProvider);
  int changes = 0;
  // The counter is declared before the handle and so outlives it; the callback writes to it by
  // reference.
  auto hold = container().listen(brenk::globalChatContextProvider, window_.get(), [&](const auto&) { ++changes; });
  context.show(first, first->sessionKey(), brenk::ChatPanelMode::primary, false);
  // The first show may notify more than once, so its count is taken as the baseline and not fixed
  // to a number.
  const int shown = changes;
  ASSERT_GT(shown, 0);
  context.show(second, second->sessionKey(), brenk::ChatPanelMode::primary, false);
  EXPECT_EQ(changes, shown) << "publishing the second adapter of the project changes nothing";
  // Compares pointers, not adapters: the context must still hold the first object, although the
  // second one is equal to it.
  EXPECT_EQ(context.state()->adapter, first);
  context.show(std::make_shared<ProjectChatAdapter>(QStringLiteral("p2")), QStringLiteral("p2"),
               brenk::ChatPanelMode::primary, false);
  EXPECT_EQ(changes, shown + 1);
}

TEST_F(ProjectChatAdapterTest, TaskToolsReloadOnlyTheOwnProjectAndProjectToolsTheProjectList) {
  putProject("p2");
  putIssue("p1", "a");
  putIssue("p2", "b");
  signIn(kAnn);
  // The three lists are watched and loaded once before any counting, so each GET counted below is
  // a reload.
  watch(projectProvider);
  watch(issueProvider(QStringLiteral("p1")));
  watch(issueProvider(QStringLiteral("p2")));
  dataOf(projectProvider);
  dataOf(issueProvider(QStringLiteral("p1")));
  dataOf(issueProvider(QStringLiteral("p2")));
  const std::string p1Issues = "/go-api/pm/projects/p1/issues";
  const std::string p2Issues = "/go-api/pm/projects/p2/issues";
  const std::string projects = "/go-api/pm/projects";

  ProjectChatAdapter adapter(QStringLiteral("p1"));
  // The two numbers are the additional GETs that the tool must cause for the issues of p1 and for
  // the project list.
  struct Case {
    const char* tool;
    int p1Loads;
    int projectLoads;
  };
  // The last three names must cause no reload. The upper-case one shows that names are matched
  // with regard to case.
  const Case cases[] = {
      {"pm_create_tasks", 1, 0},   {"pm_update_tasks", 1, 0},   {"pm_delete_tasks", 1, 0},
      {"pm_create_project", 0, 1}, {"pm_update_project", 0, 1}, {"pm_delete_project", 0, 1},
      {"pm_list_tasks", 0, 0},     {"create_line_items", 0, 0}, {"PM_UPDATE_TASKS", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // The request counts keep growing over all the cases, so each case compares with the counts
    // taken at its own start.
    const std::size_t p1Before = sent("GET", p1Issues);
    const std::size_t p2Before = sent("GET", p2Issues);
    const std::size_t projectsBefore = sent("GET", projects);
    adapter.onToolCompleted(container(), QString::fromLatin1(c.tool));
    // Takes an absolute count and uses >=, so one request too many does not stall the wait but
    // fails the exact comparison further down. The isLoading checks matter because a GET is
    // counted before its answer has been taken in; the next tool call must not meet a load still
    // under way.
    auto settledAt = [&](std::size_t p1Loads) {
      return sent("GET", p1Issues) >= p1Loads && sent("GET", projects) >= projectsBefore + c.projectLoads &&
             !container().read(issueProvider(QStringLiteral("p1"))).isLoading() &&
             !container().read(projectProvider).isLoading();
    };
    // For a tool that reloads nothing this is true at once and so proves nothing yet; the
    // additional task tool below settles it.
    ASSERT_TRUE(waitUntil([&] { return settledAt(p1Before + c.p1Loads); }));
    // A task tool afterwards marks the point by which the case's own reloads (if any) went out.
    adapter.onToolCompleted(container(), QStringLiteral("pm_update_tasks"));
    ASSERT_TRUE(waitUntil([&] { return settledAt(p1Before + c.p1Loads + 1); }));
    // With n earlier loads, pm_create_tasks must end at n + 2, its own reload and the marker's,
    // while pm_list_tasks and pm_create_project must end at n + 1, the marker's alone.
    EXPECT_EQ(sent("GET", p1Issues), p1Before + c.p1Loads + 1);
    EXPECT_EQ(sent("GET", p2Issues), p2Before) << "another project's list stays";
    EXPECT_EQ(sent("GET", projects), projectsBefore + c.projectLoads);
  }
}

TEST_F(ProjectChatAdapterTest, NotificationsAreTheModulesToasts) {
  showWindow();
  ProjectChatAdapter adapter(QStringLiteral("p1"));
  const brenk::ThemeData& theme = brenk::themeFor(window_.get());
  const QList<QColor> semantic = brenk::semanticColors(theme).all();
  struct Case {
    brenk::ChatNotifyLevel level;
    QColor fill;
  };
  // Info, success and warning take their fill from the semantic colours, while error takes it from
  // the colour scheme.
  const Case cases[] = {{brenk::ChatNotifyLevel::info, semantic.at(13)},
                        {brenk::ChatNotifyLevel::success, semantic.at(3)},
                        {brenk::ChatNotifyLevel::warning, semantic.at(12)},
                        {brenk::ChatNotifyLevel::error, theme.colorScheme.error}};
  for (const Case& c : cases) {
    // The level's name makes each text different, so a bar left over from the previous case cannot
    // pass the check.
    const QString text = QStringLiteral("Note ") + brenk::toString(c.level);
    adapter.notify(window_.get(), c.level, text);
    SnackBarHost* host = SnackBarHost::of(window_.get());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->text(), text);
    EXPECT_EQ(host->fill(), c.fill) << text.toStdString();
  }
}

}  // namespace
