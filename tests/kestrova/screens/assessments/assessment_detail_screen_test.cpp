#include "kestrova/screens/assessments/assessment_detail_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router_view.h"
#include "kestrova/screens/assessments/line_items/line_item_details_view.h"
#include "kestrova/screens/assessments/line_items/line_item_handler.h"
#include "kestrova/screens/assessments/measurement/measurement_editor.h"
#include "kestrova/screens/assessments/measurement/workspace_measurement_view.h"
#include "kestrova/screens/assessments/workspace_assistant.h"
#include "kestrova/screens/screen_registry.h"
#include "kestrova/screens/assessments/widgets/assessment_header.h"
#include "kestrova/screens/assessments/widgets/assessment_items_tab.h"
#include "kestrova/screens/assessments/widgets/flexible_details_panel.h"
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"
#include "kestrova/screens/assessments/widgets/run_detection_prompt_dialog.h"
#include "kestrova/widgets/layouts/weighted_splitter.h"
#include "kestrova/screens/assessments/widgets/workspace_error_dialog.h"
#include "kestrova/services/chat/assessment_workspace_link.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/providers/rbac_provider.h"
#include "kestrova/services/providers/prompt_history_provider.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/widgets/layouts/chat_icon_clearance.h"
#include "kestrova/widgets/layouts/global_chat_overlay.h"
#include "kestrova/widgets/layouts/global_chat_panel_slot.h"
#include "kestrova/widgets/layouts/header_tab_bar.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tests/support/shown_windows.h"
#include "tools/standin/agent_script.h"
#include "tools/standin/route_support.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The assistant session the tests control: whether it is busy (each reading can answer
// differently) and what it was asked.
class ScriptedSession : public AssistantSession {
 public:
  bool processing = false;  // what every reading gives, whoever reads (the header reads it too)
  QStringList sent;
  int cleared = 0;
  bool isProcessing() const override {
    return processing;
  }
  std::optional<QString> refusal;  // what sendMessage raises, if anything
  QCoro::Task<> sendMessage(QString text) override {
    // The throw comes before the text is recorded, so a refused message leaves the sent list
    // unchanged. As this is a coroutine, the error reaches the caller when the task is awaited.
    if (refusal) throw AssistantSessionError(*refusal);
    sent << text;
    co_return;
  }
  QCoro::Task<> clearSession() override {
    // Counting the calls lets a test tell a single clear from a repeated one, and from none.
    ++cleared;
    co_return;
  }
};

// Shared ground for the workspace tests. The hook table and the toast centre outlive a single
// test, so whatever a test changes or connects there has to be undone with the fixture.
class AssessmentDetailScreenTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    standin().processing().setEnabled(false);
    container().set(assessmentDetailTimingsProvider,
                    AssessmentDetailTimings{std::chrono::milliseconds(50), std::chrono::milliseconds(40)});
    // The screens are registered once per run, which installs the real neighbours; a test's own
    // neighbours come after that.
    ScreenRegistry::instance();
    // The copy is taken after the registry has installed its hooks and before anything below
    // changes them, so TearDown puts back exactly that state.
    saved_ = workspaceNeighbours();
    // The line-item views and the assistant are the real ones, as the screen registration
    // installs them.
    lineitems::installLineItemNeighbours();
    installWorkspaceAssistantNeighbours();
    // The receiver is a member of the fixture, so Qt drops this connection when the fixture is
    // destroyed, although the toast centre lives on.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
  }
  // Dialogs are closed while the test's own hooks are still installed, because work that waits on
  // a dialog goes on once it is rejected. The saved hooks come back after that, and the shell goes
  // down last.
  void TearDown() override {
    closeDialogs();
    workspaceNeighbours() = saved_;
    ShellTest::TearDown();
  }

  // An assessment of Ann's (OWNER unless `role` says otherwise; none: not hers).
  void putAssessment(const std::string& id, const std::string& category = "DAMAGEASSESSMENT",
                     std::optional<std::string> role = std::string("OWNER")) {
    // The name is derived from the id, so "a1" is shown as "Assessment a1".
    standin().store().put("assessments", id,
                          brenk::Json{{"id", id}, {"name", "Assessment " + id}, {"category", category}});
    // Without a role the assessment exists but nothing ties Ann to it.
    if (!role) return;
    const auto user = standin().store().get("users", "u-ann");
    ASSERT_TRUE(user);
    // Ownership is a record of its own, which links Ann's user to the assessment id. The helper
    // gives that record its id, and the store files it under the same one.
    const brenk::Json record = standin::routes::newRole(*user, *role, "ASSESSMENT", "assessment", brenk::Json{{"id", id}});
    standin().store().put("assessment-user-roles", record["id"].get<std::string>(), record);
  }
  // The status decides what the Run button offers, so tests about running pass their own. Without
  // a location the key is left out of the record altogether and isn't stored as null.
  void putImage(const std::string& assessment, const std::string& id, const std::string& status = "SUCCEEDED",
                std::optional<std::string> location = {}) {
    brenk::Json image{{"id", id}, {"name", "Photo " + id}, {"assessment", {{"id", assessment}}}, {"status", status}};
    if (location) image["location"] = *location;
    standin().store().put("assessment-images", id, image);
  }
  // A damage item refers to both its assessment and its photo, so both ids should be stored by the
  // test as well.
  void putDamage(const std::string& assessment, const std::string& image, const std::string& id) {
    standin().store().put("damage-items", id,
                          brenk::Json{{"id", id},
                                      {"name", "Damage " + id},
                                      {"assessment", {{"id", assessment}}},
                                      {"assessmentImage", {{"id", image}}}});
  }
  // Without a photo the line item belongs to the assessment alone. The cost is fixed at 10, and
  // the description "Item " plus the id is what the citation test passes as its label.
  void putLineItem(const std::string& assessment, const std::string& id, std::optional<std::string> image = {}) {
    brenk::Json item{{"id", id}, {"description", "Item " + id}, {"assessment", {{"id", assessment}}}, {"cost", 10.0}};
    if (image) item["assessmentImage"] = brenk::Json{{"id", *image}};
    standin().store().put("line-items", id, item);
  }

  // Gives null while another kind of page is open. It is asked again at each use, since navigation
  // may replace the page.
  AssessmentDetailScreen* screen() {
    return qobject_cast<AssessmentDetailScreen*>(window().routerView()->currentPage());
  }
  // Opens the route (signed in first) and waits for the loaded workspace.
  AssessmentDetailScreen* open(const QString& location, std::any extra = {}) {
    // Sign-in happens once per test, however often a route is opened. A test that signs in by
    // itself must set the flag, or this would sign in a second time.
    if (!signedIn_) {
      signInToDashboard();
      signedIn_ = true;
    }
    router().go(location, std::move(extra));
    // The page alone isn't enough, as the controller may still be loading behind it, so both are
    // awaited. A timeout fails an expectation but doesn't stop the test, and the returned pointer
    // can then be null; callers that use it at once should assert it first.
    EXPECT_TRUE(waitUntil([&] {
      return screen() && screen()->page() == AssessmentDetailScreen::Page::workspace && controllerLoaded();
    })) << router().currentLocation().toStdString();
    settle();
    return screen();
  }
  // Asks the controller that belongs to the open screen's own id, so a controller left from an
  // earlier assessment can't answer for it.
  bool controllerLoaded() {
    AssessmentDetailScreen* s = screen();
    if (!s) return false;
    const auto& state = container().notifier(assessmentDetailControllerProvider(s->assessmentId())).state();
    return state.assessment && !state.isLoading;
  }
  AssessmentDetailController& controllerOf(const QString& id) {
    return container().notifier(assessmentDetailControllerProvider(id));
  }
  template <typename T>
  // A shown dialog of the kind: a window of its own or one placed over the window.
  T* topDialog() {
    // All widgets are searched and not just top-level ones, because a dialog placed over the
    // window is a child of that window.
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
  }
  // Rejecting ends a dialog as cancelled, so whatever waits for its answer can finish. The settle
  // afterwards gives that work its turn before the caller goes on.
  static void closeDialogs() {
    for (QWidget* w : QApplication::allWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    }
    settle();
  }
  // Tests take this count before an action and compare afterwards, so requests from earlier steps
  // don't matter.
  size_t sentCount(const std::string& method, const std::string& path) { return standin().requests(method, path).size(); }
  // The stored preference has to be written before the refresh, since the refreshed theme
  // controller takes its mode from there. The dark mode then holds for the rest of the test.
  void useDark() {
    prefs_->setString(QStringLiteral("themeMode"), QStringLiteral("dark"));
    container().refresh(themeControllerProvider);
    settle();
  }

  bool signedIn_ = false;
  // The hook table as it was before the test; TearDown writes it back.
  WorkspaceNeighbours saved_;
  QObject receiver_;
  // Toast texts in the order shown, so the last entry is the newest. Nothing clears the list
  // between the steps of a test.
  QStringList toasts_;
};

// Covers the three pages that one route can show: loading, workspace and error. The first load is
// held at the service so the loading page stays long enough to be read.
TEST_F(AssessmentDetailScreenTest, TheRouteWithOnlyAnIdLoadsThenShowsTheWorkspaceAndAFailedLoadOffersRetry) {
  putAssessment("a1");
  putImage("a1", "i1");
  signInToDashboard();
  // This test navigates by itself instead of through open(), so it records the sign-in by hand.
  signedIn_ = true;
  // The stand-in holds the assessment's answer until the loading page has been looked at.
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/assessments/a1$", 1);
  router().go(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(waitUntil([&] { return screen() && screen()->page() == AssessmentDetailScreen::Page::loading; }));
  auto* loading = screen()->findChild<QLabel*>(QStringLiteral("loadingText"));
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->text(), "Loading assessment...");
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return screen()->page() == AssessmentDetailScreen::Page::workspace && controllerLoaded(); }));
  settle();
  EXPECT_TRUE(screen()->desktopTabBar()->isVisible());
  EXPECT_EQ(screen()->desktopTabBar()->count(), 8);

  // A failing load: the error page, and Retry loads again.
  standin().injectStatus("GET", "/go-api/assessments/a2$", 500, R"({"detail":"boom"})", -1);
  putAssessment("a2");
  router().go(QStringLiteral("/assessments/a2"));
  ASSERT_TRUE(waitUntil([&] { return screen() && screen()->page() == AssessmentDetailScreen::Page::error; }));
  EXPECT_FALSE(screen()->findChild<QLabel*>(QStringLiteral("errorText"))->text().isEmpty());
  // The fault is taken away once the error page is up, so the retry below meets a working service.
  standin().clearFaults();
  EXPECT_EQ(screen()->findChild<QLabel*>(QStringLiteral("errorTitle"))->text(), "Error loading assessment");
  // The failed load has already been counted, so one click on Retry must raise this number by
  // exactly one.
  const size_t before = sentCount("GET", "/go-api/assessments/a2");
  screen()->findChild<QPushButton*>(QStringLiteral("retryButton"))->click();
  ASSERT_TRUE(waitUntil([&] { return controllerLoaded() && screen()->page() == AssessmentDetailScreen::Page::workspace; }));
  EXPECT_EQ(sentCount("GET", "/go-api/assessments/a2"), before + 1);
}

// An error after a successful load must not throw the user out of the workspace; the error page
// belongs to a load that never gave an assessment.
TEST_F(AssessmentDetailScreenTest, AFailedLaterOperationKeepsTheWorkspaceWithABanner) {
  putAssessment("a1");
  putImage("a1", "i1");
  putDamage("a1", "i1", "d1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(s);
  standin().injectStatus("PATCH", "/go-api/damage-items/d1", 500, R"({"detail":"save refused"})");
  AssessmentDetailController& controller = controllerOf("a1");
  // The item to change is taken from the controller's list, and calling first() on an empty list
  // isn't allowed, so the list is awaited.
  ASSERT_TRUE(waitUntil([&] { return !controller.state().damageItems.isEmpty(); }));
  // The failing update is expected to end normally and leave its error in the controller's state.
  // If it raised the error, runSync would pass it on and the test would stop here.
  testsupport::runSync(controller.updateDamageItem(controller.state().damageItems.first(), {{"name", "x"}}));
  settle();
  EXPECT_EQ(s->page(), AssessmentDetailScreen::Page::workspace);
  ASSERT_TRUE(s->errorBanner()->isVisible());
  EXPECT_TRUE(s->errorBanner()->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr);
}

// The share depends on the width at the first frame, so each case resizes first and opens the page
// afterwards. Leaving for the dashboard at the end of a round makes the next round start with a
// new page.
TEST_F(AssessmentDetailScreenTest, LayoutFollowsTheWidthAndTheGalleryShareIsSetAtTheFirstFrame) {
  putAssessment("a1");
  putImage("a1", "i1");
  // The gallery's share of the split by the width at the first frame, and never less than the
  // width its names need.
  struct Case {
    int width;
    double share;
  };
  // 1199 and 1200 lie on either side of the step from 0.15 to 0.125. The floor of 300 counts as
  // well: 0.15 of a split of 900 is 135, so the gallery gets 300.
  for (const Case& c : {Case{900, 0.15}, Case{1199, 0.15}, Case{1200, 0.125}, Case{1280, 0.125}, Case{2400, 0.125}}) {
    resizeTo(c.width);
    AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isMobileLayout());
    // value() gives 0 for an index that doesn't exist, so a split with too few parts fails the
    // comparison below and doesn't crash.
    const QList<int> sizes = s->gallerySplit()->sizes();
    const int split = sizes.value(0) + sizes.value(1);
    EXPECT_NEAR(sizes.value(0), std::max(300.0, c.share * split), 1.0) << c.width << " " << sizes.value(0) << " " << split;
    auto* title = s->findChild<QLabel*>(QStringLiteral("galleryTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text().toStdString(), "Images by Location") << c.width;
    router().go(QStringLiteral("/dashboard"));
    settle();
  }
  // The floor gives way to the content's least share on a narrow split.
  EXPECT_EQ(WeightedSplitter::keepingMinimums({50, 350}, {{0.15, 0.08, 240}, {0.85, 0.5}}, 400), (QList<int>{200, 200}));
  // Both minimums fit here: 300 is above 240, and 700 is above half of 1000, so the sizes stay. In
  // the case of 400 the content claims half, which is 200, and the gallery has to make do with the
  // other 200 instead of its 240.
  EXPECT_EQ(WeightedSplitter::keepingMinimums({300, 700}, {{0.15, 0.08, 240}, {0.85, 0.5}}, 1000), (QList<int>{300, 700}));
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  // 767 is the last narrow width and 768 the first wide one. The same screen is resized across
  // that edge, so the switch happens without opening the page again.
  resizeTo(767);
  EXPECT_TRUE(s->isMobileLayout());
  EXPECT_TRUE(s->mobileTabBar()->isVisible());
  EXPECT_EQ(s->mobileTabBar()->count(), 9);
  // In the narrow layout the tabs sit in a bar of their own, so the header is given none.
  EXPECT_EQ(s->header()->inputs().tabBar, nullptr);
  resizeTo(768);
  EXPECT_FALSE(s->isMobileLayout());
  EXPECT_FALSE(s->mobileTabBar()->isVisible());
  EXPECT_TRUE(s->desktopTabBar()->isVisible());
}

TEST_F(AssessmentDetailScreenTest, TheHeadersTabsAreAllInSightFrom1024AndOnlyLongNamesGiveWay) {
  putAssessment("a1");
  putImage("a1", "i1");
  for (const int width : {1920, 1280, 1024}) {
    SCOPED_TRACE(width);
    resizeTo(width, 700);
    AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
    auto* tabs = qobject_cast<HeaderTabBar*>(s->desktopTabBar());
    ASSERT_TRUE(tabs && tabs->isVisible());
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(tabs->tabText(i).toStdString());
      // A tab that has been scrolled away has a rectangle partly or wholly outside the bar, which
      // this containment check catches.
      EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << "scrolled out of the row";
      EXPECT_EQ(tabs->tabToolTip(i), tabs->tabText(i));
      // From 1280 no name may be shortened. At 1024 the names of at most kKeptCharacters + 1
      // characters must still be whole, while longer ones are free to give way.
      if (width >= 1280 || tabs->tabText(i).size() <= HeaderTabBar::kKeptCharacters + 1) {
        EXPECT_FALSE(tabs->isElided(i));
      }
    }
    // Every tab is reached with the arrow keys.
    tabs->setCurrentIndex(0);
    tabs->setFocus();
    // Starting at index 0, count - 1 key presses reach the last tab only if each press moves on by
    // exactly one, so a skipped or stuck tab would show in the final index.
    for (int i = 1; i < tabs->count(); ++i) QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
    tabs->setCurrentIndex(0);
    router().go(QStringLiteral("/dashboard"));
    settle();
  }
}

// Goes through one assessment per rule: the category, the role, the state of the photos, existing
// line items and the snapshot flag. The same hook records what is published to the chat along the
// way, which has to follow the permissions too.
TEST_F(AssessmentDetailScreenTest, HeaderActionsFollowPermissionsSnapshotsAndProcessing) {
  putAssessment("basic", "BASICASSESSMENT");
  putImage("basic", "b1");
  putAssessment("editor", "DAMAGEASSESSMENT", std::string("VIEWER"));  // not administered by Ann
  putImage("editor", "e1");
  // One photo is being processed while another hasn't started. The running one must win: Run is
  // shown but disabled, and it has no dot.
  putAssessment("busy");
  putImage("busy", "p1", "IN_PROGRESS");
  putImage("busy", "p2", "NOT_STARTED");
  putAssessment("scoped");
  putImage("scoped", "s1");
  putLineItem("scoped", "l1", "s1");
  // Ann administers her company, which lets her edit assessments in general.
  auto ann = standin().store().get("users", "u-ann");
  ASSERT_TRUE(ann);
  (*ann)["userRoles"] = brenk::Json::array(
      {{{"id", "ur-ann"}, {"role", "ADMIN"}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}}});
  // The changed record is a copy and has to be stored again. This happens before the first open(),
  // which signs Ann in, so her session starts with the company role.
  standin().store().put("users", "u-ann", *ann);
  // Held by the hook itself: the screen's last sync can come after this body has returned, while
  // the fixture closes its dialogs.
  const auto publishedHeld = std::make_shared<std::optional<WorkspaceChatAdapter>>();
  std::optional<WorkspaceChatAdapter>& published = *publishedHeld;
  // A hidden publication is recorded as no value, so the checks below treat "withdrawn" and "not
  // published" alike.
  workspaceNeighbours().syncGlobalChat = [publishedHeld](brenk::ProviderContainer&, QObject*,
                                                         std::optional<WorkspaceChatAdapter> adapter, bool hidden) {
    *publishedHeld = hidden ? std::nullopt : adapter;
  };

  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/basic"));
  // The basic category offers no Run, although Ann owns the assessment and may generate reports
  // for it.
  EXPECT_EQ(s->header()->actionButton("Run"), nullptr);
  EXPECT_NE(s->header()->actionButton("Generate Report"), nullptr);
  EXPECT_NE(s->header()->actionButton("Snapshots"), nullptr);
  ASSERT_TRUE(waitUntil([&] { return published.has_value(); }));
  EXPECT_EQ(published->sessionKey, "basic");

  // Only the permission of her kind of account: the assistant, but neither action.
  ASSERT_TRUE(container().read(canEditAssessmentsProvider));
  // Emptied first, so that the wait below can't be satisfied by what the previous workspace
  // published.
  published.reset();
  s = open(QStringLiteral("/assessments/editor"));
  ASSERT_TRUE(waitUntil([&] { return published.has_value(); }));
  EXPECT_EQ(published->sessionKey, "editor");
  EXPECT_EQ(s->header()->actionButton("Run"), nullptr);
  EXPECT_EQ(s->header()->actionButton("Generate Report"), nullptr);

  s = open(QStringLiteral("/assessments/busy"));
  QToolButton* run = s->header()->actionButton("Run");
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->isEnabled());
  EXPECT_FALSE(s->header()->runShowsDot());

  s = open(QStringLiteral("/assessments/scoped"));
  // Line items arrive after the workspace itself. Checking for the absent Run button too early
  // would test the state before they are known.
  ASSERT_TRUE(waitUntil([&] { return s->header()->inputs().hasLineItems; }));
  EXPECT_EQ(s->header()->actionButton("Run"), nullptr);

  // A snapshot: banner, no snapshots, run, report or clear chat; read-only gallery and panel.
  router().go(QStringLiteral("/dashboard"));
  // The snapshot uses the same id as the first workspace, so the route is left first and the page
  // is made anew with the snapshot flag.
  settle();
  published.reset();
  // The stub carries just the id, in the way a list could hand an assessment over to the route.
  brenk::Assessment stub(QStringLiteral("basic"));
  s = open(QStringLiteral("/assessments/basic"),
           RouteExtraMap{{QStringLiteral("assessment"), std::make_shared<brenk::Assessment>(stub)},
                         {QStringLiteral("isSnapshot"), true}});
  ASSERT_TRUE(s->isSnapshot());
  auto* banner = s->findChild<QLabel*>(QStringLiteral("snapshotBannerText"));
  ASSERT_TRUE(banner && banner->isVisible());
  EXPECT_EQ(banner->text(), "Snapshot - Read Only");
  for (const char* action : {"Snapshots", "Run", "Generate Report"}) EXPECT_EQ(s->header()->actionButton(action), nullptr) << action;
  EXPECT_NE(s->header()->actionButton("Refresh"), nullptr);
  const GalleryInputs& gallery = s->gallery()->inputs();
  // An unset callback is how the gallery is told that an action isn't offered, so these three
  // being empty is what makes it read-only.
  EXPECT_FALSE(gallery.onDeleteImage);
  EXPECT_FALSE(gallery.onEditMetadata);
  EXPECT_FALSE(gallery.onImagesUpdated);
  settle();
  EXPECT_FALSE(published.has_value());
  resizeTo(700);
  EXPECT_TRUE(s->header()->menuEntries().size() == 2);  // Refresh and Export
  EXPECT_EQ(s->header()->menuEntries()[0].value, "refresh");
  EXPECT_EQ(s->header()->menuEntries()[1].value, "export");
}

// Tests the header by itself, without a screen or a loaded assessment. What it offers follows from
// the inputs alone: a callback or an id that isn't set leaves its action out.
TEST_F(AssessmentDetailScreenTest, BeforeTheLoadThereIsRefreshButNoExport) {
  AssessmentHeader header(container());
  header.resize(1000, 48);
  header.setInputs({.onRefresh = [] {}, .onBack = [] {}});
  header.show();
  EXPECT_NE(header.actionButton("Refresh"), nullptr);
  EXPECT_EQ(header.actionButton("Export"), nullptr);
  QStringList values;
  for (const HeaderMenuEntry& e : header.menuEntries()) values << e.value;
  EXPECT_EQ(values, QStringList{"refresh"});
  // The inputs are replaced as a whole, so the callbacks of the first call are given again. Export
  // depends on the assessment id. A clear callback together with canClearChat set to false gives
  // an entry that is listed but can't be chosen.
  header.setInputs({.onRefresh = [] {}, .onBack = [] {}, .assessmentId = QStringLiteral("a1"),
                    .onClearChat = [] {}, .canClearChat = false});
  EXPECT_NE(header.actionButton("Export"), nullptr);
  const auto entries = header.menuEntries();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[2].value, "clear_chat");
  EXPECT_FALSE(entries[2].enabled);
}

// Follows the Run action through its three outcomes: cancelled, started and refused by the
// service. The photo hasn't started yet, which is why the button shows its dot.
TEST_F(AssessmentDetailScreenTest, RunStartsTheAnalysisOnTheServiceAndReportsFailuresReadably) {
  putAssessment("a1");
  putImage("a1", "i1", "NOT_STARTED");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(s->header()->runShowsDot());
  const size_t before = sentCount("POST", "/go-api/assessment/a1/run");

  // Cancelled: nothing is sent.
  s->header()->actionButton("Run")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<RunDetectionPromptDialog>() != nullptr; }));
  topDialog<RunDetectionPromptDialog>()->cancelButton()->click();
  settle();
  EXPECT_EQ(sentCount("POST", "/go-api/assessment/a1/run"), before);

  // An empty prompt: the category alone.
  s->header()->actionButton("Run")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<RunDetectionPromptDialog>() != nullptr; }));
  // Spaces alone count as no prompt, so the request must not carry a prompt key at all.
  topDialog<RunDetectionPromptDialog>()->promptField()->setPlainText(QStringLiteral("   "));
  topDialog<RunDetectionPromptDialog>()->runButton()->click();
  // The toast marks the end of the start request, so the recorded requests can be read right after
  // it without a further wait.
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains("Analysis started in chat"); }));
  const auto runs = standin().requests("POST", "/go-api/assessment/a1/run");
  ASSERT_EQ(runs.size(), before + 1);
  // The whole body is compared, so an additional key, such as an empty prompt, would fail the
  // check.
  EXPECT_EQ(brenk::Json::parse(runs.back().body), (brenk::Json{{"category", "DAMAGEASSESSMENT"}}));

  // A 500: "Assessment Failed" with the readable message.
  standin().injectStatus("POST", "/go-api/assessment/a1/run", 500, R"({"detail":"No images"})");
  s->header()->actionButton("Run")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<RunDetectionPromptDialog>() != nullptr; }));
  topDialog<RunDetectionPromptDialog>()->runButton()->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<WorkspaceErrorDialog>() != nullptr; }));
  EXPECT_EQ(topDialog<WorkspaceErrorDialog>()->windowTitle(), "Assessment Failed");
  // The service's failure has no detail in its text form, so the text is shown as it is.
  EXPECT_EQ(topDialog<WorkspaceErrorDialog>()->message(),
            "ServerError: Server error occurred. Please try again later. (code: SERVER_ERROR)");
}

// The session is reached through a hook, so the test can swap it while the workspace is open. The
// first session refuses, the second records what it is sent, and the hook is looked up anew for
// each report.
TEST_F(AssessmentDetailScreenTest, GenerateReportSendsTheOptionsToTheSessionOrSaysWhyNot) {
  putAssessment("a1");
  putImage("a1", "i1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  // A session that refuses: its own text follows the toast's prefix.
  auto refusing = std::make_shared<ScriptedSession>();
  refusing->refusal = QStringLiteral("Session connected, but no worker is available yet.");
  workspaceNeighbours().assistantSession = [refusing](brenk::ProviderContainer&, const QString&) { return refusing; };
  s->header()->actionButton("Generate Report")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<ReportGenerationOptionsDialog>() != nullptr; }));
  topDialog<ReportGenerationOptionsDialog>()->generateButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty(); }));
  EXPECT_EQ(toasts_.last(), "Failed to start report generation: Session connected, but no worker is available yet.");

  auto session = std::make_shared<ScriptedSession>();
  workspaceNeighbours().assistantSession = [session](brenk::ProviderContainer&, const QString& key) {
    // Checks inside the hook that the workspace asks for the session under its own assessment id.
    EXPECT_EQ(key, "a1");
    return session;
  };
  // The panel starts minimized, so finding it open afterwards proves that sending the report
  // opened it.
  bool minimized = true;
  workspaceNeighbours().isChatPanelMinimized = [&](brenk::ProviderContainer&) { return minimized; };
  workspaceNeighbours().setChatPanelMinimized = [&](brenk::ProviderContainer&, bool value) { minimized = value; };
  s->header()->actionButton("Generate Report")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<ReportGenerationOptionsDialog>() != nullptr; }));
  topDialog<ReportGenerationOptionsDialog>()->generateButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !session->sent.isEmpty(); }));
  // Nothing was changed in the dialog, so the message has to be the prompt of the default options.
  EXPECT_EQ(session->sent.first(), ReportGenerationOptions{}.toPrompt());
  EXPECT_FALSE(minimized);
  // Dismissed: nothing is sent.
  s->header()->actionButton("Generate Report")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<ReportGenerationOptionsDialog>() != nullptr; }));
  topDialog<ReportGenerationOptionsDialog>()->reject();
  settle();
  // The count is still the one from the accepted report, so dismissing the dialog added no
  // message.
  EXPECT_EQ(session->sent.size(), 1);
}

// The session's state is looked at twice, before the question is put and again after it is
// confirmed, because it can become busy while the dialog is open.
TEST_F(AssessmentDetailScreenTest, ClearChatAsksAndNeverClearsABusySession) {
  putAssessment("a1");
  putImage("a1", "i1");
  resizeTo(700);
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  auto session = std::make_shared<ScriptedSession>();
  workspaceNeighbours().assistantSession = [session](brenk::ProviderContainer&, const QString&) { return session; };
  ASSERT_TRUE(s->header()->inputs().onClearChat);
  struct Case {
    QList<bool> processing;  // before the question, and while it is asked
    bool confirm;
    bool asks;
    int cleared;
  };
  // In order: a session that is already busy is never asked about; a declined question clears
  // nothing; one that turns busy while the dialog is open isn't cleared despite the confirmation;
  // and an idle, confirmed one is cleared once.
  for (const Case& c : {Case{{true}, true, false, 0}, Case{{false, false}, false, true, 0},
                        Case{{false, true}, true, true, 0}, Case{{false, false}, true, true, 1}}) {
    session->cleared = 0;
    session->processing = c.processing.first();
    bool done = false;
    // Both endings set the flag, so the wait below also ends when the action fails. The count of
    // clears then shows what happened.
    brenk::spawnFor(s, s->handleClearChat(), [&] { done = true; }, [&](std::exception_ptr) { done = true; });
    if (c.asks) {
      ASSERT_TRUE(waitUntil([&] { return topDialog<ConfirmationDialog>() != nullptr; }));
      ConfirmationDialog* dialog = topDialog<ConfirmationDialog>();
      // Changed while the dialog is open and before the click, which is the moment the second
      // reading must notice.
      session->processing = c.processing.last();
      (c.confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
    }
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(session->cleared, c.cleared);
  }
}

// The narrow bar has nine tabs and the wide one eight, so the same quote page has a different
// index in each: 6 and 7 when wide, 7 and 8 when narrow. The actions must choose by the layout in
// use.
TEST_F(AssessmentDetailScreenTest, QuoteActionsSwitchToTheQuoteTabsOfTheLayout) {
  putAssessment("a1");
  putImage("a1", "i1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  s->handleShowQuotes();
  EXPECT_EQ(s->desktopTabBar()->currentIndex(), 6);
  s->handleShowCustomerQuotes();
  EXPECT_EQ(s->desktopTabBar()->currentIndex(), 7);
  resizeTo(700);
  s->handleShowQuotes();
  EXPECT_EQ(s->mobileTabBar()->currentIndex(), 7);
  EXPECT_EQ(s->mobileTabBar()->tabText(7), "Quote Requests");
  s->handleShowCustomerQuotes();
  EXPECT_EQ(s->mobileTabBar()->currentIndex(), 8);
}

TEST_F(AssessmentDetailScreenTest, TheMeasureTabMeasuresTheSelectedPhoto) {
  putAssessment("a1");
  putImage("a1", "i1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(waitUntil([&] { return s->page() == AssessmentDetailScreen::Page::workspace && controllerLoaded(); }));
  settle();
  s->desktopTabBar()->setCurrentIndex(1);
  // The hook's result is a plain widget, so the cast also confirms that the real measuring view
  // was installed and not some placeholder.
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<WorkspaceMeasurementView*>(s->measurementView()) != nullptr; }));
  auto* view = qobject_cast<WorkspaceMeasurementView*>(s->measurementView());
  // The test selects no photo itself; the workspace picked its first one after the load, and the
  // measuring view must show the same.
  EXPECT_EQ(view->measurementView().image().id, "i1");
  EXPECT_EQ(view->measurementView().assessmentId(), "a1");
  // Nothing is drawn yet, so the assistant gets no annotations.
  EXPECT_FALSE(view->annotationsForChat().has_value());
}

TEST_F(AssessmentDetailScreenTest, WhileMeasuringInANarrowWindowThePhotoKeepsTheMostOfTheRoom) {
  putAssessment("a1");
  putImage("a1", "i1");
  resizeTo(1024, 700);
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  s->desktopTabBar()->setCurrentIndex(1);
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<WorkspaceMeasurementView*>(s->measurementView()) != nullptr; }));
  MeasurementEditor& editor = qobject_cast<WorkspaceMeasurementView*>(s->measurementView())->measurementView().editor();
  editor.setTool(MeasurementEditor::Tool::line);
  settle();
  // Sizes mean nothing until the editor has been laid out, so the test waits for a visible stage
  // and a width above zero.
  ASSERT_TRUE(waitUntil([&] { return editor.stage()->isVisible() && editor.width() > 0; }));
  // The list beside the picture takes a quarter of the editor at most; the picture the rest.
  EXPECT_EQ(editor.measurementList()->width(), MeasurementEditor::listWidthFor(editor.width()));
  // Integer arithmetic keeps the bound exact: an editor of 1000 must leave the picture at least
  // 700.
  EXPECT_GE(editor.stage()->width(), editor.width() * 7 / 10) << editor.width();
  EXPECT_TRUE(QRect(QPoint(0, 0), editor.size()).contains(editor.measurementList()->geometry()));
  struct Case {
    int editor;
    int list;
  };
  // The list takes a quarter of the editor's width, held between 140 and 260. For 400 a quarter is
  // 100, raised to 140; 700 gives 175; 1040 gives 260; and 1600 would give 400, which is cut to
  // 260.
  for (const Case& c : {Case{400, 140}, Case{700, 175}, Case{1040, 260}, Case{1600, 260}}) {
    EXPECT_EQ(MeasurementEditor::listWidthFor(c.editor), c.list) << c.editor;
  }
}

TEST_F(AssessmentDetailScreenTest, ADamageItemOpensTheDetailsPanelAndClosingItKeepsTheTab) {
  putAssessment("a1");
  putImage("a1", "i1");
  putDamage("a1", "i1", "d1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(waitUntil([&] { return !s->mainContent()->inputs().damageItems.isEmpty(); }));
  EXPECT_EQ(s->detailsPanel(), nullptr);
  // Calls the callback that the content was given, as a click on the damage tag would, so the test
  // doesn't depend on where the tag is drawn.
  s->mainContent()->inputs().onDamageTagSelected(s->mainContent()->inputs().damageTags.first());
  ASSERT_TRUE(waitUntil([&] { return s->detailsPanel() != nullptr; }));
  auto* panel = qobject_cast<FlexibleDetailsPanel*>(s->detailsPanel());
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->selection().type, SelectionType::damageItem);
  EXPECT_FALSE(panel->isReadOnly());
  screenshot(QStringLiteral("workspace_1200_details"));
  // Changing tabs with the panel open mustn't lose the selection or the page; the test returns to
  // the first tab before it closes the panel.
  s->desktopTabBar()->setCurrentIndex(1);
  settle();
  screenshot(QStringLiteral("workspace_1200_measure"));
  s->desktopTabBar()->setCurrentIndex(0);
  // Cancelling clears the selection and with it the panel. It must leave the tab and the page as
  // they are.
  s->handleCancel();
  settle();
  EXPECT_EQ(s->detailsPanel(), nullptr);
  EXPECT_EQ(s->desktopTabBar()->currentIndex(), 0);
  EXPECT_EQ(s->page(), AssessmentDetailScreen::Page::workspace);
}

TEST_F(AssessmentDetailScreenTest, TheItemsTabCountsAndTotalsTheScopeAndShowsItsEmptyState) {
  putAssessment("a1");
  putImage("a1", "i1");
  putDamage("a1", "i1", "d1");
  resizeTo(700);
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  s->mobileTabBar()->setCurrentIndex(1);
  settle();
  ASSERT_TRUE(waitUntil([&] { return s->findChild<QLabel*>(QStringLiteral("line_items_empty_title")) != nullptr; }));
  EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("line_items_empty_title"))->text(), "No line items yet");
  EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("line_items_empty_message"))->text(), "Use the chat to generate line items");
  // Without line items there are no totals at all, which is different from totals of zero.
  EXPECT_FALSE(s->itemsTab()->totals().has_value());
  screenshot(QStringLiteral("workspace_700_items_empty"));
  s->mobileTabBar()->setCurrentIndex(0);
  settle();
  screenshot(QStringLiteral("workspace_700_images"));
}

TEST_F(AssessmentDetailScreenTest, ScreenshotsOfTheEmptyStateAndASnapshotInBothThemes) {
  putAssessment("empty");
  putAssessment("a1");
  putImage("a1", "i1", "SUCCEEDED", "Kitchen");
  // Light comes first, because useDark() stores its choice and nothing in the loop turns it back.
  for (bool dark : {false, true}) {
    if (dark) useDark();
    const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    resizeTo(1200);
    AssessmentDetailScreen* s = open(QStringLiteral("/assessments/empty"));
    // An assessment without photos shows the empty state even in the wide layout, so the header
    // gets no tabs.
    EXPECT_EQ(s->header()->inputs().tabBar, nullptr);
    screenshot(QStringLiteral("workspace_empty") + suffix);
    brenk::Assessment stub(QStringLiteral("a1"));
    open(QStringLiteral("/assessments/a1"), RouteExtraMap{{QStringLiteral("assessment"), std::make_shared<brenk::Assessment>(stub)},
                                                         {QStringLiteral("isSnapshot"), true}});
    screenshot(QStringLiteral("workspace_snapshot") + suffix);
    router().go(QStringLiteral("/dashboard"));
    settle();
  }
}

}  // namespace

namespace {

TEST_F(AssessmentDetailScreenTest, RunPromptDialogTrimsItsTextAndTheReportDialogItsBoxes) {
  signInToDashboard();
  // With nothing used yet there is no history to open.
  RunDetectionPromptDialog dialog(container());
  // The qualified call is needed because the dialog class has a show of its own, taking a
  // container and a parent, which hides the one from QDialog.
  dialog.QDialog::show();
  // The history has to be loaded first. Otherwise the toggle would be hidden merely because
  // nothing had arrived yet, and the check would prove nothing.
  ASSERT_TRUE(waitUntil([&] {
    const auto history = container().read(promptHistoryProvider);
    return history.hasValue() && !history.isLoading();
  }));
  settle();
  EXPECT_FALSE(dialog.historyToggle()->isVisible());
  EXPECT_FALSE(dialog.historyShown());
  dialog.promptField()->setPlainText(QStringLiteral("  inspect the roof  "));
  EXPECT_EQ(dialog.promptText(), "inspect the roof");

  ReportGenerationOptionsDialog report;
  // The boxes of a new dialog must stand for the default options. The dialog is never shown here,
  // since its options are read from the boxes alone.
  EXPECT_EQ(report.options(), ReportGenerationOptions{});
  for (QCheckBox* box : {report.quantityBox(), report.unitPriceBox(), report.totalPriceBox()}) box->setChecked(false);
  EXPECT_EQ(report.options().toPrompt().count("hide"), 4);  // three fields and the margin line
  EXPECT_EQ(report.options(), (ReportGenerationOptions{false, false, false}));
}

// Both dialogs are placed over the window: a tap outside them ends them with none.
TEST_F(AssessmentDetailScreenTest, TheRunPromptAndReportDialogsEndWithNoneOnATapOutsideThem) {
  signInToDashboard();
  // The click goes to the native window at a point near its corner, so Qt finds the widget under
  // it as it would for a real tap. A click sent to a chosen widget would bypass whatever covers
  // the window.
  const auto tapOutside = [this] { QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, QPoint(3, 3)); };

  // The task is kept and awaited only after the tap, as the dialog gives its answer through it.
  // Awaiting it here would block before the test could act.
  auto run = RunDetectionPromptDialog::show(container(), &window());
  ASSERT_TRUE(waitUntil([&] { return topDialog<RunDetectionPromptDialog>() != nullptr; }));
  EXPECT_EQ(topDialog<RunDetectionPromptDialog>()->window(), &window()) << "not a window of its own";
  screenshot(QStringLiteral("run_prompt_dialog_over_the_window"));
  tapOutside();
  EXPECT_EQ(runSync(std::move(run)), std::nullopt);
  settle();
  EXPECT_EQ(topDialog<RunDetectionPromptDialog>(), nullptr);

  auto report = ReportGenerationOptionsDialog::show(&window());
  ASSERT_TRUE(waitUntil([&] { return topDialog<ReportGenerationOptionsDialog>() != nullptr; }));
  EXPECT_EQ(topDialog<ReportGenerationOptionsDialog>()->window(), &window());
  screenshot(QStringLiteral("report_options_dialog_over_the_window"));
  // A tap on the dialog itself keeps it open.
  QTest::mouseClick(topDialog<ReportGenerationOptionsDialog>(), Qt::LeftButton, {}, QPoint(10, 10));
  settle();
  // Asserted after a settle, so a dialog that closes late on the inner tap would be noticed. The
  // outer tap that follows then has to be what ends it.
  ASSERT_NE(topDialog<ReportGenerationOptionsDialog>(), nullptr);
  tapOutside();
  EXPECT_EQ(runSync(std::move(report)), std::nullopt);
  settle();
  EXPECT_EQ(topDialog<ReportGenerationOptionsDialog>(), nullptr);

  // Its own buttons still answer.
  auto chosen = ReportGenerationOptionsDialog::show(&window());
  ASSERT_TRUE(waitUntil([&] { return topDialog<ReportGenerationOptionsDialog>() != nullptr; }));
  topDialog<ReportGenerationOptionsDialog>()->quantityBox()->setChecked(false);
  topDialog<ReportGenerationOptionsDialog>()->generateButton()->click();
  // One box was cleared, so the first option is false while the two others keep their default of
  // true.
  EXPECT_EQ(runSync(std::move(chosen)), (ReportGenerationOptions{false, true, true}));
}

}  // namespace

namespace {

// The workspace's assistant against the stand-in's agent: what is published beside the wide
// layout, the narrow Chat tab, the session routes the actions reach and the workspace link.
class AssessmentDetailAssistantTest : public AssessmentDetailScreenTest {
 protected:
  void SetUp() override {
    AssessmentDetailScreenTest::SetUp();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    // The agent answers in steps with a short pause between them, so a reply takes several turns
    // of the event loop and the tests have to wait for its end.
    standin().agent().setStepDelay(std::chrono::milliseconds(15));
  }
  std::optional<brenk::GlobalChatContextState> published() {
    return container().read(brenk::globalChatContextProvider);
  }
  // A publication may exist and yet be hidden or belong to another assessment, so the visible flag
  // and the key are both checked.
  bool showsPanelOf(const QString& key) {
    const auto state = published();
    return state && state->visible && state->sessionKey == key;
  }
  // The pointer isn't owned by the caller and the state it came from is a local copy. It stays
  // good as long as the published state still holds that adapter, so it should be read again after
  // anything that may publish anew.
  const AssessmentChatAdapter* publishedAdapter() {
    const auto state = published();
    return state ? dynamic_cast<const AssessmentChatAdapter*>(state->adapter.get()) : nullptr;
  }
  // A panel that exists but is hidden counts as none, which lets tests check both cases with one
  // null test.
  brenk::FloatingChatPanel* overlayPanel() {
    brenk::FloatingChatPanel* panel = window().chatOverlay()->panelSlot()->panel();
    return panel && panel->isVisible() ? panel : nullptr;
  }
  bool waitConnected(brenk::FloatingChatPanel* panel) {
    return waitUntil([&] {
      // A ready session isn't enough for sending: its stored state must be loaded and a worker
      // connected too. All three are read together on each turn.
      const brenk::GoAgentSessionState s = panel->sessionState();
      return s.phase == brenk::GoAgentSessionPhase::ready && s.stateLoaded && panel->mirror().workerConnected;
    });
  }
  // The posts to a route of the assessment's session ("/messages", "/command").
  std::vector<standin::RecordedRequest> sessionPosts(const std::string& tail) {
    // The session id sits between the prefix and the tail, as in
    // "/go-api/agent/sessions/s1/messages". The path must be longer than both together, 23 + 9 =
    // 32 characters for that tail, which rules out an empty id and keeps the subtraction below
    // from wrapping around. The result keeps the order in which the requests were recorded.
    std::vector<standin::RecordedRequest> out;
    const std::string prefix = "/go-api/agent/sessions/";
    for (const auto& r : standin().requests()) {
      if (r.method == "POST" && r.path.rfind(prefix, 0) == 0 && r.path.size() > prefix.size() + tail.size() &&
          r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0) {
        out.push_back(r);
      }
    }
    return out;
  }
  // Back to the dashboard; the workspace's page goes as it would in the running program.
  void leave() {
    router().go(QStringLiteral("/dashboard"));
    settle();
    // Pages given to deleteLater() wait for a DeferredDelete event. Delivering those here destroys
    // the page at a known point, and the second settle lets the work that follows from it run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
  }
  // Reads the controller and not the gallery, so it tells which photo is selected whatever the
  // layout shows. No value means that none is selected.
  std::optional<QString> selectedImageOf(const QString& id) {
    const auto& image = controllerOf(id).state().selectedImage;
    return image ? std::optional<QString>(image->id) : std::nullopt;
  }
};

// The same assistant is shown in two ways: published to the shell's overlay when wide, embedded in
// the Chat tab when narrow. The test crosses that edge both ways and checks that the selected
// photo follows and that the two never stand for the assessment at the same time.
TEST_F(AssessmentDetailAssistantTest, TheWideWorkspacePublishesItsPhotoAndTheNarrowOneEmbedsThePanel) {
  putAssessment("a1");
  putImage("a1", "i1");
  putImage("a1", "i2");
  resizeTo(1280);
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  // The first photo is selected after the load; the publication follows it.
  ASSERT_TRUE(waitUntil([&] {
    return showsPanelOf(QStringLiteral("a1")) && publishedAdapter() &&
           publishedAdapter()->options().assessmentImageId == QStringLiteral("i1");
  }));
  EXPECT_EQ(published()->mode, brenk::ChatPanelMode::primary);
  EXPECT_FALSE(published()->shellHosted);
  const AssessmentChatAdapterOptions& options = publishedAdapter()->options();
  EXPECT_EQ(options.assessmentId, "a1");
  EXPECT_EQ(options.mode, brenk::ChatPanelMode::primary);
  EXPECT_EQ(options.assessmentImageId, selectedImageOf(QStringLiteral("a1")));
  // Without a canvas on the Measure tab both getters give none.
  ASSERT_TRUE(options.drawablesGetter && options.annotationsGetter);
  EXPECT_FALSE(options.drawablesGetter().has_value());
  EXPECT_FALSE(options.annotationsGetter().has_value());
  ASSERT_TRUE(waitUntil([&] { return overlayPanel() != nullptr; }));
  EXPECT_EQ(overlayPanel()->options().sessionKey, "a1");

  // Another photo: the publication follows with its id; a render that changes nothing keeps it.
  const auto first = published()->adapter;
  s->handleCancel();
  settle();
  // Compared by identity: the test still holds the first adapter, so a new one couldn't have taken
  // over its address.
  EXPECT_EQ(published()->adapter, first);
  // This is a copy of the list, so the second and first photo can be picked from it later,
  // whatever happens to the controller's state.
  const auto images = controllerOf(QStringLiteral("a1")).state().images;
  runSync(controllerOf(QStringLiteral("a1")).selectImage(images[1]));
  ASSERT_TRUE(waitUntil([&] {
    return publishedAdapter() && publishedAdapter()->options().assessmentImageId == QStringLiteral("i2");
  }));

  // Narrow: the publication is withdrawn and the Chat tab embeds the assessment's own panel.
  resizeTo(700);
  // The withdrawal is awaited before the Chat tab is opened, so the embedded panel isn't mistaken
  // for the overlay's.
  ASSERT_TRUE(waitUntil([&] { return !showsPanelOf(QStringLiteral("a1")); }));
  s->mobileTabBar()->setCurrentIndex(2);
  settle();
  auto* embedded = s->findChild<brenk::FloatingChatPanel*>();
  ASSERT_NE(embedded, nullptr);
  EXPECT_TRUE(embedded->isVisibleTo(s));
  EXPECT_EQ(embedded->presentation(), brenk::FloatingChatPanel::Presentation::embedded);
  EXPECT_EQ(embedded->options().sessionKey, "a1");
  EXPECT_EQ(embedded->options().mode, brenk::ChatPanelMode::primary);
  // The embedded panel has an adapter of its own, and it must already know the photo that was
  // chosen in the wide layout.
  auto* own = dynamic_cast<const AssessmentChatAdapter*>(embedded->options().adapter.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->options().assessmentImageId, std::optional<QString>(QStringLiteral("i2")));
  // The embedded panel follows the selection without being made again.
  runSync(controllerOf(QStringLiteral("a1")).selectImage(images[0]));
  ASSERT_TRUE(waitUntil([&] {
    auto* now = dynamic_cast<const AssessmentChatAdapter*>(embedded->options().adapter.get());
    return now && now->options().assessmentImageId == QStringLiteral("i1");
  }));
  // The options changed but the widget is the same, so a text being typed or a scroll position
  // isn't lost with each change of photo.
  EXPECT_EQ(s->findChild<brenk::FloatingChatPanel*>(), embedded);

  // Wide again, then leaving: the release follows on a later turn.
  resizeTo(1280);
  ASSERT_TRUE(waitUntil([&] { return showsPanelOf(QStringLiteral("a1")); }));
  leave();
  ASSERT_TRUE(waitUntil([&] { return !showsPanelOf(QStringLiteral("a1")); }));
}

// Follows the panel through a series of window sizes. At each one it must lie whole inside the
// window, and the pages must get the width that it doesn't reserve.
TEST_F(AssessmentDetailAssistantTest, ThePanelDocksOnlyWhereTheWindowHasRoomAndStaysWithinReach) {
  putAssessment("a1");
  putImage("a1", "i1");
  resizeTo(1920, 1000);
  open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(waitUntil([&] {
    return overlayPanel() && overlayPanel()->presentation() == brenk::FloatingChatPanel::Presentation::docked;
  }));
  GlobalChatOverlay* overlay = window().chatOverlay();
  // Whether the panel or its round icon lies whole in the window, and the pages keep the rest.
  const auto reachable = [&] {
    // The pages' width is checked together with the panel's place, because a docked panel narrows
    // them while an icon floats above them. With an overlay of 1920 and a reserve of 400, the
    // pages would have to be 1520 wide.
    brenk::FloatingChatPanel* panel = overlayPanel();
    return panel && overlay->rect().contains(panel->geometry()) &&
           window().routerView()->width() == overlay->width() - overlay->panelSlot()->reservedWidth();
  };
  EXPECT_TRUE(reachable());
  const auto verifyIsWhole = [&] {
    // The visible region shrinks where a widget is clipped or covered, so its bounds equal the
    // full rectangle only when no edge of the button is cut off.
    auto* verify = screen()->findChild<QPushButton*>(QStringLiteral("verificationButton"));
    return verify && verify->isVisible() && verify->visibleRegion().boundingRect() == verify->rect();
  };

  struct Step {
    int width;
    int height;
    brenk::FloatingChatPanel::Presentation presentation;
  };
  using P = brenk::FloatingChatPanel::Presentation;
  // Narrowed the docked panel gives way to its icon, widened it docks again; a dock by hand on
  // a narrower window holds until the next width.
  const std::vector<Step> steps = {{1280, 800, P::minimized}, {1024, 700, P::minimized}, {1920, 1000, P::docked},
                                   {1024, 700, P::minimized}};
  // The steps build on one another: the docked state at 1920 has to come back after the panel was
  // minimized by the narrower windows, and it has to yield again afterwards.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.width);
    resizeTo(step.width, step.height);
    ASSERT_TRUE(waitUntil([&] { return overlayPanel() && overlayPanel()->presentation() == step.presentation; }));
    settle();
    EXPECT_TRUE(reachable());
    if (step.width <= 1280) {
      // An icon takes no room from the pages, so they keep the full width.
      EXPECT_EQ(overlay->panelSlot()->reservedWidth(), 0);
      EXPECT_TRUE(waitUntil(verifyIsWhole));
      // The views at the bottom right keep clear of the icon where it is.
      brenk::FloatingChatPanel* icon = overlayPanel();
      // The icon's place is mapped to window coordinates, since the views that keep clear of it
      // have other parents and share only the window with it.
      EXPECT_EQ(ChatIconClearance::instance().iconRect(), QRect(icon->mapTo(&window(), QPoint(0, 0)), icon->size()));
    }
  }
  resizeTo(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return overlayPanel() != nullptr; }));
  // Docks by hand at a width where the panel would otherwise stay an icon. The choice holds until
  // the next resize below, which minimizes it again.
  container().notifier(brenk::floatingChatPanelControllerProvider).toggleDocked();
  ASSERT_TRUE(waitUntil([&] { return overlayPanel() && overlayPanel()->presentation() == P::docked; }));
  EXPECT_TRUE(reachable());
  resizeTo(1024, 700);
  ASSERT_TRUE(waitUntil([&] { return overlayPanel() && overlayPanel()->presentation() == P::minimized; }));
  settle();
  EXPECT_TRUE(reachable());
  EXPECT_TRUE(waitUntil(verifyIsWhole));
}

TEST_F(AssessmentDetailAssistantTest, WithoutPhotosOrForASnapshotNothingIsPublished) {
  putAssessment("empty");
  putAssessment("a1");
  putImage("a1", "i1");
  struct Case {
    const char* id;
    bool snapshot;
  };
  resizeTo(1280);
  // The first has no photos and the second is a snapshot that does have one, so each case stops
  // the publication for its own reason.
  for (const Case& c : {Case{"empty", false}, Case{"a1", true}}) {
    SCOPED_TRACE(c.id);
    RouteExtraMap extra;
    if (c.snapshot) {
      extra = RouteExtraMap{{QStringLiteral("assessment"), std::make_shared<brenk::Assessment>(QString::fromLatin1(c.id))},
                            {QStringLiteral("isSnapshot"), true}};
    }
    AssessmentDetailScreen* s = open(QStringLiteral("/assessments/") + QString::fromLatin1(c.id), extra);
    settle();
    EXPECT_FALSE(showsPanelOf(QString::fromLatin1(c.id)));
    EXPECT_EQ(overlayPanel(), nullptr);
    // Checked in the narrow layout as well, where the panel would be embedded instead of
    // published. The width is put back before the next case, which expects to start wide.
    resizeTo(700);
    EXPECT_EQ(s->findChild<brenk::FloatingChatPanel*>(), nullptr);
    resizeTo(1280);
    leave();
  }
}

// Goes through the real session this time, so the recorded requests show what the report and clear
// actions send. The order matters: the session must be connected before the report, and its answer
// finished before the clear.
TEST_F(AssessmentDetailAssistantTest, ReportAndClearChatReachTheAssessmentsSession) {
  putAssessment("a1");
  putImage("a1", "i1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(waitUntil([&] { return overlayPanel() != nullptr; }));
  brenk::FloatingChatPanel* panel = overlayPanel();
  ASSERT_TRUE(waitConnected(panel));
  const QString sessionId = panel->sessionState().session->sessionId;
  // The photo is published a little after the load. Sending the report earlier could leave it out
  // of the message's context, which is checked below.
  ASSERT_TRUE(waitUntil([&] {
    return publishedAdapter() && publishedAdapter()->options().assessmentImageId == QStringLiteral("i1");
  }));

  // The report prompt is the session's next message, with the workspace's photo as context.
  s->header()->actionButton("Generate Report")->click();
  ASSERT_TRUE(waitUntil([&] { return topDialog<ReportGenerationOptionsDialog>() != nullptr; }));
  topDialog<ReportGenerationOptionsDialog>()->generateButton()->click();
  ASSERT_TRUE(waitUntil([&] { return sessionPosts("/messages").size() == 1; }));
  const standin::RecordedRequest post = sessionPosts("/messages")[0];
  EXPECT_EQ(post.path, "/go-api/agent/sessions/" + sessionId.toStdString() + "/messages");
  const brenk::Json body = brenk::Json::parse(post.body);
  EXPECT_EQ(body.value("content", std::string()), ReportGenerationOptions{}.toPrompt().toStdString());
  EXPECT_EQ(body.value("metadata", brenk::Json()).value("assessment_image_id", std::string()), "i1");
  // The turn has to be over, with two messages in the conversation, before the chat is cleared, as
  // a busy session isn't cleared.
  ASSERT_TRUE(waitUntil([&] {
    const brenk::GoAgentSessionState state = panel->sessionState();
    return !state.isProcessing && state.messages.size() == 2;
  }));
  EXPECT_TRUE(toasts_.filter(QStringLiteral("Failed")).isEmpty()) << toasts_.join(QLatin1Char('\n')).toStdString();

  // Clear chat, confirmed: the session's "clear" command, and the conversation is empty.
  bool done = false;
  brenk::spawnFor(s, s->handleClearChat(), [&] { done = true; }, [&](std::exception_ptr) { done = true; });
  ASSERT_TRUE(waitUntil([&] { return topDialog<ConfirmationDialog>() != nullptr; }));
  topDialog<ConfirmationDialog>()->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  const auto commands = sessionPosts("/command");
  // Exactly one command is expected, so neither the report nor the question itself may have sent
  // one.
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(brenk::Json::parse(commands[0].body), (brenk::Json{{"command", "clear"}}));
  EXPECT_TRUE(panel->sessionState().messages.isEmpty());

  // A session nobody started refuses with its own text.
  std::optional<QString> refusal;
  // The hook gives a session for an unknown key as well; the refusal comes when something is sent.
  // The error is turned into text the way the application shows it.
  brenk::spawnFor(s, workspaceNeighbours().assistantSession(container(), QStringLiteral("nobody"))->sendMessage("hi"),
                  [] {}, [&](std::exception_ptr failure) { refusal = brenk::errorText(failure); });
  ASSERT_TRUE(waitUntil([&] { return refusal.has_value(); }));
  EXPECT_EQ(*refusal, "Session not ready. Call initSession first.");
}

// The adapter knows just the assessment's id and finds the open workspace through a registry of
// links. The test uses that path to read the record, add photos and jump to citations, and then
// checks that the link ends with the page.
TEST_F(AssessmentDetailAssistantTest, TheAdapterReachesTheOpenWorkspaceThroughItsLink) {
  putAssessment("a1");
  putImage("a1", "i1");
  putImage("a1", "i2");
  putLineItem("a1", "l1", "i1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  const auto links = container().read(assessmentWorkspaceLinksProvider);
  const std::shared_ptr<AssessmentWorkspaceLink> link = links->lookup(QStringLiteral("a1"));
  ASSERT_TRUE(link);
  // The workspace's own record, not a fetch; it holds no documents.
  const size_t reads = sentCount("GET", "/go-api/assessments/a1");
  // At least one read must have been made, or the unchanged count below would say nothing about
  // where the link gets its record.
  ASSERT_GE(reads, 1u);  // the workspace's own load
  EXPECT_EQ(link->assessment(), controllerOf(QStringLiteral("a1")).state().assessment);
  EXPECT_TRUE(link->files().isEmpty());
  EXPECT_EQ(sentCount("GET", "/go-api/assessments/a1"), reads);

  // The workspace's first photo is selected, with its line items, before the assistant uploads:
  // an upload into a workspace with nothing selected yet selects the uploaded photo instead.
  ASSERT_TRUE(waitUntil([&] { return !controllerOf(QStringLiteral("a1")).state().lineItems.isEmpty(); }));

  // Photos the assistant uploaded join the workspace's photos.
  auto uploaded = std::make_shared<brenk::AssessmentImage>(QStringLiteral("i9"));
  link->addUploadedImages({uploaded});
  const auto& images = controllerOf(QStringLiteral("a1")).state().images;
  // The two stored photos plus the uploaded one make three, with the new one at the end.
  ASSERT_EQ(images.size(), 3);
  EXPECT_EQ(images.last()->id, "i9");

  // Citations: the adapter's jump goes through the link to the screen.
  ASSERT_TRUE(waitUntil([&] { return !controllerOf(QStringLiteral("a1")).state().lineItems.isEmpty(); }));
  AssessmentChatAdapterOptions options;
  options.assessmentId = QStringLiteral("a1");
  AssessmentChatAdapter adapter(options);
  // The adapter was made here by hand and isn't the published one, so the jump can reach the
  // screen only through the id and the links.
  adapter.handleCitationLink(container(), s, QStringLiteral("citation:?lineItem=l1"), QStringLiteral("Item l1"));
  settle();
  EXPECT_EQ(s->selectionType(), SelectionType::lineItem);
  ASSERT_NE(s->detailsPanel(), nullptr);
  // The panel reads the cited item in full.
  auto* details = s->detailsPanel()->findChild<lineitems::LineItemDetailsView*>();
  ASSERT_NE(details, nullptr);
  ASSERT_TRUE(details->item());
  EXPECT_EQ(details->item()->id, "l1");
  screenshot(QStringLiteral("workspace_1200_line_item_details"));
  resizeTo(700);
  // Repeated in the narrow layout, where the same citation has to open the item's details as well.
  adapter.handleCitationLink(container(), s, QStringLiteral("citation:?lineItem=l1"), QStringLiteral("Item l1"));
  settle();
  screenshot(QStringLiteral("workspace_700_line_item_details"));
  resizeTo(1200);
  EXPECT_EQ(s->desktopTabBar()->currentIndex(), 0);
  struct Case {
    const char* address;
    CitationJumpResult result;
    std::optional<QString> selected;  // the photo selected afterwards
  };
  // The order matters. The first case selects i2, and each later one fails to find its target and
  // must leave that selection alone. A missing file has a result of its own, separate from a
  // missing photo, line item or unknown type.
  for (const Case& c : {Case{"citation:?image=i2", CitationJumpResult::photo, QStringLiteral("i2")},
                        Case{"citation:?image=gone", CitationJumpResult::missingTarget, QStringLiteral("i2")},
                        Case{"citation:?lineItem=gone", CitationJumpResult::missingTarget, QStringLiteral("i2")},
                        Case{"citation:?file=f1&page=2", CitationJumpResult::missingFile, QStringLiteral("i2")},
                        Case{"citation:?type=note", CitationJumpResult::missingTarget, QStringLiteral("i2")}}) {
    SCOPED_TRACE(c.address);
    const auto citation = brenk::LineItemCitation::fromDeepLink(QUrl(QString::fromLatin1(c.address)), QString());
    ASSERT_TRUE(citation);
    EXPECT_EQ(link->jumpToCitation(*citation), c.result);
    ASSERT_TRUE(waitUntil([&] { return selectedImageOf(QStringLiteral("a1")) == c.selected; }));
  }
  // Jumping to a photo replaces the open line item, and the failed jumps afterwards select nothing
  // new.
  EXPECT_EQ(s->selectionType(), SelectionType::none);

  // Leaving the workspace removes its link.
  leave();
  EXPECT_FALSE(links->lookup(QStringLiteral("a1")));
}

}  // namespace

// Each layout has its own tab bar with its own indexes, so a change of layout must match the page
// and not the number. The checks therefore compare tab names wherever a page exists in both.
TEST_F(AssessmentDetailScreenTest, NarrowingAndWideningKeepTheTabTheUserWasOn) {
  putAssessment("a1");
  putImage("a1", "i1");
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  ASSERT_TRUE(waitUntil([&] { return s->page() == AssessmentDetailScreen::Page::workspace && controllerLoaded(); }));
  s->desktopTabBar()->setCurrentIndex(5);  // Reports
  resizeTo(700);
  EXPECT_EQ(s->mobileTabBar()->tabText(s->mobileTabBar()->currentIndex()), "Reports");
  s->mobileTabBar()->setCurrentIndex(7);  // Quote Requests
  resizeTo(1200);
  EXPECT_EQ(s->desktopTabBar()->tabText(s->desktopTabBar()->currentIndex()), "Quote Requests");
  // Tabs of one layout only leave the other bar where it was.
  s->desktopTabBar()->setCurrentIndex(1);  // Measure
  resizeTo(700);
  // Measure has no counterpart in the narrow bar, so that bar still stands on Quote Requests,
  // where it was left.
  EXPECT_EQ(s->mobileTabBar()->currentIndex(), 7);
  s->mobileTabBar()->setCurrentIndex(1);  // Items
  resizeTo(1200);
  // Items is shown as Details in the wide layout. Going back, Details must return to Items and not
  // to the first narrow tab, though Details itself has index 0.
  EXPECT_EQ(s->desktopTabBar()->tabText(s->desktopTabBar()->currentIndex()), "Details");
  resizeTo(700);
  EXPECT_EQ(s->mobileTabBar()->tabText(s->mobileTabBar()->currentIndex()), "Items") << "Details keeps Items";
}

TEST_F(AssessmentDetailScreenTest, TheNarrowWorkspaceSettlesWithTheCostDisplayOptionsOn) {
  putAssessment("a1");
  putImage("a1", "i1");
  putDamage("a1", "i1", "d1");
  putLineItem("a1", "l1", std::string("i1"));
  // Both check boxes of the scope show a stored "on" when they are made.
  container().set(lineItemShowMarkupProvider, true);
  // Both options are stored before the page exists. A box that wrote its starting value back to
  // the store could set off a rebuild, which would make the boxes again, and so on without end.
  container().set(lineItemShowPreMarginCostProvider, true);
  AssessmentDetailScreen* s = open(QStringLiteral("/assessments/a1"));
  resizeTo(700);
  s->mobileTabBar()->setCurrentIndex(1);  // Items
  ASSERT_TRUE(waitUntil([&] {
    return s->itemsTab()->totals().has_value() &&
           s->itemsTab()->findChild<QLabel*>(QStringLiteral("damageGroupLabel")) != nullptr;
  }));
  settle();
  // A QPointer turns null when its widget is destroyed, which is how a rebuilt scope is noticed
  // below even if the new list looks the same.
  const QPointer<QWidget> list = s->itemsTab()->findChild<QWidget*>(QStringLiteral("hierarchical_line_items_list"));
  ASSERT_TRUE(list);
  // Made after the page has settled, so windows shown while it was loading don't count.
  testsupport::ShownWindows windows;
  // Ten further turns give a rebuild that repeats itself time to show up, as a single quiet turn
  // could miss it.
  for (int turn = 0; turn < 10; ++turn) settle();
  EXPECT_TRUE(list) << "the scope was built again although nothing changed";
  EXPECT_TRUE(windows.names().isEmpty()) << windows.names().join(QStringLiteral(", ")).toStdString();
  auto* markup = s->itemsTab()->findChild<QCheckBox*>(QStringLiteral("show_markup_toggle"));
  ASSERT_TRUE(markup);
  EXPECT_TRUE(markup->isChecked());
  // The user's own click still reaches the stored option.
  markup->click();
  EXPECT_FALSE(container().read(lineItemShowMarkupProvider));
}
