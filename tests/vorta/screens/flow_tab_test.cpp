#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <ctime>

#include "tests/support/run_sync.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/tabs/flow_tab.h"
#include "vorta/utils/flow_entries.h"
#include "vorta/utils/timeline_labels.h"
#include "vorta/widgets/dependency_chip.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/flow_timeline.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

class FlowTabTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    column_ = new QVBoxLayout(window_.get());
    column_->setContentsMargins(0, 0, 0, 0);
    // Today comes from the fixture's clock rather than the system's, so the stored dates and the
    // expected headings share one reference.
    today_ = clock_->now().toLocal().toQDateTime().date();
  }
  // Noon (local) of the day `days` from today, as the service writes it.
  std::string noon(int days, int hour = 12) const {
    // The time is built in local time and then written as UTC, so the text may carry a
    // neighbouring date while still meaning the intended local day. noon(0, 9), for example, is
    // 09:00 local today.
    const QDate day = today_.addDays(days);
    return DateTime::fromParts(day.year(), day.month(), day.day(), hour).toUtc().toIso8601().toStdString();
  }
  // Without `scoped` the tab loads the project's issues itself; with it the tab shows the records
  // it is handed. The layout gives the tab the whole window, so a test that opens a second one
  // deletes the first beforehand.
  FlowTab* open(std::optional<IssueRecords> scoped = std::nullopt) {
    auto* tab = new FlowTab(container(), navigation_.navigation(), QStringLiteral("p1"), window_.get(), std::move(scoped));
    column_->addWidget(tab);
    showWindow(1000, 900);
    return tab;
  }
  // The timeline exists only after loading has finished, so this waits for it and then lets
  // pending events run before cards are read. On a timeout it records a failure and returns
  // nullptr, which callers can test for.
  FlowTimeline* timelineOf(FlowTab* tab) {
    EXPECT_TRUE(waitUntil([&] { return tab->timeline() != nullptr; }));
    QApplication::processEvents();
    return tab->timeline();
  }
  static QStringList ids(const FlowTimeline* timeline) {
    QStringList out;
    for (const FlowEntry& entry : timeline->entries()) out << entry.issue->id;
    return out;
  }

  vortatest::FakeNavigation navigation_;
  QVBoxLayout* column_ = nullptr;
  QDate today_;
};

TEST_F(FlowTabTest, TheProjectFlowPlacesTopLevelDatedIssuesByDayWithTheirHeadingsAndCards) {
  // This user has no first or last name, which leads to "Unknown" in the assignee text below.
  addServiceUser("nameless", "nobody@example.test", Json::object());
  putIssue("p1", "later", {{"name", "Later work"}, {"timeStart", noon(3)}});
  putIssue("p1", "due", {{"name", "Due tomorrow"}, {"timeEnd", noon(1)}});
  // The issues are stored out of date order, so the expected sequence can only come from sorting.
  // This one and "same" both start today, at 09:00 and 15:00, to test the order within a day.
  putIssue("p1", "range", {{"name", "Today's range"}, {"timeStart", noon(0, 9)}, {"timeEnd", noon(3)},
                           {"assignedUser", Json::array({{{"id", "nameless"}}, {{"id", "ann"}}})}});
  putIssue("p1", "same", {{"name", "Also today"}, {"timeStart", noon(0, 15)}, {"timeEnd", noon(0, 16)}});
  putIssue("p1", "epic", {{"name", "Roof epic"}, {"lineItemType", "EPIC"}, {"timeStart", noon(-1)}, {"timeEnd", noon(5)}});
  // It has a start today but also a parent, so the project flow must leave it out.
  putIssue("p1", "child", {{"parentLineItem", {{"id", "epic"}}}, {"timeStart", noon(0, 10)}});
  // With only an end date, it is placed by that date, nine days back, and comes first. Its
  // dependency on "due" is what gives its card a chip.
  putIssue("p1", "old", {{"name", "Long ago"}, {"timeEnd", noon(-9)}, {"dependencyLineItems", Json::array({{{"id", "due"}}})}});
  putIssue("p1", "undated", {{"name", "No dates"}});
  signIn(kAnn);
  FlowTab* tab = open();
  FlowTimeline* timeline = timelineOf(tab);
  ASSERT_TRUE(timeline);
  EXPECT_EQ(ids(timeline), (QStringList{"old", "epic", "range", "same", "due", "later"})) << "children and undated left out";

  // One expected heading for each timeline row. Row 3 has none because "same" falls on the same
  // day as "range" in row 2, and only the first entry of a day carries the heading.
  const struct {
    int row;
    std::optional<QString> primary;
  } headings[] = {{0, formatGroupPrimary(today_.addDays(-9), today_)},
                  {1, QStringLiteral("Yesterday")},
                  {2, QStringLiteral("Today")},
                  {3, std::nullopt},
                  {4, QStringLiteral("Tomorrow")},
                  {5, formatGroupPrimary(today_.addDays(3), today_)}};
  for (const auto& c : headings) {
    const auto heading = timeline->headingFor(c.row);
    ASSERT_EQ(heading.has_value(), c.primary.has_value()) << c.row;
    // Rows without a heading stop here, since there is no pair to read.
    if (!heading) continue;
    EXPECT_EQ(heading->first, *c.primary) << c.row;
    EXPECT_EQ(heading->second, formatGroupSecondary(timeline->entries()[c.row].day)) << c.row;
  }
  EXPECT_NE(timeline->headingFor(5)->first, QStringLiteral("Tomorrow")) << "the day after tomorrow is a weekday";
  EXPECT_TRUE(timeline->isOutlinedNode(2));
  EXPECT_FALSE(timeline->isOutlinedNode(3)) << "only today's first node is outlined";

  FlowTaskCard* range = timeline->cardFor(QStringLiteral("range"));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->datesText(), shortDate(today_) + QStringLiteral(" → ") + shortDate(today_.addDays(3)));
  // Names follow the order of the assigned users in the record, with the nameless user kept as
  // "Unknown" rather than skipped.
  EXPECT_EQ(range->assigneesText(), QStringLiteral("Unknown, Ann Lee"));
  EXPECT_EQ(timeline->cardFor(QStringLiteral("same"))->datesText(), shortDate(today_)) << "one day gives one date";
  EXPECT_EQ(timeline->cardFor(QStringLiteral("due"))->datesText(), shortDate(today_.addDays(1)));
  // The epic has both a start and an end, and its start still decides its place in the list; only
  // the text on its card is left out.
  EXPECT_TRUE(timeline->cardFor(QStringLiteral("epic"))->datesText().isEmpty()) << "containers show no dates";

  // A tap opens the issue; a dependency picked in the chip's list opens that one.
  range->tap();
  // The range issue depends on nothing, so its card has no chip at all rather than an empty one.
  EXPECT_FALSE(range->dependencyChip());
  QWidget* chip = timeline->cardFor(QStringLiteral("old"))->dependencyChip();
  ASSERT_TRUE(chip);
  QTest::mouseClick(chip, Qt::LeftButton);
  QWidget* row = nullptr;
  // The dependency list appears only after the chip is clicked, so its row is looked up repeatedly
  // by an object name that ends in the dependency's id. The assignment inside the condition keeps
  // the widget for the click that follows.
  ASSERT_TRUE(waitUntil([&] { return (row = window_->findChild<QWidget*>(QStringLiteral("dependency_open_due"))) != nullptr; }));
  QTest::mouseClick(row, Qt::LeftButton);
  // Two moves are expected: one from tapping the card earlier and one from the dependency row.
  ASSERT_TRUE(waitUntil([&] { return navigation_.moves.size() == 2; }));
  EXPECT_EQ(navigation_.moves, (QStringList{"/projects/p1/issues/range", "/projects/p1/issues/due"}));
}

TEST_F(FlowTabTest, AScopedFlowShowsEveryDatedIssueItIsGiven) {
  putIssue("p1", "story", {{"lineItemType", "STORY"}});
  putIssue("p1", "child", {{"parentLineItem", {{"id", "story"}}}, {"timeEnd", noon(2)}});
  putIssue("p1", "grandchild", {{"parentLineItem", {{"id", "child"}}}, {"timeStart", noon(-2)}});
  putIssue("p1", "outside", {{"timeStart", noon(0)}});
  signIn(kAnn);
  const IssueRecords all = dataOf(issueProvider(QStringLiteral("p1")));
  IssueRecords scoped;
  for (const auto& issue : all) {
    // Both chosen issues have parents, so the project flow would drop them; a scoped flow must
    // keep them. "outside" is dated too, but is not handed over and so must not show.
    if (issue->id == QLatin1String("child") || issue->id == QLatin1String("grandchild")) scoped.append(issue);
  }
  // Counted after the provider has already fetched the list, so any increase would come from the
  // scoped tab itself.
  const std::size_t before = requests("GET", "/go-api/pm/projects/p1/issues").size();
  FlowTimeline* timeline = timelineOf(open(scoped));
  EXPECT_EQ(ids(timeline), (QStringList{"grandchild", "child"}));
  EXPECT_EQ(requests("GET", "/go-api/pm/projects/p1/issues").size(), before) << "a scoped flow loads nothing";
}

TEST_F(FlowTabTest, EmptyAndFailedFlows) {
  putIssue("p1", "undated", {{"name", "No dates"}});
  signIn(kAnn);
  FlowTab* tab = open();
  // A project without dated issues still builds a timeline, which shows its own empty text; this
  // is a different outcome from the error state tested below.
  FlowTimeline* timeline = timelineOf(tab);
  ASSERT_TRUE(timeline->emptyView()->isVisible());
  EXPECT_EQ(timeline->emptyView()->text(), QStringLiteral("No scheduled tasks.\nAdd a start or end date to see tasks here."));
  delete tab;

  // The failure is set up before the tab exists, so its first load of p2 already gets the 500
  // answer.
  standin().injectStatus("GET", "/go-api/pm/projects/p2/issues", 500, R"({"error":"boom"})", -1);
  putProject("p2");
  // Built directly because the fixture's helper is tied to p1. The window is already showing from
  // the first half of the test.
  auto* failed = new FlowTab(container(), navigation_.navigation(), QStringLiteral("p2"), window_.get());
  column_->addWidget(failed);
  ASSERT_TRUE(waitUntil([&] { return failed->bodyState() == QStringLiteral("error"); }));
  const auto* label = failed->findChild<QLabel*>(QStringLiteral("flow_tab_error"));
  ASSERT_TRUE(label);
  // Only the prefix is compared, because the rest of the message comes from the error itself.
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("Failed to load timeline: "))) << label->text().toStdString();
}

// Runs the body with the process's time zone set to `zone`, then puts the previous one back.
template <typename Body>
void inFlowTimeZone(const char* zone, Body body) {
  // An unset variable and an empty one both read back as empty, so `had` remembers which it was
  // and decides between restoring and unsetting.
  const QByteArray previous = qgetenv("TZ");
  const bool had = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", zone);
  // The C library keeps its own copy of the zone settings, so it must be told to reread TZ after
  // each change, here and after the restore.
  tzset();
  body();
  if (had) {
    qputenv("TZ", previous);
  } else {
    qunsetenv("TZ");
  }
  tzset();
}

TEST(FlowEntries, GroupByLocalDayAnchorOnTheStartElseTheDue) {
  // A failed ASSERT inside the lambda returns only from the lambda, so the previous zone is still
  // put back.
  inFlowTimeZone("Australia/Sydney", [] {
    // A missing start or due date leaves that field unset, which lets the list below cover start
    // only, due only and neither.
    auto issue = [](const char* id, std::optional<QString> start, std::optional<QString> due) {
      auto out = std::make_shared<LineItem>();
      out->id = QString::fromLatin1(id);
      if (start) out->timeStart = DateTime::parse(*start);
      if (due) out->timeEnd = DateTime::parse(*due);
      return out;
    };
    // 00:30 and 23:30 on 10 March in Sydney (UTC+11) are on 9 and 10 March in UTC.
    const IssueRecords issues{issue("late", QStringLiteral("2026-03-10T12:30:00Z"), std::nullopt),
                              issue("early", QStringLiteral("2026-03-09T13:30:00Z"), std::nullopt),
                              issue("due-only", std::nullopt, QStringLiteral("2026-03-11T01:00:00Z")),
                              issue("none", std::nullopt, std::nullopt)};
    const QList<FlowEntry> entries = buildFlowEntries(issues, false);
    // Four issues go in and three entries come out: the one with no dates has no day to stand on.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].issue->id, QStringLiteral("early"));
    EXPECT_EQ(entries[1].issue->id, QStringLiteral("late"));
    // 13:30 UTC on 9 March is 00:30 on 10 March in Sydney, so grouping by the UTC date would put
    // this entry a day too early and split it from "late".
    EXPECT_EQ(entries[0].day, QDate(2026, 3, 10));
    EXPECT_EQ(entries[1].day, QDate(2026, 3, 10));
    EXPECT_TRUE(entries[0].firstOfDay);
    EXPECT_FALSE(entries[1].firstOfDay) << "one local day, one group";
    EXPECT_EQ(entries[2].day, QDate(2026, 3, 11)) << "the due date's local day";
    EXPECT_TRUE(entries[2].firstOfDay);
  });
}

TEST(FlowEntries, NamesAndNodeColours) {
  // A null pointer leaves the name field unset, while "" sets it to empty text; both count as
  // missing. Present parts are trimmed, so " Ann " and " Lee " join as "Ann Lee", and a lone last
  // name gets no leading space.
  const struct {
    const char* first;
    const char* last;
    const char* name;
  } names[] = {{" Ann ", " Lee ", "Ann Lee"}, {"", "", "Unknown"}, {nullptr, nullptr, "Unknown"}, {nullptr, "Lee", "Lee"}};
  for (const auto& c : names) {
    User user;
    if (c.first) user.firstName = QString::fromLatin1(c.first);
    if (c.last) user.lastName = QString::fromLatin1(c.last);
    EXPECT_EQ(flowUserName(user), QString::fromLatin1(c.name)) << c.name;
  }
  using S = ProcessingStatus;
  // Several statuses share a colour entry: in progress, under review and submitted all give 14. An
  // issue without a status gets the same entry as a cancelled one, 6.
  const std::pair<std::optional<S>, int> colours[] = {{S::inProgress, 14}, {S::underReview, 14}, {S::submitted, 14},
                                                      {S::succeeded, 4},   {S::approved, 4},     {S::queued, 1},
                                                      {S::backlog, 7},     {S::cancelled, 6},    {std::nullopt, 6}};
  for (const auto& [status, entry] : colours) EXPECT_EQ(flowStatusColorEntry(status), entry);
}

TEST_F(FlowTabTest, FlowInBothBrightnesses) {
  addServiceUser("sam", "sam@example.test", Json{{"firstName", "Sam"}, {"lastName", "Okafor"}});
  // The five issues vary what a card can hold: a range, a long name with a dependency, an assignee
  // with only a due date, a container, and a date further ahead.
  putIssue("p1", "a", {{"name", "Book scaffolding"}, {"status", "IN_PROGRESS"}, {"timeStart", noon(-1)}, {"timeEnd", noon(1)}});
  putIssue("p1", "b", {{"name", "Order matching terracotta tiles for the whole north face of the roof"},
                       {"status", "QUEUED"}, {"timeStart", noon(0, 9)}, {"timeEnd", noon(2)},
                       {"dependencyLineItems", Json::array({{{"id", "a"}}})}});
  putIssue("p1", "c", {{"name", "Reseal chimney flashing"}, {"status", "TODAY_ACTIVE"}, {"timeEnd", noon(0, 15)},
                       {"assignedUser", Json::array({{{"id", "sam"}}})}});
  putIssue("p1", "d", {{"name", "Clear and rehang gutters"}, {"lineItemType", "STORY"}, {"timeStart", noon(2)}});
  putIssue("p1", "e", {{"name", "Send the interim invoice"}, {"status", "UNDER_REVIEW"}, {"timeEnd", noon(6)}});
  signIn(kAnn);
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    // The theme is applied before the tab is built, so the widgets are created under the
    // brightness being captured.
    vortatest::applyTheme(brightness);
    FlowTab* tab = open();
    ASSERT_TRUE(timelineOf(tab));
    vortatest::saveShot(window_.get(), QStringLiteral("flow_tab_%1").arg(vortatest::brightnessName(brightness)));
    // Removes the tab from the shared layout, so the next picture does not contain two of them.
    delete tab;
  }
}

}  // namespace
