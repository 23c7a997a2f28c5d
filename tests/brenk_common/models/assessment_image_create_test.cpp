#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/s3_object.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace brenk;

namespace {

class AssessmentImageCreateTest : public testsupport::SessionTest {
 protected:
  // Reduces whatever run throws to its errorText string, so a message can be matched whole or by
  // prefix. A call that succeeds gives "no failure", which matches no expected text.
  static std::string failureOf(const std::function<void()>& run) {
    try {
      run();
    } catch (...) {
      return errorText(std::current_exception()).toStdString();
    }
    return "no failure";
  }
};

TEST_F(AssessmentImageCreateTest, CreatesThePhotoThroughTheSignedInClient) {
  EXPECT_EQ(failureOf([] { testsupport::runSync(AssessmentImage::create(Json::object())); }),
            "Bad state: Global provider container not initialized. Call initializeGlobalProviderContainer() first.");
  EXPECT_TRUE(standin().requests().empty());

  addPoolUser(kAnn, {{"given_name", "Ann"}});
  signIn(kAnn);
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Hail"}});
  standin().store().put("s3-objects", "o1", Json{{"id", "o1"}, {"bucket", "kestrova"}, {"key", "content/sha256/ab"}});
  standin().clearRequests();
  const Json body = {{"name", "roof.jpg"},    {"isChecked", false},           {"status", "NOT_STARTED"},
                     {"image", {{"id", "o1"}}}, {"assessment", {{"id", "a1"}}}, {"location", "Roof"}};
  const AssessmentImage created = testsupport::runSync(AssessmentImage::create(body));
  EXPECT_FALSE(created.id.isEmpty());
  EXPECT_EQ(created.name, QString("roof.jpg"));
  EXPECT_EQ(created.location, QString("Roof"));
  ASSERT_TRUE(created.assessment);
  EXPECT_EQ(created.assessment->id, "a1");
  const auto sent = requests("POST", "/go-api/assessment-images");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, json::dump(body).toStdString());
  // rfind with start 0 can match at the beginning alone, so this asks for a prefix and leaves the
  // token itself open.
  EXPECT_EQ(sent[0].header("Authorization").rfind("Bearer ", 0), 0u);
  EXPECT_TRUE(standin().store().get("assessment-images", created.id.toStdString()).has_value());

  // The status is 201 each time, so it is the body that causes the TypeError.
  for (const std::string reply : {"", "[]", "\"x\""}) {
    standin().overrideRoute("POST", "/go-api/assessment-images",
                            [reply](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = 201;
                              if (!reply.empty()) res.set_content(reply, "application/json");
                            });
    EXPECT_EQ(failureOf([&] { testsupport::runSync(AssessmentImage::create(body)); }).rfind("TypeError: ", 0), 0u)
        << reply;
  }
}

}  // namespace
