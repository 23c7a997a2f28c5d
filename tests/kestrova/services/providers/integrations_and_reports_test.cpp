#include <gtest/gtest.h>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/xero.h"
#include "kestrova/services/integrations/integration_registry.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/services/providers/report_providers.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using namespace brenk;
using namespace kestrova;

namespace {

// The whole message has to match. A record without one counts as empty text.
bool logged(const testsupport::ScopedLogBuffer& logs, const std::string& message) {
  for (const Json& record : logs->bufferedRecords()) {
    if (record.value("message", std::string()) == message) return true;
  }
  return false;
}

class IntegrationsAndReportsTest : public testsupport::HolderTest {
 protected:
  // Signing in happens here, so the holders of each case start with a session.
  void SetUp() override {
    HolderTest::SetUp();
    addPoolUser(kAnn, Json::object());
    signIn(kAnn);
  }
  // Instances are enabled and configured throughout, and only the default flag varies. They are
  // stored under the instance id alone, so ids must differ between integrations too.
  void addInstance(const std::string& integrationId, const std::string& instanceId, bool isDefault) {
    standin().store().put("integration-instances", instanceId,
                          Json{{"integrationId", integrationId},
                               {"instanceId", instanceId},
                               {"displayName", integrationId + " " + instanceId},
                               {"isEnabled", true},
                               {"isConfigured", true},
                               {"isDefault", isDefault}});
  }
};

TEST_F(IntegrationsAndReportsTest, IntegrationsAreBuiltAsTheirProvidersKindWithTheListEntryAsFallback) {
  // The buffer has to exist before the load, or the warning checked further down would be missed.
  testsupport::ScopedLogBuffer logs;
  addInstance("fergus", "fa", false);
  addInstance("fergus", "fb", true);
  addInstance("myob", "m1", true);
  // Only the MYOB instance listing fails. The list of integrations itself still answers, and the
  // fallback is taken from there.
  standin().injectStatus("GET", "/go-api/integrations/myob/instances", 404, R"({"error":"gone"})");
  ProviderContainer& holders = container();
  auto hold = holders.subscribe(integrationsControllerProvider);
  IntegrationsController& controller = holders.notifier(integrationsControllerProvider);
  run(controller.loadIntegrations());
  const IntegrationsState state = holders.read(integrationsControllerProvider);

  EXPECT_FALSE(state.isLoading);
  // One integration whose instances cannot be listed is logged and does not become an error of the
  // whole state.
  EXPECT_FALSE(state.error) << state.error.value_or(QString()).toStdString();
  // Two instances are held and the default one speaks for the integration: fb is chosen although
  // fa was added first.
  EXPECT_EQ(state.getInstanceCount("fergus"), 2);
  EXPECT_EQ(state.getIntegration("fergus")->instanceId(), QStringLiteral("fb"));  // the default
  EXPECT_TRUE(std::dynamic_pointer_cast<const FergusIntegration>(state.getIntegration("fergus")));
  // The MYOB instances could not be listed: its entry of the integrations list stands in.
  ASSERT_EQ(state.getInstanceCount("myob"), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<const MyobIntegration>(state.getIntegration("myob")));
  EXPECT_EQ(state.getIntegration("myob")->instanceId(), QStringLiteral("m1"));
  EXPECT_TRUE(logged(logs, "Failed to list instances for myob, using default"));
  // Xero is not configured: no key, and the settings card shows the registry's Xero without settings.
  EXPECT_FALSE(state.getIntegration("xero"));
  EXPECT_EQ(holders.read(integrationProvider(QStringLiteral("fergus")))->instanceId(), QStringLiteral("fb"));
  // Null settings are accepted and give an integration that is not configured, while an unknown id
  // gives null.
  const auto bare = IntegrationRegistry::build("xero", nullptr);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->isConfigured());
  EXPECT_FALSE(IntegrationRegistry::build("sage", nullptr));
  EXPECT_EQ(IntegrationRegistry::availableIntegrations(), (QStringList{"fergus", "xero", "quickbooks", "myob"}));
  // The settings must be of the kind the registry builds. Fergus settings given to Xero raise an
  // error instead of producing a half-filled integration.
  const auto fergusSettings = IntegrationSettings::fromJsonFor("fergus", Json{{"integrationId", "fergus"}});
  EXPECT_ANY_THROW(IntegrationRegistry::build("xero", fergusSettings));
}

TEST_F(IntegrationsAndReportsTest, ExportsAreKeptByIntegrationOrInstanceAndFailuresAreRecorded) {
  addInstance("fergus", "abc", true);
  ProviderContainer& holders = container();
  auto hold = holders.subscribe(integrationsControllerProvider);
  IntegrationsController& controller = holders.notifier(integrationsControllerProvider);
  auto request = std::make_shared<XeroExportRequest>();
  request->assessmentId = QStringLiteral("a1");
  // No Xero instance was added, so this export goes by integration id alone and is kept under
  // "xero". The instance export below is kept under both ids joined by a colon, "fergus:abc".
  run(controller.exportViaIntegration("xero", request));
  auto fergusRequest = std::make_shared<FergusExportRequest>();
  fergusRequest->assessmentId = QStringLiteral("a1");
  const auto reply = run(controller.exportViaInstance("fergus", "abc", fergusRequest));
  EXPECT_TRUE(reply->success);
  IntegrationsState state = holders.read(integrationsControllerProvider);
  // The keys come out sorted, not in the order of the exports, since xero went first.
  EXPECT_EQ(state.lastExports.keys(), (QList<QString>{"fergus:abc", "xero"}));
  EXPECT_FALSE(state.isLoading);

  // A failed delete records its text, clears loading, raises, and nothing reloads.
  const size_t listings = sent("GET", "/go-api/integrations");
  // No instance has this id, so the delete fails at the service. The listing count was taken just
  // before, so that a reload started by the failure would show.
  EXPECT_FALSE(failure(controller.deleteInstance("missing")).isEmpty());
  state = holders.read(integrationsControllerProvider);
  EXPECT_TRUE(state.error.has_value());
  EXPECT_FALSE(state.isLoading);
  EXPECT_EQ(sent("GET", "/go-api/integrations"), listings);
  // The exports recorded earlier are untouched by the failed delete.
  EXPECT_EQ(state.lastExports.size(), 2);
  // A failed listing keeps what was loaded.
  run(controller.loadIntegrations());
  // A good load came first, so there is something to lose. Unlike deleteInstance, loadIntegrations
  // does not raise: run() returns normally and the error is found in the state.
  standin().injectStatus("GET", "/go-api/integrations", 403, "{}");
  run(controller.loadIntegrations());
  state = holders.read(integrationsControllerProvider);
  EXPECT_TRUE(state.error.has_value());
  EXPECT_EQ(state.getInstanceCount("fergus"), 1);
}

// A null `updatedAt` leaves the key out altogether, which gives the undated report for the
// ordering check.
Report reportOf(const std::string& id, const std::string& assessmentId, const char* updatedAt) {
  Json json{{"id", id}, {"assessment", {{"id", assessmentId}}}};
  if (updatedAt) json["updatedAt"] = updatedAt;
  return Report::fromJson(json);
}

QStringList idsOfIntegrationsAndReports(const QList<Report>& reports) {
  QStringList ids;
  for (const auto& r : reports) ids << r.id;
  return ids;
}

TEST_F(IntegrationsAndReportsTest, ReportsAreOrderedNewestFirstAndLoadsReplaceOneAssessmentsReports) {
  // The input is in neither order, so the result shows real sorting: newest first, and the undated
  // report after the dated ones.
  EXPECT_EQ(idsOfIntegrationsAndReports(
                orderReports({reportOf("may2", "a", "2024-05-02T00:00:00Z"), reportOf("none", "a", nullptr),
                              reportOf("may5", "a", "2024-05-05T00:00:00Z")})),
            (QStringList{"may5", "may2", "none"}));
  // The date of r3 lies between those of the two a1 reports. Sorted together they must read r2 (5
  // May), r3 (3 May), r1 (2 May), which appending one assessment's list to the other's would not
  // give.
  for (const auto& [id, assessment, updated] :
       std::vector<std::tuple<std::string, std::string, std::string>>{{"r1", "a1", "2024-05-02T00:00:00Z"},
                                                                      {"r2", "a1", "2024-05-05T00:00:00Z"},
                                                                      {"r3", "a2", "2024-05-03T00:00:00Z"}}) {
    standin().store().put("assessments", assessment, Json{{"id", assessment}});
    standin().store().put("reports", id, Json{{"id", id}, {"updatedAt", updated}, {"assessment", {{"id", assessment}}}});
  }
  ProviderContainer& holders = container();
  auto hold = holders.subscribe(reportControllerProvider);
  ReportController& controller = holders.notifier(reportControllerProvider);
  // The same assessment is loaded twice on purpose: its reports must be replaced, not added again.
  // The load of a2 must then leave those of a1 in place.
  run(controller.loadReportsForAssessment(Assessment(QStringLiteral("a1"))));
  run(controller.loadReportsForAssessment(Assessment(QStringLiteral("a1"))));
  run(controller.loadReportsForAssessment(Assessment(QStringLiteral("a2"))));
  ReportState state = holders.read(reportControllerProvider);
  EXPECT_EQ(idsOfIntegrationsAndReports(state.reports), (QStringList{"r2", "r3", "r1"}));
  EXPECT_EQ(idsOfIntegrationsAndReports(state.filteredReports), idsOfIntegrationsAndReports(state.reports));
  EXPECT_EQ(idsOfIntegrationsAndReports(holders.read(reportsByAssessmentProvider(QStringLiteral("a1")))),
            (QStringList{"r2", "r1"}));

  // A 404 counts as deleted; a 403 keeps the report.
  standin().injectStatus("DELETE", "/go-api/reports/r3", 403, R"({"error":"FORBIDDEN"})");
  // `state` is a copy taken before the deletes, so index 1 goes on meaning r3 whatever the
  // controller does. A refusal is reported as false, not raised.
  EXPECT_FALSE(run(controller.deleteReport(state.reports[1])));
  EXPECT_EQ(holders.read(reportControllerProvider).reports.size(), 3);
  // The report is removed behind the controller's back, so the next delete meets a 404. The
  // injected 403 was used up by the call above.
  standin().store().remove("reports", "r3");
  EXPECT_TRUE(run(controller.deleteReport(state.reports[1])));
  EXPECT_EQ(idsOfIntegrationsAndReports(holders.read(reportControllerProvider).reports), (QStringList{"r2", "r1"}));
}

TEST_F(IntegrationsAndReportsTest, ACreatedReportIsReturnedAndListedEvenWhenTheReloadFails) {
  standin().store().put("assessments", "a1", Json{{"id", "a1"}});
  ProviderContainer& holders = container();
  auto hold = holders.subscribe(reportControllerProvider);
  ReportController& controller = holders.notifier(reportControllerProvider);
  const auto created = run(controller.createReport(Assessment(QStringLiteral("a1"))));
  ASSERT_TRUE(created);
  const auto posted = requests("POST", "/go-api/assessments/a1/reports");
  ASSERT_EQ(posted.size(), 1u);
  // The body is compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(posted[0].body, R"({"contentFormat":"MARKDOWN","status":"NOT_STARTED"})");
  EXPECT_EQ(idsOfIntegrationsAndReports(holders.read(reportsByAssessmentProvider(QStringLiteral("a1")))),
            QStringList{created->id});

  standin().injectStatus("GET", "/go-api/assessments/a1/reports", 403, "{}");
  // The post succeeds and only the reload after it is refused, so the new report has to enter the
  // list from the reply to the post.
  const auto second = run(controller.createReport(Assessment(QStringLiteral("a1"))));
  ASSERT_TRUE(second);
  EXPECT_TRUE(idsOfIntegrationsAndReports(holders.read(reportsByAssessmentProvider(QStringLiteral("a1"))))
                  .contains(second->id));

  standin().injectStatus("POST", "/go-api/assessments/a1/reports", 403, "{}");
  // A refused creation gives an empty result instead of an exception.
  EXPECT_FALSE(run(controller.createReport(Assessment(QStringLiteral("a1")))));

  // The assistant's change: a failed reload is only logged; the counter is raised.
  testsupport::ScopedLogBuffer logs;
  const int before = holders.read(reportsVersionProvider);
  standin().injectStatus("GET", "/go-api/assessments/a1/reports", 403, "{}");
  notifyReportsChanged(holders, Assessment(QStringLiteral("a1")));
  // The counter is raised before the notify call returns, so it can be read straight away. The
  // reload is still under way, which is why its log message is waited for.
  EXPECT_EQ(holders.read(reportsVersionProvider), before + 1);
  EXPECT_TRUE(testsupport::waitUntil([&] {
    for (const Json& record : logs->bufferedRecords()) {
      // Only the start of the message is compared, because the text of the error follows it.
      if (record.value("message", std::string()).rfind("ReportProvider: Error refreshing reports after agent tool: ", 0) == 0) {
        return true;
      }
    }
    return false;
  }));
}

}  // namespace
