#include <gtest/gtest.h>

#include <set>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;

class StandinTenderRoutes : public testsupport::StandinTest {
 protected:
  // The token is signed anew for each request, so a change to subject_ takes effect from the next
  // call.
  QList<QPair<QByteArray, QByteArray>> bearer() {
    return {{"Authorization", "Bearer " + signedToken(3600, subject_).toUtf8()}, {"Content-Type", "application/json"}};
  }
  std::string subject_ = "user-1";  // the demo tests sign in as the demo account
  // A status other than the expected one is recorded and the test goes on. An empty body gives a
  // null value, and a body that is not JSON gives a discarded value, since parsing is told not to
  // throw.
  Json call(const char* method, const QString& path, const QByteArray& body = {}, int expected = 200) {
    const auto reply = testsupport::httpProbe(method, url(path), body, bearer());
    EXPECT_EQ(reply.status, expected) << method << " " << path.toStdString() << ": " << reply.body.toStdString();
    return reply.body.isEmpty() ? Json() : Json::parse(reply.body.toStdString(), nullptr, false);
  }
  // Returns "absent" for a file that is not listed, which keeps it apart from a listed file
  // without a status, whose result is an empty string.
  std::string statusOf(const Json& files, const std::string& id) {
    for (const auto& file : files["files"]) {
      if (file["id"] == id) return file.value("status", std::string());
    }
    return "absent";
  }
  // Writes to the store directly, without the upload route. An empty assessment id makes a file
  // that belongs to no tender, as the library files below need.
  void putFile(const std::string& id, const std::string& name, const std::string& assessment = "t1") {
    standin().store().put("assessment-files", id,
                          Json{{"id", id}, {"name", name}, {"status", "NOT_STARTED"}, {"assessment", {{"id", assessment}}}});
  }
  void SetUp() override {
    StandinTest::SetUp();
    standin().store().put("assessments", "t1", Json{{"id", "t1"}, {"name", "Tender"}, {"category", "TENDERASSESSMENT"}});
  }
};

TEST_F(StandinTenderRoutes, IndexedFilesStepToTheirEndOnePerListingAndWriteTheirSummaries) {
  putFile("f1", "plan.pdf");
  // Apart from the id, only the name sets this file apart from f1, yet it is the one expected to
  // end in ERRORED.
  putFile("f2", "will-fail.xlsx");
  for (const char* id : {"f1", "f2"}) {
    call("POST", QStringLiteral("/go-api/assessment/t1/file/%1/index").arg(id), R"({"ocrText":true})", 202);
  }
  // Each row is one listing, with f1 on the left and f2 on the right. The last row repeats the one
  // before it to show that a finished file, failed or not, steps no further.
  const char* expected[][2] = {{"INDEXING", "INDEXING"}, {"SUMMARIZING", "SUMMARIZING"}, {"SUCCEEDED", "ERRORED"},
                               {"SUCCEEDED", "ERRORED"}};
  for (const auto& step : expected) {
    const Json files = call("GET", QStringLiteral("/go-api/assessments/t1/files"));
    EXPECT_EQ(statusOf(files, "f1"), step[0]);
    EXPECT_EQ(statusOf(files, "f2"), step[1]);
  }
  const Json summaries = call("GET", QStringLiteral("/go-api/assessment/t1/file-summaries"));
  ASSERT_TRUE(summaries["summaries"].is_object());
  // Only f1 has a summary, stored under its file id; the failed f2 gets no entry.
  EXPECT_EQ(summaries["summaries"].size(), 1u);
  EXPECT_NE(summaries["summaries"]["f1"].get<std::string>().find("plan.pdf"), std::string::npos);

  const Json summary = call("GET", QStringLiteral("/go-api/assessment/t1/summary"));
  // Checked first because reading a value that is not a string as one would throw.
  ASSERT_TRUE(summary["summary"].is_string());
  EXPECT_NE(summary["summary"].get<std::string>().find("plan.pdf"), std::string::npos);
  // The tender's summary is drawn from the files that succeeded, so the failed one must not be
  // named.
  EXPECT_EQ(summary["summary"].get<std::string>().find("will-fail"), std::string::npos);
  EXPECT_TRUE(call("GET", QStringLiteral("/go-api/assessment/t1/summary?regenerate=true"))["summary"].is_string());
}

TEST_F(StandinTenderRoutes, ScopeRunEndsSucceededWithGroupedLineItems) {
  call("POST", QStringLiteral("/go-api/assessment/t1/run"), R"({"category":"TENDERASSESSMENT"})");
  // The run moves on with each read of the assessment. The second SUCCEEDED shows that it stays
  // ended.
  for (const char* status : {"IN_PROGRESS", "SUCCEEDED", "SUCCEEDED"}) {
    EXPECT_EQ(call("GET", QStringLiteral("/go-api/assessments/t1")).value("status", std::string()), status);
  }
  const Json tree = call("GET", QStringLiteral("/go-api/assessments/t1/line-items-tree"));
  EXPECT_EQ(tree["allItems"].size(), 3u);
  EXPECT_EQ(tree["headerGroups"].size(), 2u);
}

TEST_F(StandinTenderRoutes, AttachingLibraryFilesAndDeletingFiles) {
  // Stored under no assessment, so the PATCH below is what brings the two files into the tender's
  // listing.
  putFile("lib1", "rates.pdf", "");
  putFile("lib2", "notes.md", "");
  call("PATCH", QStringLiteral("/go-api/assessments/t1"), R"({"files":[{"id":"lib1"},{"id":"lib2"}]})");
  Json files = call("GET", QStringLiteral("/go-api/assessments/t1/files"));
  EXPECT_EQ(files["files"].size(), 2u);
  EXPECT_FALSE(standin().store().get("assessments", "t1")->contains("files")) << "the key is not merged";

  // An unknown file moves none of them.
  putFile("lib3", "more.pdf", "");
  // The known file stands before the unknown one. Moving files one by one while checking them
  // would already have attached lib3 when the 404 is found, so all ids have to be checked before
  // the first move.
  call("PATCH", QStringLiteral("/go-api/assessments/t1"), R"({"files":[{"id":"lib3"},{"id":"nope"}]})", 404);
  EXPECT_EQ(statusOf(call("GET", QStringLiteral("/go-api/assessments/t1/files")), "lib3"), "absent");

  call("DELETE", QStringLiteral("/go-api/assessment/t1/file/lib1"));
  // The first delete removed the file, so the same request now finds nothing.
  call("DELETE", QStringLiteral("/go-api/assessment/t1/file/lib1"), {}, 404);
  // lib2 belongs to t1. Addressed through another assessment it is not found and must stay, which
  // the count of one below confirms.
  call("DELETE", QStringLiteral("/go-api/assessment/other/file/lib2"), {}, 404);
  files = call("GET", QStringLiteral("/go-api/assessments/t1/files"));
  EXPECT_EQ(files["files"].size(), 1u);
}

TEST_F(StandinTenderRoutes, VoiceRecordsAreTheCallersOwn) {
  auto record = [&](const std::string& id, const std::string& owner) {
    standin().store().put("assessment-files", id,
                          Json{{"id", id},
                               {"kind", "voice-record"},
                               {"file", {{"id", "o-" + id}, {"key", "records/" + id + ".m4a"}}},
                               {"userRoles", Json::array({Json{{"user", {{"id", owner}}}, {"role", "OWNER"}}})}});
  };
  // The caller of a token without an account is its subject, "user-1".
  record("r1", "user-1");
  record("r2", "someone-else");
  // Has neither the voice record kind nor an owner, so it must stay out of the records.
  putFile("plain", "plan.pdf");
  const Json records = call("GET", QStringLiteral("/go-api/user/records"));
  ASSERT_EQ(records["records"].size(), 1u);
  EXPECT_EQ(records["records"][0]["id"], "r1");
}

TEST_F(StandinTenderRoutes, VoiceRecordsStepOnPerListingAndTakeTheUploadForm) {
  standin().store().put("users", "user-1", Json{{"id", "user-1"}, {"cognitoId", "user-1"}, {"email", "u1@example.test"},
                                                {"firstName", "Una"}, {"country", "AU"}});
  // Sam has an account, so the 403 below comes from the caller not being Sam and not from an
  // unknown user.
  standin().store().put("users", "sam", Json{{"id", "sam"}, {"email", "sam@example.test"}, {"firstName", "Sam"}});
  const auto record = [&](const std::string& id, const std::string& owner, const std::string& status) {
    standin().store().put("assessment-files", id,
                          Json{{"id", id}, {"kind", "voice-record"}, {"status", status},
                               {"file", {{"id", "o-" + id}, {"key", "files/" + owner + "/records/" + id + ".m4a"}}},
                               {"userRoles", Json::array({Json{{"user", {{"id", owner}}}, {"role", "OWNER"}}})}});
  };
  // Stored as QUEUED, yet the first listing already answers SUMMARIZING: the step is taken before
  // the record is returned.
  record("r1", "user-1", "QUEUED");
  record("r2", "someone-else", "SUCCEEDED");
  // Each listing returns a processing record one step on; its roles name their people.
  for (const char* status : {"SUMMARIZING", "SUCCEEDED", "SUCCEEDED"}) {
    const Json listed = call("GET", QStringLiteral("/go-api/user/records"))["records"][0];
    EXPECT_EQ(listed["status"], status);
    // The stored role holds only the user's id; the listing fills in the email and first name.
    // Comparing the whole object also proves that cognitoId and country are left out.
    EXPECT_EQ(listed["userRoles"][0]["user"], (Json{{"id", "user-1"}, {"email", "u1@example.test"}, {"firstName", "Una"}}));
  }

  standin().objects().put("kestrova-files", "files/user-1/records/a.mp3", "ID3");
  const auto summarize = [&](const std::string& user) {
    return Json{{"s3_bucket", "kestrova-files"}, {"s3_key_audio", "files/user-1/records/a.mp3"}, {"user_uid", user}}.dump();
  };
  // The form names an account other than the token's, which is refused although the audio exists.
  call("POST", QStringLiteral("/go-api/records/summarize"), QByteArray::fromStdString(summarize("sam")), 403);
  const Json made = call("POST", QStringLiteral("/go-api/records/summarize"), QByteArray::fromStdString(summarize("user-1")));
  // Neither the form nor the stored object was given a content type here, so the route has to work
  // out audio/mpeg itself.
  EXPECT_EQ(standin().store().get("assessment-files", made["assessment_file_uid"])->at("file")["contentType"], "audio/mpeg");

}

TEST_F(StandinTenderRoutes, ASummaryReadsItsTranscriptWithTheNestingLimit) {
  standin().store().put("users", "user-1", Json{{"id", "user-1"}, {"cognitoId", "user-1"}, {"email", "u1@example.test"}});
  standin().objects().put("kestrova-files", "files/user-1/records/b.m4a", "ftyp");
  // The transcript travels as a string inside the form, so its braces add nothing to the nesting
  // of the form itself.
  const auto summarize = [](const std::string& transcript) {
    return QByteArray::fromStdString(
        Json{{"s3_bucket", "kestrova-files"}, {"s3_key_audio", "files/user-1/records/b.m4a"}, {"transcript_json", transcript}}.dump());
  };
  // Builds an object nested to the given depth. For depth 2 it gives
  // {"durationSec":3,"segments":[],"more":{"durationSec":3}}: one opening brace at the start, one
  // for each further level, and as many closing braces as the depth.
  const auto nested = [](int depth) {
    std::string text = "{\"durationSec\":3,\"segments\":[]";
    for (int i = 1; i < depth; ++i) text += ",\"more\":{\"durationSec\":3";
    return text + std::string(static_cast<size_t>(depth), '}');
  };
  const Json made = call("POST", QStringLiteral("/go-api/records/summarize"), summarize(nested(20)));
  EXPECT_EQ(standin().store().get("assessment-files", made["assessment_file_uid"])->at("durationSec"), 3);
  // The first text is well formed but too deep, the second is cut short. Both must get the same
  // 400 and message.
  for (const std::string& refused : {nested(600), std::string("{\"segments\":[")}) {
    const Json answer = call("POST", QStringLiteral("/go-api/records/summarize"), summarize(refused), 400);
    EXPECT_EQ(answer.value("error", std::string()), "transcript_json is not a JSON object") << answer.dump();
  }
}

TEST_F(StandinTenderRoutes, TheDemoTenderHoldsOneStoredDocumentOfEachKind) {
  standin::seedDemoData(standin());
  standin::seedDemoData(standin());  // a second start adds nothing
  subject_ = demoSubject();
  const Json files = call("GET", QStringLiteral("/go-api/assessments/demo-tender/files"))["files"];
  ASSERT_EQ(files.size(), 9u);
  std::set<std::string> extensions;
  for (const auto& file : files) {
    const std::string name = file["name"].get<std::string>();
    // Takes what follows the last dot. Nine files and nine different extensions together mean that
    // each kind occurs once.
    extensions.insert(name.substr(name.rfind('.') + 1));
    EXPECT_EQ(file["status"], "SUCCEEDED") << name;
    const auto bytes = standin().objects().get(file["file"]["bucket"], file["file"]["key"]);
    ASSERT_TRUE(bytes) << name;
    // The size in the file's document must match the bytes really held in the object store.
    EXPECT_EQ(file["file"]["size"], bytes->size()) << name;
  }
  EXPECT_EQ(extensions, (std::set<std::string>{"pdf", "xlsx", "xls", "csv", "docx", "md", "msg", "jpg", "m4a"}));
  EXPECT_EQ(call("GET", QStringLiteral("/go-api/assessment/demo-tender/file-summaries"))["summaries"].size(), 9u);
  EXPECT_TRUE(call("GET", QStringLiteral("/go-api/assessment/demo-tender/summary"))["summary"].is_string());
  EXPECT_EQ(call("GET", QStringLiteral("/go-api/assessments/demo-tender/files/demo-tender-email/msg-preview"))["subject"],
            "Harbour View roof tender");
  int library = 0, records = 0, transcribed = 0;
  for (const auto& file : standin().store().list("assessment-files")) {
    // A comparison adds 1 when true and 0 when false. The loop covers the whole store, not just
    // the demo tender.
    library += file.value("path", std::string()) == "Tender library";
    if (file.value("kind", std::string()) == "voice-record") {
      ++records;
      transcribed += file.contains("transcriptJson");
    }
  }
  EXPECT_EQ(library, 3);
  // Two of the tender's seed and four of the records' seed, one of each transcribed.
  EXPECT_EQ(records, 6);
  EXPECT_EQ(transcribed, 2);
}

}  // namespace
