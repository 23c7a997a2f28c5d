#include <gtest/gtest.h>

#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/xero.h"
#include "kestrova/services/api/integrations_service.h"
#include "tests/kestrova/services/api/logged_api_test_fixture.h"

using namespace brenk;
using kestrova::IntegrationsService;
using testsupport::runSync;

namespace {

class IntegrationsServiceTest : public testsupport::LoggedApiClientTest {
 protected:
  // Returns a fresh service by value. In runSync(client().listIntegrations()) the temporary lives
  // to the end of the full expression and so outlasts the call. A task kept in a variable would
  // outlive its service.
  IntegrationsService client() { return api<IntegrationsService>(); }
  // The default token is a distinctive text, so the round-trip test can search the log for it.
  FergusAuth auth(const char* token = "fergus-secret-token") {
    FergusAuth a;
    a.apiToken = QString::fromLatin1(token);
    return a;
  }
  // Sets just the assessment id. The result is a Fergus request, yet the export tests also pass it
  // to other integrations.
  std::shared_ptr<FergusExportRequest> exportRequest(const char* assessment) {
    auto r = std::make_shared<FergusExportRequest>();
    r->assessmentId = QString::fromLatin1(assessment);
    return r;
  }
};

}  // namespace

TEST_F(IntegrationsServiceTest, ListsReadEachElementAsItsKind) {
  answer("GET", "/go-api/integrations", 200, "{}");
  EXPECT_TRUE(runSync(client().listIntegrations()).isEmpty());

  // In this list an element's own integrationId selects the class. The second element has none, so
  // it becomes Fergus settings with the id filled in.
  answer("GET", "/go-api/integrations", 200, R"({"integrations":[{"integrationId":"xero"},{"isEnabled":true}]})");
  const auto list = runSync(client().listIntegrations());
  ASSERT_EQ(list.size(), 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<const XeroSettings>(list[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<const FergusSettings>(list[1]));
  EXPECT_EQ(list[1]->integrationId, "fergus");

  // For instances the integration asked for decides: the first element calls itself xero, yet both
  // come back as MYOB settings because the call named myob.
  answer("GET", "/go-api/integrations/myob/instances", 200,
         R"({"instances":[{"integrationId":"xero","instanceId":"i1"},{"instanceId":"i2"}]})");
  const auto instances = runSync(client().listInstances(QStringLiteral("myob")));
  ASSERT_EQ(instances.size(), 2);
  EXPECT_TRUE(std::dynamic_pointer_cast<const MyobSettings>(instances[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<const MyobSettings>(instances[1]));

  // An element that is not an object fails the whole list instead of being skipped. An empty body
  // fails as well, although {} above gave an empty list.
  answer("GET", "/go-api/integrations", 200, R"({"integrations":[1]})");
  EXPECT_NE(failureText(client().listIntegrations()).find("TypeError"), std::string::npos);
  answer("GET", "/go-api/integrations", 200, "");
  EXPECT_NE(failureText(client().listIntegrations()).find("TypeError"), std::string::npos);
}

TEST_F(IntegrationsServiceTest, DeeplyNestedSettingsAreRefusedWithoutACrash) {
  // Each body wraps the value 1 in depth objects, beneath three more levels for the outer object,
  // the array and the element. The limit named in the error is 512, so 1000 already exceeds it,
  // and the larger depths would strain the stack of a reader that recursed without a limit.
  for (const size_t depth : {1000u, 20000u, 100000u}) {
    std::string settings;
    for (size_t i = 0; i < depth; ++i) settings += R"({"k":)";
    settings += "1" + std::string(depth, '}');
    answer("GET", "/go-api/integrations",
           200, R"({"integrations":[{"integrationId":"xero","customSettings":)" + settings + "}]}");
    EXPECT_NE(failureText(client().listIntegrations()).find("nested deeper than 512"), std::string::npos) << depth;
  }
  // The number is well-formed JSON but too large for a double, so this failure is about range, not
  // syntax.
  answer("GET", "/go-api/integrations", 200, R"({"integrations":[{"integrationId":"xero","rate":1e99999}]})");
  EXPECT_NE(failureText(client().listIntegrations()).find("FormatException"), std::string::npos);
  // An ordinary literal is needed here: a raw string would hold the characters of the escape
  // instead of the single byte 0xFF, which cannot occur in UTF-8.
  answer("GET", "/go-api/integrations", 200, "{\"integrations\":[{\"integrationId\":\"x\xFFro\"}]}");
  EXPECT_NE(failureText(client().listIntegrations()).find("FormatException"), std::string::npos);
}

TEST_F(IntegrationsServiceTest, FergusInstancesRoundTripThroughTheService) {
  const Json mappings = {{"lineItemTypeMappings", Json::array({{{"lineItemType", "LABOUR"}, {"targetCostCode", "810"}}})}};
  runSync(client().createInstance(QStringLiteral("Main account"), auth(), mappings));
  auto sent = standin().requests("POST", "/go-api/integrations/fergus/instances");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"displayName":"Main account","auth":{"integrationId":"fergus","apiToken":"fergus-secret-token"},)"
                          R"("customSettings":{"lineItemTypeMappings":[{"lineItemType":"LABOUR","targetCostCode":"810"}]}})");

  const auto instances = runSync(client().listInstances(QStringLiteral("fergus")));
  ASSERT_EQ(instances.size(), 1);
  const QString id = instances[0]->instanceId;
  // The create call did not ask for default status; the first instance gets it anyway.
  EXPECT_TRUE(instances[0]->isDefault);

  // The unset name is left out of the body instead of being sent as null, so the update mentions
  // nothing but the credential.
  runSync(client().updateInstance(id, std::nullopt, auth("new-token")));
  sent = standin().requests("PUT", "/go-api/integrations/fergus/instances/" + id.toStdString());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"auth":{"integrationId":"fergus","apiToken":"new-token"}})");

  // The path already carries the id, so the body is an empty object.
  runSync(client().setDefaultInstance(id));
  sent = standin().requests("POST", "/go-api/integrations/fergus/instances/" + id.toStdString() + "/default");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_TRUE(runSync(client().testConnection()));

  runSync(client().deleteInstance(id));
  EXPECT_TRUE(runSync(client().listInstances(QStringLiteral("fergus"))).isEmpty());
  // Comes after the last instance is gone and must still complete without an error.
  runSync(client().disable(QStringLiteral("fergus")));

  // The credential travels in its request only.
  EXPECT_EQ(logRecordsContaining("fergus-secret-token"), 0);
  EXPECT_EQ(logRecordsContaining("new-token"), 0);
  // Proves that the buffer captured records at all; an empty log would satisfy the two zero counts
  // above just as well.
  EXPECT_GE(logRecordsContaining("Integration instance created successfully"), 1);
}

TEST_F(IntegrationsServiceTest, EachCallAcceptsItsExpectedStatusAndCreationsAnySuccess) {
  // One call with its canned reply and expected outcome. The call takes the service by reference,
  // so each row can be run on a service made for it.
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    int status;  // 0: the stand-in's own answer
    std::string body;
    std::function<QCoro::Task<>(const IntegrationsService&)> call;
    std::string failure;  // a part of the failure text, or "no failure"
    int reports;          // times reported to the central error reporter
  };
  const std::string instances = "/go-api/integrations/fergus/instances";
  // Creations pass with 200 and 202, even when the body is empty. The other calls are strict: an
  // unexpected success status fails with a text that quotes the reply body, so the update ends in
  // "queued" and the 204 row ends after the colon. Those rows expect two reports, while the 404
  // and 500 replies expect one.
  const Case cases[] = {
      {"a creation answered 200 has acted", "POST", instances, 200, R"({"instance":{}})",
       [this](const IntegrationsService& c) { return c.createInstance(QStringLiteral("A"), auth()); }, "no failure", 0},
      {"a creation answered 202 has acted", "POST", instances, 202, "",
       [this](const IntegrationsService& c) { return c.createInstance(QStringLiteral("A"), auth()); }, "no failure", 0},
      {"an update answered 202", "PUT", instances + "/i1", 202, "queued",
       [this](const IntegrationsService& c) { return c.updateInstance(QStringLiteral("i1"), std::nullopt, auth()); },
       "Exception: Failed to update instance: queued", 2},
      {"a delete answered 204", "DELETE", instances + "/i1", 204, "",
       [](const IntegrationsService& c) { return c.deleteInstance(QStringLiteral("i1")); },
       "Exception: Failed to delete instance: ", 2},
      {"a delete of a missing instance", "DELETE", instances + "/missing", 0, "",
       [](const IntegrationsService& c) { return c.deleteInstance(QStringLiteral("missing")); }, "HTTP_404", 1},
      {"a default answered 201", "POST", instances + "/i1/default", 201, "{}",
       [](const IntegrationsService& c) { return c.setDefaultInstance(QStringLiteral("i1")); },
       "Exception: Failed to set default instance: {}", 2},
      {"a disable answered 500", "DELETE", "/go-api/integrations/xero", 500, "{}",
       [](const IntegrationsService& c) { return c.disable(QStringLiteral("xero")); }, "SERVER_ERROR", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin().clearOverrides();
    standin().clearRequests();
    // Releases the old buffer before the new one is built; the assignment alone would build the
    // new one first, so both would exist at once. A fresh buffer per row keeps earlier reports out
    // of the count below.
    logs_.reset();
    logs_ = std::make_unique<testsupport::ScopedLogBuffer>();
    if (c.status != 0) answer(c.method, c.path, c.status, c.body);
    const std::string text = failureText(c.call(client()));
    if (std::string(c.failure) == "no failure") {
      EXPECT_EQ(text, "no failure");
    } else {
      EXPECT_NE(text.find(c.failure), std::string::npos) << text;
    }
    // A 404 has to come through in its own form, not under the text used for an unexpected success
    // status.
    if (std::string(c.failure) == "HTTP_404") {
      EXPECT_EQ(text.find("Failed to delete instance"), std::string::npos);
    }
    // The search text holds the row's full URL, so errors logged for an unrelated address do not
    // count.
    EXPECT_EQ(logRecordsContaining("API Error: " + url(QString::fromStdString(c.path)).toStdString()), c.reports);
  }
}

TEST_F(IntegrationsServiceTest, FergusCreationsTakeAnySuccessStatus) {
  const IntegrationsService::NewFergusCustomer customer{QStringLiteral("Ann Lee")};
  // Customer and site are made first because the job request carries their ids.
  const FergusCustomer created = runSync(client().createFergusCustomer(customer));
  IntegrationsService::NewFergusSite site{QStringLiteral("Depot"), QStringLiteral("1 Main Rd")};
  const FergusSite madeSite = runSync(client().createFergusSite(site));
  // The service answers 200 where 201 was expected: the job was made all the same and is returned.
  standin().overrideRoute("POST", "/go-api/integrations/fergus/jobs",
                          [](const standin::Request& req, standin::Response& res, const standin::Params&) {
                            // Title and ids are echoed from the request, while 77 and J-77 are
                            // fixed here. Finding those two in the result shows that the job was
                            // read from this reply, with jobNo becoming jobNumber.
                            const Json in = Json::parse(req.body);
                            res.status = 200;
                            const Json job = {{"id", 77},
                                              {"jobNo", "J-77"},
                                              {"title", in["title"]},
                                              {"jobType", "Quote"},
                                              {"status", "Active"},
                                              {"customerId", in["customerId"]},
                                              {"siteId", in["siteId"]},
                                              {"createdAt", "2026-12-15T10:00:00Z"},
                                              {"updatedAt", "2026-12-15T10:00:00Z"}};
                            res.set_content(Json{{"job", job}}.dump(), "application/json");
                          });
  const FergusJob job = runSync(client().createFergusJob(QStringLiteral("Re-roof"), QStringLiteral("All"), created.id,
                                                         madeSite.id));
  EXPECT_EQ(job.id, 77);
  EXPECT_EQ(job.jobNumber, "J-77");
  EXPECT_EQ(logRecordsContaining("Fergus job created successfully"), 1);
}

// Of these replies, just the 200 that says success is true gives true. A missing flag, a server
// error and a 204 become false instead of an exception, so a caller gets a plain yes or no.
TEST_F(IntegrationsServiceTest, TestConnectionNeverFails) {
  answer("GET", "/go-api/integrations/fergus/test", 200, R"({"success":true})");
  EXPECT_TRUE(runSync(client().testConnection()));
  answer("GET", "/go-api/integrations/fergus/test", 200, "{}");
  EXPECT_FALSE(runSync(client().testConnection()));
  answer("GET", "/go-api/integrations/fergus/test", 500, "{}");
  EXPECT_FALSE(runSync(client().testConnection()));
  answer("GET", "/go-api/integrations/fergus/test", 204, "");
  EXPECT_FALSE(runSync(client().testConnection()));
}

TEST_F(IntegrationsServiceTest, ExportsReadTheReplyAsTheIntegrationsKind) {
  // A reported failure is a result, not an exception: the caller gets the typed response with its
  // message.
  answer("POST", "/go-api/integrations/xero/export/a1", 200, R"({"success":false,"message":"No contact"})");
  auto xero = runSync(client().exportAssessment(QStringLiteral("xero"), exportRequest("a1")));
  ASSERT_TRUE(std::dynamic_pointer_cast<const XeroExportResponse>(xero));
  EXPECT_FALSE(xero->success);
  EXPECT_EQ(xero->message, "No contact");

  // The name acme has no response class of its own here, and its reply is read as a Fergus one.
  // Request fields left unset are absent from the body.
  answer("POST", "/go-api/integrations/acme/instances/i9/export/a2", 200, R"({"success":true})");
  auto other = runSync(client().exportWithInstance(QStringLiteral("acme"), QStringLiteral("i9"), exportRequest("a2")));
  EXPECT_TRUE(std::dynamic_pointer_cast<const FergusExportResponse>(other));
  EXPECT_EQ(standin().requests("POST", "/go-api/integrations/acme/instances/i9/export/a2").at(0).body,
            R"({"assessmentId":"a2"})");

  standin().clearOverrides();
  auto fergus = runSync(client().exportAssessment(QStringLiteral("fergus"), exportRequest("a3")));
  EXPECT_TRUE(fergus->success);
  EXPECT_EQ(std::dynamic_pointer_cast<const FergusExportResponse>(fergus)->fergusJobId, "fj-a3");
}

TEST_F(IntegrationsServiceTest, FergusPickListsSendTheirQueryAndBodies) {
  // An empty search is left out of the query. The caller passes an offset but no limit, which is
  // 50 in both queries.
  runSync(client().getFergusCustomers(QString(), 0));
  EXPECT_EQ(standin().requests("GET", "/go-api/integrations/fergus/customers").at(0).query, "limit=50&offset=0");
  // The arguments after the search are the offset and the instance id, whose space has to be
  // encoded as %20.
  runSync(client().getFergusJobsByCustomer(57, QStringLiteral("roof"), 50, QStringLiteral("inst 1")));
  EXPECT_EQ(standin().requests("GET", "/go-api/integrations/fergus/customers/57/jobs").at(0).query,
            "search=roof&limit=50&offset=50&instanceId=inst%201");

  IntegrationsService::NewFergusCustomer alone{QStringLiteral("Ann Lee")};
  // A first name given as an empty string still counts as given, so mainContact appears with an
  // empty firstName. With no contact field set, as in the customer above, mainContact is left out.
  IntegrationsService::NewFergusCustomer emptyFirst{QStringLiteral("Ann Lee"), QString()};
  IntegrationsService::NewFergusCustomer contact{QStringLiteral("Ann Lee")};
  // Phone is set before email, yet email comes first in contactItems: the body builder fixes the
  // order, not the assignments.
  contact.phone = QStringLiteral("021 555");
  contact.email = QStringLiteral("ann@example.test");
  EXPECT_EQ(IntegrationsService::customerBody(alone).dump(), R"({"customerFullName":"Ann Lee"})");
  EXPECT_EQ(IntegrationsService::customerBody(emptyFirst).dump(),
            R"({"customerFullName":"Ann Lee","mainContact":{"firstName":""}})");
  EXPECT_EQ(IntegrationsService::customerBody(contact).dump(),
            R"({"customerFullName":"Ann Lee","mainContact":{"contactItems":[{"type":"email","value":"ann@example.test"},)"
            R"({"type":"phone","value":"021 555"}]}})");
  IntegrationsService::NewFergusSite site{QStringLiteral("Depot"), QStringLiteral("1 Main Rd")};
  EXPECT_EQ(IntegrationsService::siteBody(site).dump(), R"({"name":"Depot","siteAddress":{"address1":"1 Main Rd"}})");

  // The instance id travels in the query, not the body. The site call below gives none, and its
  // query is empty.
  const FergusCustomer customer = runSync(client().createFergusCustomer(contact, QStringLiteral("i1")));
  EXPECT_EQ(customer.email, "ann@example.test");
  EXPECT_EQ(standin().requests("POST", "/go-api/integrations/fergus/customers").at(0).query, "instanceId=i1");
  const FergusSite created = runSync(client().createFergusSite(site));
  EXPECT_EQ(standin().requests("POST", "/go-api/integrations/fergus/sites").at(0).query, "");
  const FergusJob job = runSync(client().createFergusJob(QStringLiteral("Re-roof"), QStringLiteral("All"), customer.id,
                                                         created.id));
  // The ids are appended without quotes because the body has to carry them as numbers.
  EXPECT_EQ(standin().requests("POST", "/go-api/integrations/fergus/jobs").at(0).body,
            R"({"title":"Re-roof","description":"All","customerId":)" + std::to_string(customer.id) +
                R"(,"siteId":)" + std::to_string(created.id) + "}");
  // The job is found under the customer it was created for. Here nullopt stands for no search.
  const auto jobs = runSync(client().getFergusJobsByCustomer(customer.id, std::nullopt, 0));
  ASSERT_EQ(jobs.items->size(), 1);
  EXPECT_EQ(jobs.items->at(0).id, job.id);

  // An empty 200 reply is a failure, not an empty pick list.
  answer("GET", "/go-api/integrations/fergus/sites", 200, "");
  EXPECT_NE(failureText(client().getFergusSites(std::nullopt, 0)).find("TypeError"), std::string::npos);
}
