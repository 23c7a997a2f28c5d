#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

using standin::Json;

namespace {

class StandinSnapshotRead : public testsupport::StandinTest {
 protected:
  testsupport::ProbeReply get(const std::string& path, const std::string& subject) {
    return testsupport::httpProbe("GET", url(QString::fromStdString(path)), {},
                                  {{"Authorization", "Bearer " + signedToken(3600, subject).toUtf8()}});
  }
};

// A snapshot opens as an assessment (read-only in the program) for whoever may read the original.
TEST_F(StandinSnapshotRead, ASnapshotReadsAsAnAssessmentForItsReaders) {
  standin::seedDemoData(standin());
  const auto owner = get("/go-api/assessments/demo-photos-snapshot-1", demoSubject());
  ASSERT_EQ(owner.status, 200) << owner.body.toStdString();
  const Json doc = Json::parse(owner.body.toStdString());
  EXPECT_EQ(doc["id"], "demo-photos-snapshot-1");
  EXPECT_EQ(doc["snapshotOf"], "demo-photos");
  EXPECT_EQ(doc["name"], "Water leak - kitchen and bathroom");
  EXPECT_EQ(get("/go-api/assessments/demo-photos-snapshot-1", "stranger").status, 404);
  EXPECT_EQ(get("/go-api/assessments/no-such-snapshot", demoSubject()).status, 404);
}

}  // namespace
