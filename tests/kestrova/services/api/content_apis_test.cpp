#include "brenk_common/models/annotation.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/api/damage_items_api.h"
#include "kestrova/services/api/image_measurement_results_api.h"
#include "kestrova/services/api/line_items_api.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/api/api_test_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

class ContentApisTest : public testsupport::ApiClientTest {};

using testsupport::ignoringResult;

TEST_F(ContentApisTest, SendsEachCallAsTheServiceExpects) {
  // Captured by reference in the table below, so these clients must outlive the call to
  // expectSent().
  const auto images = api<AssessmentImagesApi>();
  const auto damage = api<DamageItemsApi>();
  const auto results = api<ImageMeasurementResultsApi>();
  const auto lines = api<LineItemsApi>();
  const auto edits = api<LineItemEditService>();
  // The bodies must match as text, with keys in the order they were given: name goes before
  // isChecked. The image id "i 1+2" is encoded to i%201%2B2 in the query. Linking an annotation
  // puts both ids in the path and sends no body. A batch edit wraps its changes in an items list
  // and must keep an explicit null, as for parentLineItem.
  const std::vector<testsupport::SentCase> cases = {
      {[&] { return ignoringResult(images.getById("i1")); }, {"GET", "/go-api/assessment-images/i1", ""}},
      {[&] { return ignoringResult(images.create(Json{{"name", "a.jpg"}, {"isChecked", false}})); },
       {"POST", "/go-api/assessment-images", R"({"name":"a.jpg","isChecked":false})"}},
      {[&] { return ignoringResult(images.update("i1", Json{{"location", "Kitchen"}})); },
       {"PATCH", "/go-api/assessment-images/i1", R"({"location":"Kitchen"})"}},
      {[&] { return ignoringResult(images.remove("i1")); }, {"DELETE", "/go-api/assessment-images/i1", ""}},
      {[&] { return ignoringResult(damage.listAssessmentDamageItems("a1", "i 1+2")); },
       {"GET", "/go-api/assessments/a1/damage-items?imageId=i%201%2B2", ""}},
      {[&] { return ignoringResult(damage.create(Json{{"name", "Crack"}})); },
       {"POST", "/go-api/damage-items", R"({"name":"Crack"})"}},
      {[&] { return ignoringResult(damage.update("d1", Json{{"severity", "HIGH"}})); },
       {"PATCH", "/go-api/damage-items/d1", R"({"severity":"HIGH"})"}},
      {[&] { return ignoringResult(damage.remove("d1")); }, {"DELETE", "/go-api/damage-items/d1", ""}},
      {[&] { return ignoringResult(results.listForAssessmentImage("i1")); },
       {"GET", "/go-api/assessment-images/i1/image-measurement-results", ""}},
      {[&] { return ignoringResult(results.getById("m1")); }, {"GET", "/go-api/image-measurement-results/m1", ""}},
      {[&] { return ignoringResult(results.create(Json{{"method", "manual"}})); },
       {"POST", "/go-api/image-measurement-results", R"({"method":"manual"})"}},
      {[&] { return ignoringResult(results.update("m1", Json{{"status", "SUCCEEDED"}})); },
       {"PATCH", "/go-api/image-measurement-results/m1", R"({"status":"SUCCEEDED"})"}},
      {[&] { return ignoringResult(results.remove("m1")); }, {"DELETE", "/go-api/image-measurement-results/m1", ""}},
      {[&] { return ignoringResult(results.updateAnnotation("n1", Json{{"label", "Wall A"}})); },
       {"PATCH", "/go-api/annotations/n1", R"({"label":"Wall A"})"}},
      {[&] { return ignoringResult(results.deleteAnnotation("n1")); }, {"DELETE", "/go-api/annotations/n1", ""}},
      {[&] { return ignoringResult(lines.create(Json{{"name", "Tiles"}, {"parentLineItem", {{"id", "p"}}}})); },
       {"POST", "/go-api/line-items", R"({"name":"Tiles","parentLineItem":{"id":"p"}})"}},
      {[&] { return ignoringResult(lines.remove("l1")); }, {"DELETE", "/go-api/line-items/l1", ""}},
      {[&] { return ignoringResult(lines.linkAnnotation("l1", "n1")); },
       {"POST", "/go-api/line-items/l1/annotations/n1", ""}},
      {[&] { return ignoringResult(lines.unlinkAnnotation("l1", "n1")); },
       {"DELETE", "/go-api/line-items/l1/annotations/n1", ""}},
      {[&] { return ignoringResult(edits.batchEditLineItems({Json{{"uid", "a"}, {"approved", true}}})); },
       {"PUT", "/go-api/line-items/batch-edit", R"({"items":[{"uid":"a","approved":true}]})"}},
      {[&] { return ignoringResult(edits.batchEditLineItems({Json{{"uid", "a"}, {"parentLineItem", nullptr}}})); },
       {"PUT", "/go-api/line-items/batch-edit", R"({"items":[{"uid":"a","parentLineItem":null}]})"}},
  };
  expectSent(cases);
}

TEST_F(ContentApisTest, ReadsRepliesByTheSharedRules) {
  const auto images = api<AssessmentImagesApi>();
  const auto damage = api<DamageItemsApi>();
  const auto results = api<ImageMeasurementResultsApi>();

  // A single record is required from these two reads, so an empty body is a type error and not an
  // empty record.
  answer("GET", "/go-api/assessment-images/i1", 200, "");
  EXPECT_TRUE(failure(images.getById("i1")).startsWith("TypeError: "));
  answer("GET", "/go-api/image-measurement-results/m1", 200, "");
  EXPECT_TRUE(failure(results.getById("m1")).startsWith("TypeError: "));

  struct ListCase {
    std::string body;
    qsizetype count;  // -1: fails with a type error
  };
  // The list sits inside an object. A missing or null damageItems is an empty list and the stray 1
  // is skipped, but a wrong type, a top-level array or an empty body fails.
  for (const auto& c : std::vector<ListCase>{{R"({"damageItems":[]})", 0},
                                             {"{}", 0},
                                             {R"({"damageItems":null})", 0},
                                             {R"({"damageItems":[1,{"id":"d1","name":"Crack"}]})", 1},
                                             {R"({"damageItems":"d1"})", -1},
                                             {"[]", -1},
                                             {"", -1}}) {
    answer("GET", "/go-api/assessments/a1/damage-items", 200, c.body);
    if (c.count < 0) {
      EXPECT_TRUE(failure(damage.listAssessmentDamageItems("a1", "i1")).startsWith("TypeError: ")) << c.body;
    } else {
      EXPECT_EQ(run(damage.listAssessmentDamageItems("a1", "i1")).size(), c.count) << c.body;
    }
  }
  // Here the reply is a bare array, so the rules turn round: an empty body means no results, and
  // an object around the list is the type error. Of the three entries in the third case, 7 and "x"
  // are skipped and one is counted.
  for (const auto& c : std::vector<ListCase>{{"", 0},
                                             {"[]", 0},
                                             {R"([{"id":"m1","method":"manual"},7,"x"])", 1},
                                             {R"({"results":[]})", -1}}) {
    answer("GET", "/go-api/assessment-images/i1/image-measurement-results", 200, c.body);
    if (c.count < 0) {
      EXPECT_TRUE(failure(results.listForAssessmentImage("i1")).startsWith("TypeError: ")) << c.body;
    } else {
      EXPECT_EQ(run(results.listForAssessmentImage("i1")).size(), c.count) << c.body;
    }
  }
  // Calls without a result do not read the body.
  answer("PATCH", "/go-api/annotations/n1", 200, "not json", "text/plain");
  // failure() gives "" for a call that succeeds, so this shows that a body that is no JSON does no
  // harm here.
  EXPECT_EQ(failure(results.updateAnnotation("n1", Json{{"label", "x"}})), "");
  EXPECT_EQ(failure(damage.listAssessmentDamageItems("a1", "")), "Invalid argument(s): image id must not be empty");
}

TEST_F(ContentApisTest, AnnotationLinksReadTheLinkedFlag) {
  const auto lines = api<LineItemsApi>();
  struct Case {
    int status;
    std::string body;
    // The flag expected from both calls; it is not compared when failure is set.
    bool linked;
    QString failure;
  };
  // A missing or null flag reads as false. The word linked without quotes is no JSON and gives a
  // FormatException, while "yes" and [true] parse but have the wrong type.
  const std::vector<Case> cases = {
      {200, R"({"linked":true})", true, {}},
      {200, "{}", false, {}},
      {200, R"({"linked":null})", false, {}},
      // A link answered 201 has been made all the same.
      {201, R"({"linked":true})", true, {}},
      {200, "linked", false, "FormatException"},
      {200, "[true]", false, "TypeError"},
      {200, R"({"linked":"yes"})", false, "TypeError"},
  };
  for (const auto& c : cases) {
    // Link and unlink get the same reply because both must read it by the same rules; the flag is
    // taken from the body and not worked out from the method used.
    answer("POST", "/go-api/line-items/l1/annotations/n1", c.status, c.body);
    answer("DELETE", "/go-api/line-items/l1/annotations/n1", c.status, c.body);
    if (c.failure.isEmpty()) {
      EXPECT_EQ(run(lines.linkAnnotation("l1", "n1")), c.linked) << c.body;
      EXPECT_EQ(run(lines.unlinkAnnotation("l1", "n1")), c.linked) << c.body;
    } else {
      EXPECT_TRUE(failure(lines.linkAnnotation("l1", "n1")).startsWith(c.failure)) << c.body;
      EXPECT_TRUE(failure(lines.unlinkAnnotation("l1", "n1")).startsWith(c.failure)) << c.body;
    }
  }
}

TEST_F(ContentApisTest, BatchEditReadsLenientlyAndReportsFailuresOnce) {
  // Has to be in place before the edits run, as reports() counts the records it holds.
  testsupport::ScopedLogBuffer buffer;
  const auto edits = api<LineItemEditService>();
  const QList<Json> change = {Json{{"uid", "a"}, {"approved", true}}};
  // A reply without an items list means that no edited items came back, whatever its shape:
  // nothing at all, an array, a bare 5 or a null list.
  for (const std::string body : {"", "[]", "5", R"({"items":null})", "{}"}) {
    answer("PUT", "/go-api/line-items/batch-edit", 200, body);
    EXPECT_TRUE(run(edits.batchEditLineItems(change)).isEmpty()) << body;
  }
  // Counts the reports of this one endpoint by comparing the whole context, URL included. It
  // counts from the start of the test, so the expected numbers below add up.
  const auto reports = [&] {
    int n = 0;
    for (const auto& r : buffer->bufferedRecords()) {
      if (r.value("context", std::string()) == "API Error: " + baseUrl().toStdString() + "/go-api/line-items/batch-edit") {
        ++n;
      }
    }
    return n;
  };
  // The replies read as empty above were successes and must have left no report.
  EXPECT_EQ(reports(), 0);
  // Leniency ends when items is present with a wrong type: null was accepted, 5 is an error.
  answer("PUT", "/go-api/line-items/batch-edit", 200, R"({"items":5})");
  EXPECT_TRUE(failure(edits.batchEditLineItems(change)).startsWith("TypeError: "));
  EXPECT_EQ(reports(), 1);
  // Removes the canned 200 so that the injected 400 is what the next edit meets.
  standin().clearOverrides();
  standin().injectStatus("PUT", "/go-api/line-items/batch-edit", 400, "uid missing");
  EXPECT_EQ(failure(edits.batchEditLineItems(change)),
            "ValidationError: Invalid request: uid missing (code: VALIDATION_ERROR)");
  // One report from the unreadable reply and one from the 400 make 2.
  EXPECT_EQ(reports(), 2);
}

TEST_F(ContentApisTest, RoundTripsPhotosMeasurementsAndLineItems) {
  const auto images = api<AssessmentImagesApi>();
  const auto damage = api<DamageItemsApi>();
  const auto results = api<ImageMeasurementResultsApi>();
  const auto lines = api<LineItemsApi>();
  const auto edits = api<LineItemEditService>();

  // The assessment "a1" is just a reference inside the records; no assessment is created in this
  // test.
  const AssessmentImage photo = run(images.create(Json{{"name", "roof.jpg"},
                                                       {"isChecked", false},
                                                       {"status", "NOT_STARTED"},
                                                       {"assessment", {{"id", "a1"}}}}));
  EXPECT_EQ(photo.name, "roof.jpg");
  const AssessmentImage moved = run(images.update(photo.id, Json{{"location", "North face"}}));
  EXPECT_EQ(moved.location, "North face");

  const DamageItem crack = run(damage.create(Json{{"name", "Cracked tile"},
                                                  {"damageType", "HAIL"},
                                                  {"assessmentImage", {{"id", photo.id.toStdString()}}},
                                                  {"assessment", {{"id", "a1"}}}}));
  // Belongs to another image, so the list for this photo must leave it out; otherwise found.size()
  // would be 2.
  run(damage.create(Json{{"name", "Elsewhere"}, {"assessmentImage", {{"id", "other"}}}}));
  const auto found = run(damage.listAssessmentDamageItems("a1", photo.id));
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].id, crack.id);
  EXPECT_EQ(run(damage.update(crack.id, Json{{"name", "Two cracked tiles"}})).name, "Two cracked tiles");

  // The annotation is sent without an id. The service assigns one, and the later steps use it to
  // relabel, link and delete the annotation.
  const ImageMeasurementResult result = run(results.create(Json{
      {"method", "manual"},
      {"assessmentImage", {{"id", photo.id.toStdString()}}},
      {"annotations",
       Json::array({Json{{"type", "AnnotationType.line"},
                         {"startPoint", {{"x", 0}, {"y", 0}}},
                         {"endPoint", {{"x", 3}, {"y", 4}}},
                         {"paint", {{"color", 4294901760u}, {"strokeWidth", 2.0}}},
                         {"label", "Ridge"}}})}}));
  // Must stop the test on a mismatch, because the first annotation is dereferenced next.
  ASSERT_EQ(result.annotations.size(), 1);
  const QString annotationId = result.annotations[0]->id;
  run(results.updateAnnotation(annotationId, Json{{"label", "Ridge line"}}));
  // Reads the result again through the photo, which shows that the change made by annotation id
  // reached the copy inside the result.
  const auto listed = run(results.listForAssessmentImage(photo.id));
  ASSERT_EQ(listed.size(), 1);
  ASSERT_EQ(listed[0].annotations.size(), 1);
  EXPECT_EQ(listed[0].annotations[0]->label, "Ridge line");

  const LineItem tiles = run(lines.create(Json{{"name", "Roof tiles"},
                                               {"quantity", 12},
                                               {"unitPrice", 10},
                                               {"assessmentImage", {{"id", photo.id.toStdString()}}}}));
  // No cost was sent: it follows from quantity and unit price, 12 × 10 = 120.
  EXPECT_EQ(tiles.cost(), 120.0);
  EXPECT_TRUE(run(lines.linkAnnotation(tiles.id, annotationId)));
  // A batch edit names the item by uid, which takes the line item's id. The unit price is left out
  // and must stay 10, so the new cost is 14 × 10 = 140.
  const auto edited = run(edits.batchEditLineItems({Json{{"uid", tiles.id.toStdString()}, {"quantity", 14}}}));
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(edited[0]["cost"], 140.0);
  // False is the expected outcome and no failure: the flag tells whether the annotation is linked
  // after the call.
  EXPECT_FALSE(run(lines.unlinkAnnotation(tiles.id, annotationId)));
  run(lines.remove(tiles.id));
  // A second removal is not silently accepted; the item is gone and the service answers 404.
  EXPECT_TRUE(failure(lines.remove(tiles.id)).contains("404"));

  run(results.deleteAnnotation(annotationId));
  // Deleting the annotation takes it out of the result, while the result itself can still be read.
  EXPECT_TRUE(run(results.getById(result.id)).annotations.isEmpty());
  // The result and the damage item both name the photo and are removed before it, and each removal
  // must succeed or run() throws.
  run(results.remove(result.id));
  run(damage.remove(crack.id));
  run(images.remove(photo.id));
  EXPECT_TRUE(failure(images.getById(photo.id)).contains("404"));
}

}  // namespace
