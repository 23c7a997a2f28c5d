#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/models/s3_object.h"
#include "kestrova/services/api/assessment_files_api.h"
#include "kestrova/services/api/file_process_service.h"
#include "kestrova/services/api/msg_preview_api.h"
#include "kestrova/services/api/pdf_pages_api.h"
#include "kestrova/services/api/records_share_api.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/api/api_test_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

// Adds one duty to the shared API fixture: undoing the base URL override made by the user file
// registration test. That override is set through a free function and would otherwise outlast the
// fixture.
class DocumentApisTest : public testsupport::ApiClientTest {
 protected:
  void TearDown() override {
    // The reset sits here, not at the end of the test, because TearDown still runs when an ASSERT
    // has ended the test body early.
    setDirectRequestBaseUrl(std::nullopt);
    ApiClientTest::TearDown();
  }
};

using testsupport::ignoringResult;

// The lambdas capture the clients by reference, so the table has to be used before this body
// returns. How replies are read is left to the tests below.
TEST_F(DocumentApisTest, SendsEachCallAsTheServiceExpects) {
  const auto files = api<AssessmentFilesApi>();
  const auto pages = api<PdfPagesApi>();
  const auto previews = api<MsgPreviewApi>();
  const auto shares = api<RecordsShareApi>();
  const auto rates = api<FileProcessService>();
  // The product rows show how optional arguments map. The boolean picks the order: false gives
  // sort_dir=desc, true gives asc. An empty scope is left out, and a search of "tile" adds q=tile
  // while a null QString adds no q. Deleting the whole rate book has no id in its path, so its
  // {"all":true} body states the wider intent.
  const std::vector<testsupport::SentCase> cases = {
      {[&] { return ignoringResult(files.listAssessmentFiles("a1")); }, {"GET", "/go-api/assessments/a1/files", ""}},
      {[&] { return ignoringResult(files.create("a1", Json{{"name", "plan.pdf"}, {"file", {{"id", "o1"}}}})); },
       {"POST", "/go-api/assessments/a1/files", R"({"name":"plan.pdf","file":{"id":"o1"}})"}},
      {[&] { return ignoringResult(files.updateThumbnail("f1", "o2")); },
       {"PATCH", "/go-api/assessment-files/f1/thumbnail", R"({"thumbnail":{"id":"o2"}})"}},
      {[&] { return ignoringResult(pages.getById("g1")); }, {"GET", "/go-api/pdf-pages/g1", ""}},
      {[&] { return ignoringResult(pages.create(Json{{"pageNumber", 2}, {"dpi", 150}})); },
       {"POST", "/go-api/pdf-pages", R"({"pageNumber":2,"dpi":150})"}},
      {[&] { return ignoringResult(pages.update("g1", Json{{"scaleDenominator", 100.0}, {"paperFormat", "A3"}})); },
       {"PATCH", "/go-api/pdf-pages/g1", R"({"scaleDenominator":100.0,"paperFormat":"A3"})"}},
      {[&] { return ignoringResult(pages.getByPageNumber("a1", "f1", 3)); },
       {"GET", "/go-api/assessment/a1/file/f1/page/3", ""}},
      {[&] { return ignoringResult(previews.getPreview("a1", "f1")); },
       {"GET", "/go-api/assessments/a1/files/f1/msg-preview", ""}},
      {[&] { return ignoringResult(shares.createShareLink("v1")); }, {"POST", "/go-api/records/v1/share-link", ""}},
      {[&] { return ignoringResult(shares.createPublicShareLink("v1")); },
       {"POST", "/go-api/records/v1/public-share-link", ""}},
      {[&] { return ignoringResult(shares.getPublicShareLink("v1")); },
       {"GET", "/go-api/records/v1/public-share-link", ""}},
      {[&] { return ignoringResult(shares.revokePublicShareLink("v1")); },
       {"DELETE", "/go-api/records/v1/public-share-link", ""}},
      {[&] { return ignoringResult(rates.getUserProducts(100, "company", false, "price")); },
       {"GET", "/go-api/user-products?offset=100&limit=50&sort_by=price&sort_dir=desc&scope=company", ""}},
      {[&] { return ignoringResult(rates.getUserProducts(0, "", true, "name", QString("tile"))); },
       {"GET", "/go-api/user-products?offset=0&limit=50&sort_by=name&sort_dir=asc&q=tile", ""}},
      {[&] { return ignoringResult(rates.getUserProducts(0, "", true, "name", QString())); },
       {"GET", "/go-api/user-products?offset=0&limit=50&sort_by=name&sort_dir=asc", ""}},
      {[&] { return ignoringResult(rates.createUserProduct(Json{{"name", "Tile"}}, "user")); },
       {"POST", "/go-api/user-products?scope=user", R"({"name":"Tile"})"}},
      {[&] { return ignoringResult(rates.updateUserProduct("u1", Json{{"price", 9.5}}, "")); },
       {"PUT", "/go-api/user-products/u1", R"({"price":9.5})"}},
      {[&] { return ignoringResult(rates.deleteUserProduct("u1", "company")); },
       {"DELETE", "/go-api/user-products/u1?scope=company", ""}},
      {[&] { return ignoringResult(rates.deleteAllUserProducts("")); },
       {"DELETE", "/go-api/user-products", R"({"all":true})"}},
      {[&] { return ignoringResult(rates.downloadRateBookTemplate()); },
       {"GET", "/go-api/file/rate-book-template", ""}},
  };
  expectSent(cases);
}

TEST_F(DocumentApisTest, ReadsFileListsAndPageLookUps) {
  const auto files = api<AssessmentFilesApi>();
  const auto pages = api<PdfPagesApi>();
  answer("GET", "/go-api/assessments/a1/files", 200, R"({"images":[],"files":[]})");
  EXPECT_TRUE(run(files.listAssessmentFiles("a1")).isEmpty());
  answer("GET", "/go-api/assessments/a1/files", 200, "{}");
  EXPECT_TRUE(run(files.listAssessmentFiles("a1")).isEmpty());
  // Three image elements go in and one comes out: the object stays, while 4 and "x" are skipped.
  // Null files read as empty, yet the whole result is not empty because one image is left.
  answer("GET", "/go-api/assessments/a1/files", 200, R"({"images":[{"id":"i1"},4,"x"],"files":null})");
  const auto listed = run(files.listAssessmentFiles("a1"));
  EXPECT_EQ(listed.images().size(), 1);
  EXPECT_TRUE(listed.files().isEmpty());
  EXPECT_FALSE(listed.isEmpty());
  // Skipping applies to elements, not to the list itself: an object where the array belongs fails
  // the call.
  answer("GET", "/go-api/assessments/a1/files", 200, R"({"images":{"id":"i1"}})");
  EXPECT_TRUE(failure(files.listAssessmentFiles("a1")).startsWith("TypeError: "));
  // The path is a pattern, so one entry per method covers both the assessments/a1/files and the
  // assessment-files/f1/thumbnail routes. It also matches the page route used below, so the table
  // relies on a later answer taking precedence over this one.
  for (const char* method : {"GET", "POST", "PATCH"}) answer(method, "/go-api/assessment.*", 200, "");
  EXPECT_TRUE(failure(files.listAssessmentFiles("a1")).startsWith("TypeError: "));
  EXPECT_TRUE(failure(files.create("a1", Json::object())).startsWith("TypeError: "));
  EXPECT_TRUE(failure(files.updateThumbnail("f1", "o1")).startsWith("TypeError: "));

  // One reply to a page look-up. A non-empty failure is the expected start of the error text, and
  // found and summary are then ignored. Otherwise found says whether a summary comes back, and
  // summary holds the expected fields.
  struct PageCase {
    int status;
    std::string body;
    bool found;
    QString failure;
    PdfPageSummary summary;
  };
  // Finding no page is an ordinary result: an empty body, a null page, a page without a uid and a
  // 404 all give an empty optional. The measurement flag depends on the array having elements, so
  // [] gives false and [{"id":"m"}] gives true. Wrongly typed values, such as uid 7, are a
  // TypeError.
  const std::vector<PageCase> cases = {
      {200, "", false, {}, {}},
      {200, R"({"page":null})", false, {}, {}},
      {200, R"({"page":{"PDFPage.scaleDenominator":50}})", false, {}, {}},
      {200, R"({"page":{"uid":"g1","PDFPage.scaleDenominator":100,"PDFPage.imageMeasurementResults":[]}})", true, {},
       {"g1", 100.0, std::nullopt, false}},
      {200, R"({"page":{"uid":"g1","PDFPage.paperFormat":"A3","PDFPage.imageMeasurementResults":[{"id":"m"}]}})", true,
       {}, {"g1", std::nullopt, QString("A3"), true}},
      {404, R"({"error":"no page"})", false, {}, {}},
      {200, R"({"page":{"uid":7}})", false, "TypeError", {}},
      {200, R"({"page":[]})", false, "TypeError", {}},
      {200, R"({"page":{"uid":"g1","PDFPage.imageMeasurementResults":{}}})", false, "TypeError", {}},
      {200, "[]", false, "TypeError", {}},
      {500, "down", false, "ServerError", {}},
  };
  for (const auto& c : cases) {
    answer("GET", "/go-api/assessment/a1/file/f1/page/0", c.status, c.body);
    if (!c.failure.isEmpty()) {
      EXPECT_TRUE(failure(pages.getByPageNumber("a1", "f1", 0)).startsWith(c.failure)) << c.body;
      continue;
    }
    const auto summary = run(pages.getByPageNumber("a1", "f1", 0));
    // An ASSERT, because the comparisons below dereference the summary.
    ASSERT_EQ(summary.has_value(), c.found) << c.body;
    if (!summary) continue;
    EXPECT_EQ(summary->uid, c.summary.uid);
    EXPECT_EQ(summary->scaleDenominator, c.summary.scaleDenominator);
    EXPECT_EQ(summary->paperFormat, c.summary.paperFormat);
    EXPECT_EQ(summary->hasMeasurements, c.summary.hasMeasurements);
  }
  // The eleven rows share one route and nothing is cleared between them. Ten rows send one request
  // each and the 500 row sends three, which makes 13, so the 404 and the badly typed replies are
  // not tried again.
  EXPECT_EQ(standin().requests("GET", "/go-api/assessment/a1/file/f1/page/0").size(), cases.size() + 2);  // 500: 3 tries
}

TEST_F(DocumentApisTest, ReadsMessagePreviewsAndShareLinks) {
  const auto previews = api<MsgPreviewApi>();
  const auto shares = api<RecordsShareApi>();
  answer("GET", "/go-api/assessments/a1/files/f1/msg-preview", 200, "{}");
  // An empty object is a valid preview with default values, whereas an empty body fails in the
  // loop further down.
  const MsgPreview empty = run(previews.getPreview("a1", "f1"));
  EXPECT_EQ(empty.subject, "");
  EXPECT_EQ(empty.bodyFormat, "text");
  EXPECT_FALSE(empty.isMarkdown());
  EXPECT_TRUE(empty.attachments.isEmpty());
  answer("GET", "/go-api/assessments/a1/files/f1/msg-preview", 200,
         R"({"subject":"Claim 42","from":"a@b.test","to":"c@d.test","bodyFormat":"Markdown",)"
         R"("attachments":[{"name":"photo.jpg","contentType":"image/jpeg","size":null},"x"]})");
  const MsgPreview mail = run(previews.getPreview("a1", "f1"));
  EXPECT_EQ(mail.subject, "Claim 42");
  // The format is compared with case, so "Markdown" does not count; the round-trip test below
  // sends the lower-case spelling and gets true. Of the two attachments, the string "x" is dropped
  // and the null size reads as 0.
  EXPECT_FALSE(mail.isMarkdown());
  ASSERT_EQ(mail.attachments.size(), 1);
  EXPECT_EQ(mail.attachments[0].size, 0);
  // An object in place of the attachment array reads as no attachments, while the same shape under
  // images is a TypeError for file lists. A list reader shared by both clients would have to keep
  // that difference.
  answer("GET", "/go-api/assessments/a1/files/f1/msg-preview", 200, R"({"attachments":{"name":"x"}})");
  EXPECT_TRUE(run(previews.getPreview("a1", "f1")).attachments.isEmpty());
  for (const std::string body : {R"({"attachments":[{"size":12.5}]})", R"({"to":["a@b.test"]})", ""}) {
    answer("GET", "/go-api/assessments/a1/files/f1/msg-preview", 200, body);
    EXPECT_TRUE(failure(previews.getPreview("a1", "f1")).startsWith("TypeError: ")) << body;
  }

  answer("POST", "/go-api/records/v1/share-link", 200, R"({"link":"https://x.test/r","expiresAt":null})");
  EXPECT_EQ(run(shares.createShareLink("v1")).link, "https://x.test/r");
  // A reply without a link still succeeds with an empty link, so callers have to look at the link
  // itself. A null expiresAt is accepted, but a number there fails the call even beside a good
  // link.
  answer("POST", "/go-api/records/v1/share-link", 200, R"({"shareRef":"s"})");
  EXPECT_EQ(run(shares.createShareLink("v1")).link, "");
  answer("POST", "/go-api/records/v1/share-link", 200, R"({"link":"https://x.test/r","expiresAt":5})");
  EXPECT_TRUE(failure(shares.createShareLink("v1")).startsWith("TypeError: "));
  // The flag and the link are read independently: an inactive state keeps its link, and an active
  // one may lack it. An expiresAt of "soon" is not refused for failing to be a date.
  answer("GET", "/go-api/records/v1/public-share-link", 200, R"({"active":false,"link":"https://x.test/p"})");
  const auto state = run(shares.getPublicShareLink("v1"));
  EXPECT_FALSE(state.active);
  EXPECT_EQ(state.link, "https://x.test/p");
  answer("GET", "/go-api/records/v1/public-share-link", 200, R"({"active":true,"expiresAt":"soon"})");
  EXPECT_TRUE(run(shares.getPublicShareLink("v1")).active);
  answer("GET", "/go-api/records/v1/public-share-link", 200, R"({"active":"yes"})");
  EXPECT_TRUE(failure(shares.getPublicShareLink("v1")).startsWith("TypeError: "));
}

TEST_F(DocumentApisTest, RegistersUserFilesWithoutEverThrowing) {
  testsupport::ScopedLogBuffer buffer;
  setDirectRequestBaseUrl(baseUrl());
  // Counts records whose message starts with the prefix, as rfind from position 0 can match
  // nowhere else. The buffer is not emptied during the test, so a count covers everything logged
  // so far.
  const auto errors = [&](const std::string& prefix) {
    int n = 0;
    for (const auto& r : buffer->bufferedRecords()) {
      if (r.value("message", std::string()).rfind(prefix, 0) == 0) ++n;
    }
    return n;
  };
  const auto reg = [](QString token) {
    return registerUserFile(token, "application/pdf", 2048, "plan.pdf", "kestrova", "content/sha256/ab");
  };
  // An empty token ends the call before the network is reached, leaving one log record and no
  // request.
  EXPECT_EQ(run(reg("")), std::nullopt);
  EXPECT_TRUE(standin().requests().empty());
  EXPECT_EQ(errors("[registerUserFile] No access token"), 1);

  const QString token = signedToken();
  const auto uid = run(reg(token));
  ASSERT_TRUE(uid);
  const auto sent = only();
  EXPECT_EQ(sent.body,
            R"({"name":"plan.pdf","s3_bucket":"kestrova","s3_key":"content/sha256/ab","content_type":"application/pdf","file_size":2048})");
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toStdString());
  EXPECT_TRUE(standin().store().get("assessment-files", uid->toStdString()).has_value());

  // Success is not tied to 201: a 200 carrying a uid is accepted too.
  answer("POST", "/go-api/user/files", 200, R"({"assessment_file_uid":"x"})");
  EXPECT_EQ(run(reg("t")), QString("x"));
  answer("POST", "/go-api/user/files", 409, R"({"error":"exists"})");
  EXPECT_EQ(run(reg("t")), std::nullopt);
  EXPECT_EQ(errors(R"([registerUserFile] HTTP 409: {"error":"exists"})"), 1);
  // Both 201 replies lack a usable uid: one has none, the other gives the number 9. The final
  // count spans the two calls, so one of them, not both, logs under that prefix.
  answer("POST", "/go-api/user/files", 201, "{}");
  EXPECT_EQ(run(reg("t")), std::nullopt);
  answer("POST", "/go-api/user/files", 201, R"({"assessment_file_uid":9})");
  EXPECT_EQ(run(reg("t")), std::nullopt);
  EXPECT_EQ(errors("[registerUserFile] Error registering content/sha256/ab: "), 1);
}

TEST_F(DocumentApisTest, RateBookPagesDeletesAndUploads) {
  const auto rates = api<FileProcessService>();
  // Total and products are read separately, so a total of 3 can stand beside an empty list. A null
  // total becomes 0, while a string, a fraction or an empty body is refused.
  answer("GET", "/go-api/user-products", 200, R"({"total":3})");
  auto page = run(rates.getUserProducts(0, "", true, "name"));
  EXPECT_TRUE(page.products.isEmpty());
  EXPECT_EQ(page.total, 3);
  answer("GET", "/go-api/user-products", 200, R"({"products":[],"total":null})");
  EXPECT_EQ(run(rates.getUserProducts(0, "", true, "name")).total, 0);
  for (const std::string body : {R"({"total":"3"})", R"({"total":3.5})", R"({"products":{}})", ""}) {
    answer("GET", "/go-api/user-products", 200, body);
    EXPECT_TRUE(failure(rates.getUserProducts(0, "", true, "name")).startsWith("TypeError: ")) << body;
  }
  answer("DELETE", "/go-api/user-products", 200, "{}");
  EXPECT_EQ(run(rates.deleteAllUserProducts("user")), 0);
  // The length is given because the bytes contain a NUL. Without it the string would end after
  // four bytes, and the comparison could not show that the last two survive.
  answer("GET", "/go-api/file/rate-book-template", 200, std::string("PK\x03\x04\x00\xff", 6),
         "application/octet-stream");
  EXPECT_EQ(run(rates.downloadRateBookTemplate()), QByteArray("PK\x03\x04\x00\xff", 6));
  standin().clearOverrides();
  standin().clearRequests();

  EXPECT_EQ(failure(rates.uploadRateBook(PickedFile{"rates.csv", std::nullopt, std::nullopt}, "")),
            "Exception: File bytes not available");
  EXPECT_TRUE(standin().requests().empty());

  // An upload repeated after a refused token sends the same part again.
  QTemporaryDir dir;
  const QString path = dir.filePath("rates.csv");
  {
    // The inner scope closes and flushes the file before the upload reads the same path. The
    // quoted name holds a comma, which must survive parsing for the name check below.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("name,brand,price,unit\nRoof tile,Monier,4.5,each\n\"Ridge cap, large\",Monier,12,each\n");
  }
  standin().injectStatus("POST", "/go-api/file/rate-book-parser", 401, R"({"error":"token expired"})");
  const Json result = run(rates.uploadRateBook(PickedFile{"rates.csv", std::nullopt, path}, "user"));
  EXPECT_EQ(result.value("success", false), true);
  EXPECT_EQ(result.value("num_products", 0), 2);
  const auto uploads = standin().requests("POST", "/go-api/file/rate-book-parser");
  ASSERT_EQ(uploads.size(), 2u);
  for (const auto& upload : uploads) {
    EXPECT_EQ(upload.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  }

  // Descending price puts 12 before 4.5, so the ridge cap comes first.
  const auto listed = run(rates.getUserProducts(0, "user", false, "price"));
  EXPECT_EQ(listed.total, 2);
  ASSERT_EQ(listed.products.size(), 2);
  EXPECT_EQ(listed.products[0]["name"], "Ridge cap, large");
  const auto searched = run(rates.getUserProducts(0, "user", true, "name", QString("tile")));
  ASSERT_EQ(searched.products.size(), 1);
  const QString tileId = QString::fromStdString(searched.products[0]["id"].get<std::string>());
  // The update leaves the count alone, the create adds one and the delete removes one: 2 + 1 - 1 =
  // 2. Deleting the rest returns that same 2.
  run(rates.updateUserProduct(tileId, Json{{"name", "Roof tile"}, {"price", 5.0}}, "user"));
  run(rates.createUserProduct(Json{{"name", "Sarking"}, {"price", 2.0}}, "user"));
  run(rates.deleteUserProduct(tileId, "user"));
  EXPECT_EQ(run(rates.getUserProducts(0, "user", true, "name")).total, 2);
  EXPECT_EQ(run(rates.deleteAllUserProducts("user")), 2);
  EXPECT_EQ(run(rates.getUserProducts(0, "user", true, "name")).total, 0);
}

// The order of steps matters: the file needs its assessment and stored object, and the page and
// the preview need the file's id. The page, the preview and the public link are each checked both
// before and after they exist.
TEST_F(DocumentApisTest, RoundTripsFilesPagesPreviewsAndShareLinks) {
  const auto files = api<AssessmentFilesApi>();
  const auto pages = api<PdfPagesApi>();
  const auto previews = api<MsgPreviewApi>();
  const auto shares = api<RecordsShareApi>();
  auto& store = standin().store();
  store.put("assessments", "a1", Json{{"id", "a1"}, {"name", "Storm"}});
  // The create and thumbnail calls name these objects by id alone, so the key checked below has to
  // come from the stored record.
  store.put("s3-objects", "o1", Json{{"id", "o1"}, {"bucket", "kestrova"}, {"key", "content/sha256/01"}});
  store.put("s3-objects", "o2", Json{{"id", "o2"}, {"bucket", "kestrova"}, {"key", "content/sha256/02"}});

  const AssessmentFile plan = run(files.create("a1", Json{{"name", "plan.pdf"}, {"isChecked", false},
                                                          {"file", {{"id", "o1"}}}, {"status", "QUEUED"}}));
  ASSERT_TRUE(plan.file);
  EXPECT_EQ(plan.file->key, "content/sha256/01");
  const AssessmentFile withThumb = run(files.updateThumbnail(plan.id, "o2"));
  ASSERT_TRUE(withThumb.thumbnail);
  EXPECT_EQ(withThumb.thumbnail->id, "o2");
  const auto content = run(files.listAssessmentFiles("a1"));
  ASSERT_EQ(content.files().size(), 1);
  EXPECT_EQ(content.files()[0].name, "plan.pdf");

  EXPECT_EQ(run(pages.getByPageNumber("a1", plan.id, 2)), std::nullopt);
  // The scale goes out as the integer 100 and is read back as the double 100.0. No measurements
  // are sent, so the summary's flag stays false.
  const PDFPage page = run(pages.create(Json{{"pageNumber", 2},
                                             {"assessmentFile", {{"id", plan.id.toStdString()}}},
                                             {"pageWidth", 0},
                                             {"pageHeight", 0},
                                             {"dpi", 150},
                                             {"status", "NOT_STARTED"},
                                             {"scaleDenominator", 100}}));
  EXPECT_EQ(run(pages.getById(page.id)).pageNumber, 2);
  const auto summary = run(pages.getByPageNumber("a1", plan.id, 2));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->uid, page.id);
  EXPECT_EQ(summary->scaleDenominator, 100.0);
  EXPECT_FALSE(summary->hasMeasurements);

  // Without a stored preview this file is refused. Previews are keyed by the file's id, so storing
  // one makes the same call succeed.
  EXPECT_TRUE(failure(previews.getPreview("a1", plan.id)).contains("NOT_A_MESSAGE"));
  store.put("msg-previews", plan.id.toStdString(),
            Json{{"id", plan.id.toStdString()}, {"subject", "Roof report"}, {"bodyFormat", "markdown"},
                 {"body", "# Findings"}, {"attachments", Json::array({Json{{"name", "a.jpg"}, {"size", 10}}})}});
  const MsgPreview mail = run(previews.getPreview("a1", plan.id));
  EXPECT_TRUE(mail.isMarkdown());
  EXPECT_EQ(mail.attachments.size(), 1);

  store.put("assessment-files", "v1", Json{{"id", "v1"}, {"name", "Site walk"}, {"kind", "voice-record"}});
  EXPECT_TRUE(run(shares.createShareLink("v1")).link.startsWith("https://"));
  // Making the ordinary share link above has not switched on the public one.
  EXPECT_FALSE(run(shares.getPublicShareLink("v1")).active);
  // Kept for comparison, since creation and the later look-up must report the same link. After the
  // revoke the look-up still succeeds and reports an inactive state.
  const QString link = run(shares.createPublicShareLink("v1")).link;
  const auto state = run(shares.getPublicShareLink("v1"));
  EXPECT_TRUE(state.active);
  EXPECT_EQ(state.link, link);
  run(shares.revokePublicShareLink("v1"));
  EXPECT_FALSE(run(shares.getPublicShareLink("v1")).active);
}

}  // namespace
