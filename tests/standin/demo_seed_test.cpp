#include "tools/standin/demo_seed.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"

namespace {

class DemoSeedTest : public testsupport::StandinTest {};

}  // namespace

TEST_F(DemoSeedTest, NotesThePagesOfTheDemoRecordsOnceAndKeepsThemOnReseeding) {
  standin::seedDemoData(standin());
  // The result maps a route pattern to an object of parameter names and record ids, the shape the
  // loop below unpacks.
  const standin::Json routes = standin::demoRouteParameters(standin().store());
  struct Case {
    const char* pattern;
    const char* param;
    const char* collection;
  } cases[] = {
      {"/assessments/:id", "id", "assessments"},
      {"/properties/:propertyId", "propertyId", "properties"},
      {"/reports/:reportId/edit", "reportId", "reports"},
      {"/claims/:eventId", "eventId", "events"},
      {"/assessments/:assessmentId/quotes/:quoteRequestId", "quoteRequestId", "quote-requests"},
      {"/assessments/:assessmentId/customer-quotes/:customerQuoteId", "customerQuoteId", "customer-quotes"},
      {"/settings/policies/:policyId", "policyId", "policies"},
  };
  for (const Case& c : cases) {
    // Stops the test here with the pattern named; the at() calls below would otherwise throw on a
    // missing key.
    ASSERT_TRUE(routes.contains(c.pattern)) << c.pattern;
    const std::string id = routes.at(c.pattern).at(c.param).get<std::string>();
    EXPECT_TRUE(standin().store().get(c.collection, id)) << c.pattern << " names a record that is not there";
  }
  // A data folder seeded before keeps its records and their pages.
  standin::seedDemoData(standin());
  // Equality of the whole object means the second seeding may neither add a pattern nor point one
  // at a different record.
  EXPECT_EQ(standin::demoRouteParameters(standin().store()), routes);
}

TEST_F(DemoSeedTest, TheDemoPhotoAssessmentHoldsAnA3PlanWithItsPrintedScaleAndASketch) {
  standin::seedDemoData(standin());
  const auto plan = standin().store().get("assessment-files", "demo-photos-plan");
  ASSERT_TRUE(plan);
  EXPECT_EQ((*plan)["assessment"]["id"], "demo-photos");
  EXPECT_EQ((*plan)["file"]["contentType"], "application/pdf");
  const auto bytes = standin().objects().get("kestrova-files", (*plan)["file"]["key"].get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, standin::demoPlanPdf());
  // Searching backwards from position 0 can match only at 0, so this is a "starts with" test.
  EXPECT_EQ(bytes->rfind("%PDF-1.4", 0), 0u);
  // A3 lying on its side, in points of 1/72 inch: 420 mm / 25.4 * 72 is 1190.6 and 297 mm / 25.4 *
  // 72 is 841.9, rounded to 1191 and 842.
  EXPECT_NE(bytes->find("/MediaBox [0 0 1191 842]"), std::string::npos);
  EXPECT_NE(bytes->find("(SCALE 1:100 @ A3)"), std::string::npos);
  // The cross-reference table points at each object.
  const std::size_t xref = std::stoul(bytes->substr(bytes->rfind("startxref") + 10));
  // The 10 skipped above are the nine letters of "startxref" and its line break, so the number
  // read is the byte offset of the table. The last "startxref" is the one looked for.
  EXPECT_EQ(bytes->compare(xref, 4, "xref"), 0);
  // A table entry is 20 bytes long and opens with a ten-digit offset. The literal covers the
  // table's heading and the entry of object 0, 29 bytes; 20 more pass object 1, so the digits read
  // at xref + 49 belong to object 2.
  const std::size_t second = std::stoul(bytes->substr(xref + std::string("xref\n0 6\n0000000000 65535 f \n").size() + 20, 10));
  EXPECT_EQ(bytes->compare(second, 7, "2 0 obj"), 0);

  // A list is asked for, not a single record, so that its size can show a doubled page here and
  // after reseeding.
  const auto pages = standin().store().findBy("pdf-pages", "id", "demo-photos-plan-page-1");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages.front()["assessmentFile"]["id"], "demo-photos-plan");
  EXPECT_EQ(pages.front()["pageNumber"], 1);
  EXPECT_FALSE(pages.front().contains("scaleDenominator"));  // nothing saved yet: opening it detects
  const auto sketch = standin().store().get("assessment-files", "demo-photos-sketch");
  ASSERT_TRUE(sketch);
  EXPECT_EQ((*sketch)["file"]["contentType"], "image/png");
  // Seeding again adds nothing.
  standin::seedDemoData(standin());
  EXPECT_EQ(standin().store().findBy("pdf-pages", "id", "demo-photos-plan-page-1").size(), 1u);
}

TEST_F(DemoSeedTest, TheDemoCompanyHasMembersAnInvitationWaitsAndAPolicyHoldsTwoDocuments) {
  standin::seedDemoData(standin());
  const std::string demo = standin().store().findBy("users", "email", standin().options().demoEmail).front()["id"];
  // Gives the members of one company as user id to "ROLE/STATUS". The map is keyed by user, so its
  // size counts people and not role records.
  auto rolesIn = [&](const std::string& company) {
    std::map<std::string, std::string> out;  // role word + status
    for (const auto& r : standin().store().list("entity-user-roles")) {
      if (r["entity"]["id"] == company) out[r["user"]["id"].get<std::string>()] = r.value("role", "") + "/" + r.value("status", "");
    }
    return out;
  };
  std::string company;
  for (const auto& r : standin().store().list("entity-user-roles")) {
    // The demo company's id is found through the demo account's OWNER role, which keeps this test
    // free of a fixed id for it.
    if (r["user"]["id"] == demo && r["role"] == "OWNER") company = r["entity"]["id"];
  }
  ASSERT_FALSE(company.empty());
  const auto members = rolesIn(company);
  EXPECT_EQ(members.at("demo-user-admin"), "ADMIN/ACTIVE");
  EXPECT_EQ(members.at("demo-user-manager"), "MANAGER/ACTIVE");
  EXPECT_EQ(members.at("demo-user-pending"), "USER/PENDING");
  // Here the demo account is itself the one invited, into a company other than its own.
  EXPECT_EQ(rolesIn("demo-company-coastline").at(demo), "EDITOR/PENDING");
  const auto policy = standin().store().get("policies", "demo-policy");
  ASSERT_TRUE(policy);
  ASSERT_EQ((*policy)["documents"].size(), 2u);
  for (const auto& d : (*policy)["documents"]) {
    EXPECT_TRUE(standin().objects().get(d["bucket"], d["key"].get<std::string>())) << d.dump();
  }

  // A data folder from before these blocks gets them when seeded again.
  standin().store().remove("policies", "demo-policy");
  // Only these two records go while the rest of the demo data stays, so the seeding has to notice
  // each missing one and not just whether it ran before.
  standin().store().remove("entity-user-roles", "demo-invite-coastline");
  standin::seedDemoData(standin());
  EXPECT_TRUE(standin().store().get("policies", "demo-policy"));
  EXPECT_EQ(rolesIn("demo-company-coastline").at(demo), "EDITOR/PENDING");
  // The restored invitation belongs to the other company, so the number of members in this one
  // must not move.
  EXPECT_EQ(rolesIn(company).size(), members.size());
}

TEST_F(DemoSeedTest, TheDemoAccountListsItsKeysToolServersMemoriesAndRateBooks) {
  standin::seedDemoData(standin());
  const QByteArray token = signedToken(3600, demoSubject()).toUtf8();
  const auto get = [&](const char* path) {
    const testsupport::ProbeReply reply = testsupport::httpProbe("GET", url(QString::fromLatin1(path)), {},
                                                                 {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(reply.status, 200) << path;
    return standin::Json::parse(reply.body.toStdString());
  };
  const auto names = [](const standin::Json& list) {
    std::vector<std::string> out;
    // An item without a name still adds an empty text, so the size of the result equals the number
    // of items.
    for (const auto& item : list) out.push_back(item.value("name", std::string()));
    return out;
  };
  EXPECT_EQ(get("/go-api/api-keys")["apiKeys"].size(), 3u);
  // Vectors are compared element by element, so the order of the answer is part of what is
  // expected.
  EXPECT_EQ(names(get("/go-api/account/mcp-servers?scope=user")["mcpServers"]),
            (std::vector<std::string>{"Claim file tools", "Weather history", "Supplier prices (paused)"}));
  EXPECT_EQ(names(get("/go-api/account/mcp-servers?scope=company")["mcpServers"]),
            std::vector<std::string>{"Company knowledge base"});
  EXPECT_EQ(names(get("/go-api/memories?scope=user")["memories"]).size(), 4u);
  EXPECT_EQ(names(get("/go-api/memories?scope=company")["memories"]).size(), 2u);
  // The total counts the whole book and not the page: 120 is expected although the limit is 50.
  EXPECT_EQ(get("/go-api/user-products?scope=user&limit=50")["total"], 120);
  EXPECT_EQ(get("/go-api/user-products?scope=company&limit=50")["total"], 30);
  // The demo weather server needs its secret header to pass a test.
  const testsupport::ProbeReply tested = testsupport::httpProbe(
      "POST", url(QStringLiteral("/go-api/account/mcp-servers/test")),
      R"({"transport":"http","url":"https://weather.example.com/mcp"})",
      {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  // The request gives a transport and an address but no header for that server, hence the expected
  // refusal, which is read from the body.
  EXPECT_EQ(standin::Json::parse(tested.body.toStdString())["success"], false);
}

TEST_F(DemoSeedTest, TheDemoPropertyHasPhotosDocumentsATenderAndClaimsSharingAnAssessment) {
  standin::seedDemoData(standin());
  const auto found = standin().store().findBy("properties", "name", "12 Harbour Street");
  ASSERT_EQ(found.size(), 1u);
  const std::string id = found.front()["id"];
  const QByteArray token = signedToken(3600, demoSubject()).toUtf8();
  const testsupport::ProbeReply reply = testsupport::httpProbe(
      "GET", url(QStringLiteral("/go-api/properties/") + QString::fromStdString(id)), {},
      {{"Authorization", "Bearer " + token}});
  ASSERT_EQ(reply.status, 200);
  const standin::Json property = standin::Json::parse(reply.body.toStdString());

  // Every photo is a JPEG and every document a PDF, stored under a key whose last part names it.
  const auto storedBytes = [&](const standin::Json& object) {
    return standin().objects().get(object["bucket"].get<std::string>(), object["key"].get<std::string>());
  };
  ASSERT_EQ(property["images"].size(), 3u);
  for (const auto& image : property["images"]) {
    const auto bytes = storedBytes(image);
    ASSERT_TRUE(bytes) << image.dump();
    EXPECT_EQ(bytes->substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(image["contentType"], "image/jpeg");
  }
  ASSERT_EQ(property["documents"].size(), 2u);
  for (const auto& document : property["documents"]) {
    const auto bytes = storedBytes(document);
    ASSERT_TRUE(bytes) << document.dump();
    EXPECT_EQ(bytes->rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes->find("%%EOF"), std::string::npos);
    // The size in the record has to be the number of bytes really stored, as a reader of the
    // record has no other figure.
    EXPECT_EQ(document["size"], bytes->size());
    EXPECT_TRUE(document.contains("createdAt"));
  }
  // Cuts off as many characters as the id has plus 22, then compares all that is left, so the file
  // name must end the key. The cut moves with the id's length.
  EXPECT_EQ(property["documents"][0]["key"].get<std::string>().substr(id.size() + 22),
            "Building_inspection_report.pdf");

  std::map<std::string, std::string> categories;
  for (const auto& a : property["assessments"]) categories[a["id"]] = a.value("category", "");
  EXPECT_EQ(categories["demo-property-tender"], "TENDERASSESSMENT");
  // Only the presence of this assessment is checked, whatever its category; count() also avoids
  // adding an entry, as [] would.
  EXPECT_TRUE(categories.count("demo-property-ceiling"));
  std::map<std::string, std::vector<std::string>> claims;
  for (const auto& event : property["events"]) {
    // Collects the assessment ids under each claim. The same single id expected under both claims
    // below is what shows the sharing.
    for (const auto& a : event["assessments"]) claims[event["id"]].push_back(a["id"]);
  }
  EXPECT_EQ(claims["demo-property-claim-storm"], std::vector<std::string>{"demo-property-ceiling"});
  EXPECT_EQ(claims["demo-property-claim-water"], std::vector<std::string>{"demo-property-ceiling"});

  // Contacts of several roles and company members to pick from.
  std::set<std::string> roles;
  // A set lets several contacts share a role, while the exact comparison below still fails on a
  // role beyond the four or a missing one.
  for (const auto& role : property["userRoles"]) roles.insert(role.value("role", ""));
  EXPECT_EQ(roles, (std::set<std::string>{"OWNER", "EDITOR", "MANAGER", "VIEWER"}));

  // Seeding again adds nothing twice.
  standin::seedDemoData(standin());
  const auto again = standin().store().get("properties", id);
  EXPECT_EQ((*again)["images"].size(), 3u);
  EXPECT_EQ((*again)["documents"].size(), 2u);
}

TEST_F(DemoSeedTest, TheDemoProjectHoldsAStoredFileOfEveryPreviewKind) {
  standin::seedDemoData(standin());
  auto& store = standin().store();
  // Pairs a file's id with the ending its key must have. An empty ending marks the file whose key
  // is a content address.
  const std::pair<const char*, const char*> keyed[] = {
      {"demo-pm-file-drawings", ".pdf"},  {"demo-pm-file-meeting", ".md"},       {"demo-pm-file-log", ".txt"},
      {"demo-pm-file-contacts", ".csv"},  {"demo-pm-file-budget-book", ".xlsx"}, {"demo-pm-file-notes", ".docx"},
      {"demo-pm-file-voice", ".mp3"},     {"demo-pm-file-legacy", ""},
  };
  for (const auto& [id, extension] : keyed) {
    const auto file = store.get("assessment-files", id);
    ASSERT_TRUE(file) << id;
    EXPECT_EQ((*file)["assessment"]["id"], "demo-pm-harbour") << id;
    const std::string key = (*file)["file"]["key"].get<std::string>();
    const std::string wanted(extension);
    if (wanted.empty()) {
      EXPECT_EQ(key.rfind("content/sha256/", 0), 0u) << "a content address has no extension";
    } else {
      // Takes as many characters from the end as the ending has, such as the last five for
      // ".xlsx".
      EXPECT_EQ(key.substr(key.size() - wanted.size()), wanted) << id;
    }
    const auto bytes = standin().objects().get("kestrova-files", key);
    ASSERT_TRUE(bytes && !bytes->empty()) << id;
    EXPECT_EQ((*file)["file"]["size"], bytes->size()) << id;
  }
  const auto contacts = standin().objects().get("kestrova-files", (*store.get("assessment-files", "demo-pm-file-contacts"))["file"]["key"]);
  // The bytes C3 A9 are é and C3 A8 are è in UTF-8. A hex escape runs on through any hex digits
  // after it, so the text must be split if a letter from a to f ever follows one.
  EXPECT_NE(contacts->find("Ren\xC3\xA9 Lef\xC3\xA8vre;Roofer;Li\xC3\xA8ge"), std::string::npos) << "semicolons and UTF-8 accents";
  const auto image = store.get("assessment-images", "demo-pm-image-roof");
  ASSERT_TRUE(image);
  EXPECT_EQ(standin().objects().get("kestrova-files", (*image)["image"]["key"])->rfind("\x89PNG", 0), 0u);
  const auto downpipe = store.get("line-items", "demo-pm-task-downpipe");
  ASSERT_TRUE(downpipe);
  EXPECT_EQ((*downpipe)["attachments"].size(), 1u);
}

TEST_F(DemoSeedTest, ThePropertiesListAnswersTheNewestFirstSoANewPropertyLeadsIt) {
  standin::seedDemoData(standin());
  const QByteArray token = signedToken(3600, demoSubject()).toUtf8();
  // Reads the page anew on each call, so the second call can show the property made in between.
  // The entries are role records, each holding its property.
  const auto firstPage = [&] {
    const testsupport::ProbeReply reply = testsupport::httpProbe(
        "GET", url(QStringLiteral("/go-api/properties?first=21&offset=0")), {}, {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(reply.status, 200);
    return standin::Json::parse(reply.body.toStdString())["userRoles"];
  };
  const standin::Json before = firstPage();
  // At least three entries, so the loop below compares two or more neighbouring pairs.
  ASSERT_GT(before.size(), 2u);
  for (size_t i = 1; i < before.size(); ++i) {
    // Stamps are compared as text, which follows time while they share one fixed-width format.
    // Equal stamps pass, and a missing one counts as the oldest.
    EXPECT_GE(before[i - 1]["property"].value("createdAt", ""), before[i]["property"].value("createdAt", "")) << i;
  }
  const testsupport::ProbeReply made = testsupport::httpProbe(
      "POST", url(QStringLiteral("/go-api/properties")), R"({"name":"Tour Cottage","address":"7 Tour Lane"})",
      {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  // A failed creation stops the test here with the server's answer, before the order of the list
  // is judged.
  ASSERT_LT(made.status, 300) << made.body.toStdString();
  EXPECT_EQ(firstPage()[0]["property"]["name"], "Tour Cottage");
}
