#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "brenk_common/logging/logging.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/models/project_list_model.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/project_list_screen.h"
#include "vorta/widgets/project_card.h"
#include "vorta/widgets/project_card_actions.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_filter_bar.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

std::string daysAgo(double days) {
  // Fractions of a day are allowed: 1.25 days are 108000 seconds, or 30 hours. The cast drops any
  // part of a second.
  return brenk::DateTime::now().toUtc().addSeconds(qint64(-days * 86400)).toIso8601().toStdString();
}

class ProjectListTest : public vortatest::TaskViewTest {
 protected:
  // Four projects of Ann's besides "p1": an archived one she owns, a starred one she edits, one
  // she only views and one with four issues she manages.
  void putProjects() {
    putProject("p1", {{"name", "Harbour Street"}, {"updatedAt", daysAgo(0.1)}});
    putProject("p-arch", {{"name", "Old claim"}, {"status", "ARCHIVED"}, {"updatedAt", daysAgo(40)}});
    // The last argument is Ann's role in the project, which decides whether a card offers the
    // menu.
    putProject("p-star", {{"name", "Roof repairs"}, {"starredBy", Json::array({"ann"})}, {"updatedAt", daysAgo(2)}}, "EDITOR");
    putProject("p-view", {{"name", "Fence"}, {"updatedAt", daysAgo(3)}}, "VIEWER");
    putProject("p-four", {{"name", "Kitchen"}, {"updatedAt", daysAgo(1.25)}}, "MANAGER");
    int n = 0;
    for (const char* status : {"SUCCEEDED", "APPROVED", "IN_PROGRESS", "NOT_STARTED"}) {
      // n is raised before use, so the issues are k1 to k4, each with a different status.
      putIssue("p-four", "k" + std::to_string(++n), {{"status", status}});
    }
  }
  ProjectListScreen* open(int width, int height = 760) {
    screen_ = new ProjectListScreen(container(), navigation_.navigation(), window_.get());
    showWindow(width, height);
    screen_->setGeometry(0, 0, width, height);
    screen_->show();
    // An empty state and "loading" both mean that nothing has been decided yet; afterwards the
    // tests see "list" or "empty".
    EXPECT_TRUE(waitUntil([&] { return screen_->bodyState() != QLatin1String("loading") && !screen_->bodyState().isEmpty(); }));
    return screen_;
  }
  ProjectsBody* body() { return screen_->projectsBody(); }
  QStringList shownIds() {
    QStringList out;
    for (const auto& p : body()->shownProjects()) out << p->id;
    return out;
  }
  // Clicks at a point of the card of `id`.
  void clickCard(const QString& id, const std::function<QPoint(ProjectCardDelegate*, const QRect&, const brenk::Assessment&)>& where) {
    // The point is worked out by a callback, because the rectangles depend on the delegate in use,
    // the row's cell and the project itself.
    ProjectCardsView* view = body()->cards();
    const int row = body()->model()->rowOf(id);
    // A fatal failure here leaves this helper but not the test, so callers still have to check
    // what the click was meant to bring about.
    ASSERT_GE(row, 0) << id.toStdString();
    const QRect cell = view->cellOf(row);
    const QPoint at = where(view->activeDelegate(), cell, *body()->model()->projects().at(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  }
  // Static, so that it fits both the std::function of clickCard() and the plain function pointer
  // in the tooltip table.
  static QPoint menuPoint(ProjectCardDelegate* d, const QRect& cell, const brenk::Assessment& p) {
    return d->menuRect(cell, p).center();
  }
  static QPoint starPoint(ProjectCardDelegate* d, const QRect& cell, const brenk::Assessment& p) {
    return d->starRect(cell, p).center();
  }
  QMenu* openMenuOf(const QString& id) {
    clickCard(id, menuPoint);
    // Null when the click opened no menu. The popup does not block, so the click returns while the
    // menu is still open and its actions can be triggered.
    return window_->findChild<QMenu*>(QStringLiteral("project_menu_popup_") + id);
  }

  vortatest::FakeNavigation navigation_;
  // Belongs to the window and is replaced by each open(); after a delete it must not be used until
  // then.
  ProjectListScreen* screen_ = nullptr;
};

TEST_F(ProjectListTest, TheBodyHidesArchivedProjectsAtFirstAndSwitchesToTheGridAt720) {
  putProjects();
  signIn(kAnn);
  // One pixel below the switch to the grid, so the step to 720 further down tests the exact
  // boundary.
  open(719);
  ASSERT_EQ(screen_->bodyState(), QStringLiteral("list"));
  EXPECT_FALSE(shownIds().contains(QStringLiteral("p-arch")));
  // Five projects are stored and the archived one is held back, which leaves four.
  EXPECT_EQ(shownIds().size(), 4);
  // Checks the model's signals and indexes during the filter changes below as well, and aborts on
  // the first violation. It has to stay alive until the end of the test for that.
  QAbstractItemModelTester tester(body()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(body()->filterBar()->values().searchHint, QStringLiteral("Search projects"));
  ASSERT_TRUE(body()->filterBar()->starredChip());
  EXPECT_FALSE(body()->filterBar()->showsAssigneeChip());
  EXPECT_EQ(body()->cards()->width(), 719);
  EXPECT_FALSE(body()->cards()->isGrid());
  screen_->setGeometry(0, 0, 720, 760);
  QApplication::processEvents();
  EXPECT_EQ(body()->cards()->width(), 720);
  EXPECT_TRUE(body()->cards()->isGrid());

  // Selecting ARCHIVED shows it; a search without a match keeps the bar.
  ProjectFilter filter = body()->filter();
  // Added to the statuses already in the filter, starting from a copy of the current one, so its
  // other settings stay as they are.
  filter.statuses.insert(brenk::ProcessingStatus::archived);
  body()->setFilter(filter);
  EXPECT_TRUE(shownIds().contains(QStringLiteral("p-arch")));
  QTest::keyClicks(body()->filterBar()->searchField(), QStringLiteral("nothing like it"));
  EXPECT_TRUE(body()->showsFilteredEmpty());
  // The bar has to stay visible, or the user could not clear the search that emptied the list.
  EXPECT_TRUE(body()->filterBar()->isVisible());
  EXPECT_TRUE(window_->findChild<QLabel*>(QStringLiteral("projects_filtered_empty_text"))->isVisible());
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("projects_filtered_empty_text"))->text(),
            QStringLiteral("No projects match the current filters."));
}

// A card's parts carry their keys, and its buttons say what they do when the pointer rests on
// them, in both forms.
TEST_F(ProjectListTest, ACardsPartsCarryTheirKeysAndItsButtonsTheirTooltips) {
  putProjects();
  signIn(kAnn);
  // 600 lies below the switch at 720 and gives the list, 1000 lies above it and gives the grid.
  for (const int width : {600, 1000}) {
    SCOPED_TRACE(width);
    open(width);
    ProjectCardsView* view = body()->cards();
    const QString cardKey = view->isGrid() ? QStringLiteral("project_grid_") : QStringLiteral("project_card_");
    struct Case {
      const char* id;
      QPoint (*where)(ProjectCardDelegate*, const QRect&, const brenk::Assessment&);
      QString key;
      QString tip;
    };
    // Ann has starred p-star and not p1, so the same button offers opposite actions. The last
    // point, 30 pixels in from the card's corner, hits neither button: it must yield the card's
    // own key, which differs between list and grid, and no tooltip.
    const Case cases[] = {
        {"p-star", starPoint, QStringLiteral("project_star_p-star"), QStringLiteral("Unstar")},
        {"p1", starPoint, QStringLiteral("project_star_p1"), QStringLiteral("Star")},
        {"p1", menuPoint, QStringLiteral("project_menu_p1"), QStringLiteral("Project actions")},
        {"p1", [](ProjectCardDelegate* d, const QRect& cell, const brenk::Assessment&) { return d->cardRect(cell).topLeft() + QPoint(30, 30); },
         cardKey + QStringLiteral("p1"), QString()},
    };
    for (const Case& c : cases) {
      const int row = body()->model()->rowOf(QString::fromLatin1(c.id));
      ASSERT_GE(row, 0) << c.id;
      const QRect cell = view->cellOf(row);
      const brenk::Assessment& project = *body()->model()->projects().at(row);
      const QPoint at = c.where(view->activeDelegate(), cell, project);
      EXPECT_EQ(view->activeDelegate()->keyAt(cell, project, at), c.key);
      QToolTip::hideText();
      // hideText() may close the tip with a short delay. Without the wait, the text of the case
      // before could be read as the answer to this one, above all where no tip is expected.
      ASSERT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }));
      QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
      // Sent directly to the viewport, so the tooltip is decided before the next line and no hover
      // time has to pass.
      QApplication::sendEvent(view->viewport(), &help);
      EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip) << c.key.toStdString();
    }
    // Removed before the next width, so that the window holds one screen at a time.
    delete screen_;
    screen_ = nullptr;
  }
}

TEST_F(ProjectListTest, OnlyOwnersAdminsAndManagersGetTheMenuAndUnarchiveWritesNotStarted) {
  putProjects();
  signIn(kAnn);
  open(1000);
  ProjectFilter all = body()->filter();
  // An empty status set puts no limit on the status, so the archived project gets a row and its
  // menu can be opened.
  all.statuses.clear();
  body()->setFilter(all);
  for (const QString& id : {QStringLiteral("p-star"), QStringLiteral("p-view")}) {
    const int row = body()->model()->rowOf(id);
    // A null rectangle is how the delegate says that this card has no menu button; the roles here
    // are EDITOR and VIEWER.
    EXPECT_TRUE(body()->cards()->activeDelegate()->menuRect(body()->cards()->cellOf(row), *body()->model()->projects().at(row)).isNull())
        << id.toStdString();
  }
  QMenu* menu = openMenuOf(QStringLiteral("p-arch"));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Unarchive project"));
  EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Delete project"));
  menu->actions().at(0)->trigger();
  ASSERT_TRUE(waitUntil([&] { return sent("PUT", "/go-api/pm/projects/p-arch") == 1; }));
  // The former status is not brought back: an unarchived project starts again at NOT_STARTED.
  EXPECT_EQ(bodies("PUT", "/go-api/pm/projects/p-arch").front(), (Json{{"status", "NOT_STARTED"}}));
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text() == QStringLiteral("Unarchived \"Old claim\""); }));
}

TEST_F(ProjectListTest, ADismissedDeleteSendsNothingAndAConfirmedOneRemovesTheCard) {
  putProjects();
  signIn(kAnn);
  open(600);
  QMenu* menu = openMenuOf(QStringLiteral("p1"));
  ASSERT_TRUE(menu);
  // Action 1 is the delete entry, as action 0 is the one for archiving.
  menu->actions().at(1)->trigger();
  auto* confirm = find<QDialog>(QStringLiteral("confirmation_dialog"));
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(confirm->findChild<QLabel*>() != nullptr);
  confirm->reject();
  // Runs what the dismissal may have queued, so that a request sent by mistake would have a chance
  // to show up.
  QApplication::processEvents();
  EXPECT_EQ(sent("DELETE", "/go-api/pm/projects/p1"), 0u);

  // The menu is opened afresh, as its first use ended with the dismissed dialog.
  openMenuOf(QStringLiteral("p1"))->actions().at(1)->trigger();
  confirm = find<QDialog>(QStringLiteral("confirmation_dialog"));
  ASSERT_TRUE(confirm);
  confirm->findChild<QPushButton*>(QStringLiteral("confirmation_confirm"))->click();
  // The card goes away after the server has answered, so this wait also covers the request and the
  // message checked below.
  ASSERT_TRUE(waitUntil([&] { return !shownIds().contains(QStringLiteral("p1")); }));
  EXPECT_EQ(sent("DELETE", "/go-api/pm/projects/p1"), 1u);
  EXPECT_EQ(SnackBarHost::of(window_.get())->text(), QStringLiteral("Deleted \"Harbour Street\""));
}

TEST_F(ProjectListTest, AFailedStarIsToldAndTheStarKeepsItsLookWhileASuccessfulOneFlips) {
  putProjects();
  signIn(kAnn);
  open(600);
  // The refusal has to be used up by the first click, because the second attempt on the same
  // project must succeed.
  standin().injectStatus("PUT", "/go-api/pm/projects/p1/star", 403, R"({"message":"star refused"})");
  clickCard(QStringLiteral("p1"), starPoint);
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(window_.get())->text().startsWith(QStringLiteral("Failed to update star: ")); }));
  // Compared with true rather than false, since an unset star is as good as a false one here.
  EXPECT_NE(body()->model()->projects().at(body()->model()->rowOf(QStringLiteral("p1")))->starred, true);
  toggleProjectStar(body()->cards(), container(), body()->model()->projects().at(body()->model()->rowOf(QStringLiteral("p1"))));
  ASSERT_TRUE(waitUntil([&] {
    // The row is looked up on every poll, because the project may move or be absent while the list
    // changes; rowOf() then gives a negative number, which at() must not receive.
    const int row = body()->model()->rowOf(QStringLiteral("p1"));
    return row >= 0 && body()->model()->projects().at(row)->starred == true;
  }));
  // A tap elsewhere opens the project with its record.
  clickCard(QStringLiteral("p1"), [](ProjectCardDelegate*, const QRect& cell, const brenk::Assessment&) { return cell.topLeft() + QPoint(60, 20); });
  // The single entry also proves that the earlier click on the star did not open the project.
  EXPECT_EQ(navigation_.moves, QStringList{QStringLiteral("/projects/p1")});
}

TEST_F(ProjectListTest, NoProjectsShowsTheEmptyViewAndScreenshotsOfBothForms) {
  signIn(kAnn);
  // The base fixture brings p1 along, so it has to go before the screen opens for the list to be
  // empty.
  standin().store().remove("assessments", "p1");
  open(600);
  EXPECT_EQ(screen_->bodyState(), QStringLiteral("empty"));
  EXPECT_TRUE(window_->findChild<QPushButton*>(QStringLiteral("create_first_project")));
  delete screen_;
  putProjects();
  // putProjects() changes the store alone. The provider still holds the empty list it has read,
  // and has to be told to fetch again before the next screen opens.
  container().invalidate(projectProvider);
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (int width : {600, 1400}) {
      open(width, 700);
      ASSERT_EQ(screen_->bodyState(), QStringLiteral("list"));
      vortatest::saveShot(window_.get(), QStringLiteral("project_list_%1_%2").arg(width).arg(vortatest::brightnessName(brightness)));
      // Each combination of theme and width gets a screen of its own, built after the theme was
      // set.
      delete screen_;
    }
  }
}

}  // namespace
