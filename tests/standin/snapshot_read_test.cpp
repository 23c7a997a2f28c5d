#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

using standin::Json;

namespace {

class StandinSnapshotRead : public testsupport::StandinTest {
 protected:
  testsupport::ProbeReply get(const std::string& path, const std::string& subject) {
    return call("GET", path, subject);
  }
  testsupport::ProbeReply call(const QByteArray& method, const std::string& path, const std::string& subject,
                               const QByteArray& body = {}) {
    return testsupport::httpProbe(method, url(QString::fromStdString(path)), body,
                                  {{"Authorization", "Bearer " + signedToken(3600, subject).toUtf8()},
                                   {"Content-Type", "application/json"}});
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

// The workspace reads a snapshot's photos, files, line items and the rest as the original's; a
// change sent to a snapshot's id reaches nothing.
TEST_F(StandinSnapshotRead, TheReadsOfASnapshotAnswerAsTheOriginalAndChangesReachNothing) {
  standin::seedDemoData(standin());
  const std::string snapshot = "/go-api/assessments/demo-photos-snapshot-1";
  const std::string original = "/go-api/assessments/demo-photos";
  // The ids in a reply (its photos' and files' signed addresses differ from call to call).
  const auto idsIn = [](const testsupport::ProbeReply& reply) {
    std::vector<std::string> ids;
    const Json body = Json::parse(reply.body.toStdString(), nullptr, false);
    for (const char* key : {"images", "files"}) {
      for (const auto& item : body.value(key, Json::array())) ids.push_back(item.value("id", ""));
    }
    return ids;
  };
  const auto files = get(snapshot + "/files", demoSubject());
  ASSERT_EQ(files.status, 200) << files.body.toStdString();
  EXPECT_FALSE(idsIn(files).empty());
  EXPECT_EQ(idsIn(files), idsIn(get(original + "/files", demoSubject())));
  for (const std::string suffix : {"/files", "/line-items-tree", "/line-items-fingerprint", "/damage-items", "/reports"}) {
    if (suffix != "/files") {
      const auto copy = get(snapshot + suffix, demoSubject());
      ASSERT_EQ(copy.status, 200) << suffix << ": " << copy.body.toStdString();
      EXPECT_EQ(copy.body, get(original + suffix, demoSubject()).body) << suffix;
    }
    EXPECT_EQ(get(snapshot + suffix, "stranger").status, 404) << suffix;
  }
  EXPECT_NE(get(snapshot + "/line-items-tree", demoSubject()).body, "[]");

  const std::string nameBefore = standin().store().get("assessments", "demo-photos")->value("name", "");
  EXPECT_EQ(call("PATCH", snapshot, demoSubject(), R"({"name":"Changed"})").status, 404);
  EXPECT_EQ(standin().store().get("assessments", "demo-photos")->value("name", ""), nameBefore);
  EXPECT_EQ(get("/go-api/assessments/no-such-snapshot/files", demoSubject()).status, 404);
}

}  // namespace
