#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "kestrova/screens/tickets/ticket_badges.h"
#include "kestrova/screens/tickets/ticket_grouped_list.h"
#include "kestrova/screens/tickets/tickets_screen.h"
#include "kestrova/services/providers/theme_provider.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed_tickets.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

class TicketsScreenTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The service knows Ann by her sign-in subject; she has the demo account's support tickets.
    brenk::Json ann = *standin().store().get("users", "u-ann");
    ann["cognitoId"] = standin().identity().userRecord(kAnn)->value("sub", brenk::Json());
    standin().store().put("users", "u-ann", ann);
    standin().store().put("assessments", "demo-photos", brenk::Json{{"id", "demo-photos"}, {"name", "Kitchen photos"}});
    standin::seedDemoTickets(standin(), ann);
  }

  TicketsScreen* openTickets(int width = 1200) {
    signInToDashboard();
    resizeTo(width);
    router().go(QStringLiteral("/tickets"));
    settle();
    auto* screen = qobject_cast<TicketsScreen*>(window().routerView()->currentPage());
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return !groupTitles().isEmpty(); }));
    return screen;
  }
  // The visible group headings with their counts: "OPEN 1".
  QStringList groupTitles() {
    settle();
    QStringList titles;
    for (auto* panel : window().findChildren<QWidget*>()) {
      if (!panel->objectName().startsWith(QStringLiteral("ticketGroup_")) || !panel->isVisibleTo(&window())) continue;
      auto* title = panel->findChild<QLabel*>(QStringLiteral("ticketGroupTitle"));
      auto* count = panel->findChild<TicketTintedChip*>(QStringLiteral("ticketGroupCount"));
      if (title && count) titles << title->text() + QLatin1Char(' ') + count->text();
    }
    return titles;
  }
  QStringList rowTitles() {
    settle();
    QStringList titles;
    for (auto* row : window().findChildren<TicketListItem*>()) {
      if (row->isVisibleTo(&window())) titles << row->ticket()->name.value_or(QString());
    }
    return titles;
  }
};

}  // namespace

TEST_F(TicketsScreenTest, ShowsTheTicketsInTheirGroupsWithTheirDetails) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  EXPECT_EQ(groupTitles(), (QStringList{"OPEN 1", "IN PROGRESS 1", "DONE 1", "CANCELLED 1"}));
  auto* bugRow = window().findChildren<TicketListItem*>().value(0);
  ASSERT_TRUE(bugRow);
  EXPECT_EQ(bugRow->ticket()->name, QStringLiteral("Photos upload twice on a slow connection"));
  EXPECT_EQ(bugRow->findChild<TicketTintedChip*>(QStringLiteral("ticketTypeBadge"))->text(), QStringLiteral("Bug"));
  EXPECT_EQ(bugRow->findChild<TicketTintedChip*>(QStringLiteral("ticketSeverityPill"))->text(), QStringLiteral("High"));
  // The description shows without its bug details, as plain text.
  auto* description = bugRow->findChild<QLabel*>(QStringLiteral("ticketDescription"));
  ASSERT_TRUE(description);
  EXPECT_FALSE(description->text().contains(QStringLiteral("vorta-meta")));
  EXPECT_EQ(description->textFormat(), Qt::PlainText);
  QStringList chips;
  for (auto* chip : bugRow->findChildren<QLabel*>(QStringLiteral("ticketMetaChip"))) chips << chip->text();
  ASSERT_EQ(chips.size(), 5) << chips.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(chips.mid(0, 3), (QStringList{"Kitchen photos", "1", "1"}));  // one attachment, one comment
  EXPECT_TRUE(chips[3].startsWith(QStringLiteral("Updated ")));
  screenshot(QStringLiteral("tickets_1200_light"));

  bugRow->tapped();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/tickets/") + bugRow->ticket()->id; }))
      << router().currentLocation().toStdString();
}

TEST_F(TicketsScreenTest, SearchAndFiltersNarrowTheGroups) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  TicketFilterBar* bar = screen->filterBar();
  ASSERT_FALSE(bar->isMobile());
  // The search ignores case and finds the related assessment's name too.
  QTest::keyClicks(bar->searchField(), QStringLiteral("LOGO"));
  EXPECT_EQ(rowTitles(), QStringList{QStringLiteral("Add the company logo to quote PDFs")});
  bar->searchField()->clear();
  auto* type = bar->findChild<QComboBox*>(QStringLiteral("ticketTypeFilter"));
  type->setCurrentIndex(type->findData(QStringLiteral("BUG")));
  EXPECT_EQ(groupTitles(), (QStringList{"OPEN 1", "DONE 1"}));
  auto* status = bar->findChild<QComboBox*>(QStringLiteral("ticketStatusFilter"));
  status->setCurrentIndex(status->findText(QStringLiteral("In Progress")));
  settle();
  EXPECT_TRUE(find(QStringLiteral("ticketsNoMatches")));
  auto* clear = bar->findChild<QWidget*>(QStringLiteral("ticketClearFilters"));
  ASSERT_TRUE(clear && clear->isVisibleTo(bar));
  QTest::mouseClick(clear, Qt::LeftButton);
  settle();
  EXPECT_EQ(groupTitles().size(), 4);
  EXPECT_EQ(type->currentIndex(), 0);
  EXPECT_FALSE(clear->isVisibleTo(bar));
}

TEST_F(TicketsScreenTest, BelowTabletWidthTheFiltersMoveIntoASheet) {
  TicketsScreen* screen = openTickets(768);
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->filterBar()->isMobile());
  resizeTo(767);
  TicketFilterBar* bar = screen->filterBar();
  ASSERT_TRUE(bar->isMobile());
  ASSERT_TRUE(bar->filterButton());
  QTest::keyClicks(bar->searchField(), QStringLiteral("photos"));
  EXPECT_FALSE(bar->showsFilterDot());  // a search alone has no dot
  bar->searchField()->clear();

  bar->filterButton()->click();
  auto* sheet = window().findChild<TicketFilterSheet*>();
  ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
  sheet->typeDropdown()->setCurrentIndex(sheet->typeDropdown()->findData(QStringLiteral("TASK")));
  EXPECT_EQ(groupTitles().size(), 4);  // pending until "Apply"
  screenshot(QStringLiteral("tickets_filter_sheet_light"));
  sheet->apply();
  settle();
  EXPECT_EQ(groupTitles(), (QStringList{"IN PROGRESS 1", "CANCELLED 1"}));
  EXPECT_TRUE(screen->filterBar()->showsFilterDot());
  screenshot(QStringLiteral("tickets_700_light"));

  testsupport::runSync(container().notifier(themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
  settle();
  resizeTo(700);
  screenshot(QStringLiteral("tickets_700_dark"));
}
