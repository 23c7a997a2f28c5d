#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "holder_test_support.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "tests/brenk_common/logging/log_test_support.h"

namespace {

using brenk::Json;
using testsupport::nextTurn;
using testsupport::waitUntil;

class AssessmentProvidersTest : public testsupport::HolderTest {
 protected:
  // `n` assessments of ann's, the i-th created i minutes after the first.
  void seedAssessments(int n, const std::string& owner = "u-ann") {
    for (int i = 0; i < n; ++i) {
      // Past 59 the minute wraps and the day goes up, so times still rise with i: for i = 199 the
      // day is 1 + 199 / 60 = 4 and the minute 19, giving 2026-11-04T10:19:00Z. The day has a
      // fixed leading zero, so n must not exceed 540.
      const std::string id = owner + "-a" + std::to_string(i);
      const std::string minute = (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
      standin().store().put("assessments", id,
                            Json{{"id", id},
                                 {"name", "Assessment " + std::to_string(i)},
                                 {"status", "SUCCEEDED"},
                                 {"createdAt", "2026-11-0" + std::to_string(1 + i / 60) + "T10:" + minute + ":00Z"},
                                 {"user", {{"id", owner}}}});
    }
  }
  // Lists the offsets in the order the requests were sent. A body without an offset shows up as
  // -1, so it cannot be mistaken for a first page.
  std::vector<int> offsetsSent() {
    std::vector<int> offsets;
    for (const auto& r : requests("POST", "/go-api/assessments")) {
      offsets.push_back(Json::parse(r.body).value("offset", -1));
    }
    return offsets;
  }
};

TEST_F(AssessmentProvidersTest, AllAssessmentsAreFetched200AtATime) {
  addAccount(kAnn, "u-ann");
  seedAssessments(200);
  signIn(kAnn);
  const auto value = settled(kestrova::allAssessmentsProvider);
  ASSERT_FALSE(value.hasError()) << value.errorText().toStdString();
  const auto& all = *value.valueOrNull();
  ASSERT_EQ(all.size(), 200);
  EXPECT_EQ(all.front()->id, QStringLiteral("u-ann-a199"));  // newest first
  EXPECT_EQ(all.back()->id, QStringLiteral("u-ann-a0"));
  // A full page of 200 does not reveal that it is the last, so a second request at offset 200 is
  // needed, and its empty page ends the fetch.
  EXPECT_EQ(offsetsSent(), (std::vector<int>{0, 200}));
  EXPECT_EQ(run(container().future(kestrova::assessmentTotalCountProvider)), 200);
}

// With 199 items the first page is one short of 200, which already proves the end and saves the
// second request.
TEST_F(AssessmentProvidersTest, ShortPageEndsTheFetch) {
  addAccount(kAnn, "u-ann");
  seedAssessments(199);
  signIn(kAnn);
  EXPECT_EQ(settled(kestrova::allAssessmentsProvider).valueOrNull()->size(), 199);
  EXPECT_EQ(offsetsSent(), (std::vector<int>{0}));
}

// Without a session the list reports an error while the count and the team list fall back to 0 and
// empty. The delete fails too, and no list request reaches the server.
TEST_F(AssessmentProvidersTest, SignedOutListsFailCountsAreZeroAndTeamIsEmpty) {
  brenk::ProviderContainer& holders = container();
  const auto all = settled(kestrova::allAssessmentsProvider);
  ASSERT_TRUE(all.hasError());
  try {
    // Rethrown to reach the message and code as typed values. An exception of another type is not
    // caught here and fails the test.
    std::rethrow_exception(all.error());
  } catch (const brenk::ApiError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Failed to fetch all assessments: User not logged in"));
    EXPECT_EQ(e.code(), QStringLiteral("ASSESSMENT_FETCH_ERROR"));
  }
  EXPECT_EQ(run(holders.future(kestrova::assessmentTotalCountProvider)), 0);
  EXPECT_TRUE(run(holders.future(kestrova::teamAssessmentsProvider)).isEmpty());
  const QString deleting = failure(holders.notifier(kestrova::assessmentControllerProvider)
                                       .deleteAssessment(std::make_shared<brenk::Assessment>(QStringLiteral("a1"))));
  // The inner error's full text, with its own code, becomes part of the outer message, so two
  // codes appear and the last one belongs to the delete.
  EXPECT_EQ(deleting, QStringLiteral("ApiError: Failed to delete assessment: ApiError: User not logged in (code: "
                                     "NOT_AUTHENTICATED) (code: ASSESSMENT_DELETE_ERROR)"));
  EXPECT_TRUE(requests("POST", "/go-api/assessments").empty());
}

TEST_F(AssessmentProvidersTest, TheControllersFetchIsLoggedUnderItsFullAddress) {
  addAccount(kAnn, "u-ann");
  seedAssessments(2);
  signIn(kAnn);
  // Has to exist before the controller's fetch, or the log line would not be captured.
  testsupport::ScopedLogBuffer log;
  run(container().future(kestrova::assessmentControllerProvider));
  const QString line = QStringLiteral("POST ") + brenk::apiUrl({"assessments"}) + QStringLiteral(" - SUCCESS (N/A)");
  // Guards the expectation itself: if apiUrl gave only a path, the comparison below could succeed
  // without the full address having been logged.
  ASSERT_TRUE(line.contains(baseUrl() + QStringLiteral("/go-api/assessments")));
  bool found = false;
  // The empty default lets records without a message be passed over instead of throwing.
  for (const auto& record : log->bufferedRecords()) found = found || record.value("message", std::string()) == line.toStdString();
  EXPECT_TRUE(found) << line.toStdString();
}

TEST(AssessmentSummaryTest, SplitsRecentAndUpcomingWork) {
  // Builds an assessment from an id and a status, then copies the extra keys over them, so a case
  // can add dates or reports, or even replace a base key.
  const auto a = [](const char* id, const char* status, Json extra = Json::object()) {
    Json doc{{"id", id}, {"status", status}};
    for (auto it = extra.begin(); it != extra.end(); ++it) doc[it.key()] = it.value();
    return std::make_shared<brenk::Assessment>(brenk::Assessment::fromJson(doc));
  };
  // The present time with its year replaced by 2999, so the date lies ahead whenever the test
  // runs.
  const auto future = brenk::DateTime::now().toUtc().toIso8601().replace(0, 4, QStringLiteral("2999")).toStdString();
  const kestrova::AssessmentState state = kestrova::summarizeAssessments({
      a("old", "SUCCEEDED", {{"createdAt", "2026-01-01T00:00:00Z"}, {"reports", Json::array({{{"id", "r-old"}}})}}),
      a("undated", "IN_PROGRESS", {{"reports", Json::array({{{"id", "r-undated"}}})}}),
      a("queued", "QUEUED", {{"reports", Json::array({{{"id", "r-queued"}}})}}),
      a("errored", "ERRORED"),
      a("later", "DRAFT", {{"dateInspected", future}}),
      a("no-date", "DRAFT"),
      a("past", "DRAFT", {{"dateInspected", "2026-02-01T00:00:00Z"}}),
  });
  QStringList recent, upcoming, reports;
  for (const auto& x : state.recentAssessments) recent << x->id;
  for (const auto& x : state.upcomingAssessments) upcoming << x->id;
  for (const auto& x : state.reports) reports << x->id;
  // Only the succeeded and in-progress items count as recent here; queued, errored and draft ones
  // are left out.
  EXPECT_EQ(recent, (QStringList{"undated", "old"}));  // no creation time sorts as now
  // The drafts, by inspection date with the earliest first. One whose date has passed is still
  // listed, and one without a date falls between the past and the far future.
  EXPECT_EQ(upcoming, (QStringList{"past", "no-date", "later"}));
  // Reports come from the recent items alone and in their order, so r-queued is missing.
  EXPECT_EQ(reports, (QStringList{"r-undated", "r-old"}));
  EXPECT_FALSE(state.isLoading);
}

TEST_F(AssessmentProvidersTest, ControllerCreatesAndDeletesKeepingTheListsCurrent) {
  addAccount(kAnn, "u-ann");
  standin().store().put("assessments", "a-seed",
                        Json{{"id", "a-seed"},
                             {"status", "SUCCEEDED"},
                             {"user", {{"id", "u-ann"}}},
                             {"reports", Json::array({{{"id", "rep-1"}, {"assessment", {{"id", "a-seed"}}}}})}});
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  // Held for the whole test so the list stays watched; that is what makes it fetch again after
  // being invalidated.
  auto all = holders.subscribe(kestrova::allAssessmentsProvider);
  auto& controller = holders.notifier(kestrova::assessmentControllerProvider);
  const kestrova::AssessmentState first = run(holders.future(kestrova::assessmentControllerProvider));
  ASSERT_EQ(first.recentAssessments.size(), 1);
  ASSERT_EQ(first.reports.size(), 1);
  // Waits for the list's first fetch, so exactly two list requests, one for the summary and one
  // for this list, come before the create.
  run(holders.future(kestrova::allAssessmentsProvider));

  const auto created = run(controller.createAssessment(Json{{"name", "New roof"}},
                                                       std::make_shared<brenk::Property>(QStringLiteral("p-1"))));
  ASSERT_TRUE(created);
  const auto sent = requests("POST", "/go-api/assessments/create");
  ASSERT_EQ(sent.size(), 1u);
  // The property object is reduced to its id in the body.
  EXPECT_EQ(Json::parse(sent[0].body), (Json{{"name", "New roof"}, {"property", {{"id", "p-1"}}}}));
  // The summary and the watched list are fetched again.
  EXPECT_TRUE(waitUntil([&] {
    // Two initial fetches plus two after the create make 4. Waiting for the list to stop loading
    // as well keeps the count taken below from being disturbed by a late request.
    return requests("POST", "/go-api/assessments").size() == 4u && !holders.read(kestrova::allAssessmentsProvider).isLoading();
  }));

  const auto before = requests("POST", "/go-api/assessments").size();
  run(controller.deleteAssessment(first.recentAssessments.front()));
  // Read straight after the delete, without waiting for a fetch: the assessment and its report are
  // already gone from the summary.
  const kestrova::AssessmentState after = *holders.read(kestrova::assessmentControllerProvider).valueOrNull();
  EXPECT_TRUE(after.recentAssessments.isEmpty());
  EXPECT_TRUE(after.reports.isEmpty());
  EXPECT_EQ(requests("DELETE", "/go-api/assessments/a-seed").size(), 1u);
  nextTurn();
  // Only the invalidated list asks again; the summary was changed in place.
  EXPECT_TRUE(waitUntil([&] { return requests("POST", "/go-api/assessments").size() == before + 1; }));
}

// A refused create throws to its caller but leaves the provider neither loading nor in error, so a
// screen watching it keeps its list.
TEST_F(AssessmentProvidersTest, FailedCreateLeavesThePreviousValue) {
  addAccount(kAnn, "u-ann");
  seedAssessments(1);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto& controller = holders.notifier(kestrova::assessmentControllerProvider);
  run(holders.future(kestrova::assessmentControllerProvider));
  standin().injectStatus("POST", "/go-api/assessments/create", 400);
  EXPECT_FALSE(failure(controller.createAssessment(Json{{"name", "x"}})).isEmpty());
  const auto value = holders.read(kestrova::assessmentControllerProvider);
  EXPECT_FALSE(value.isLoading());
  ASSERT_TRUE(value.hasValue());
  EXPECT_EQ(value.valueOrNull()->recentAssessments.size(), 1);
}

// Covers both outcomes of an update. Unlike a failed create, a failed update replaces the
// provider's value with the error, besides throwing to the caller.
TEST_F(AssessmentProvidersTest, FailedUpdateBecomesTheErrorWithItsCode) {
  addAccount(kAnn, "u-ann");
  seedAssessments(1);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto& controller = holders.notifier(kestrova::assessmentControllerProvider);
  const auto state = run(holders.future(kestrova::assessmentControllerProvider));
  run(controller.updateAssessment(state.recentAssessments.front(),
                                  kestrova::assessmentChanges(Json::object(), brenk::ProcessingStatus::archived)));
  const auto patches = requests("PATCH", "/go-api/assessments/u-ann-a0");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(Json::parse(patches[0].body), (Json{{"status", "ARCHIVED"}}));
  // Archived work is neither recent nor upcoming.
  EXPECT_TRUE(holders.read(kestrova::assessmentControllerProvider).valueOrNull()->recentAssessments.isEmpty());

  const QString missing = failure(controller.updateAssessment(
      std::make_shared<brenk::Assessment>(QStringLiteral("gone")), Json{{"name", "x"}}));
  // Only the start and the end are fixed; the text between them comes from the underlying failure.
  EXPECT_TRUE(missing.startsWith(QStringLiteral("ApiError: Failed to update assessment: "))) << missing.toStdString();
  EXPECT_TRUE(missing.endsWith(QStringLiteral("(code: ASSESSMENT_UPDATE_ERROR)"))) << missing.toStdString();
  EXPECT_TRUE(holders.read(kestrova::assessmentControllerProvider).hasError());
}

TEST(AssessmentPaginationTest, PagesFromOne) {
  brenk::ProviderContainer holders;
  auto hold = holders.subscribe(kestrova::assessmentPaginationProvider);
  auto& pages = holders.notifier(kestrova::assessmentPaginationProvider);
  EXPECT_EQ(holders.read(kestrova::assessmentPaginationProvider), 1);
  pages.setPage(4);
  // Pages start at 1, so 0 is ignored and the page stays at 4; it is not clamped to 1.
  pages.setPage(0);
  EXPECT_EQ(holders.read(kestrova::assessmentPaginationProvider), 4);
  pages.reset();
  EXPECT_EQ(holders.read(kestrova::assessmentPaginationProvider), 1);
}

TEST(AssessmentDisplayTest, OwnerNameAndEditingRight) {
  const auto withOwner = [](Json owner) {
    return brenk::Assessment::fromJson(
        Json{{"id", "a"}, {"userRoles", Json::array({{{"id", "r"}, {"role", "OWNER"}, {"user", owner}}})}});
  };
  EXPECT_EQ(kestrova::getOwnerDisplayName(withOwner({{"id", "u"}, {"firstName", "Ann"}, {"lastName", "Lee"}})),
            QStringLiteral("Ann Lee"));
  EXPECT_EQ(kestrova::getOwnerDisplayName(withOwner({{"id", "u"}, {"email", "ann@example.test"}})),
            QStringLiteral("ann@example.test"));
  // Names that are present but empty still count as given and yield an empty string. Unknown
  // appears only when neither a name nor an email is there.
  EXPECT_EQ(kestrova::getOwnerDisplayName(withOwner({{"id", "u"}, {"firstName", ""}, {"lastName", ""}})), QString(""));
  EXPECT_EQ(kestrova::getOwnerDisplayName(withOwner({{"id", "u"}})), QStringLiteral("Unknown"));
  EXPECT_EQ(kestrova::getOwnerDisplayName(brenk::Assessment(QStringLiteral("a"))), QStringLiteral("Unknown"));
}

// The same owner role gives no right while nobody is signed in, so the check depends on the
// session as well as on the role. After signing in, owner and admin may edit, while editor may
// not.
TEST_F(AssessmentProvidersTest, EditingNeedsOwnerOrAdminOnTheAssessmentItself) {
  addAccount(kAnn, "u-ann");
  brenk::ProviderContainer& holders = container();
  const auto onRole = [](const char* word) {
    return brenk::Assessment::fromJson(
        Json{{"id", "a"}, {"userRoles", Json::array({{{"id", "r"}, {"role", word}, {"user", {{"id", "u-ann"}}}}})}});
  };
  EXPECT_FALSE(kestrova::canEditAssessment(onRole("OWNER"), holders));  // nobody signed in
  signIn(kAnn);
  EXPECT_TRUE(kestrova::canEditAssessment(onRole("OWNER"), holders));
  EXPECT_TRUE(kestrova::canEditAssessment(onRole("ADMIN"), holders));
  EXPECT_FALSE(kestrova::canEditAssessment(onRole("EDITOR"), holders));
}

}  // namespace
