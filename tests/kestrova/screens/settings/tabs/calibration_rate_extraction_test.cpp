#include "kestrova/screens/settings/tabs/calibration_rate_extraction.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "kestrova/widgets/toast.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/providers/holder_test_support.h"
#include "tools/standin/agent_script.h"

namespace {

using brenk::Json;
using kestrova::CalibrationRateExtraction;

// The calibration tab's extract action against the stand-in's agent, as the signed-in account.
class CalibrationRateExtractionTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
    // The toast centre is one shared instance that outlives the fixture, and the lambda holds
    // `this`. The connection is therefore kept so that `TearDown` can cut it before the fixture
    // goes.
    toastWatch_ = QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown,
                                   [this](kestrova::ToastKind, const QString& text) { toasts_ << text; });
  }
  void TearDown() override {
    QObject::disconnect(toastWatch_);
    HolderTest::TearDown();
  }
  std::vector<Json> messagesSent() {
    std::vector<Json> bodies;
    for (const auto& r : standin().requests()) {
      // `rfind(prefix, 0) == 0` means "starts with". "/messages" has nine characters, and the size
      // check comes before `compare` so that `size() - 9` cannot wrap round. The POST that opens a
      // session has no slash after "sessions", so it is not counted.
      const bool message = r.method == "POST" && r.path.rfind("/go-api/agent/sessions/", 0) == 0 &&
                           r.path.size() > 9 && r.path.compare(r.path.size() - 9, 9, "/messages") == 0;
      if (message) bodies.push_back(r.jsonBody());
    }
    return bodies;
  }

  QStringList toasts_;
  QMetaObject::Connection toastWatch_;
};

TEST_F(CalibrationRateExtractionTest, SendsTheStagedFilesToTheScopesOwnSession) {
  QWidget tab;
  CalibrationRateExtraction extraction(container(), &tab);
  // The adapter is kept per scope: asking twice gives the same one, and another scope gets
  // another.
  EXPECT_EQ(extraction.adapterFor(QStringLiteral("company")), extraction.adapterFor(QStringLiteral("company")));
  EXPECT_NE(extraction.adapterFor(QStringLiteral("company")), extraction.adapterFor(QStringLiteral("user")));

  // The ids are passed out of sorted order, so the metadata check below also proves that the
  // caller's order is kept.
  EXPECT_TRUE(run(extraction.extractRates(QStringLiteral("company"), {QStringLiteral("f-2"), QStringLiteral("f-1")})));
  // Registered under the scope's key before the session was opened.
  EXPECT_EQ(container().read(brenk::chatAdapterRegistryProvider)->lookup(QStringLiteral("calibration:company")),
            extraction.adapterFor(QStringLiteral("company")));
  const auto created = standin().requests("POST", "/go-api/agent/sessions");
  ASSERT_EQ(created.size(), 1u);
  // A missing field reads as an empty string here, so it fails the comparison instead of throwing.
  EXPECT_EQ(created[0].jsonBody().value("assessment_category", std::string()), "rate-extraction");
  EXPECT_EQ(created[0].jsonBody().value("rate_scope", std::string()), "company");
  std::vector<Json> sent = messagesSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("content", std::string()), "Extract rates from the staged files.");
  EXPECT_EQ(sent[0].value("metadata", Json()),
            (Json{{"rate_extraction_file_uids", {"f-2", "f-1"}}, {"rate_extraction_path", "rate-book"}}));

  // The personal scope is a conversation of its own.
  EXPECT_TRUE(run(extraction.extractRates(QStringLiteral("user"), {QStringLiteral("f-3")})));
  // The request log keeps growing through the test, so the company session is still at index 0 and
  // the new one is at index 1.
  const auto again = standin().requests("POST", "/go-api/agent/sessions");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1].jsonBody().value("rate_scope", std::string()), "user");
  EXPECT_TRUE(toasts_.isEmpty()) << toasts_.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(CalibrationRateExtractionTest, AFailedRequestIsLoggedShownAndAnsweredWithFalse) {
  // The buffer has to exist before the request is made, or the failure record would not be caught.
  testsupport::ScopedLogBuffer logs;
  auto tab = std::make_unique<QWidget>();
  CalibrationRateExtraction* extraction = new CalibrationRateExtraction(container(), tab.get());
  // The pattern matches just the message path, so the session opens normally and the failure comes
  // from the second step.
  standin().injectStatus("POST", "/go-api/agent/sessions/.*/messages", 500, R"({"error":"no worker"})");
  EXPECT_FALSE(run(extraction->extractRates(QStringLiteral("user"), {QStringLiteral("f-1")})));
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_TRUE(toasts_[0].startsWith(QStringLiteral("Could not start extraction: "))) << toasts_[0].toStdString();
  EXPECT_GT(toasts_[0].size(), QStringLiteral("Could not start extraction: ").size()) << "the cause follows";
  const std::vector<Json> records = logs->bufferedRecords();
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const Json& r) {
    return r.value("message", std::string()).rfind("Extract rates send failed: ", 0) == 0;
  }));

  // A session the service refuses to open fails the same way.
  toasts_.clear();
  // The company scope has no session yet in this test, so this call must open one and meets the
  // 403. The toasts were cleared so that the count of one covers this failure alone.
  standin().injectStatus("POST", "/go-api/agent/sessions", 403, R"({"error":"not allowed"})");
  EXPECT_FALSE(run(extraction->extractRates(QStringLiteral("company"), {QStringLiteral("f-1")})));
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_TRUE(toasts_[0].startsWith(QStringLiteral("Could not start extraction: ")));
}

}  // namespace
