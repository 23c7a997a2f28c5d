#include <gtest/gtest.h>

#include <set>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;
using testsupport::httpProbe;
using testsupport::ProbeReply;

// Olga owns the library file "f1" (Vic may view it); Dan is registered and holds nothing; the
// assessment "a1" is Olga's and holds the document "f2".
class FileLibraryRoutesTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    for (const char* id : {"u-olga", "u-vic", "u-dan"}) {
      standin().store().put("users", id, Json{{"id", id}, {"email", std::string(id + 2) + "@example.test"},
                                              {"cognitoId", std::string("sub-") + id}});
    }
    standin().store().put("assessment-files", "f1",
                          Json{{"id", "f1"}, {"name", "a.pdf"}, {"path", "Invoices"},
                               {"userRoles", Json::array({role("r-olga", "u-olga", "OWNER"), role("r-vic", "u-vic", "VIEWER")})}});
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Kitchen"}});
    standin().store().put("assessment-user-roles", "ar1",
                          Json{{"id", "ar1"}, {"user", {{"id", "u-olga"}}}, {"assessment", {{"id", "a1"}}}, {"role", "OWNER"},
                               {"userRoleType", "ASSESSMENT"}, {"status", "ACTIVE"}});
    standin().store().put("assessment-files", "f2",
                          Json{{"id", "f2"}, {"name", "b.pdf"}, {"assessment", {{"id", "a1"}}},
                               {"userRoles", Json::array({role("r-f2", "u-olga", "OWNER")})}});
  }
  static Json role(const char* id, const char* user, const char* word) {
    return Json{{"id", id}, {"user", {{"id", user}}}, {"role", word}, {"userRoleType", "ASSESSMENTFILE"}, {"status", "ACTIVE"}};
  }
  ProbeReply call(const std::string& as, const QByteArray& method, const QString& path, const Json& body = nullptr) {
    const QByteArray token = signedToken(3600, "sub-" + as).toUtf8();
    return httpProbe(method, url(path), body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                     {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  }
  std::vector<std::string> rolesOf(const char* file) {
    std::vector<std::string> out;
    const Json stored = *standin().store().get("assessment-files", file);
    for (const Json& r : stored["userRoles"]) {
      out.push_back(r["user"]["id"].get<std::string>() + ":" + r["role"].get<std::string>());
    }
    return out;
  }
};

TEST_F(FileLibraryRoutesTest, RegistrationKeepsTheFolderAsPathAndDeletionNeedsAnOwnerOrAdmin) {
  const ProbeReply made = call("u-dan", "POST", QStringLiteral("/go-api/user/files"),
                               Json{{"name", "n.md"}, {"s3_bucket", "b"}, {"s3_key", "k"}, {"content_type", "text/markdown"},
                                    {"file_size", 3}, {"folder", "Notes/2025"}});
  ASSERT_EQ(made.status, 201) << made.body.toStdString();
  const std::string id = Json::parse(made.body.toStdString())["assessment_file_uid"];
  EXPECT_EQ((*standin().store().get("assessment-files", id))["path"], "Notes/2025");

  EXPECT_EQ(call("u-vic", "DELETE", QStringLiteral("/go-api/user/files/f1")).status, 403);
  EXPECT_EQ(call("u-dan", "DELETE", QStringLiteral("/go-api/user/files/f1")).status, 404);  // holds nothing
  EXPECT_EQ(call("u-olga", "DELETE", QStringLiteral("/go-api/user/files/nope")).status, 404);
  EXPECT_EQ(call("u-olga", "DELETE", QStringLiteral("/go-api/user/files/f1")).status, 204);
  EXPECT_FALSE(standin().store().get("assessment-files", "f1"));
}

TEST_F(FileLibraryRoutesTest, RemovalFromAnAssessmentKeepsTheFileInTheLibrary) {
  // A stranger to the assessment does not learn that it exists.
  EXPECT_EQ(call("u-dan", "DELETE", QStringLiteral("/go-api/assessment/a1/file/f2")).status, 404);
  EXPECT_EQ(call("u-olga", "DELETE", QStringLiteral("/go-api/assessment/a1/file/f1")).status, 404);
  ASSERT_EQ(call("u-olga", "DELETE", QStringLiteral("/go-api/assessment/a1/file/f2")).status, 200);
  const auto file = standin().store().get("assessment-files", "f2");
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->contains("assessment"));
  const Json library = Json::parse(call("u-olga", "GET", QStringLiteral("/go-api/user/files")).body.toStdString());
  std::set<std::string> ids;
  for (const Json& f : library["files"]) ids.insert(f["id"].get<std::string>());
  EXPECT_TRUE(ids.count("f2"));
}

TEST_F(FileLibraryRoutesTest, FileRolesAreInvitedChangedAndRemovedByThoseWhoManageTheFile) {
  const Json invite{{"entityId", "f1"}, {"targetEmail", "DAN@example.test"}, {"role", "EDITOR"}};
  EXPECT_EQ(call("u-vic", "POST", QStringLiteral("/go-api/user-roles/invite"), invite).status, 403);
  EXPECT_EQ(call("u-olga", "POST", QStringLiteral("/go-api/user-roles/invite"),
                 Json{{"entityId", "f1"}, {"targetEmail", "nobody@example.test"}, {"role", "EDITOR"}})
                .status,
            404);
  const ProbeReply added = call("u-olga", "POST", QStringLiteral("/go-api/user-roles/invite"), invite);
  ASSERT_EQ(added.status, 201) << added.body.toStdString();
  const Json record = Json::parse(added.body.toStdString());
  EXPECT_EQ(record["user"]["id"], "u-dan");
  EXPECT_EQ(record["role"], "EDITOR");
  EXPECT_EQ(call("u-olga", "POST", QStringLiteral("/go-api/user-roles/invite"), invite).status, 409);
  const QString roleId = QString::fromStdString(record["id"].get<std::string>());

  EXPECT_EQ(call("u-vic", "PATCH", QStringLiteral("/go-api/user-roles/%1/role").arg(roleId), Json{{"role", "VIEWER"}}).status, 403);
  EXPECT_EQ(call("u-olga", "PATCH", QStringLiteral("/go-api/user-roles/r-olga/role"), Json{{"role", "VIEWER"}}).status, 403);
  EXPECT_EQ(call("u-olga", "PATCH", QStringLiteral("/go-api/user-roles/%1/role").arg(roleId), Json{{"role", "VIEWER"}}).status, 200);
  EXPECT_EQ(rolesOf("f1"), (std::vector<std::string>{"u-olga:OWNER", "u-vic:VIEWER", "u-dan:VIEWER"}));

  EXPECT_EQ(call("u-olga", "DELETE", QStringLiteral("/go-api/user-roles/r-olga")).status, 403);
  EXPECT_EQ(call("u-olga", "DELETE", QStringLiteral("/go-api/user-roles/%1").arg(roleId)).status, 204);
  EXPECT_EQ(rolesOf("f1"), (std::vector<std::string>{"u-olga:OWNER", "u-vic:VIEWER"}));
}

TEST_F(FileLibraryRoutesTest, TheDemoLibraryHoldsFoldersSeveralTypesAndOneSharedFile) {
  standin::seedDemoData(standin());
  std::set<std::string> paths, types;
  int shared = 0, loose = 0, count = 0;
  for (const Json& file : standin().store().list("assessment-files")) {
    if (file["id"].get<std::string>().rfind("demo-lib-", 0) != 0) continue;
    ++count;
    if (file.contains("path")) paths.insert(file["path"].get<std::string>());
    else ++loose;
    types.insert(file["file"]["contentType"].get<std::string>());
    if (file["userRoles"].size() > 1) ++shared;
  }
  EXPECT_EQ(count, 30);
  EXPECT_EQ(paths, (std::set<std::string>{"Invoices", "Invoices/", "Invoices/2024", "Clients/Acme"}));
  EXPECT_GT(loose, 0);
  EXPECT_EQ(types, (std::set<std::string>{"application/pdf", "image/png", "text/csv", "text/markdown"}));
  EXPECT_EQ(shared, 1);
  standin::seedDemoData(standin());
  EXPECT_EQ(standin().store().findBy("assessment-files", "id", "demo-lib-01").size(), 1u);
}

}  // namespace
