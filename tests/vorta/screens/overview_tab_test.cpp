#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/project/tabs/overview_tab.h"
#include "vorta/widgets/markdown_text_controller.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class OverviewTabTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    putProject("p1", {{"slug", "old-slug"}, {"description", "Stored text"}});
    // Holds the slug that p1 asks for later, so the availability check has a real conflict to
    // report.
    putProject("p2", {{"slug", "taken"}});
    signIn(kAnn);
    watch(projectProvider);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a list that
    // has not loaded.
    ASSERT_TRUE(waitUntil([&] { return container().read(projectProvider).hasValue(); }));
  }
  OverviewTab* open() {
    auto* tab = new OverviewTab(container(), QStringLiteral("p1"), window_.get());
    tab->setGeometry(0, 0, 900, 700);
    showWindow(900, 700);
    tab->show();
    // EXPECT, because ASSERT returns void and cannot stand in a function that returns a value.
    EXPECT_TRUE(waitUntil([&] { return tab->shownProject() && tab->shownProject()->name; }));
    return tab;
  }
  std::vector<Json> projectWrites() { return bodies("PUT", "/go-api/pm/projects/p1"); }
};

TEST_F(OverviewTabTest, ANewSlugIsCheckedFirstAndATakenOneKeepsTheEditorOpen) {
  OverviewTab* tab = open();
  // Unchanged and empty slugs send nothing and leave editing.
  for (const char* text : {"  old-slug ", "   "}) {
    // "  old-slug " trims to the stored slug and "   " trims to nothing, so the edit ends at once
    // and no wait is needed.
    tab->startEditingSlug();
    tab->slugField()->setText(QString::fromLatin1(text));
    tab->saveSlug();
    EXPECT_FALSE(tab->isEditingSlug()) << text;
  }
  EXPECT_EQ(sent("GET", "/go-api/pm/projects/slug-availability"), 0u);

  tab->startEditingSlug();
  tab->slugField()->setText(QStringLiteral(" taken "));
  tab->saveSlug();
  // The count says that the request arrived, the flag that its answer was handled. The message
  // below exists only after both.
  ASSERT_TRUE(waitUntil([&] { return !tab->isSavingSlug() && sent("GET", "/go-api/pm/projects/slug-availability") == 1; }));
  EXPECT_EQ(requests("GET", "/go-api/pm/projects/slug-availability").front().query, "slug=taken&excludeId=p1");
  EXPECT_EQ(SnackBarHost::of(window_.get())->text(), QStringLiteral("Slug \"taken\" is already in use"));
  EXPECT_TRUE(tab->isEditingSlug());
  // Trimming applies to what is sent; the field keeps what was typed, blanks included.
  EXPECT_EQ(tab->slugField()->text(), QStringLiteral(" taken "));
  EXPECT_TRUE(projectWrites().empty());

  tab->slugField()->setText(QStringLiteral("harbour & co"));
  tab->saveSlug();
  ASSERT_TRUE(waitUntil([&] { return !tab->isEditingSlug(); }));
  // The ampersand must be escaped as %26, or it would end the slug parameter after "harbour ".
  EXPECT_EQ(requests("GET", "/go-api/pm/projects/slug-availability").back().query, "slug=harbour%20%26%20co&excludeId=p1");
  ASSERT_EQ(projectWrites().size(), 1u);
  EXPECT_EQ(projectWrites().front(), (Json{{"slug", "harbour & co"}}));
  vortatest::saveShot(window_.get(), QStringLiteral("project_overview_light"));
}

TEST_F(OverviewTabTest, TypingAndLeavingWithinTheDelayWritesTheDescriptionOnce) {
  OverviewTab* tab = open();
  tab->startEditingDescription();
  tab->descriptionText()->setText(QStringLiteral("New scope"));
  EXPECT_TRUE(tab->autosaveTimer().isActive());
  EXPECT_EQ(tab->autosaveTimer().interval(), 600);
  // The 600 ms have not passed, so the tab's destruction has to send the pending text, and that
  // request must outlive the tab.
  delete tab;  // switching tabs destroys the tab
  ASSERT_TRUE(waitUntil([&] { return projectWrites().size() == 1; }));
  EXPECT_EQ(projectWrites().front(), (Json{{"description", "New scope"}}));
  // Text that differs only by blanks from the stored one sends nothing.
  tab = open();
  // Until the new text has come back, the edit below would be compared with an older description
  // and count as a change.
  ASSERT_TRUE(waitUntil([&] { return tab->shownProject()->description == QStringLiteral("New scope"); }));
  tab->startEditingDescription();
  tab->descriptionText()->setText(QStringLiteral("  New scope \n"));
  tab->saveDescription();
  ASSERT_TRUE(waitUntil([&] { return !tab->isEditingDescription(); }));
  // This is still the write from the first half.
  EXPECT_EQ(projectWrites().size(), 1u);
}

TEST_F(OverviewTabTest, AWriteAskedForWhileOneIsOnItsWayGivesExactlyOneFollowUp) {
  OverviewTab* tab = open();
  tab->startEditingDescription();
  // The PUT arrives but stays unanswered until releaseHeld(), which leaves time to save again
  // while it is under way.
  standin().injectFault(standin::FaultKind::Hold, "PUT", "/go-api/pm/projects/p1");
  tab->descriptionText()->setText(QStringLiteral("one"));
  tab->saveDescription();
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  tab->startEditingDescription();
  tab->descriptionText()->setText(QStringLiteral("two"));
  tab->saveDescription();
  // Replaces "two" as the text waiting its turn: three saves end in two writes, "one" and then
  // "three".
  tab->descriptionText()->setText(QStringLiteral("three"));
  tab->saveDescription();
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return projectWrites().size() == 2 && !tab->isEditingDescription(); }))
      << projectWrites().size() << " writes, editing " << tab->isEditingDescription() << " held " << standin().heldCount();
  EXPECT_EQ(projectWrites()[0], (Json{{"description", "one"}}));
  EXPECT_EQ(projectWrites()[1], (Json{{"description", "three"}}));
  // Nothing more is pending: the stored text is the latest one.
  ASSERT_TRUE(waitUntil([&] { return tab->shownProject()->description == QStringLiteral("three"); }));
  EXPECT_EQ(projectWrites().size(), 2u);
}

TEST_F(OverviewTabTest, AProjectTheListLacksShowsTheBlankRecord) {
  // Built by hand, since open() waits for a name and this record never gets one.
  auto* tab = new OverviewTab(container(), QStringLiteral("gone"), window_.get());
  showWindow();
  ASSERT_TRUE(waitUntil([&] { return tab->shownProject() != nullptr; }));
  EXPECT_FALSE(tab->shownProject()->name);
  EXPECT_TRUE(window_->findChild<QLabel*>(QStringLiteral("overview_no_team")));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("overview_name_text"))->text(), QStringLiteral("Unnamed project"));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("overview_slug_text"))->text(), QStringLiteral("Set a slug\u2026"));
  EXPECT_FALSE(window_->findChild<QWidget*>(QStringLiteral("overview_updated")));
}

}  // namespace
