#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>

#include "brenk_common/api/api_error.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/utils/spawn.h"
#include "tender_workspace_test_support.h"
#include "tests/support/run_sync.h"

using namespace testsupport;
using namespace kestrova;
using brenk::Json;
using brenk::ProcessingStatus;

namespace {

class TenderControllerTest : public TenderWorkspaceTest {
 protected:
  // Index of the first recorded request of that method whose path matches, or -1.
  int firstIndexOf(const std::string& method, const std::string& path) {
    const auto all = standin().requests();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].method == method && all[i].path == path) return int(i);
    }
    return -1;
  }
  // Requests other than the log relay's.
  std::size_t serviceRequests() {
    std::size_t n = 0;
    // rfind from position 0 is a starts-with test: it returns 0 only if the path begins with the
    // prefix, so those requests add nothing to the count.
    for (const auto& r : standin().requests()) n += r.path.rfind("/go-api/logs", 0) != 0;
    return n;
  }
  // The line-item tree answers once with `items` as its "allItems" (nesting as given).
  void answerTreeOnce(const std::string& assessment, const Json& items) {
    // totalCount covers only the top level of items; children nested in them are not counted.
    standin().injectStatus("GET", "/go-api/assessments/" + assessment + "/line-items-tree", 200,
                           Json{{"headerGroups", Json::array()}, {"allItems", items}, {"totalCount", items.size()},
                                {"totalCost", 0}}.dump());
  }
  std::shared_ptr<brenk::UserRole> role(const char* id) {
    auto r = std::make_shared<brenk::UserRole>(QString::fromLatin1(id));
    return r;
  }
};

TEST_F(TenderControllerTest, LoadKeepsRolesSelectsTheFirstFileAndReadsFileSummariesAfterTheLineItems) {
  putAssessment("T1", "SUCCEEDED");
  // Only r2 is stored, as an OWNER role of u-ann; r1 and r3 exist just in the assessment passed to
  // the load. Afterwards r2 stands first, and once only, with the other two behind it in their old
  // order.
  standin().store().put("assessment-user-roles", "r2",
                        Json{{"id", "r2"}, {"role", "OWNER"}, {"assessment", {{"id", "T1"}}}, {"user", {{"id", "u-ann"}}}});
  putFile("T1", "f1");
  putFile("T1", "f2");
  // Only the second file has a summary. That gives the 1/2 in the log line checked below, and
  // shows that a summary finds its file by id and not by position.
  putFileSummary("T1", "f2", "Second document");
  putLineItem("T1", "li1");

  brenk::Assessment opened(QStringLiteral("T1"));
  opened.userRoles = {role("r1"), role("r2"), role("r3")};
  TenderAssessmentController& controller = workspace("T1");
  run(controller.loadAssessment(opened));

  const TenderAssessmentState& state = controller.state();
  ASSERT_TRUE(state.assessment);
  std::vector<std::string> roles;
  for (const auto& r : state.assessment->userRoles) roles.push_back(r->id.toStdString());
  EXPECT_EQ(roles, (std::vector<std::string>{"r2", "r1", "r3"}));
  EXPECT_EQ(idsOf(state.files), (std::vector<std::string>{"f1", "f2"}));
  ASSERT_TRUE(state.selectedFile);
  EXPECT_EQ(state.selectedFile->id, QStringLiteral("f1"));
  EXPECT_EQ(state.selectedPage, 0);
  EXPECT_EQ(idsOf(state.lineItems), (std::vector<std::string>{"li1"}));
  EXPECT_EQ(state.files[1]->summary, QStringLiteral("Second document"));
  EXPECT_FALSE(state.isLoading);
  EXPECT_FALSE(controller.isPolling());

  EXPECT_EQ(sent("GET", "/go-api/assessment/T1/file-summaries"), 1u);
  const int tree = firstIndexOf("GET", "/go-api/assessments/T1/line-items-tree");
  const int summaries = firstIndexOf("GET", "/go-api/assessment/T1/file-summaries");
  // firstIndexOf gives -1 for a request that was not made, so without this check a missing tree
  // request would pass the comparison below.
  ASSERT_GE(tree, 0);
  EXPECT_GT(summaries, tree);
  EXPECT_EQ(logged("[TenderProvider] Fetched 2 files"), 1);
  EXPECT_EQ(logged("Matched 1/2 file summaries"), 1);
  // The background summary is asked for once.
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessment/T1/summary") == 1; }));
}

TEST_F(TenderControllerTest, LoadFailures) {
  putAssessment("T1");
  // The reply is a 200 with no content, so the status alone does not show that there is no
  // assessment. The load has to notice the empty body itself, and the test reads the failure from
  // the state rather than from an exception.
  standin().overrideRoute("GET", "/go-api/assessments/T1", [](const standin::Request&, standin::Response& res,
                                                              const standin::Params&) {
    res.status = 200;
    res.set_content("", "application/json");
  });
  TenderAssessmentController& controller = workspace("T1");
  run(controller.loadAssessment(brenk::Assessment(QStringLiteral("T1"))));
  EXPECT_FALSE(controller.state().assessment);
  EXPECT_FALSE(controller.state().isLoading);
  EXPECT_EQ(controller.state().error, QStringLiteral("ApiError: Assessment not found (code: ASSESSMENT_NOT_FOUND)"));

  // Without files nothing is selected and no summary of any kind is asked for.
  putAssessment("T2");
  TenderAssessmentController& empty = loaded("T2");
  EXPECT_TRUE(empty.state().assessment);
  EXPECT_FALSE(empty.state().selectedFile);
  EXPECT_FALSE(empty.state().error);
  // A count of zero means something only once background requests have had time to go out, hence
  // the wait before the checks.
  processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(sent("GET", "/go-api/assessment/T2/file-summaries"), 0u);
  EXPECT_EQ(sent("GET", "/go-api/assessment/T2/summary"), 0u);
  EXPECT_FALSE(empty.isPolling());
}

TEST_F(TenderControllerTest, PollFollowsProcessingAndStopsItselfThenReadsBothSummariesOnce) {
  putAssessment("T1", "SUCCEEDED");
  // One queued file is enough to keep the poll going, although the assessment itself has
  // succeeded.
  putFile("T1", "f1", "QUEUED");
  putFile("T1", "f2");
  TenderAssessmentController& controller = loaded("T1");
  EXPECT_TRUE(controller.isPolling());
  // The load's own summary request has to be in before the record is cleared; arriving later, it
  // would be counted as the poll's.
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessment/T1/summary") == 1; }));
  standin().clearRequests();

  // A tick takes its time on a slow machine: wait for one rather than for a fixed span.
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/T1/files") >= 1u; }));
  // Two more periods give a poll that stops too early the chance to show it, and prove that file
  // summaries are not read while a file is still queued.
  processEventsFor(kPoll * 2);
  EXPECT_TRUE(controller.isPolling()) << "still queued";
  EXPECT_EQ(sent("GET", "/go-api/assessment/T1/file-summaries"), 0u);

  setFileStatus("f1", "SUCCEEDED");
  putFileSummary("T1", "f1", "Indexed plan");
  ASSERT_TRUE(waitUntil([&] { return !controller.isPolling(); }));
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessment/T1/summary") == 1; }));
  // The summaries may still be on their way when the poll has stopped, so the text in the state is
  // waited for separately.
  ASSERT_TRUE(waitUntil([&] { return controller.state().files[0]->summary == QStringLiteral("Indexed plan"); }));
  // The requests were cleared after the load, so the one of each kind counted here belongs to the
  // end of the poll.
  EXPECT_EQ(sent("GET", "/go-api/assessment/T1/file-summaries"), 1u);
  EXPECT_EQ(sent("GET", "/go-api/assessment/T1/summary"), 1u);
  EXPECT_EQ(controller.state().files[0]->status, ProcessingStatus::succeeded);
  EXPECT_EQ(controller.state().files[0]->summary, QStringLiteral("Indexed plan"));
}

TEST_F(TenderControllerTest, PollTicksNeverOverlap) {
  putAssessment("T1", "SUCCEEDED");
  putFile("T1", "f1", "INDEXING");
  TenderAssessmentController& controller = loaded("T1");
  ASSERT_TRUE(controller.isPolling());
  standin().clearRequests();
  // One listing takes as long as eight periods; the ticks falling due meanwhile do nothing.
  standin().injectFault(standin::FaultKind::Delay, "GET", "/go-api/assessments/T1/files", 1, kPoll * 8);
  // The six periods watched end before the listing, delayed by eight, can answer. Ticks that
  // overlapped would show up as more than one request.
  processEventsFor(kPoll * 6);
  EXPECT_EQ(sent("GET", "/go-api/assessments/T1/files"), 1u);
  // Once it has answered, the ticks go on.
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/T1/files") >= 2u; }, std::chrono::seconds(5)));
}

TEST_F(TenderControllerTest, ScopeRunEndReloadsLineItemsOnlyOnSuccess) {
  // Each ending gets an assessment id of its own, so the second round starts with another
  // controller and no line items or files of the first.
  for (const char* end : {"ERRORED", "SUCCEEDED"}) {
    SCOPED_TRACE(end);
    const std::string id = std::string("T-") + end;
    putAssessment(id, "IN_PROGRESS");
    putFile(id, "f-" + id);
    TenderAssessmentController& controller = loaded(id);
    ASSERT_TRUE(controller.isPolling()) << "the run itself keeps the poll going";
    // The item is stored after the load, so it can reach the state only through a reload of the
    // line items.
    putLineItem(id, "li-" + id);
    standin().clearRequests();
    setAssessmentStatus(id, end);
    // The tick that reads the end reloads the line items before it stops the poll, so once the
    // poll has stopped the reload is in or will never come.
    ASSERT_TRUE(waitUntil([&] { return !controller.isPolling(); }));
    const bool succeeded = std::string(end) == "SUCCEEDED";
    EXPECT_EQ(sent("GET", "/go-api/assessments/" + id + "/line-items-tree") > 0, succeeded);
    EXPECT_EQ(controller.state().lineItems.size(), succeeded ? 1 : 0);
    EXPECT_EQ(controller.state().assessment->status,
              succeeded ? ProcessingStatus::succeeded : ProcessingStatus::errored);
  }
}

TEST_F(TenderControllerTest, SummariesAnswersThatAreEmptyOrMalformedChangeNothing) {
  putAssessment("T1", "SUCCEEDED");
  // The summary comes with the file record itself, so an answer that wrongly emptied or replaced
  // it would show.
  putFile("T1", "f1", "SUCCEEDED", "kept");
  TenderAssessmentController& controller = loaded("T1");
  ASSERT_EQ(controller.state().files[0]->summary, QStringLiteral("kept"));
  // The empty map is a valid answer without content. The other three (a number in place of a text,
  // an array in place of the map, broken JSON) each log a failure, which makes the three counted
  // at the end.
  const char* answers[] = {R"({"summaries": {}})", R"({"summaries": {"f1": 3}})", R"({"summaries": [1]})", "{oops"};
  for (const char* answer : answers) {
    standin().injectStatus("GET", "/go-api/assessment/T1/file-summaries", 200, answer);
    run(controller.loadAssessment(brenk::Assessment(QStringLiteral("T1"))));
    EXPECT_EQ(controller.state().files[0]->summary, QStringLiteral("kept")) << answer;
  }
  EXPECT_EQ(logged("Failed to fetch file summaries"), 3);
}

// ---- uploads

TEST_F(TenderControllerTest, UploadsStoreCreateAndIndexEachFile) {
  putAssessment("T1", "SUCCEEDED");
  TenderAssessmentController& controller = loaded("T1");
  // dropped selects the entry point: uploadXFiles when true, uploadFiles when false. A null
  // contentType leaves the type of the stored object unchecked.
  struct Case {
    const char* label;
    bool dropped;
    QString nameOrPath;
    QByteArray bytes;
    const char* name;
    bool isChecked;
    const char* contentType;
  };
  // The name sent is the last part of the path, with either kind of slash. An upper-case extension
  // is kept in the name and still recognised for the content type, a file without an extension
  // falls back to application/octet-stream, and only the image is expected to be checked from the
  // start.
  const Case cases[] = {
      {"picked PDF", false, QStringLiteral("scan.final.PDF"), "pdf bytes", "scan.final.PDF", false, "application/pdf"},
      {"picked JPEG", false, QStringLiteral("IMG_1.JPG"), "jpeg bytes", "IMG_1.JPG", true, "image/jpeg"},
      {"no extension", true, QStringLiteral("README"), "readme", "README", false, "application/octet-stream"},
      {"dropped path", true, QStringLiteral("/home/u/docs/plan.pdf"), "plan bytes", "plan.pdf", false,
       "application/pdf"},
      {"dropped backslash path", true, QStringLiteral("C:\\docs\\old.xls"), "xls bytes", "old.xls", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    standin().clearRequests();
    if (c.dropped) {
      run(controller.uploadXFiles({DroppedFile{c.nameOrPath, c.bytes}}));
    } else {
      brenk::PickedFile file;
      file.name = c.nameOrPath;
      file.bytes = c.bytes;
      run(controller.uploadFiles({file}));
    }
    const auto created = requests("POST", "/go-api/assessments/T1/files");
    ASSERT_EQ(created.size(), 1u);
    const Json body = created[0].jsonBody();
    ASSERT_TRUE(body["file"].is_object());
    // The test cannot know this id beforehand, so it takes it from the request and uses it twice:
    // in the comparison of the whole body, where an extra field would fail too, and to find the
    // stored object.
    const std::string objectId = body["file"]["id"].get<std::string>();
    EXPECT_EQ(body, (Json{{"name", c.name}, {"status", "QUEUED"}, {"isChecked", c.isChecked}, {"file", {{"id", objectId}}}}));
    const auto object = standin().store().get("s3-objects", objectId);
    ASSERT_TRUE(object);
    if (c.contentType) {
      EXPECT_EQ((*object)["contentType"], c.contentType);
    }
    // The path of an index request contains the id of the new record, so the request is picked out
    // by the beginning of its path.
    std::vector<standin::RecordedRequest> indexed;
    for (const auto& r : standin().requests()) {
      if (r.method == "POST" && r.path.find("/go-api/assessment/T1/file/") == 0) indexed.push_back(r);
    }
    ASSERT_EQ(indexed.size(), 1u);
    EXPECT_EQ(indexed[0].jsonBody(), (Json{{"extractLineItems", true}, {"extractMeasurements", true}, {"ocrText", true}}));
    EXPECT_FALSE(controller.state().isLoading);
    EXPECT_TRUE(controller.isPolling()) << "the new record is queued";
  }
  // All five cases went through the same controller, so its list has grown by one file each time.
  EXPECT_EQ(controller.state().files.size(), 5);
}

TEST_F(TenderControllerTest, SameBytesTwiceShareOneObjectAndAFailingIndexDoesNotStopTheNextFile) {
  putAssessment("T1", "SUCCEEDED");
  TenderAssessmentController& controller = loaded("T1");
  const std::size_t objectsBefore = standin().store().list("s3-objects").size();
  // The injected failure is used up by one request: indexing fails for the first file and goes
  // through for the second. That is why one retry line is logged below although two index requests
  // are sent.
  standin().injectStatus("POST", R"(/go-api/assessment/T1/file/.*/index)", 500, R"({"error":"index down"})");
  brenk::PickedFile a{QStringLiteral("a.pdf"), 0, std::nullopt, QByteArray("same")};
  brenk::PickedFile b{QStringLiteral("b.pdf"), 0, std::nullopt, QByteArray("same")};
  run(controller.uploadFiles({a, b}));
  EXPECT_EQ(sent("POST", "/go-api/assessments/T1/files"), 2u);
  // Two records were created, but their equal bytes added only one object to the store.
  EXPECT_EQ(standin().store().list("s3-objects").size(), objectsBefore + 1);
  EXPECT_EQ(controller.state().files.size(), 2);
  EXPECT_EQ(logged(", will retry: "), 1);
  EXPECT_EQ(sentMatching("POST", R"(/go-api/assessment/T1/file/.*/index)"), 2u);
}

// A poll tick whose answers are older than an upload made meanwhile keeps the uploaded file:
// once with the listing answered before the upload and delivered after it, once with the
// assessment read, the tick's second request, held while the upload goes through.
TEST_F(TenderControllerTest, APollTickOlderThanAnUploadKeepsTheUploadedFile) {
  struct Case {
    const char* label;
    std::string id;
    bool lateListing;
  };
  for (const Case& c : {Case{"late listing", "T1", true}, Case{"held assessment read", "T2", false}}) {
    SCOPED_TRACE(c.label);
    putAssessment(c.id, "SUCCEEDED");
    putFile(c.id, "q-" + c.id, "QUEUED");
    TenderAssessmentController& controller = loaded(c.id);
    ASSERT_TRUE(controller.isPolling());
    const std::string listing = "/go-api/assessments/" + c.id + "/files";

    // The late listing: answered from the files stored when it is asked, sent once let go.
    struct Gate {
      // Set by the handler once its reply is composed, so the test uploads only after the content
      // of the listing is fixed. It is atomic because the handler and the test may run on
      // different threads.
      std::atomic<bool> asked{false};
      std::promise<void> open;
      // Made from open and therefore declared after it, since members are initialised in the order
      // of their declaration. Being shared, it lets more than one request wait on it.
      std::shared_future<void> opened{open.get_future().share()};
      std::once_flag once;
      // Called by the test and again by the scope guard. A promise takes its value only once and
      // throws on a second attempt, so call_once lets just the first call through.
      void release() { std::call_once(once, [this] { open.set_value(); }); }
    };
    // The route handler holds a share of the gate, so the gate lives as long as the handler may
    // still be waiting on it.
    auto gate = std::make_shared<Gate>();
    // Runs however the round is left, a failed ASSERT included. Otherwise the handler would go on
    // waiting for a gate that nobody opens, and a held request would stay held.
    const auto letGo = qScopeGuard([&] {
      gate->release();
      standin().releaseHeld();
    });
    if (c.lateListing) {
      standin().overrideRoute("GET", listing, [this, gate, id = c.id](const standin::Request&, standin::Response& res,
                                                                      const standin::Params&) {
        const auto queued = standin().store().get("assessment-files", "q-" + id);
        // The reply is composed before the wait, so it lists only the queued file however long it
        // is kept back.
        standin::StandinServer::sendJson(res, 200, Json{{"images", Json::array()}, {"files", Json::array({*queued})}});
        gate->asked = true;
        gate->opened.wait();
      });
      ASSERT_TRUE(waitUntil([&] { return gate->asked.load(); }));
      // Later ticks would run into the override as well; without it they are answered from the
      // store, while the request already in the handler goes on waiting at the gate.
      standin().clearOverrides();
    } else {
      // This path, without the files part, is the read of the assessment itself. The same tick's
      // listing has been answered by then and does not contain the file uploaded next.
      standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/assessments/" + c.id, 1);
      ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
    }

    brenk::PickedFile added{QStringLiteral("added.pdf"), 0, std::nullopt, QByteArray("added bytes")};
    run(controller.uploadFiles({added}));
    ASSERT_EQ(controller.state().files.size(), 2);

    // The next tick's listing is held: by then the older tick has ended and applied its answers.
    const std::size_t listed = sent("GET", listing);
    standin().injectFault(standin::FaultKind::Hold, "GET", listing, 1);
    gate->release();
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return sent("GET", listing) > listed && standin().heldCount() == 1; }));
    // The older tick knew one file only; applying its listing as it stood would have brought the
    // count back to one.
    EXPECT_EQ(controller.state().files.size(), 2);
  }
}

TEST_F(TenderControllerTest, UploadRefusals) {
  putAssessment("T1", "SUCCEEDED");
  TenderAssessmentController& controller = loaded("T1");
  QTemporaryDir dir;
  QFile big(dir.filePath(QStringLiteral("huge.pdf")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Gives the file a length of 60 MB without the test writing that much data; the limit named in
  // the message is 50 MB.
  ASSERT_TRUE(big.resize(60LL * 1024 * 1024));
  big.close();
  standin().clearRequests();

  // small.pdf comes first and is within the limit. That no request goes out even for it shows that
  // the sizes of all files are looked at before the first upload.
  const QString tooLarge = failure(controller.uploadXFiles({DroppedFile{dir.filePath(QStringLiteral("small.pdf")), QByteArray("ok")},
                                                            DroppedFile{big.fileName(), std::nullopt}}));
  EXPECT_THAT(tooLarge.toStdString(), ::testing::HasSubstr("huge.pdf"));
  EXPECT_THAT(tooLarge.toStdString(), ::testing::HasSubstr("50 MB"));
  EXPECT_EQ(serviceRequests(), 0u) << "nothing is read or sent";
  EXPECT_EQ(controller.state().error, tooLarge);
  EXPECT_FALSE(controller.state().isLoading);

  // No bytes are given, so the file has to be read from its path, and gone.pdf was never created
  // in the temporary directory.
  const QString unreadable = failure(controller.uploadXFiles({DroppedFile{dir.filePath(QStringLiteral("gone.pdf")), std::nullopt}}));
  EXPECT_THAT(unreadable.toStdString(), ::testing::HasSubstr("Cannot read gone.pdf"));

  // A failure after a first record ends the upload; that record stays and the next listing has it.
  const QString partly = failure(controller.uploadXFiles(
      {DroppedFile{QStringLiteral("/tmp/first.pdf"), QByteArray("first")}, DroppedFile{dir.filePath(QStringLiteral("gone.pdf")), std::nullopt}}));
  EXPECT_THAT(partly.toStdString(), ::testing::HasSubstr("Cannot read gone.pdf"));
  // The record of first.pdf exists at the service, but the failed upload did not bring it into the
  // state; the refresh below does.
  EXPECT_TRUE(controller.state().files.isEmpty());
  run(controller.refresh());
  ASSERT_EQ(controller.state().files.size(), 1);
  EXPECT_EQ(controller.state().files[0]->name, QStringLiteral("first.pdf"));
}

TEST_F(TenderControllerTest, AppendsAttachLibraryFilesAndRecords) {
  putAssessment("T1", "SUCCEEDED");
  // These files are stored under another assessment, LIB, and are attached to T1 by their ids.
  putFile("LIB", "lib1");
  putFile("LIB", "lib2");
  putFile("LIB", "rec1");
  TenderAssessmentController& controller = loaded("T1");
  standin().clearRequests();

  // An empty pick is not an error: it sends nothing and does not leave the state loading.
  run(controller.appendFromFiles({}));
  EXPECT_EQ(serviceRequests(), 0u);
  EXPECT_FALSE(controller.state().isLoading);

  run(controller.appendFromFiles({PickedLibraryFile{QStringLiteral("lib2"), QStringLiteral("b")},
                                  PickedLibraryFile{QStringLiteral("lib1"), QStringLiteral("a")}}));
  const auto patched = requests("PATCH", "/go-api/assessments/T1");
  ASSERT_EQ(patched.size(), 1u);
  // Both files go into a single PATCH in the order they were picked, lib2 before lib1, while
  // indexing is asked for file by file.
  EXPECT_EQ(patched[0].jsonBody(), (Json{{"files", Json::array({Json{{"id", "lib2"}}, Json{{"id", "lib1"}}})}}));
  EXPECT_EQ(sent("POST", "/go-api/assessment/T1/file/lib2/index"), 1u);
  EXPECT_EQ(sent("POST", "/go-api/assessment/T1/file/lib1/index"), 1u);
  std::vector<std::string> ids = idsOf(controller.state().files);
  // Sorted because only the set of attached files matters here, not the order in which the list
  // comes back.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"lib1", "lib2"}));

  RecordItem record;
  // Nothing but fileId is set: a recording is attached by the id of its file record, not by the
  // item id that is taken from the storage key.
  record.fileId = QStringLiteral("rec1");
  run(controller.appendFromRecord(record));
  EXPECT_EQ(controller.state().files.size(), 3);
  EXPECT_EQ(sent("POST", "/go-api/assessment/T1/file/rec1/index"), 1u);
}

// ---- deletion and retry

TEST_F(TenderControllerTest, DeletingFiles) {
  putAssessment("T1", "SUCCEEDED");
  for (const char* id : {"f1", "f2", "f3"}) putFile("T1", id);
  TenderAssessmentController& controller = loaded("T1");
  // The load's last request (the background summary) is in before the requests are counted anew.
  ASSERT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessment/T1/summary") == 1; }));
  ASSERT_EQ(controller.state().selectedFile->id, QStringLiteral("f1"));
  standin().clearRequests();

  // The selected one of three: the first of the other two, line items reloaded once.
  run(controller.deleteFile(*controller.state().files[0]));
  EXPECT_EQ(idsOf(controller.state().files), (std::vector<std::string>{"f2", "f3"}));
  EXPECT_EQ(controller.state().selectedFile->id, QStringLiteral("f2"));
  ASSERT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/T1/line-items-tree") >= 1u; }));
  // Waiting for at least one request and then demanding exactly one tells a missing reload from a
  // doubled one.
  EXPECT_EQ(sent("GET", "/go-api/assessments/T1/line-items-tree"), 1u);
  EXPECT_EQ(sent("DELETE", "/go-api/assessment/T1/file/f1"), 1u);

  // One that is not selected keeps the selection.
  run(controller.deleteFile(*controller.state().files[1]));
  // The file just deleted was f3, since the list had become f2, f3 once f1 was gone.
  EXPECT_EQ(controller.state().selectedFile->id, QStringLiteral("f2"));

  // A 204 is no deletion: the state stays.
  standin().injectStatus("DELETE", "/go-api/assessment/T1/file/f2", 204);
  const std::exception_ptr refused = caught(controller.deleteFile(*controller.state().files[0]));
  // rethrow_exception needs a non-null pointer, so a deletion that wrongly succeeded has to stop
  // the test here. An exception other than ApiError is not caught below and fails the test.
  ASSERT_TRUE(refused);
  try {
    std::rethrow_exception(refused);
  } catch (const brenk::ApiError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Failed to delete file: 204"));
    EXPECT_EQ(e.code(), QStringLiteral("DELETE_FAILED"));
  }
  EXPECT_EQ(idsOf(controller.state().files), (std::vector<std::string>{"f2"}));

  // The only file: no selection, no line items, no all-files summary.
  putLineItem("T1", "li1");
  // The item has been put into the store only; this brings it into the state, so that its removal
  // along with the last file can be seen.
  run(controller.refreshLineItems());
  ASSERT_EQ(controller.state().lineItems.size(), 1);
  run(controller.regenerateSummary());
  run(controller.deleteFile(*controller.state().files[0]));
  EXPECT_TRUE(controller.state().files.isEmpty());
  EXPECT_FALSE(controller.state().selectedFile);
  EXPECT_TRUE(controller.state().lineItems.isEmpty());
  EXPECT_FALSE(controller.state().allFilesSummary);
}

TEST_F(TenderControllerTest, RetryMarksTheFileAndAFailedOneErrored) {
  putAssessment("T1", "SUCCEEDED");
  putFile("T1", "f1", "ERRORED");
  TenderAssessmentController& controller = loaded("T1");
  const auto listBefore = controller.state().files;

  run(controller.retryIndexFile(*controller.state().files[0]));
  // The store and the state agree on queued after the retry, and a queued file is what starts the
  // poll again.
  EXPECT_EQ(controller.state().files[0]->status, ProcessingStatus::queued);
  EXPECT_TRUE(controller.isPolling());
  EXPECT_EQ(logged("Retry index started for file f1.pdf"), 1);
  // Setting the stored status back lets the poll come to its end, so the second retry begins with
  // a settled file and no ticks running.
  setFileStatus("f1", "ERRORED");
  ASSERT_TRUE(waitUntil([&] { return !controller.isPolling(); }));

  standin().injectStatus("POST", "/go-api/assessment/T1/file/f1/index", 500, R"({"error":"down"})");
  EXPECT_FALSE(failure(controller.retryIndexFile(*controller.state().files[0])).isEmpty());
  // The failure reaches the caller, and the file must not be left marked as queued, for no
  // indexing has been started that would ever finish it.
  EXPECT_EQ(controller.state().files[0]->status, ProcessingStatus::errored);
  EXPECT_EQ(logged("Error retrying index for file f1"), 1);
}

// ---- selection, jumps and line items

TEST_F(TenderControllerTest, CitationJumps) {
  putAssessment("T1", "SUCCEEDED");
  putFile("T1", "f1");
  putFile("T1", "f2");
  // A line item two levels down is found in its parent's children.
  answerTreeOnce("T1", Json::array({Json{{"id", "top"}, {"childLineItems", Json::array({Json{{"id", "mid"},
                                                                                              {"childLineItems", Json::array({Json{{"id", "deep"}}})}}})}}}));
  TenderAssessmentController& controller = loaded("T1");
  // Only top is in the list itself; mid and deep hang below it and are reached through
  // childLineItems.
  ASSERT_EQ(controller.state().lineItems.size(), 1);

  struct Case {
    const char* label;
    brenk::LineItemCitation citation;
    CitationJumpResult result;
    // For a jump that does not move the selection, this and page repeat what the case before it
    // left behind.
    const char* selected;  // the file selected afterwards
    int page;
    QSet<QString> annotations;
    std::optional<AssessmentNavTarget> navigation;  // a new request of this target
  };
  auto cite = [](std::optional<QString> file, std::optional<qint64> page, std::optional<QString> image,
                 std::optional<QString> annotation, std::optional<QString> lineItem) {
    brenk::LineItemCitation c;
    c.fileId = file;
    c.pageNumber = page;
    c.imageId = image;
    c.annotationId = annotation;
    c.lineItemId = lineItem;
    return c;
  };
  const QString f2 = QStringLiteral("f2");
  const QString a1 = QStringLiteral("a1");
  // The cases run in order on one controller, so their order matters: page 1, set by the file and
  // image case, is still expected in all that follow. Pages in a citation count from 1 and in the
  // state from 0, so page 3 gives 2; a missing page and page 0 both give 0.
  const Case cases[] = {
      {"page 3", cite(f2, 3, {}, {}, {}), CitationJumpResult::documentPage, "f2", 2, {}, AssessmentNavTarget::measure},
      {"no page", cite(QStringLiteral("f1"), {}, {}, a1, {}), CitationJumpResult::documentFile, "f1", 0, {a1},
       AssessmentNavTarget::measure},
      {"page 0", cite(f2, 0, {}, {}, {}), CitationJumpResult::documentPage, "f2", 0, {}, AssessmentNavTarget::measure},
      {"file and image", cite(QStringLiteral("f1"), 2, QStringLiteral("img"), {}, {}), CitationJumpResult::documentPage,
       "f1", 1, {}, AssessmentNavTarget::measure},
      {"unknown file", cite(QStringLiteral("nope"), 1, {}, {}, {}), CitationJumpResult::missingFile, "f1", 1, {}, {}},
      {"annotation only", cite({}, {}, {}, a1, {}), CitationJumpResult::highlightedMeasurement, "f1", 1, {a1}, {}},
      {"image alone", cite({}, {}, QStringLiteral("img"), {}, {}), CitationJumpResult::unsupportedImage, "f1", 1, {}, {}},
      {"image with annotation", cite({}, {}, QStringLiteral("img"), a1, {}), CitationJumpResult::highlightedMeasurement,
       "f1", 1, {a1}, {}},
      {"nothing", cite({}, {}, {}, {}, {}), CitationJumpResult::missingTarget, "f1", 1, {}, {}},
      {"blank line item", cite({}, {}, {}, {}, QStringLiteral("  ")), CitationJumpResult::missingTarget, "f1", 1, {}, {}},
      {"unknown line item with a file", cite(f2, 1, {}, {}, QStringLiteral("gone")), CitationJumpResult::missingTarget,
       "f1", 1, {}, {}},
      {"nested line item", cite(f2, 1, {}, {}, QStringLiteral("deep")), CitationJumpResult::lineItem, "f1", 1, {},
       AssessmentNavTarget::lineItems},
  };
  // Counts the jumps that must ask for a change of tab. The controller numbers its requests from
  // 1, so the two stay equal as long as no other jump makes one.
  int sequence = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int tokenBefore = controller.state().lineItemScrollToken;
    EXPECT_EQ(controller.jumpToCitation(c.citation), c.result);
    const TenderAssessmentState& state = controller.state();
    EXPECT_EQ(state.selectedFile->id.toStdString(), c.selected);
    EXPECT_EQ(state.selectedPage, c.page);
    // For a missing file and for citations with a line item id, the blank one included, the empty
    // set in the table is not an expectation, so their annotations are not compared.
    if (c.result != CitationJumpResult::missingFile && c.result != CitationJumpResult::lineItem &&
        !(c.result == CitationJumpResult::missingTarget && c.citation.lineItemId)) {
      EXPECT_EQ(state.highlightedAnnotationIds, c.annotations);
    }
    if (c.navigation) {
      ++sequence;
      ASSERT_TRUE(state.navigationRequest);
      EXPECT_EQ(state.navigationRequest->sequence, sequence);
      EXPECT_EQ(state.navigationRequest->target, *c.navigation);
    } else if (sequence > 0) {
      // An earlier case has made a request by now, so navigationRequest can be read; the unchanged
      // number shows that this jump did not add one.
      EXPECT_EQ(state.navigationRequest->sequence, sequence) << "no new request";
    }
    // The token rises by one for each line item found and stays put otherwise, so a change of it
    // marks a new jump even when the item is the same.
    EXPECT_EQ(state.lineItemScrollToken, tokenBefore + (c.result == CitationJumpResult::lineItem ? 1 : 0));
    if (c.result == CitationJumpResult::lineItem) {
      // Only the cited item is highlighted, not its parents. The citation names f2 and page 1 as
      // well, but the line item takes precedence and the selection stays on f1.
      EXPECT_EQ(state.highlightedLineItemIds, QSet<QString>{QStringLiteral("deep")});
    }
  }
  EXPECT_EQ(controller.state().currentTabIndex, 0) << "the tab follows the request, not the jump";
}

TEST_F(TenderControllerTest, LineItemHighlightIsClearedByItsOwnTimer) {
  putAssessment("T1", "SUCCEEDED");
  putLineItem("T1", "a");
  putLineItem("T1", "b");
  TenderAssessmentController& controller = loaded("T1");

  EXPECT_EQ(controller.jumpToLineItem(QStringLiteral("a")), CitationJumpResult::lineItem);
  // Ten times the highlight's duration is only an upper limit for slow machines; the wait ends as
  // soon as the set is empty.
  EXPECT_TRUE(waitUntil([&] { return controller.state().highlightedLineItemIds.isEmpty(); }, kHighlight * 10));

  EXPECT_EQ(controller.jumpToLineItem(QStringLiteral("a")), CitationJumpResult::lineItem);
  // With H for the highlight's duration, a is highlighted at 0 and b at H/2. The state is looked
  // at around H/2 + 2H/3 = 7H/6, between the end of a's timer at H and that of b's at 3H/2.
  processEventsFor(kHighlight / 2);
  EXPECT_EQ(controller.jumpToLineItem(QStringLiteral("b")), CitationJumpResult::lineItem);
  // a's timer fires and finds b highlighted: b stays until its own timer.
  processEventsFor(kHighlight * 2 / 3);
  EXPECT_EQ(controller.state().highlightedLineItemIds, QSet<QString>{QStringLiteral("b")});
  EXPECT_TRUE(waitUntil([&] { return controller.state().highlightedLineItemIds.isEmpty(); }, kHighlight * 10));
  // One step for each of the three jumps; the second jump to a counts again.
  EXPECT_EQ(controller.state().lineItemScrollToken, 3);
}

TEST_F(TenderControllerTest, SelectionMeasureModeAndMeasurementJumps) {
  putAssessment("T1", "SUCCEEDED");
  putFile("T1", "f1");
  putFile("T1", "f2");
  TenderAssessmentController& controller = loaded("T1");
  standin().clearRequests();

  // Set first so that the page change has something to clear: a highlight belongs to the page it
  // was set on and goes when another is selected.
  controller.setHighlightedAnnotations({QStringLiteral("x")});
  controller.selectPage(4);
  EXPECT_EQ(controller.state().selectedPage, 4);
  EXPECT_TRUE(controller.state().highlightedAnnotationIds.isEmpty());

  controller.selectFile(nullptr);
  // There is no condition to wait for when a request is expected not to happen, so the event loop
  // runs for one poll period before the count.
  processEventsFor(kPoll);
  EXPECT_FALSE(controller.state().selectedFile);
  EXPECT_EQ(sent("GET", "/go-api/assessments/T1/line-items-tree"), 0u) << "no reload without a file";
  // Selecting a file reloads the line items in the background, which is why the request is waited
  // for.
  controller.selectFile(controller.state().files[1]);
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessments/T1/line-items-tree") == 1; }));

  controller.openMeasurement(controller.state().files[0]);
  EXPECT_TRUE(controller.state().isMeasureMode());
  EXPECT_EQ(controller.state().measurementPage, 0);
  controller.closeMeasurement();
  EXPECT_FALSE(controller.state().isMeasureMode());

  brenk::MeasurementRef ref;
  ref.fileId = QStringLiteral("f1");
  // Measurement references count pages from 1 like citations, so page 3 becomes 2 in the state.
  ref.pageNumber = 3;
  controller.jumpToMeasurement(ref, {QStringLiteral("m1")});
  EXPECT_EQ(controller.state().selectedFile->id, QStringLiteral("f1"));
  EXPECT_EQ(controller.state().selectedPage, 2);
  EXPECT_EQ(controller.state().highlightedAnnotationIds, QSet<QString>{QStringLiteral("m1")});
  EXPECT_FALSE(controller.state().navigationRequest) << "the caller switches tabs itself";

  // An unknown file stops the jump before it touches the state: the highlight stays at m1 and m2
  // is not taken over.
  ref.fileId = QStringLiteral("missing");
  controller.jumpToMeasurement(ref, {QStringLiteral("m2")});
  EXPECT_EQ(controller.state().highlightedAnnotationIds, QSet<QString>{QStringLiteral("m1")});
  // Without a file id the selection stays as it is, yet the annotations are still highlighted, so
  // m3 replaces m1 although the reference names an image.
  ref.fileId.reset();
  ref.imageId = QStringLiteral("img");
  controller.jumpToMeasurement(ref, {QStringLiteral("m3")});
  EXPECT_EQ(controller.state().highlightedAnnotationIds, QSet<QString>{QStringLiteral("m3")});
  EXPECT_EQ(controller.state().selectedFile->id, QStringLiteral("f1"));
}

TEST_F(TenderControllerTest, LineItemWrites) {
  putAssessment("T1", "SUCCEEDED");
  putLineItem("T1", "top");
  putLineItem("T1", "child", "top");
  putLineItem("T1", "other");
  // The three items are in the store too, so the deletions below reach real records. This reply
  // fixes how the first load sees them: child inside top, with only top and other in the list.
  answerTreeOnce("T1", Json::array({Json{{"id", "top"}, {"childLineItems", Json::array({Json{{"id", "child"}}})}},
                                    Json{{"id", "other"}}}));
  TenderAssessmentController& controller = loaded("T1");
  ASSERT_EQ(idsOf(controller.state().lineItems), (std::vector<std::string>{"top", "other"}));

  // Deleting a child leaves it in the list until the next reload.
  EXPECT_TRUE(run(controller.deleteLineItem(QStringLiteral("child"))));
  EXPECT_EQ(idsOf(controller.state().lineItems), (std::vector<std::string>{"top", "other"}));
  EXPECT_EQ(controller.state().lineItems[0]->childLineItems.size(), 1);
  EXPECT_FALSE(standin().store().get("line-items", "child"));
  // A top-level item is taken out of the state at once, and child, still listed under it, goes
  // with it.
  EXPECT_TRUE(run(controller.deleteLineItem(QStringLiteral("top"))));
  EXPECT_EQ(idsOf(controller.state().lineItems), (std::vector<std::string>{"other"}));

  // A refused delete answers false with the failure's text and changes nothing.
  standin().injectStatus("DELETE", "/go-api/line-items/other", 403, R"({"error":"no"})");
  // A refusal is returned and not thrown. The result also converts to bool, as the deletions above
  // use it; here it is kept to read the error text.
  const LineItemDeletion refused = run(controller.deleteLineItem(QStringLiteral("other")));
  EXPECT_FALSE(refused.deleted);
  EXPECT_FALSE(refused.error.isEmpty());
  EXPECT_EQ(idsOf(controller.state().lineItems), (std::vector<std::string>{"other"}));
  EXPECT_EQ(logged("Error deleting line item"), 1);

  // An edit's "uid" among the changes names the item sent.
  standin().clearRequests();
  // Stored after the load and so unknown to the state, where only other is left. The count of two
  // at the end can therefore come only from a reload.
  putLineItem("T1", "second");
  run(controller.updateLineItem(QStringLiteral("other"), Json{{"name", "Roof"}, {"uid", "second"}}));
  const auto edits = requests("PUT", "/go-api/line-items/batch-edit");
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].jsonBody(), (Json{{"items", Json::array({Json{{"uid", "second"}, {"name", "Roof"}}})}}));
  EXPECT_EQ((*standin().store().get("line-items", "second"))["name"], "Roof");
  EXPECT_EQ(controller.state().lineItems.size(), 2) << "reloaded after the save";
}

TEST_F(TenderControllerTest, OneControllerPerIdAndNothingChangesAfterDisposal) {
  putAssessment("T1", "SUCCEEDED");
  putFile("T1", "f1");
  // Two providers are made separately for one id. They have to lead to the same controller, which
  // the comparison of addresses below shows.
  const auto first = tenderAssessmentControllerProvider(QStringLiteral("T1"));
  const auto second = tenderAssessmentControllerProvider(QStringLiteral("T1"));
  EXPECT_EQ(first.name(), QStringLiteral("tenderAssessmentControllerProvider(T1)"));
  // The subscriptions keep the controller in use. It may be disposed of only when both are gone,
  // so the test lets go of both further down.
  auto holdA = container().subscribe(first);
  auto holdB = container().subscribe(second);
  EXPECT_EQ(&container().notifier(first), &container().notifier(second));

  TenderAssessmentController& controller = container().notifier(first);
  // A QPointer becomes null when its object is deleted, so the checks after disposal need not
  // touch the reference, which may then be dangling.
  QPointer<TenderAssessmentController> watched(&controller);
  // The 200 ms keep the answer back until the subscriptions are released, and the 400 ms of events
  // further down are long enough for it to come in.
  standin().injectFault(standin::FaultKind::Delay, "GET", "/go-api/assessments/T1", 1, std::chrono::milliseconds(200));
  brenk::spawn(controller.loadAssessment(brenk::Assessment(QStringLiteral("T1"))));
  holdA = {};
  holdB = {};
  // Being deleted and being marked as disposed both count as the end of the controller; only a
  // controller that still exists is asked.
  ASSERT_TRUE(waitUntil([&] { return !watched || watched->isDisposed(); }));
  // A later use of the id starts afresh, and the answer to the old controller's request, landing
  // after this, reaches neither.
  auto holdC = container().subscribe(first);
  EXPECT_FALSE(container().read(first).assessment);
  processEventsFor(std::chrono::milliseconds(400));
  EXPECT_FALSE(container().read(first).assessment);
  EXPECT_FALSE(container().read(first).isLoading);
  EXPECT_TRUE(!watched || !watched->state().assessment);
}

}  // namespace
