#include <gtest/gtest.h>

#include "brenk_common/api/api_error.h"
#include "holder_test_support.h"
#include "kestrova/services/providers/snapshot_providers.h"

namespace {

using brenk::Json;

class SnapshotProvidersTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Before"}});
    signIn(kAnn);
  }
  kestrova::SnapshotController& controller() { return container().notifier(kestrova::snapshotControllerProvider); }
  kestrova::SnapshotControllerState now() { return container().read(kestrova::snapshotControllerProvider); }
  // Replaces the reply to a POST on this path; a further call for the same path puts a new reply
  // in its place. Status and body are captured by value because the handler runs after this method
  // has returned. An empty body sets no content at all.
  void answer(const std::string& path, int status, std::string body) {
    standin().overrideRoute("POST", path, [status, body](const standin::Request&, standin::Response& res,
                                                         const standin::Params&) {
      res.status = status;
      if (!body.empty()) res.set_content(body, "application/json");
    });
  }
  // An exception_ptr can be inspected only by throwing it again. An ApiError without a code gives
  // an empty string, other exceptions a fixed text, so a failed comparison tells the two apart.
  static std::string code(std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const brenk::ApiError& e) {
      return e.code().value_or(QString()).toStdString();
    } catch (...) {
    }
    return "not an ApiError";
  }
};

TEST_F(SnapshotProvidersTest, CreateAndRestoreRoundTripThroughTheService) {
  const brenk::Assessment assessment(QStringLiteral("a1"));
  const QString snapshot = run(controller().createSnapshot(assessment));
  ASSERT_FALSE(snapshot.isEmpty());
  EXPECT_FALSE(now().isCreating);
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "After"}});
  // The restore returns the id of a new snapshot holding the content it replaced: a1 reads Before
  // again, and the backup keeps After.
  const QString backup = run(controller().restoreFromSnapshot(assessment, snapshot));
  EXPECT_NE(backup, snapshot);
  EXPECT_EQ((*standin().store().get("assessments", "a1"))["name"], "Before");
  EXPECT_EQ((*standin().store().get("assessment-snapshots", backup.toStdString()))["name"], "After");
  const auto state = now();
  EXPECT_FALSE(state.isCreating || state.isRestoring);
  EXPECT_FALSE(state.error);
}

TEST_F(SnapshotProvidersTest, RepliesWithoutAnIdAndServerErrorsAreKeptAsTheError) {
  const brenk::Assessment assessment(QStringLiteral("a1"));
  // The status says success but the id is empty; the caller gets an ApiError, and its text stays
  // in the state.
  answer("/go-api/assessments/a1/snapshot", 200, R"({"data": {"snapshotUID": ""}})");
  EXPECT_EQ(code(caught(controller().createSnapshot(assessment))), "SNAPSHOT_CREATION_ERROR");
  EXPECT_EQ(now().error, QStringLiteral("Snapshot creation returned no UID"));
  EXPECT_FALSE(now().isCreating);

  answer("/go-api/assessments/a1/restore/s1", 200, R"({"data": null})");
  EXPECT_EQ(code(caught(controller().restoreFromSnapshot(assessment, QStringLiteral("s1")))), "RESTORE_ERROR");
  EXPECT_EQ(now().error, QStringLiteral("Restore returned no backup UID"));

  // This reply has no body, so the text kept in the state cannot come from the service.
  answer("/go-api/assessments/a1/snapshot", 500, "");
  EXPECT_FALSE(failure(controller().createSnapshot(assessment)).isEmpty());
  EXPECT_EQ(now().error, QStringLiteral("Server error occurred. Please try again later."));

  // An array where an object is expected ends in a TypeError, and the state's text begins with
  // that type's name.
  answer("/go-api/assessments/a1/snapshot", 200, "[1]");
  EXPECT_FALSE(failure(controller().createSnapshot(assessment)).isEmpty());
  EXPECT_TRUE(now().error && now().error->startsWith(QStringLiteral("TypeError"))) << now().error.value_or("").toStdString();

  // A later success clears the error.
  answer("/go-api/assessments/a1/restore/s1", 200, R"({"data": {"backupSnapshotUID": "b1"}})");
  EXPECT_EQ(run(controller().restoreFromSnapshot(assessment, QStringLiteral("s1"))), QStringLiteral("b1"));
  EXPECT_FALSE(now().error);
  EXPECT_FALSE(now().isCreating || now().isRestoring);
}

// The arguments are the creating flag, the restoring flag and the error. A flag left out keeps its
// value, but an error left out is cleared, so a caller that wants to keep the error has to pass it
// again.
TEST(SnapshotControllerStateTest, CopyKeepsFlagsAndAlwaysReplacesTheError) {
  kestrova::SnapshotControllerState state;
  state = state.copyWith(true, std::nullopt, QStringLiteral("boom"));
  EXPECT_TRUE(state.isCreating);
  EXPECT_EQ(state.error, QStringLiteral("boom"));
  state = state.copyWith(std::nullopt, true);
  EXPECT_TRUE(state.isCreating);
  EXPECT_TRUE(state.isRestoring);
  EXPECT_FALSE(state.error);
}

}  // namespace
