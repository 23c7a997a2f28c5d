/*
 * Exercises ProjectDetailScreen at widths on both sides of its layout breakpoint: which tabs and
 * buttons it shows, who hosts the project chat and how a picked file is uploaded. open() builds
 * the screen at a given width and waits for the named project, and resizeTo() changes the layout
 * of a living screen. The chat state is read from the provider container through published().
 * Uploads take their file from a fake picker installed in FilePickerLock, which TearDown clears.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/list_tab.h"
#include "vorta/screens/project/tabs/team_tab.h"
#include "vorta/screens/project_detail_screen.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/vorta_app_bar.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// The platform picker's answer for the upload button.
class OnePhotoPicker : public brenk::FilePicker {
 public:
  // Ignores the request and answers without a dialog. The answer is copied, so a test can set
  // another one before the next upload.
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
    co_return std::optional<QList<brenk::PickedFile>>(answer);
  }
  // Without a value it stands for a picker that was closed with no file chosen.
  std::optional<QList<brenk::PickedFile>> answer;
};

class ProjectDetailTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    putProject("p1", {{"name", "Harbour Street"}});
    signIn(kAnn);
  }
  void TearDown() override {
    // The picker is set through a static call and would otherwise stay installed for the next
    // test.
    brenk::FilePickerLock::setPicker(nullptr);
    TaskViewTest::TearDown();
  }
  ProjectDetailScreen* open(int width, int height = 760) {
    screen_ = new ProjectDetailScreen(container(), navigation_.navigation(), QStringLiteral("p1"), window_.get());
    showWindow(width, height);
    screen_->setGeometry(0, 0, width, height);
    screen_->show();
    EXPECT_TRUE(waitUntil([&] { return screen_->project() && screen_->project()->name; }));
    return screen_;
  }
  void resizeTo(int width) {
    window_->resize(width, 760);
    screen_->setGeometry(0, 0, width, 760);
    // Lets queued layout and resize events run before the test reads the new state.
    QApplication::processEvents();
  }
  // May be empty before the first publication, so the waits test it before looking inside.
  std::optional<brenk::GlobalChatContextState> published() { return container().read(brenk::globalChatContextProvider); }

  vortatest::FakeNavigation navigation_;
  // Owned by the window, its parent. A test that deletes the screen has to call open() again
  // before using this pointer.
  ProjectDetailScreen* screen_ = nullptr;
};

TEST_F(ProjectDetailTest, ItStartsOnListWithNewTaskAndFilesShowsUploadFile) {
  open(1200);
  EXPECT_FALSE(screen_->isNarrowLayout());
  EXPECT_EQ(screen_->currentTabKey(), QStringLiteral("tab_list"));
  EXPECT_EQ(screen_->appBar()->title(), QStringLiteral("Harbour Street"));
  QStringList keys;
  for (const auto& entry : screen_->entries()) keys << entry.key;
  EXPECT_EQ(keys, (QStringList{"tab_overview", "tab_list", "tab_board", "tab_flow", "tab_gantt", "tab_files", "tab_team",
                               "tab_change_orders"}));
  EXPECT_TRUE(screen_->newTaskButton()->isVisible());
  EXPECT_EQ(screen_->newTaskButton()->objectName(), QStringLiteral("create_issue_p1"));
  EXPECT_FALSE(screen_->uploadButton()->isVisible());
  EXPECT_TRUE(qobject_cast<ListTab*>(screen_->currentTabView()));
  // The drawer button is the stand-alone narrow window's alone, although the bar was made before
  // it stood in its window.
  EXPECT_FALSE(find<QWidget>(QStringLiteral("menu_button_project_p1")));
  QTest::mouseClick(find<QWidget>(QStringLiteral("tab_files")), Qt::LeftButton);
  EXPECT_EQ(screen_->currentTabKey(), QStringLiteral("tab_files"));
  EXPECT_FALSE(screen_->newTaskButton()->isVisible());
  EXPECT_TRUE(screen_->uploadButton()->isVisible());
  // No factory has been installed for this tab here, so its view is the placeholder.
  EXPECT_TRUE(screen_->currentTabView()->property("placeholderScreen").toBool());
  screen_->selectTab(QStringLiteral("tab_team"));
  EXPECT_TRUE(qobject_cast<TeamTab*>(screen_->currentTabView()));
}

TEST_F(ProjectDetailTest, AnInstalledTabFactoryReplacesThePlaceholder) {
  // The factory table outlives the test, so the returned previous entry is kept and put back at
  // the end. The factory has to be in place before the tab is selected, as that builds the view.
  const ProjectTabFactory previous = setProjectTabFactory(QStringLiteral("tab_board"), [](const ProjectTabContext& c, QWidget* parent) {
    auto* board = new QWidget(parent);
    board->setObjectName(QStringLiteral("board_for_") + c.projectId);
    return board;
  });
  open(1200);
  screen_->selectTab(QStringLiteral("tab_board"));
  EXPECT_EQ(screen_->currentTabView()->objectName(), QStringLiteral("board_for_p1"));
  // The checks above are EXPECTs, which do not return on failure, so the old factory is restored
  // even then.
  setProjectTabFactory(QStringLiteral("tab_board"), previous);
}

TEST_F(ProjectDetailTest, Crossing900MovesTheTabsDownAddsChatAndHandsTheAdapterToTheEmbeddedPanel) {
  open(1200);
  // The context is published some time after the screen opens, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return published() && published()->visible; }));
  EXPECT_EQ(published()->sessionKey, QStringLiteral("p1"));
  EXPECT_TRUE(published()->shellHosted);
  ASSERT_TRUE(published()->adapter);
  vortatest::saveShot(window_.get(), QStringLiteral("project_screen_1200_light"));
  // Leaves List on purpose, so that finding List selected after narrowing proves a reset and not
  // an unchanged tab.
  screen_->selectTab(QStringLiteral("tab_team"));

  resizeTo(700);
  ASSERT_TRUE(screen_->isNarrowLayout());
  EXPECT_TRUE(find<QWidget>(QStringLiteral("menu_button_project_p1")));
  EXPECT_EQ(screen_->currentTabKey(), QStringLiteral("tab_list")) << "the narrow layout starts again on List";
  // Chat comes third, after Overview and List, where the wide layout has Board.
  EXPECT_EQ(screen_->entries().at(2).key, QStringLiteral("tab_chat"));
  // Withdrawing leaves a state in the provider, but with visible off.
  ASSERT_TRUE(waitUntil([&] { return published() && !published()->visible; })) << "the wide publication is withdrawn";
  screen_->selectTab(QStringLiteral("tab_chat"));
  brenk::FloatingChatPanel* panel = screen_->chatPanel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->options().embedded);
  EXPECT_EQ(panel->options().sessionKey, QStringLiteral("p1"));
  ASSERT_TRUE(panel->options().adapter);
  // The embedded panel has its own adapter now, so opening the chat tab must not bring the shell's
  // panel back as a second host.
  EXPECT_FALSE(published()->visible);
  screen_->selectTab(QStringLiteral("tab_list"));
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    // A new screen is built for each shot, so that it is made under the theme just applied. The
    // deleted pointer is replaced by open() right away.
    delete screen_;
    open(700);
    vortatest::saveShot(window_.get(), QStringLiteral("project_screen_700_%1").arg(vortatest::brightnessName(brightness)));
    delete screen_;
    open(1200);
    vortatest::saveShot(window_.get(), QStringLiteral("project_screen_1200_%1").arg(vortatest::brightnessName(brightness)));
  }
  vortatest::applyTheme(brenk::Brightness::light);
  resizeTo(1200);
  ASSERT_TRUE(waitUntil([&] { return published() && published()->visible; })) << "widening publishes again";
  EXPECT_NE(screen_->entries().at(2).key, QStringLiteral("tab_chat"));
}

TEST_F(ProjectDetailTest, UploadingAPhotoRegistersItAsAnImageAndNoFileChangesNothing) {
  openStorage();
  auto picker = std::make_shared<OnePhotoPicker>();
  brenk::FilePickerLock::setPicker(picker);
  open(1200);
  screen_->selectTab(QStringLiteral("tab_files"));
  picker->answer = std::nullopt;
  screen_->uploadFile();
  // The fake picker answers at once, so one round of events is enough for the empty answer to be
  // dealt with.
  QApplication::processEvents();
  EXPECT_FALSE(screen_->isUploading());
  brenk::PickedFile photo;
  photo.name = QStringLiteral("photo.png");
  // These bytes are no real PNG data and no type is given, so the image/png expected below has to
  // come from the file name.
  photo.bytes = QByteArray("png bytes");
  photo.size = photo.bytes->size();
  picker->answer = QList<brenk::PickedFile>{photo};
  screen_->uploadFile();
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text() == QStringLiteral("Uploaded photo.png"); }));
  EXPECT_FALSE(screen_->isUploading());
  const auto registered = bodies("POST", "/go-api/pm/projects/p1/files");
  // Two uploads were started and one was registered, so the one without a file sent nothing.
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered.front()["isImage"], true);
  EXPECT_EQ(registered.front()["contentType"], "image/png");
  EXPECT_EQ(registered.front()["name"], "photo.png");
  // rfind with position 0 matches at the very start or not at all, which makes this a prefix test.
  EXPECT_TRUE(registered.front()["key"].get<std::string>().rfind("content/sha256/", 0) == 0) << "uploaded as a plain file";
}

}  // namespace
