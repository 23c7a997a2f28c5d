#include "kestrova/services/handlers/assessment_creation_handler.h"

#include <gtest/gtest.h>

#include "brenk_common/ai/prompt_config_service.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tools/standin/gateway_script.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The handlers get callbacks that write into this fixture and a pointer to its AI services, so a
// handler must not outlive the test that made it.
class CreationHandlerTest : public testsupport::CreationSessionTest {
 protected:
  // A handler whose dialog is scripted: it reports the creation (or not) and closes with `result`.
  std::unique_ptr<AssessmentCreationHandler> handler(std::shared_ptr<brenk::Assessment> result = nullptr,
                                                     bool reportsCreation = false) {
    AssessmentCreationHandler::Host host;
    host.navigation = recordingNavigation();
    host.showWarning = [this](const QString& text) { warnings_ << text; };
    // The captured values live in the closure that the host stores, not in the coroutine, so the
    // handler must stay alive until the dialog's task has finished.
    host.showDialog = [this, result, reportsCreation](AssessmentCreationContext context,
                                                      AssessmentCreationHandler::CreatedCallback onCreated)
        -> QCoro::Task<std::shared_ptr<brenk::Assessment>> {
      dialogContexts_.push_back(context);
      // Reporting comes before closing, so with reportsCreation the handler hears of the same
      // assessment twice: by callback and as the result. Without it, the result is the only sign
      // that something was created.
      if (reportsCreation && result) onCreated(result);
      co_return std::shared_ptr<brenk::Assessment>(result);
    };
    host.aiServices = &aiServices_;
    return std::make_unique<AssessmentCreationHandler>(container(), std::move(host));
  }

  // The fixed id "e-1" is what ties the event to the agent session that a test puts in the store.
  // The name "Storm" returns in the name of the created assessment.
  std::shared_ptr<brenk::Event> claim(std::shared_ptr<brenk::Property> on) {
    auto event = std::make_shared<brenk::Event>(QStringLiteral("e-1"));
    event->name = QStringLiteral("Storm");
    event->property = std::move(on);
    return event;
  }

  void runClaim(AssessmentCreationHandler& h, std::shared_ptr<brenk::Event> event) {
    runSync(h.handleDirectClaimAssessmentCreation(AssessmentCreationContext::forEvent(event, "DAMAGEASSESSMENT"),
                                                  [this](const QString& m) { errors_ << m; }, [this] { ++successes_; }));
    // Work left in lastFollowUps is separate from the task that has just ended. It is moved out
    // and run to its end here, because otherwise a test could count requests before they were
    // sent. It gets its own limit of 20 seconds.
    if (h.lastFollowUps()) runSync(std::move(*h.lastFollowUps()), std::chrono::seconds(20));
  }

  // This test's own prompt and chat-service caches.
  brenk::PromptConfigService prompts_;
  // Takes prompts_ in its initialiser, so prompts_ must stay declared above it.
  brenk::AIServiceFactory aiServices_{prompts_};
  QStringList errors_;
  QStringList warnings_;
  int successes_ = 0;
  std::vector<AssessmentCreationContext> dialogContexts_;
};

// The category matters because it decides the route: a tender opens under a path of its own.
std::shared_ptr<brenk::Assessment> assessment(const char* id, const char* category) {
  auto a = std::make_shared<brenk::Assessment>(QString::fromLatin1(id));
  a->category = QString::fromLatin1(category);
  return a;
}

}  // namespace

TEST_F(CreationHandlerTest, ClaimPathCopiesThePhotosTheServiceAcceptsAndWritesTheGatewaysSummary) {
  signInAnn({{"country", "AU"}});
  // The stand-in refuses the second photo's stored object; the others are filed as usual.
  standin().overrideRoute("POST", "/go-api/assessment-images", [this](const standin::Request& req,
                                                                       standin::Response& res, const standin::Params&) {
    const Json body = Json::parse(req.body);
    if (body["image"]["id"] == "obj-2") {
      return standin::StandinServer::sendError(res, 422, "UNKNOWN_OBJECT", "stored object obj-2 is not readable");
    }
    Json doc = body;
    doc["id"] = "img-" + body["image"]["id"].get<std::string>();
    // The override replaces the normal route, so it has to store the document itself. The count of
    // filed images further down reads this collection.
    standin().store().put("assessment-images", doc["id"].get<std::string>(), doc);
    standin::StandinServer::sendJson(res, 201, doc);
  });
  // The event's agent session already holds a conversation.
  standin().store().put("agent-sessions", "s-1", {{"session_id", "s-1"}, {"agent_type", "build"}, {"event_uid", "e-1"}});
  standin().store().put("agent-messages", "m-1", {{"session_id", "s-1"}, {"role", "user"}, {"content", "Roof leaks"}});
  // A message with empty content must not show up in the prompt, so the expected history has the
  // user's line only.
  standin().store().put("agent-messages", "m-2", {{"session_id", "s-1"}, {"role", "assistant"}, {"content", ""}});
  standin().gateway().enqueue(standin::GatewayReply::withContent("Storm lifted roof tiles; ceiling water damage."));

  auto event = claim(property(std::nullopt));  // no country: the user's "AU"
  event->description = QStringLiteral("Hail and wind overnight");
  // One value of each kind: the text and the number reach the prompt, while the empty string and
  // the null are left out.
  event->extractedDetails = QStringLiteral(R"({"cause":"storm","notes":"","rooms":2,"insurer":null})");
  // The photos differ in what they have: ph-2 will be refused, ph-3 has no name but a key ending
  // in "garage.jpg", and ph-4 has no stored object to refer to.
  event->images = {photo("ph-1", "obj-1", QStringLiteral("Front roof")),
                   photo("ph-2", "obj-2", QStringLiteral("Ceiling")),
                   photo("ph-3", "obj-3", std::nullopt, QStringLiteral("claims/e-1/garage.jpg")),
                   photo("ph-4", std::nullopt, QStringLiteral("No file"))};
  auto h = handler();
  runClaim(*h, event);

  // The refused photo must not surface as an error or undo the success: the assessment itself was
  // created.
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
  EXPECT_EQ(successes_, 1);
  const auto creates = sent("POST", "/go-api/assessments/create");
  ASSERT_EQ(creates.size(), 1u);
  const Json created = creates[0].jsonBody();
  EXPECT_EQ(created["country"], "AU");
  // The currency follows from the country, which came from the user, as the property has none.
  EXPECT_EQ(created["currency"], "AUD");
  // Comparing the dumped text proves that the event is sent as its id alone, without the
  // description or the photos.
  EXPECT_EQ(created["event"].dump(), R"({"id":"e-1"})");
  EXPECT_EQ(created["name"], "12 Harbour Rd Assessment - Storm");

  ASSERT_EQ(pushes_.size(), 1u);
  // The opened assessment travels along with the path. The service chose its id, so the checks
  // below take the id from here.
  const auto opened = pushes_[0].extra.value<std::shared_ptr<brenk::Assessment>>();
  ASSERT_TRUE(opened);
  EXPECT_EQ(pushes_[0].path, QStringLiteral("/assessments/") + opened->id);

  // Three photos with stored objects were sent, the one without none; two were copied.
  const auto copies = sent("POST", "/go-api/assessment-images");
  ASSERT_EQ(copies.size(), 3u);
  // Indexed by stored object, so that the check does not depend on the order in which the copies
  // were sent.
  std::map<std::string, Json> byObject;
  for (const auto& r : copies) byObject[r.jsonBody()["image"]["id"]] = r.jsonBody();
  // The name is the last part of the key, since this photo has none. The whole body is compared,
  // so an additional field would fail too.
  EXPECT_EQ(byObject["obj-3"].dump(),
            (Json{{"assessment", {{"id", opened->id.toStdString()}}},
                  {"image", {{"id", "obj-3"}}},
                  {"name", "garage.jpg"},
                  {"status", "SUCCEEDED"},
                  {"isChecked", true}})
                .dump());
  int filed = 0;
  for (const auto& doc : standin().store().list("assessment-images")) {
    if (doc["assessment"]["id"] == opened->id.toStdString()) ++filed;
  }
  // Three copies were sent and obj-2 was refused, which leaves obj-1 and obj-3. One refusal must
  // not stop the photo after it.
  EXPECT_EQ(filed, 2);

  // The model was asked with the claim's sections; its answer is the assessment's summary.
  const auto asks = sent("POST", "/v1/chat/completions");
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].header("X-Kestrova-Task-Type"), "AGENT_CHAT");
  EXPECT_EQ(asks[0].header("X-Kestrova-User-UID"), "u-ann");
  const Json chat = asks[0].jsonBody();
  EXPECT_EQ(chat["model"], "standin-fast");
  ASSERT_EQ(chat["messages"].size(), 1u);
  // The whole claim goes out as a single message. A blank line separates the sections, and their
  // order is description, details, conversation.
  EXPECT_EQ(chat["messages"][0]["content"],
            "## Incident Description\nHail and wind overnight\n\n"
            "## Extracted Details\n- **cause**: storm\n- **rooms**: 2\n\n"
            "## Conversation History\nuser: Roof leaks");
  const auto patches = sent("PATCH", "/go-api/assessments/" + opened->id.toStdString());
  ASSERT_EQ(patches.size(), 1u);
  // The update must carry the summary alone, so that it cannot overwrite other fields of the new
  // assessment.
  EXPECT_EQ(patches[0].jsonBody().dump(), R"({"summary":"Storm lifted roof tiles; ceiling water damage."})");
  EXPECT_EQ(standin().store().get("assessments", opened->id.toStdString())->value("summary", ""),
            "Storm lifted roof tiles; ceiling water damage.");
}

TEST_F(CreationHandlerTest, LaterClaimSummariesReuseTheChatServiceOfTheFirst) {
  signInAnn();
  // The replies are queued in the order of the two claims, so the final comparison also shows that
  // each answer was written for its own claim.
  standin().gateway().enqueue(standin::GatewayReply::withContent("First summary."));
  standin().gateway().enqueue(standin::GatewayReply::withContent("Second summary."));
  // Both claims go through one handler and the fixture's one AI service factory, which is what
  // makes reuse possible.
  auto h = handler();
  for (const char* description : {"Hail overnight", "Burst pipe"}) {
    auto event = claim(property("UK"));
    event->description = QString::fromLatin1(description);
    runClaim(*h, event);
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
  // The prompt was fetched for the first summary only; both summaries were asked and written.
  EXPECT_EQ(sent("GET", "/go-api/prompts/claim_summary").size(), 1u);
  const auto asks = sent("POST", "/v1/chat/completions");
  ASSERT_EQ(asks.size(), 2u);
  // With no details and no conversation, only the description section is left, and nothing from
  // the first claim has leaked into the second.
  EXPECT_EQ(asks[1].jsonBody()["messages"][0]["content"], "## Incident Description\nBurst pipe");
  EXPECT_EQ(asks[1].header("X-Kestrova-User-UID"), "u-ann");
  std::vector<std::string> summaries;
  const auto all = standin().requests();
  for (const auto& r : all) {
    // The updates are found by method because the ids of the two assessments are not known here.
    // One without a summary would add an empty string and fail the comparison.
    if (r.method == "PATCH") summaries.push_back(r.jsonBody().value("summary", ""));
  }
  EXPECT_EQ(summaries, (std::vector<std::string>{"First summary.", "Second summary."}));
}

TEST_F(CreationHandlerTest, ClaimWithoutAnythingToSummariseAsksNoModelAndANewSessionFetchesNoMessages) {
  signInAnn();
  auto h = handler();
  // The event has no description, details or photos, and no session is in the store, so there is
  // nothing to build a prompt from.
  runClaim(*h, claim(property("UK")));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("; ").toStdString();
  ASSERT_EQ(sent("POST", "/go-api/assessments/create").size(), 1u);
  EXPECT_EQ(sent("POST", "/go-api/assessments/create")[0].jsonBody()["country"], "UK");
  EXPECT_EQ(sent("POST", "/go-api/agent/sessions").size(), 1u);
  EXPECT_EQ(sent("POST", "/go-api/agent/sessions")[0].jsonBody().dump(), R"({"agent_type":"build","event_uid":"e-1"})");
  // The id is read from the store because the service assigned it. A session created a moment ago
  // cannot hold messages, so asking for them would be a wasted request.
  EXPECT_TRUE(sent("GET", "/go-api/agent/sessions/" + standin().store().list("agent-sessions")[0]["session_id"]
                              .get<std::string>() + "/messages").empty());
  EXPECT_TRUE(sent("POST", "/v1/chat/completions").empty());
  EXPECT_TRUE(sent("POST", "/go-api/assessment-images").empty());
  // Without a summary there is nothing to update, whatever the path, so a single PATCH is already
  // wrong.
  for (const auto& r : standin().requests()) EXPECT_NE(r.method, "PATCH") << r.path;
}

TEST_F(CreationHandlerTest, ClaimFailuresReachTheCallerAsText) {
  // A createStatus of 0 leaves the create route as it is, 400 makes the service refuse, and 201
  // makes it succeed with an answer that lacks the assessment.
  struct Case {
    const char* what;
    bool signedIn;
    bool withProperty;
    int createStatus;
    const char* expected;
  };
  const Case cases[] = {
      {"event without property", true, false, 0, "Event must have an associated property"},
      {"nobody signed in", false, true, 0, "User not authenticated"},
      {"service refuses", true, true, 400, "Failed to create claim assessment: "},
      {"answer without assessment", true, true, 201, "Assessment was not returned from API"},
  };
  signInAnn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    successes_ = 0;
    pushes_.clear();
    standin().clearRequests();
    standin().clearOverrides();
    if (!c.signedIn) signOut();
    if (c.createStatus == 400) standin().injectStatus("POST", "/go-api/assessments/create", 400, R"({"error":"no"})");
    if (c.createStatus == 201) {
      standin().overrideRoute("POST", "/go-api/assessments/create",
                              [](const standin::Request&, standin::Response& res, const standin::Params&) {
                                // A role without an assessment inside: the status says success, so
                                // the handler has to notice the gap from the body.
                                standin::StandinServer::sendJson(res, 201, Json{{"id", "r-1"}, {"role", "OWNER"}});
                              });
    }
    auto h = handler();
    runClaim(*h, claim(c.withProperty ? property("NZ") : nullptr));
    ASSERT_EQ(errors_.size(), 1);
    // Only the start is compared, because the text for a refused request goes on with details
    // after the colon.
    EXPECT_TRUE(errors_[0].startsWith(QString::fromLatin1(c.expected))) << errors_[0].toStdString();
    EXPECT_EQ(successes_, 0);
    EXPECT_TRUE(pushes_.empty());
    // In these two rows the precondition fails before anything is sent, so no assessment may be
    // left on the service.
    if (!c.withProperty || !c.signedIn) {
      EXPECT_TRUE(sent("POST", "/go-api/assessments/create").empty());
    }
    // The rows after this one need a signed-in user again.
    if (!c.signedIn) signIn(kAnn);
  }
}

TEST_F(CreationHandlerTest, DialogOutcomesCallSuccessOnceAndOpenTheAssessmentOnce) {
  signInAnn({{"country", "AU"}});
  struct Case {
    const char* what;
    std::shared_ptr<brenk::Assessment> result;
    bool reportsCreation;
    int successes;
    QStringList errors;
    QString opened;
  };
  // The second and fourth rows report the creation and also return it, yet expect one success and
  // one opening. The third only returns it and must still count as a success, since the assessment
  // exists even though sharing failed.
  const Case cases[] = {
      {"closed without creating", nullptr, false, 0, {"Assessment creation cancelled"}, {}},
      {"created and shared", assessment("a-1", "DAMAGEASSESSMENT"), true, 1, {}, "/assessments/a-1"},
      {"left after a creation whose sharing failed", assessment("a-2", "GENERALWORKASSESSMENT"), false, 1, {},
       "/assessments/a-2"},
      {"tender", assessment("a-3", "TENDERASSESSMENT"), true, 1, {}, "/assessments/tender/a-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    successes_ = 0;
    pushes_.clear();
    auto h = handler(c.result, c.reportsCreation);
    runSync(h->handleAssessmentCreation(AssessmentCreationContext::standalone(),
                                        [this](const QString& m) { errors_ << m; }, [this] { ++successes_; }));
    EXPECT_EQ(successes_, c.successes);
    EXPECT_EQ(errors_, c.errors);
    if (c.opened.isEmpty()) {
      EXPECT_TRUE(pushes_.empty());
    } else {
      ASSERT_EQ(pushes_.size(), 1u);
      EXPECT_EQ(pushes_[0].path, c.opened);
      // Compares pointers: the page must receive the very object the dialog returned, not a copy
      // or a reloaded one.
      EXPECT_EQ(pushes_[0].extra.value<std::shared_ptr<brenk::Assessment>>(), c.result);
    }
  }
  // The dialog saw the context with the user's country added.
  ASSERT_FALSE(dialogContexts_.empty());
  EXPECT_EQ(dialogContexts_.back().userCountry(), std::optional<QString>("AU"));

  // A property context without a property shows no dialog.
  dialogContexts_.clear();
  errors_.clear();
  auto h = handler();
  // The missing property is caught before the dialog is shown, and the caller gets a text instead.
  runSync(h->handleAssessmentCreation(AssessmentCreationContext::forProperty(nullptr),
                                      [this](const QString& m) { errors_ << m; }, [this] { ++successes_; }));
  EXPECT_EQ(errors_, QStringList{"Property is required for property-based assessment"});
  EXPECT_TRUE(dialogContexts_.empty());
}

TEST_F(CreationHandlerTest, AFailingPushFallsBackToThePlainLocation) {
  signInAnn();
  // Only navigation is filled in, as the test calls navigateToAssessment directly and needs
  // neither a dialog nor the AI services.
  AssessmentCreationHandler::Host host;
  host.navigation.push = [](const QString&, const QVariant&) { throw brenk::StateError("no route"); };
  host.navigation.go = [this](const QString& path) { gone_.push_back(path); };
  AssessmentCreationHandler h(container(), std::move(host));
  h.navigateToAssessment(assessment("a-9", "TENDERASSESSMENT"));
  // The category is a tender, but the fallback is the plain path without the "tender" part. The
  // exception from push must not reach the caller.
  EXPECT_EQ(gone_, std::vector<QString>{"/assessments/a-9"});
}
