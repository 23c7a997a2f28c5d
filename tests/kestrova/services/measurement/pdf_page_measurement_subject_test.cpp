#include "kestrova/services/measurement/pdf_page_measurement_subject.h"

#include <gtest/gtest.h>

#include "brenk_common/config.h"
#include "brenk_common/models/annotation.h"
#include "kestrova/services/measurement/measurement_saver.h"
#include "tests/kestrova/services/api/api_test_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

class PdfPageMeasurementSubjectTest : public testsupport::ApiClientTest {
 protected:
  // The base class comes first, because its address and store are used right after. The results
  // cache is one instance for the process, so it is emptied both here and in TearDown to keep one
  // test's results from the next.
  void SetUp() override {
    ApiClientTest::SetUp();
    // The clients made inside the subject and the saver reach the service at the configured address.
    Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
    MeasurementResultsCache::instance().clear();
    standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Plans"}});
    standin().store().put("assessment-files", "f1", Json{{"id", "f1"}, {"assessment", {{"id", "a1"}}}});
  }
  // Config is put back before the base class ends, so the address of this test's service doesn't
  // stay configured.
  void TearDown() override {
    MeasurementResultsCache::instance().clear();
    Config::resetToBuildSettings();
    ApiClientTest::TearDown();
  }

  MeasurementClientSource client() {
    // The pointer is copied so that the returned function holds the client itself and doesn't
    // reach back into the fixture.
    std::shared_ptr<HttpClientWrapper> http = http_;
    return [http]() -> QCoro::Task<std::shared_ptr<HttpClientWrapper>> { co_return http; };
  }

  // The requests on page records and results, in the order they came.
  std::vector<standin::RecordedRequest> pageTraffic() {
    std::vector<standin::RecordedRequest> out;
    for (const auto& r : standin().requests())
      if (r.path.rfind("/go-api/pdf-pages", 0) == 0 || r.path.rfind("/go-api/image-measurement-results", 0) == 0)
        out.push_back(r);
    return out;
  }

  // Saves one line as the page's own result.
  void saveOneLine(const std::shared_ptr<PdfPageMeasurementSubject>& subject) {
    const Json line{{"id", "ann-1"},
                    {"type", "AnnotationType.line"},
                    {"paint", {{"color", 4294901760u}, {"strokeWidth", 2.0}, {"style", "stroke"}}},
                    {"startPoint", {{"x", 0.1}, {"y", 0.1}}},
                    {"endPoint", {{"x", 0.5}, {"y", 0.1}}},
                    {"unit", "m"}};
    // The batch is the same whatever set of ids the saver passes in.
    MeasurementSaver saver(subject, client(),
                           [line](const std::set<QString>&) {
                             return MeasurementSaver::Batch{
                                 Json{{"annotations", Json::array({line})},
                                      {"measurements", Json::array({Json{{"type", "linear"}, {"value", 16.93}}})}},
                                 {}};
                           },
                           Debouncer::Options{std::chrono::milliseconds(1000)});
    bool failed = false;
    QObject::connect(&saver, &MeasurementSaver::saveFailed, [&failed] { failed = true; });
    // flush saves only what is marked as changed, and it does so at once without waiting for the
    // debouncer's 1000 ms.
    saver.markChanged();
    run(saver.flush());
    EXPECT_FALSE(failed);
  }
};

TEST_F(PdfPageMeasurementSubjectTest, TheFirstSaveMakesTheRecordThenWritesTheScaleThenTheResult) {
  auto subject = std::make_shared<PdfPageMeasurementSubject>("a1", "f1", 2, 150);
  // The look-up finds no record and must not make one.
  EXPECT_FALSE(run(subject->lookUp(http_)));
  standin().clearRequests();

  // Without a record the scale waits for the first save.
  run(subject->saveScale(http_, DrawingScale{100, QStringLiteral("A3")}, std::nullopt));
  EXPECT_TRUE(pageTraffic().empty());
  EXPECT_TRUE(subject->hasUnsavedScale());

  saveOneLine(subject);
  const auto sent = pageTraffic();
  // The indexes below need exactly three requests.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].path, "/go-api/pdf-pages");
  // Bodies are compared as text, so the order of the keys and the form of the numbers count too.
  EXPECT_EQ(sent[0].body,
            R"({"pageNumber":2,"assessmentFile":{"id":"f1"},"pageWidth":0,"pageHeight":0,"dpi":150,"status":"NOT_STARTED"})");
  ASSERT_TRUE(subject->pageId());
  // The id is given by the service in answer to the first request, and the next two carry it: one
  // in its path, the other in its body.
  const std::string pageId = subject->pageId()->toStdString();
  EXPECT_EQ(sent[1].method, "PATCH");
  EXPECT_EQ(sent[1].path, "/go-api/pdf-pages/" + pageId);
  // The scale held back earlier is sent now. A confidence that was not given is written as null
  // and not left out.
  EXPECT_EQ(sent[1].body, R"({"scaleDenominator":100.0,"paperFormat":"A3","scaleConfidence":null})");
  EXPECT_EQ(sent[2].method, "POST");
  EXPECT_EQ(sent[2].path, "/go-api/image-measurement-results");
  const Json result = Json::parse(sent[2].body);
  EXPECT_EQ(result["pdfPageId"], pageId);
  EXPECT_EQ(result["method"], "Manual measurement");
  EXPECT_FALSE(result.contains("assessmentImage"));
  EXPECT_FALSE(subject->hasUnsavedScale());

  // Opened again: the look-up tells the scale, the page read by id carries the saved line.
  auto reopened = std::make_shared<PdfPageMeasurementSubject>("a1", "f1", 2, 150);
  const auto summary = run(reopened->lookUp(http_));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->uid.toStdString(), pageId);
  EXPECT_EQ(summary->scaleDenominator, 100.0);
  EXPECT_EQ(summary->paperFormat, QStringLiteral("A3"));
  EXPECT_TRUE(summary->hasMeasurements);
  const auto results = run(reopened->fetchResults(http_));
  ASSERT_EQ(results.size(), 1);
  ASSERT_EQ(results.first().annotations.size(), 1);
  EXPECT_EQ(results.first().annotations.first()->id, QStringLiteral("ann-1"));
}

TEST_F(PdfPageMeasurementSubjectTest, AScaleOnAPageWithRecordIsWrittenAtOnce) {
  // The record is put straight into the store, so the look-up finds it and no save has to create
  // it.
  standin().store().put("pdf-pages", "p1", Json{{"id", "p1"}, {"pageNumber", 0}, {"assessmentFile", {{"id", "f1"}}}});
  auto subject = std::make_shared<PdfPageMeasurementSubject>("a1", "f1", 0, 0);
  ASSERT_TRUE(run(subject->lookUp(http_)));
  standin().clearRequests();
  // With the page id known, the scale goes out in a single request and nothing is left waiting.
  run(subject->saveScale(http_, DrawingScale{50, QStringLiteral("Unknown")}, 100));
  const auto sent = pageTraffic();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "PATCH");
  EXPECT_EQ(sent[0].path, "/go-api/pdf-pages/p1");
  EXPECT_EQ(sent[0].body, R"({"scaleDenominator":50.0,"paperFormat":"Unknown","scaleConfidence":100})");
  EXPECT_FALSE(subject->hasUnsavedScale());
  // No record is made again for a page that has one; an image file is its page 0 at no DPI.
  standin().clearRequests();
  saveOneLine(subject);
  const auto saved = pageTraffic();
  // Only the result is sent: the record exists and the scale has already been written.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(Json::parse(saved[0].body)["pdfPageId"], "p1");
  EXPECT_EQ(subject->recordCreateBody()["dpi"], 0);
  EXPECT_EQ(subject->recordCreateBody()["pageNumber"], 0);
}

TEST_F(PdfPageMeasurementSubjectTest, AFailedRecordKeepsTheChangesForTheNextSave) {
  auto subject = std::make_shared<PdfPageMeasurementSubject>("a1", "f1", 1, 150);
  // The very first request of the save fails, before there is a page id.
  answer("POST", "/go-api/pdf-pages", 500, R"({"message":"down"})");
  MeasurementSaver saver(subject, client(),
                         [](const std::set<QString>&) {
                           return MeasurementSaver::Batch{Json{{"measurements", Json::array()}}, {}};
                         },
                         Debouncer::Options{std::chrono::milliseconds(1000)});
  saver.markChanged();
  run(saver.flush());
  // The changes stay pending, so a later flush can try again with the same batch source.
  EXPECT_TRUE(saver.hasPendingChanges());
  EXPECT_FALSE(subject->pageId());
  // A result has to name its page, so none may be sent when the record could not be made.
  EXPECT_TRUE(standin().requests("POST", "/go-api/image-measurement-results").empty());
}

}  // namespace
