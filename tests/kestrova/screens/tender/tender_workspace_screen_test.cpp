#include <QApplication>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "kestrova/screens/assessments/tender/tender_assessment_detail_screen.h"
#include "kestrova/screens/assessments/tender/tender_workspace_chat.h"
#include "kestrova/screens/assessments/tender/widgets/overview_tab.h"
#include "kestrova/screens/assessments/tender/widgets/tender_header.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/kestrova/services/providers/tender_workspace_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tools/standin/demo_seed.h"

namespace {

using namespace kestrova;
using brenk::Json;

// The document workspace screen against the stand-in, with the signed-in user as the
// assessment's owner unless a test says otherwise.
class TenderWorkspaceScreenTest : public testsupport::TenderWorkspaceTest {
 protected:
  // Seeds the role row that links u-ann to the assessment as OWNER. Tests that rely on editing
  // call it before open(), so that the row is there when the screen loads.
  void own(const std::string& assessment) {
    standin().store().put("assessment-user-roles", "own-" + assessment,
                          Json{{"id", "own-" + assessment},
                               {"role", "OWNER"},
                               {"assessment", {{"id", assessment}}},
                               {"user", {{"id", "u-ann"}}}});
  }
  // Shows a screen and returns it once its first load has ended, whether in the workspace or on
  // the error page. Pass fresh as false when the container may already hold this assessment from
  // an earlier screen, since the loading page is then not guaranteed.
  std::unique_ptr<TenderAssessmentDetailScreen> open(const std::string& id, bool snapshot = false, int width = 1280,
                                                     bool fresh = true) {
    auto screen = std::make_unique<TenderAssessmentDetailScreen>(
        container(), brenk::Assessment(QString::fromStdString(id)), snapshot, [this] { ++backs_; });
    screen->resize(width, 800);
    // The spy is connected before show(), which may start the load. wait() counts only emissions
    // that happen while it runs, so the signal has to come from the event loop and not from inside
    // show().
    QSignalSpy settled(screen.get(), &TenderAssessmentDetailScreen::firstLoadSettled);
    screen->show();
    if (fresh) {
      EXPECT_EQ(screen->page(), QStringLiteral("loading"));
    }
    EXPECT_TRUE(settled.wait(20000));
    return screen;
  }
  // Reads the tab from the controller state, not from a tab bar, so a test can compare the two.
  // The number follows the wide bar's order even while the narrow bar is in use.
  int tabIndex(const std::string& id) {
    return container().read(tenderAssessmentControllerProvider(QString::fromStdString(id))).currentTabIndex;
  }
  // Raised by the callback that open() hands to the screen. The callback captures the fixture, so
  // a screen must be destroyed before it; the tests keep theirs in locals.
  int backs_ = 0;
};

// One file is indexed and one is still INDEXING, which gives two tiles of different status. The
// checks address f2 as tiles()[1], so they rely on tiles keeping the order in which the files were
// put.
TEST_F(TenderWorkspaceScreenTest, LoadsIntoTheWorkspaceWithTilesAndTheSummaryBesideThem) {
  putAssessment("T1", "SUCCEEDED");
  own("T1");
  putFile("T1", "f1", "SUCCEEDED", "About the roof");
  putFile("T1", "f2", "INDEXING");
  auto screen = open("T1");
  EXPECT_EQ(screen->page(), QStringLiteral("workspace"));
  EXPECT_TRUE(screen->canEdit());
  EXPECT_FALSE(screen->snapshotBanner()->isVisibleTo(screen.get()));
  OverviewTab* overview = screen->overviewTab();
  EXPECT_TRUE(overview->isDesktopLayout());
  EXPECT_FALSE(overview->showsEmptyState());
  ASSERT_EQ(overview->tiles().size(), 2);
  EXPECT_EQ(overview->tiles()[1]->statusText(), QStringLiteral("Processing"));
  // The summary may still be on its way when the first load settles, hence the polling.
  QTRY_COMPARE_WITH_TIMEOUT(overview->summaryCase(), QStringLiteral("summary"), 10000);
  EXPECT_TRUE(overview->regenerateButton()->isVisibleTo(overview));
  // A tile opens its document on the Measure tab.
  QTest::mouseClick(overview->tiles()[1], Qt::LeftButton);
  EXPECT_EQ(screen->wideTabs()->currentIndex(), 1);
  EXPECT_EQ(tabIndex("T1"), 1);
  // The click has to carry the file along with the tab: f2 is the second tile's document, not the
  // first one in the list.
  EXPECT_EQ(container().read(tenderAssessmentControllerProvider("T1")).selectedFile->id, QStringLiteral("f2"));
}

// No row is seeded for this id, so the load fails. open() still returns because firstLoadSettled
// is emitted for a failed load too.
TEST_F(TenderWorkspaceScreenTest, AFailedFirstLoadShowsTheErrorAndLeaves) {
  auto screen = open("missing");
  EXPECT_EQ(screen->page(), QStringLiteral("error"));
  QPushButton* back = nullptr;
  for (QPushButton* button : screen->findChildren<QPushButton*>()) {
    // findChildren also returns buttons on pages that are currently hidden, so visibility is
    // checked along with the text.
    if (button->isVisible() && button->text() == QStringLiteral("Back to Assessments")) back = button;
  }
  ASSERT_TRUE(back);
  back->click();
  EXPECT_EQ(backs_, 1);
}

// Neither assessment has files, so both Overviews are empty and the line items alone decide the
// starting tab: T2 has three and opens on index 2, T3 has none and stays on 0.
TEST_F(TenderWorkspaceScreenTest, WithoutFilesItOpensOnLineItemsOnlyWhenTheTreeHasSome) {
  putAssessment("T2", "SUCCEEDED");
  own("T2");
  putLineItem("T2", "a");
  putLineItem("T2", "b");
  putLineItem("T2", "c");
  putAssessment("T3", "SUCCEEDED");
  own("T3");
  auto withItems = open("T2");
  EXPECT_EQ(withItems->wideTabs()->currentIndex(), 2);
  EXPECT_TRUE(withItems->overviewTab()->showsEmptyState());
  auto without = open("T3");
  EXPECT_EQ(without->wideTabs()->currentIndex(), 0);
  EXPECT_TRUE(without->overviewTab()->showsEmptyState());
}

// The user owns T4, so canEdit() being false and the missing buttons come from the snapshot flag
// and not from a lack of rights.
TEST_F(TenderWorkspaceScreenTest, ASnapshotShowsTheBannerAndNoEditingControls) {
  putAssessment("T4", "SUCCEEDED");
  own("T4");
  putFile("T4", "f1", "SUCCEEDED", "Text");
  auto screen = open("T4", true);
  EXPECT_TRUE(screen->snapshotBanner()->isVisibleTo(screen.get()));
  EXPECT_EQ(screen->snapshotBanner()->text(), QStringLiteral("Snapshot - Read Only"));
  EXPECT_FALSE(screen->canEdit());
  EXPECT_FALSE(screen->overviewTab()->regenerateButton()->isVisibleTo(screen->overviewTab()));
  EXPECT_FALSE(screen->header()->snapshotsButton()->isVisibleTo(screen->header()));
  EXPECT_FALSE(screen->header()->runButton()->isVisibleTo(screen->header()));
}

// The two bars number their tabs differently, and the state stores the wide number. Selecting
// narrow 3 therefore stores 1, and narrow 9 stores 8.
TEST_F(TenderWorkspaceScreenTest, NarrowTabsReportTheirWideIndexAndResizingKeepsTheTab) {
  putAssessment("T5", "SUCCEEDED");
  own("T5");
  putFile("T5", "f1");
  auto screen = open("T5", false, 700);
  ASSERT_TRUE(screen->isNarrow());
  EXPECT_EQ(screen->overviewTab()->isDesktopLayout(), false);
  screen->narrowTabs()->setCurrentIndex(3);  // Preview
  EXPECT_EQ(tabIndex("T5"), 1);
  // Chat has no wide number to store, so the state keeps the 1 left by Preview.
  screen->narrowTabs()->setCurrentIndex(TenderAssessmentDetailScreen::kNarrowChatTab);
  EXPECT_EQ(tabIndex("T5"), 1);
  screen->narrowTabs()->setCurrentIndex(9);  // Customer Quotes
  EXPECT_EQ(tabIndex("T5"), 8);

  screen->resize(900, 800);
  ASSERT_FALSE(screen->isNarrow());
  EXPECT_EQ(screen->wideTabs()->currentIndex(), 8) << "Customer Quotes";
  // Each wide tab opens as its narrow counterpart, and back again.
  struct Case {
    int wide;
    int narrow;
  } cases[] = {{2, 1} /* Line Items, Items */, {1, 3} /* Measure, Preview */, {0, 0}, {5, 6} /* Memory */};
  // Each pass goes wide, narrow and wide again. For {2, 1}, wide tab 2 becomes narrow tab 1 at 767
  // pixels and is tab 2 again at 768, while the stored index stays 2 throughout.
  for (const Case& c : cases) {
    screen->wideTabs()->setCurrentIndex(c.wide);
    // 767 and 768 lie on either side of the layout switch, so a shifted boundary or a wrong
    // comparison fails here.
    screen->resize(767, 800);
    ASSERT_TRUE(screen->isNarrow());
    EXPECT_EQ(screen->narrowTabs()->currentIndex(), c.narrow) << c.wide;
    EXPECT_EQ(tabIndex("T5"), c.wide);
    screen->resize(768, 800);
    ASSERT_FALSE(screen->isNarrow());
    EXPECT_EQ(screen->wideTabs()->currentIndex(), c.wide);
    EXPECT_EQ(tabIndex("T5"), c.wide);
  }
  // The narrow Chat tab has no wide counterpart: the wide bar stays where it was.
  screen->resize(700, 800);
  screen->narrowTabs()->setCurrentIndex(TenderAssessmentDetailScreen::kNarrowChatTab);
  screen->resize(1280, 800);
  // The 5 is left over from the last entry of cases; reordering that array changes the value
  // expected here.
  EXPECT_EQ(screen->wideTabs()->currentIndex(), 5);
  EXPECT_EQ(tabIndex("T5"), 5);
}

// The jump moves the bar to 2 and the user then picks 0. selectPage(1) changes the state again,
// and the bar must still be on 0, which shows that the old request was not replayed.
TEST_F(TenderWorkspaceScreenTest, ANavigationRequestSwitchesOncePerSequence) {
  putAssessment("T6", "SUCCEEDED");
  own("T6");
  putFile("T6", "f1");
  putLineItem("T6", "li1");
  auto screen = open("T6");
  TenderAssessmentController& controller = workspace("T6");
  ASSERT_EQ(controller.jumpToLineItem(QStringLiteral("li1")), CitationJumpResult::lineItem);
  // Read straight after the call with no event loop turn between, so the tab switch has to be
  // synchronous.
  EXPECT_EQ(screen->wideTabs()->currentIndex(), 2);
  // The same request seen again (any later state change) leaves a tab chosen since alone.
  screen->wideTabs()->setCurrentIndex(0);
  controller.selectPage(1);
  EXPECT_EQ(screen->wideTabs()->currentIndex(), 0);
}

// The assistant beside the workspace: what is published and when.
class TenderWorkspaceChatTest : public TenderWorkspaceScreenTest {
 protected:
  // Empty while nothing is published.
  std::optional<brenk::GlobalChatContextState> published() {
    return container().read(brenk::globalChatContextProvider);
  }
  // Needs a publication that is visible and whose session key is this assessment's id. A false
  // result can therefore also mean that another session is published or that the panel is hidden.
  bool showsPanelOf(const QString& key) {
    const auto state = published();
    return state && state->visible && state->sessionKey == key;
  }
  // The contexts for which an adapter was built since record(), oldest first. A reused adapter
  // adds nothing, so the size tells reuse from rebuilding.
  QList<TenderChatContext> made_;
  // Wraps the default factory instead of replacing it, so the adapters are the usual ones and the
  // calls are merely noted.
  void record(TenderAssessmentDetailScreen& screen) {
    screen.chat()->setAdapterFactory([this](const TenderChatContext& context) {
      made_ << context;
      return TenderWorkspaceChat::makeDefaultAdapter(context);
    });
  }
};

TEST_F(TenderWorkspaceChatTest, TheDesktopAdapterIsKeptForTheSameFileAndPageAndPublishedOnTheNextTurn) {
  putAssessment("C1", "SUCCEEDED");
  own("C1");
  putFile("C1", "f1");
  putFile("C1", "f2");
  auto screen = open("C1");
  // Installed after open(), so building the adapter that is already published is not recorded.
  // That is why made_ can be expected empty until the context really changes.
  record(*screen);
  TenderAssessmentController& controller = workspace("C1");
  // Reads the provider anew on each call, so every check sees the state left by the step before
  // it.
  auto state = [&] { return container().read(tenderAssessmentControllerProvider("C1")); };
  QTRY_VERIFY_WITH_TIMEOUT(showsPanelOf(QStringLiteral("C1")), 5000);
  EXPECT_EQ(published()->mode, brenk::ChatPanelMode::document);

  // Off the Measure tab a selected file is not the assistant's context: the adapter stays.
  auto overview = published()->adapter;
  // f2 gets selected while the Overview tab is open, so the context still holds neither file nor
  // page and the adapter is reused.
  controller.selectFile(state().files[1]);
  EXPECT_EQ(screen->chat()->desktopAdapter(state()), overview);
  EXPECT_TRUE(made_.isEmpty());

  // On the Measure tab: the file and the page counted from 1; the publication follows a turn later.
  screen->wideTabs()->setCurrentIndex(1);
  // Pages are counted from 0 in the controller and from 1 in the chat context, so selecting 2 is
  // recorded as page 3.
  controller.selectPage(2);
  // No event loop turn has passed since the tab and page changed, so the old adapter is still the
  // published one. Anything that spins the loop before this line would break the check.
  EXPECT_EQ(published()->adapter, overview);
  auto page3 = screen->chat()->desktopAdapter(state());
  ASSERT_FALSE(made_.isEmpty());
  EXPECT_EQ(made_.last().fileId, QStringLiteral("f2"));
  EXPECT_EQ(made_.last().pageNumber, 3);
  EXPECT_NE(page3, overview);
  // The count is taken once page 3 has its adapter. Neither asking again nor the later publication
  // may build another, or the published adapter would differ from the one the screen holds.
  const qsizetype madeSoFar = made_.size();
  EXPECT_EQ(screen->chat()->desktopAdapter(state()), page3);
  QTRY_COMPARE_WITH_TIMEOUT(published()->adapter, page3, 5000);
  EXPECT_EQ(made_.size(), madeSoFar);

  controller.selectPage(3);
  auto page4 = screen->chat()->desktopAdapter(state());
  EXPECT_NE(page4, page3);
  EXPECT_EQ(made_.last().pageNumber, 4);
  screen->wideTabs()->setCurrentIndex(0);
  // Called for its effect on made_: the context without file and page is recorded again, so
  // leaving the Measure tab builds a new adapter and does not bring back the first one.
  screen->chat()->desktopAdapter(state());
  EXPECT_EQ(made_.last().fileId, std::nullopt);
  EXPECT_EQ(made_.last().pageNumber, std::nullopt);
}

// The user owns both assessments, so rights play no part: C2 lacks files, while C3 has a file but
// is opened as a snapshot. Both end with the same text and no embedded panel.
TEST_F(TenderWorkspaceChatTest, WithoutFilesOrForASnapshotNoPanelIsPublished) {
  putAssessment("C2", "SUCCEEDED");
  own("C2");
  putAssessment("C3", "SUCCEEDED");
  own("C3");
  putFile("C3", "f1");
  struct Case {
    const char* id;
    bool snapshot;
  };
  for (const Case& c : {Case{"C2", false}, Case{"C3", true}}) {
    auto screen = open(c.id, c.snapshot);
    // Without this turn the next check would pass even if a publication were about to follow.
    testsupport::nextTurn();  // the chat's sync after the load's last change
    EXPECT_FALSE(showsPanelOf(QString::fromLatin1(c.id))) << c.id;
    screen->resize(700, 800);
    ASSERT_TRUE(screen->isNarrow());
    screen->narrowTabs()->setCurrentIndex(TenderAssessmentDetailScreen::kNarrowChatTab);
    EXPECT_EQ(screen->currentContent(), screen->chat()->chatTab());
    EXPECT_TRUE(screen->chat()->unavailableText()->isVisibleTo(screen.get())) << c.id;
    EXPECT_EQ(screen->chat()->unavailableText()->text(), QStringLiteral("Upload files to start chatting"));
    EXPECT_FALSE(screen->chat()->embeddedPanel());
  }
}

// The panel has one home at a time: published for the desktop layout, embedded in the Chat tab for
// the narrow one. Both handovers are polled because publishing and withdrawing happen on a later
// turn.
TEST_F(TenderWorkspaceChatTest, TheNarrowLayoutEmbedsThePanelAndWithdrawsThePublication) {
  putAssessment("C4", "SUCCEEDED");
  own("C4");
  putFile("C4", "f1");
  auto screen = open("C4");
  QTRY_VERIFY_WITH_TIMEOUT(showsPanelOf(QStringLiteral("C4")), 5000);
  screen->resize(700, 800);
  QTRY_VERIFY_WITH_TIMEOUT(!showsPanelOf(QStringLiteral("C4")), 5000);
  screen->narrowTabs()->setCurrentIndex(TenderAssessmentDetailScreen::kNarrowChatTab);
  ASSERT_TRUE(screen->chat()->embeddedPanel());
  EXPECT_TRUE(screen->chat()->embeddedPanel()->isVisibleTo(screen.get()));
  EXPECT_EQ(screen->chat()->embeddedPanel()->presentation(), brenk::FloatingChatPanel::Presentation::embedded);
  EXPECT_TRUE(screen->chat()->embeddedPanel()->isDocumentMode());
  screen->resize(1280, 800);
  QTRY_VERIFY_WITH_TIMEOUT(showsPanelOf(QStringLiteral("C4")), 5000);
  // Leaving releases the publication on a later turn.
  screen.reset();
  // The container belongs to the fixture and outlives the screen, so the publication can still be
  // read after the screen is gone.
  QTRY_VERIFY_WITH_TIMEOUT(!showsPanelOf(QStringLiteral("C4")), 5000);
}

// The header by status and rights: chip, gap, Run and its dot.
struct TenderHeaderCase {
  // No value stands for an assessment without a status, which the table expects to look like
  // notStarted.
  std::optional<brenk::ProcessingStatus> status;
  bool editor;
  // Input for the dot, but not enough by itself: the succeeded row shows the dot, while the queued
  // row with the same flag does not.
  bool indexedWithoutScope;
  // Expected visibility of the chip and also of the gap beside it, which must not take up room
  // alone.
  bool chip;
  QString label;
  // Compared for editors only, as is dot; for others the Run button is hidden and these two values
  // are ignored.
  bool runEnabled;
  bool dot;
};

class TenderHeaderTableTest : public ::testing::TestWithParam<TenderHeaderCase> {};

TEST_P(TenderHeaderTableTest, ShowsChipRunAndDotAsTheStatusAndRightsSay) {
  const TenderHeaderCase& c = GetParam();
  QTabBar* tabs = new QTabBar;
  TenderHeader header(tabs);
  header.resize(1200, 48);
  // isVisible() is true only when the ancestors are shown as well, so without this every
  // visibility check would read false.
  header.show();
  int runs = 0;
  int retries = 0;
  TenderHeaderStatus status;
  status.status = c.status;
  status.hasAssessment = true;
  status.hasIndexedFilesWithoutScope = c.indexedWithoutScope;
  // Derived from the status as the table gives it, so a row cannot combine a status with a
  // contradicting running flag.
  status.isScopeRunning = isScopeRunStatus(c.status);
  TenderHeaderActions actions;
  actions.onRefresh = [] {};
  // Rights reach the header as callbacks: for a viewer they stay unset, and the header hides Run
  // and Retry.
  if (c.editor) {
    actions.onRunScopeGeneration = [&runs] { ++runs; };
    actions.onStatusRetry = [&retries] { ++retries; };
  }
  header.update(status, actions);
  EXPECT_EQ(header.chip()->isVisible(), c.chip);
  EXPECT_EQ(header.chipGap()->isVisible(), c.chip);
  EXPECT_EQ(header.chip()->label(), c.label);
  // Only a running assessment spins.
  EXPECT_EQ(header.chip()->spinner()->isVisible(), c.status == brenk::ProcessingStatus::inProgress);
  EXPECT_TRUE(header.refreshButton()->isVisible());
  EXPECT_EQ(header.runButton()->isVisible(), c.editor);
  if (c.editor) {
    EXPECT_EQ(header.runButton()->isEnabled(), c.runEnabled);
    EXPECT_EQ(header.runDotShown(), c.dot);
  }
  const bool retry = c.status == brenk::ProcessingStatus::errored && c.editor;
  EXPECT_EQ(header.chip()->retryButton()->isVisible(), retry);
  if (retry) {
    header.chip()->retryButton()->click();
    EXPECT_EQ(retries, 1);
  }
}

// The two errored rows differ in editor alone, which isolates the effect of rights: same chip and
// label, but no Run and no Retry for the viewer.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TenderHeaderTableTest,
    ::testing::Values(TenderHeaderCase{brenk::ProcessingStatus::succeeded, true, true, false, "", true, true},
                      TenderHeaderCase{brenk::ProcessingStatus::notStarted, true, false, false, "", true, false},
                      TenderHeaderCase{std::nullopt, true, false, false, "", true, false},
                      TenderHeaderCase{brenk::ProcessingStatus::indexing, true, false, true, "", true, false},
                      TenderHeaderCase{brenk::ProcessingStatus::queued, true, true, true, "Queued", false, false},
                      TenderHeaderCase{brenk::ProcessingStatus::inProgress, true, false, true, "Processing", false, false},
                      TenderHeaderCase{brenk::ProcessingStatus::errored, true, false, true, "Failed", true, false},
                      TenderHeaderCase{brenk::ProcessingStatus::errored, false, false, true, "Failed", true, false}));

// The row is made 64 pixels high so that a chip stretched to fill it would differ from its own
// size hint.
TEST(TenderHeaderChipTest, TheChipKeepsItsOwnHeightCentredInTheRow) {
  TenderHeader header(new QTabBar);
  header.resize(1200, 64);
  header.show();
  for (const auto status :
       {brenk::ProcessingStatus::queued, brenk::ProcessingStatus::inProgress, brenk::ProcessingStatus::errored}) {
    TenderHeaderStatus values;
    values.status = status;
    values.hasAssessment = true;
    TenderHeaderActions actions;
    actions.onRefresh = [] {};
    actions.onStatusRetry = [] {};
    header.update(values, actions);
    // Lets pending layout work run first; otherwise the positions measured below could belong to
    // the previous status.
    QApplication::processEvents();
    const QWidget* chip = header.chip();
    ASSERT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->height(), chip->sizeHint().height());
    EXPECT_LT(chip->height(), header.height());
    const QRect refresh = header.refreshButton()->geometry();
    // Both widgets are mapped into the header's coordinates, since their own geometry is relative
    // to whatever parent holds them.
    const QRect box(chip->mapTo(&header, QPoint(0, 0)), chip->size());
    const QPoint refreshTop = header.refreshButton()->mapTo(&header, QPoint(0, 0));
    // The refresh button marks the middle of the row. One pixel of slack covers integer rounding:
    // a box 24 high at y 20 has its QRect centre at 31, while top plus half the height gives 32.
    EXPECT_NEAR(box.center().y(), refreshTop.y() + refresh.height() / 2, 1);
    if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
      header.grab().save(QDir(dir).filePath(QStringLiteral("tender_header_chip_%1.png").arg(static_cast<int>(status))));
    }
  }
}

// Each callback appends its own name, so chosen records both which actions ran and in what order.
TEST(TenderHeaderMenuTest, TheMobileMenuListsItsEntriesInOrderAndCarriesThemOut) {
  TenderHeader header(new QTabBar);
  header.setMobile(true);
  QStringList chosen;
  TenderHeaderStatus status;
  status.status = brenk::ProcessingStatus::queued;
  status.isScopeRunning = true;
  TenderHeaderActions actions;
  actions.onRunScopeGeneration = [&] { chosen << "run"; };
  actions.onShowSnapshots = [&] { chosen << "snapshots"; };
  actions.onRefresh = [&] { chosen << "refresh"; };
  actions.onGenerateReport = [&] { chosen << "report"; };
  actions.onClearChat = [&] { chosen << "clear_chat"; };
  actions.onExport = [&] { chosen << "export"; };
  header.update(status, actions);
  QStringList values;
  for (const auto& entry : header.mobileMenuEntries()) values << entry.value;
  // Export needs an assessment.
  EXPECT_EQ(values, (QStringList{"", "run", "snapshots", "refresh", "report", "clear_chat"}));
  // With an assessment present, export appears between refresh and report and the other entries
  // keep their order.
  status.hasAssessment = true;
  header.update(status, actions);
  values.clear();
  for (const auto& entry : header.mobileMenuEntries()) values << entry.value;
  EXPECT_EQ(values, (QStringList{"", "run", "snapshots", "refresh", "export", "report", "clear_chat"}));
  EXPECT_FALSE(header.mobileMenuEntries()[1].enabled);
  // Picks every entry in turn, including the first one and the disabled run, and then an unknown
  // value. None of these three may reach a callback, so five names remain from seven entries.
  for (const QString& value : values) header.chooseMobileEntry(value);
  header.chooseMobileEntry(QStringLiteral("unknown"));
  // Run is disabled while the scope runs.
  EXPECT_EQ(chosen, (QStringList{"snapshots", "refresh", "export", "report", "clear_chat"}));
  // On mobile, refresh is offered through the menu instead of its own button.
  EXPECT_FALSE(header.refreshButton()->isVisibleTo(&header));
}

// The workspace in the light and the dark theme at three widths, and the empty Overview; with
// KESTROVA_SCREENSHOT_DIR set the pictures are written there.
class TenderWorkspaceScreenshotsTest : public TenderWorkspaceScreenTest,
                                       public ::testing::WithParamInterface<brenk::Brightness> {
 protected:
  // The theme is set before a test body builds its screen, so the widgets are created under it.
  // ThemeManager is a shared instance, so each run sets its own brightness and does not rely on
  // the one before.
  void SetUp() override {
    TenderWorkspaceScreenTest::SetUp();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
  }
  // Puts width and theme in the name so that runs do not overwrite each other, for example
  // tender_700_dark.
  QString name(const QString& what) const {
    return QStringLiteral("tender_%1_%2").arg(what, GetParam() == brenk::Brightness::dark ? "dark" : "light");
  }
};

TEST_P(TenderWorkspaceScreenshotsTest, DrawsTheWorkspaceAtEachWidth) {
  standin::seedDemoData(standin());
  own("demo-tender");
  putAssessment("S2", "SUCCEEDED");
  own("S2");
  for (int width : {700, 900, 1280}) {
    // Only the first width demands the loading page. The later ones open the same assessment in
    // the same container, where its data may already be loaded.
    auto screen = open("demo-tender", false, width, width == 700);
    QTRY_COMPARE_WITH_TIMEOUT(screen->overviewTab()->summaryCase(), QStringLiteral("summary"), 10000);
    EXPECT_EQ(screen->isNarrow(), width < 768);
    // Every document's tile is on screen in the frame grabbed.
    ASSERT_EQ(screen->overviewTab()->tiles().size(), 9);
    for (TenderFileTile* tile : screen->overviewTab()->tiles()) EXPECT_TRUE(tile->isVisible()) << width;
    const QImage image = widgettest::grab(*screen, name(QString::number(width)));
    // The image is measured in device pixels: at a ratio of 2, a screen 700 wide gives an image
    // 1400 wide.
    EXPECT_EQ(image.width(), width * image.devicePixelRatio());
  }
  auto empty = open("S2");
  EXPECT_TRUE(empty->overviewTab()->showsEmptyState());
  widgettest::grab(*empty, name(QStringLiteral("empty")));
}

INSTANTIATE_TEST_SUITE_P(Themes, TenderWorkspaceScreenshotsTest,
                         ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark));

}  // namespace
