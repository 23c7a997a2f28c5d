#include "kestrova/screens/assessments/snapshots/snapshots_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "kestrova/screens/assessments/snapshots/snapshots_neighbour.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/route_support.h"

using namespace kestrova;
using brenk::Json;

namespace {

// Each test starts signed in as Ann with assessment a1, which she owns. A test that needs other
// assessments or snapshots must put them before it opens the dialog.
class SnapshotsDialogTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    knowAnnBySignInSubject();
    // The copy has to be taken before the install call below changes the table, since TearDown
    // puts back exactly this copy.
    saved_ = workspaceNeighbours();
    installSnapshotsNeighbour();
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &watch_,
                     [this](ToastKind, const QString& message) { toasts_ << message; });
    signInToDashboard();
    putAssessment("a1", "DAMAGEASSESSMENT");
  }
  void TearDown() override {
    // The lambda writes to toasts_, which is destroyed before watch_. Cutting the connection first
    // keeps toasts raised during the teardown out of it.
    QObject::disconnect(&ToastCenter::instance(), nullptr, &watch_, nullptr);
    // A dialog left open by a test is deleted while the window and the services it works with
    // still exist. findChildren returns a finished list, so deleting inside the loop does not
    // disturb the iteration.
    for (auto* d : window().findChildren<SnapshotsDialog*>()) delete d;
    workspaceNeighbours() = saved_;
    ShellTest::TearDown();
  }
  // Stores the assessment together with an OWNER role for Ann on it. The user record is
  // dereferenced unchecked, so it must exist already, which is why SetUp signs in before it calls
  // this.
  void putAssessment(const std::string& id, const std::string& category) {
    standin().store().put("assessments", id, Json{{"id", id}, {"name", "Assessment " + id}, {"category", category}});
    const auto user = standin().store().get("users", "u-ann");
    const Json role = standin::routes::newRole(*user, "OWNER", "ASSESSMENT", "assessment", Json{{"id", id}});
    standin().store().put("assessment-user-roles", role["id"].get<std::string>(), role);
  }
  // Counts from s100, so the ids have equal length and sort the same as text and as numbers. With
  // a count of 23 they run from s100, named "Snapshot 1", to s122, named "Snapshot 23".
  void putSnapshots(int count, const std::string& of = "a1") {
    for (int i = 0; i < count; ++i) {
      const std::string id = "s" + std::to_string(100 + i);
      standin().store().put("assessment-snapshots", id,
                            Json{{"id", id}, {"name", "Snapshot " + std::to_string(i + 1)}, {"snapshotOf", of},
                                 {"createdAt", "2025-03-05T04:07:00Z"}});
    }
  }
  brenk::Assessment assessment(const QString& id = QStringLiteral("a1"),
                               const QString& category = QStringLiteral("DAMAGEASSESSMENT")) {
    brenk::Assessment a(id);
    a.category = category;
    return a;
  }
  // Missing callbacks become empty functions, so the dialog can always call them, and an
  // assessment without an id stands for a1. The checks are EXPECT and not ASSERT because ASSERT
  // cannot be used in a function that returns a value.
  SnapshotsDialog* open(std::function<void()> onCreated = {}, std::function<void()> onRestored = {},
                        brenk::Assessment of = brenk::Assessment()) {
    if (of.id.isEmpty()) of = assessment();
    // Goes through the hook that the workspace uses and not through the dialog's constructor, so
    // the installation done in SetUp is tested as well.
    workspaceNeighbours().showSnapshots(&window(), container(), of, onCreated ? onCreated : [] {},
                                        onRestored ? onRestored : [] {});
    SnapshotsDialog* dialog = window().findChild<SnapshotsDialog*>();
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(waitUntil([&] { return dialog && !dialog->isLoading(); }));
    settle();
    return dialog;
  }
  // isVisibleTo() asks whether the label would be visible with its window shown. Labels on a
  // hidden page are therefore skipped even though findChildren returns them.
  static bool showsText(QWidget* root, const QString& text) {
    for (auto* l : root->findChildren<QLabel*>()) {
      if (l->text() == text && l->isVisibleTo(root->window())) return true;
    }
    return false;
  }
  ConfirmationDialog* confirmation() {
    ConfirmationDialog* dialog = nullptr;
    // findChild gives a single match, so the wait goes on until that one is visible. It is null
    // when no confirmation ever appears.
    EXPECT_TRUE(waitUntil([&] { return (dialog = window().findChild<ConfirmationDialog*>()) && dialog->isVisible(); }));
    return dialog;
  }

  WorkspaceNeighbours saved_;
  QObject watch_;
  QStringList toasts_;
};

TEST_F(SnapshotsDialogTest, CountTextsFollowTheTotalAndThePage) {
  // The inputs are loading, total, zero-based page and rows on the page. Loading wins over a known
  // total. Up to 10 there is just the count, above that a range: page 1 with one row of 11 starts
  // at 1 * 10 + 1 = 11 and ends at 10 + 1 = 11.
  const struct {
    SnapshotsCountInputs in;
    const char* text;
  } rows[] = {{{true, 23, 0, 10}, "Loading..."},
              {{false, 0, 0, 0}, "0 snapshots"},
              {{false, 1, 0, 1}, "1 snapshot"},
              {{false, 10, 0, 10}, "10 snapshots"},
              {{false, 23, 0, 10}, "1\u201310 of 23 snapshots"},
              {{false, 11, 1, 1}, "11\u201311 of 11 snapshots"}};
  for (const auto& row : rows) EXPECT_EQ(snapshotsCountText(row.in), QString::fromUtf8(row.text)) << row.text;
  EXPECT_EQ(snapshotsPageCount(0), 0);
  // The last page may be partly filled: 23 snapshots make pages of 10, 10 and 3. No snapshots make
  // no page at all.
  EXPECT_EQ(snapshotsPageCount(23), 3);
  EXPECT_EQ(snapshotDateText(std::nullopt), QStringLiteral("Unknown date"));
  // The category chooses the path: a tender gets its own segment, and an assessment without a
  // category falls back to the plain path.
  brenk::Assessment tender(QStringLiteral("t9"));
  tender.category = QStringLiteral("TENDERASSESSMENT");
  EXPECT_EQ(snapshotPath(tender), QStringLiteral("/assessments/tender/t9"));
  EXPECT_EQ(snapshotPath(brenk::Assessment(QStringLiteral("p9"))), QStringLiteral("/assessments/p9"));
}

TEST_F(SnapshotsDialogTest, PagesThroughTwentyThreeSnapshots) {
  putSnapshots(23);
  auto* dialog = open();
  EXPECT_EQ(dialog->countText(), QStringLiteral("1\u201310 of 23 snapshots"));
  EXPECT_EQ(dialog->snapshots().size(), 10);
  EXPECT_TRUE(showsText(dialog, QStringLiteral("Page 1 of 3")));
  EXPECT_FALSE(dialog->previousButton()->isEnabled());
  screenshot(QStringLiteral("snapshots_dialog_1200"));
  dialog->nextButton()->click();
  // Both conditions are needed: the page number alone could change before the rows have arrived,
  // and "not loading" alone was already true before the click.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading() && dialog->currentPage() == 1; }));
  settle();
  EXPECT_TRUE(showsText(dialog, QStringLiteral("Page 2 of 3")));
  const auto lists = standin().requests("GET", "/go-api/assessments/a1/snapshots");
  ASSERT_GE(lists.size(), 2u);
  // The page is fetched from the service and not cut from a full list. Page 1 in steps of 10 must
  // ask for offset 10.
  EXPECT_NE(lists.back().query.find("offset=10"), std::string::npos);
  dialog->nextButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading() && dialog->currentPage() == 2; }));
  settle();
  // The last page starts after 2 * 10 rows and holds the remaining 3, hence 21 to 23. There is
  // nothing behind it, so the next button is off.
  EXPECT_EQ(dialog->countText(), QStringLiteral("21\u201323 of 23 snapshots"));
  EXPECT_FALSE(dialog->nextButton()->isEnabled());
  dialog->previousButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading() && dialog->currentPage() == 1; }));
}

TEST_F(SnapshotsDialogTest, CreatingCallsItsOwnCallbackAndOpensTheNewSnapshotReadOnly) {
  int created = 0;
  int restored = 0;
  auto* dialog = open([&] { ++created; }, [&] { ++restored; });
  EXPECT_TRUE(showsText(dialog, QStringLiteral("No snapshots yet")));
  EXPECT_EQ(dialog->countText(), QStringLiteral("0 snapshots"));
  dialog->createButton()->click();
  // Creating ends in a navigation. Once the router has left the dashboard, the callback must
  // already have run, exactly once.
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation().startsWith(QStringLiteral("/assessments/")); }));
  EXPECT_EQ(created, 1);
  EXPECT_EQ(restored, 0);
  // The new id is made by the service, so it is read from the store and compared with the location
  // the router ended on.
  const auto snapshots = standin().store().findBy("assessment-snapshots", "snapshotOf", Json("a1"));
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(router().currentLocation(),
            QStringLiteral("/assessments/") + QString::fromStdString(snapshots[0]["id"].get<std::string>()));
  // The dialog may go away a little after the navigation, so its end is waited for and not checked
  // at once.
  EXPECT_TRUE(waitUntil([&] { return !window().findChild<SnapshotsDialog*>(); }));
  EXPECT_TRUE(waitUntil([&] { return showsText(&window(), QStringLiteral("Snapshot - Read Only")); }));
}

TEST_F(SnapshotsDialogTest, RestoreAsksThenRestoresAndReachesItsOwnCallback) {
  putSnapshots(2);
  int created = 0;
  int restored = 0;
  auto* dialog = open([&] { ++created; }, [&] { ++restored; });
  auto restoreButtons = dialog->findChildren<QToolButton*>(QStringLiteral("restoreSnapshot"));
  ASSERT_EQ(restoreButtons.size(), 2);
  // The second button belongs to s101, which shows that a row restores its own snapshot and not
  // just the first in the list.
  restoreButtons[1]->click();
  confirmation()->cancelButton()->click();
  settle();
  EXPECT_TRUE(standin().requests("POST", "/go-api/assessments/a1/restore/s101").empty());
  // The buttons are looked up again, because rows rebuilt in the meantime would leave the earlier
  // pointers dangling.
  dialog->findChildren<QToolButton*>(QStringLiteral("restoreSnapshot"))[1]->click();
  confirmation()->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toasts_.contains(QStringLiteral("Assessment restored from snapshot")); }));
  EXPECT_EQ(standin().requests("POST", "/go-api/assessments/a1/restore/s101").size(), 1u);
  // Restoring reports through its own callback only. Swapped callbacks would show up as 0 and 1
  // here.
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(created, 0);
  EXPECT_TRUE(waitUntil([&] { return !window().findChild<SnapshotsDialog*>(); }));
}

TEST_F(SnapshotsDialogTest, FailuresShowTheirTextsAndALoadCanBeRetried) {
  standin().injectStatus("GET", "/go-api/assessments/a1/snapshots", 500, R"({"message":"list broke"})", -1);
  auto* dialog = open();
  EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("snapshotsError")));
  // A failed load must not look like an empty list, neither in the body nor in the count text.
  EXPECT_FALSE(showsText(dialog, QStringLiteral("No snapshots yet")));
  EXPECT_NE(dialog->countText(), QStringLiteral("0 snapshots"));
  bool sawError = false;
  for (auto* label : dialog->findChildren<QLabel*>()) sawError |= label->text().startsWith(QStringLiteral("Failed to load snapshots: "));
  EXPECT_TRUE(sawError);
  // The record is put while the fault is still active. The fault is lifted just before the retry,
  // so the single row can only come from the second load.
  putSnapshots(1);
  auto* retry = dialog->findChild<QPushButton*>(QStringLiteral("retrySnapshots"));
  ASSERT_TRUE(retry);
  standin().clearFaults();
  retry->click();
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading() && dialog->snapshots().size() == 1; }));
  EXPECT_EQ(dialog->countText(), QStringLiteral("1 snapshot"));

  standin().injectStatus("POST", "/go-api/assessments/a1/snapshot", 500, R"({"message":"create broke"})", -1);
  dialog->createButton()->click();
  ASSERT_TRUE(waitUntil([&] {
    return std::any_of(toasts_.begin(), toasts_.end(),
                       [](const QString& t) { return t.startsWith(QStringLiteral("Failed to create snapshot: ")); });
  }));
  // The fault for creating is removed first, so the next failure can only come from the restore
  // route set up below.
  standin().clearFaults();
  standin().injectStatus("POST", "/go-api/assessments/a1/restore/s100", 500, R"({"message":"restore broke"})", -1);
  dialog->findChild<QToolButton*>(QStringLiteral("restoreSnapshot"))->click();
  confirmation()->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] {
    return std::any_of(toasts_.begin(), toasts_.end(),
                       [](const QString& t) { return t.startsWith(QStringLiteral("Failed to restore: ")); });
  }));
  // A failed restore keeps the dialog open, so the user can try again or choose another snapshot.
  EXPECT_TRUE(window().findChild<SnapshotsDialog*>());
}

TEST_F(SnapshotsDialogTest, NarrowWindowsShowTheFullPageAndOpenARowByItsCategory) {
  putAssessment("t1", "TENDERASSESSMENT");
  // The snapshot has neither a name nor a date, so the row must fall back to "Snapshot" and
  // "Unknown date".
  standin().store().put("assessment-snapshots", "ts1", Json{{"id", "ts1"}, {"snapshotOf", "t1"}});
  // The window is made narrow before the dialog opens, so the dialog starts out as a full page
  // whose card is as large as the window and has no close button in a footer.
  resizeTo(700);
  auto* dialog = open({}, {}, assessment(QStringLiteral("t1"), QStringLiteral("TENDERASSESSMENT")));
  EXPECT_TRUE(dialog->isNarrow());
  EXPECT_EQ(dialog->card()->size(), window().size());
  EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("closeSnapshotsFooter")));
  EXPECT_TRUE(showsText(dialog, QStringLiteral("Snapshot")));
  EXPECT_TRUE(showsText(dialog, QStringLiteral("Unknown date")));
  screenshot(QStringLiteral("snapshots_page_700"));
  // The same open dialog has to follow the new width: it becomes a card again, at most 500 wide.
  resizeTo(1200);
  EXPECT_FALSE(dialog->isNarrow());
  EXPECT_LE(dialog->card()->width(), 500);
  // The snapshot record names no category, yet the path has to be the tender one, in line with the
  // category of t1.
  dialog->openSnapshot(0);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/assessments/tender/ts1"); }));
}

}  // namespace
