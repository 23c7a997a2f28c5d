#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "assessment_detail_test_support.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/dashboard_providers.h"
#include "kestrova/services/shared/shared_image_upload_service.h"

namespace {

using brenk::ProcessingStatus;
using kestrova::AssessmentDetailController;
using testsupport::nextTurn;
using testsupport::waitUntil;

using Calls = std::vector<std::string>;

class AssessmentDetailLoadTest : public testsupport::WorkspaceTest {};

TEST_F(AssessmentDetailLoadTest, LoadsInOrderAndEndsInTheStateOfEachCase) {
  // Three photos, two in the same (blank-padded) location: the first photo's group is loaded.
  putAssessment("a1");
  putImage("a1", "i1", "Kitchen", "SUCCEEDED");
  putImage("a1", "i2", " Kitchen ", "NOT_STARTED");
  putImage("a1", "i3");
  // No photos.
  putAssessment("a2");
  // An expired token once, and twice in a row.
  putAssessment("a4");
  putAssessment("a5");
  // Cleared so that the request list compared below starts with the load itself.
  standin().clearRequests();
  {
    SCOPED_TRACE("three photos");
    AssessmentDetailController& c = loaded("a1");
    // The order is the assessment, its photos, the damage items of each photo in the group, the
    // line items once for the whole assessment, and last the measurements of the selected photo.
    // i3 has no location, so it is outside the group and its damage items are not asked for.
    EXPECT_EQ(workspaceCalls(), (Calls{"GET /go-api/assessments/a1", "GET /go-api/assessments/a1/files",
                                       "GET /go-api/assessments/a1/damage-items?imageId=i1",
                                       "GET /go-api/assessments/a1/damage-items?imageId=i2",
                                       "GET /go-api/assessments/a1/line-items-tree",
                                       "GET /go-api/assessment-images/i1/image-measurement-results"}));
    EXPECT_FALSE(c.state().isLoading);
    EXPECT_FALSE(c.state().error);
    EXPECT_EQ(idsOf(c.state().images), (Calls{"i1", "i2", "i3"}));
    ASSERT_TRUE(c.state().selectedImage);
    EXPECT_EQ(c.state().selectedImage->id, "i1");
    // i3 has no status and no entry; nothing is active, so nothing polls.
    EXPECT_EQ(c.state().processingStatus.size(), 2);
    EXPECT_FALSE(c.isPolling());
  }
  struct Case {
    const char* name;
    std::string id;
    std::function<void()> script;
    std::optional<QString> error;
    // Counts each GET of the assessment itself, including the client's own retries.
    std::size_t assessmentReads;
  };
  // The read counts follow from the faults. For a4, three 401 answers use up the client's attempts
  // and the load's second round succeeds on the fourth read. For a5, six such answers fill two
  // rounds of three, so the load gives up with the error. An empty body is not retried: one read
  // ends in the not-found error.
  const std::vector<Case> cases{
      {"no photos", "a2", [] {}, std::nullopt, 1},
      {"empty body", "a3",
       [this] {
         standin().overrideRoute("GET", "/go-api/assessments/a3",
                                 [](const standin::Request&, standin::Response& res, const standin::Params&) {
                                   res.status = 200;
                                   res.set_content("", "application/json");
                                 });
       },
       QStringLiteral("ApiError: Assessment not found (code: ASSESSMENT_NOT_FOUND)"), 1},
      // The client itself tries three times before the load sees the expired token.
      {"expired token once", "a4", [this] { standin().injectStatus("GET", "/go-api/assessments/a4", 401, "expired", 3); },
       std::nullopt, 4},
      {"expired token twice", "a5",
       [this] { standin().injectStatus("GET", "/go-api/assessments/a5", 401, "expired", 6); },
       QStringLiteral("AuthenticationError: Authentication failed. Please login again. (code: TOKEN_EXPIRED)"), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fault or route must be in place before loaded sends its first request. Each case has its
    // own id, so neither faults nor counts mix.
    c.script();
    AssessmentDetailController& controller = loaded(c.id);
    EXPECT_FALSE(controller.state().isLoading);
    EXPECT_EQ(controller.state().error, c.error);
    EXPECT_FALSE(controller.state().selectedImage);
    EXPECT_TRUE(controller.state().damageItems.isEmpty());
    EXPECT_FALSE(controller.isPolling());
    EXPECT_EQ(sent("GET", "/go-api/assessments/" + c.id), c.assessmentReads);
    // An assessment is held exactly in the cases that end without an error.
    EXPECT_EQ(bool(controller.state().assessment), !c.error.has_value());
  }
}

TEST_F(AssessmentDetailLoadTest, RefreshReloadsAndSelectsTheFirstPhotoAgain) {
  putAssessment("a1");
  for (const char* id : {"i1", "i2", "i3"}) putImage("a1", id);
  AssessmentDetailController& c = workspace("a1");
  run(c.refresh());  // nothing loaded yet: nothing to refresh
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1"), 0u);
  run(c.loadAssessment(brenk::Assessment(QStringLiteral("a1"))));
  // Moving the selection to the third photo makes the return to i1 after the refresh visible.
  run(c.selectImage(c.state().images[2]));
  ASSERT_EQ(c.state().selectedImage->id, "i3");
  run(c.refresh());
  // One read from the load and one from the refresh; the early refresh sent none.
  EXPECT_EQ(sent("GET", "/go-api/assessments/a1"), 2u);
  EXPECT_EQ(c.state().selectedImage->id, "i1");
}

// ---------------------------------------------------------------------------------------------

class AssessmentDetailPollTest : public testsupport::WorkspaceTest {
 protected:
  // Matches the listing path of one assessment. The load lists once and each poll lists again, so
  // growth of this count shows that polling goes on.
  std::size_t listings(const std::string& id) { return sent("GET", "/go-api/assessments/" + id + "/files"); }
};

TEST_F(AssessmentDetailPollTest, FollowsScriptedStatusesUntilNoneIsActive) {
  struct Case {
    const char* name;
    const char* next;
    ProcessingStatus expected;
    // Whether reaching this status fetches the items of the selected photo again. Success and
    // error do so; in progress and cancelled do not.
    bool reloadsSelection;
    // In progress still counts as active, so polling goes on; the other three statuses leave
    // nothing active and stop it.
    bool pollsOn;
  };
  const std::vector<Case> cases{
      {"queued to in progress", "IN_PROGRESS", ProcessingStatus::inProgress, false, true},
      {"queued to succeeded", "SUCCEEDED", ProcessingStatus::succeeded, true, false},
      {"queued to errored", "ERRORED", ProcessingStatus::errored, true, false},
      {"queued to cancelled", "CANCELLED", ProcessingStatus::cancelled, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids run from poll-1 to poll-4, because the controllers of earlier cases stay subscribed in
    // holds_ until the end of the test and one of them is still polling.
    const std::string a = "poll-" + std::to_string(++n);
    putAssessment(a);
    putImage(a, a + "-img", "Hall", "QUEUED");
    // A photo that had already succeeded before the load must not be taken for a new completion;
    // the cases without a reload would show it as damage item requests.
    putImage(a, a + "-done", std::nullopt, "SUCCEEDED");
    AssessmentDetailController& controller = loaded(a);
    ASSERT_TRUE(controller.isPolling());
    // Unchanged statuses write no state.
    int notifications = 0;
    QObject counter;
    QObject::connect(&controller, &brenk::ControllerObject::stateChanged, &counter, [&] { ++notifications; });
    const std::size_t before = listings(a);
    // Listings do not overlap, so when the second new one is sent the answer to the first has been
    // handled. Only then does a notification count of zero mean anything.
    ASSERT_TRUE(waitUntil([&] { return listings(a) >= before + 2; }));
    EXPECT_EQ(notifications, 0);

    // Found on the service meanwhile: a damage item and a line item of the photo.
    putDamage(a, a + "-img", a + "-d");
    putLineItem(a, a + "-l", a + "-img");
    standin().clearRequests();
    // The status changes last: the items must already be stored when the reload looks for them,
    // and the requests must be cleared so that the counts below belong to this change alone.
    setStatus(a + "-img", c.next);
    ASSERT_TRUE(waitUntil([&] { return controller.state().processingStatus.value(QString::fromStdString(a + "-img")) == c.expected; }));
    // The status can reach the state before the reloaded items do, so the items get a wait of
    // their own. In cases without a reload this is true at once.
    ASSERT_TRUE(waitUntil([&] { return !c.reloadsSelection || !controller.state().damageItems.isEmpty(); }));
    EXPECT_EQ(controller.isPolling(), c.pollsOn);
    if (c.reloadsSelection) {
      EXPECT_EQ(idsOf(controller.state().damageItems), Calls{a + "-d"});
      EXPECT_EQ(idsOf(controller.state().lineItems), Calls{a + "-l"});
      // One completion reads the tree exactly once.
      EXPECT_EQ(sent("GET", "/go-api/assessments/" + a + "/line-items-tree"), 1u);
    } else {
      EXPECT_TRUE(controller.state().damageItems.isEmpty());
      EXPECT_EQ(sent("GET", "/go-api/assessments/" + a + "/damage-items"), 0u);
    }
  }
}

TEST_F(AssessmentDetailPollTest, ACompletionReloadsTheHoldersElsewhereAndKeepsEditedNames) {
  putAssessment("a1");
  putImage("a1", "i1", "Hall", "QUEUED");
  AssessmentDetailController& c = loaded("a1");
  // The lists and dashboards elsewhere, watched: an invalidation loads them again.
  holds_.push_back(container().subscribe(kestrova::allAssessmentsProvider));
  holds_.push_back(container().subscribe(kestrova::dashboardStatsProvider));
  holds_.push_back(container().subscribe(kestrova::damageTypeDistributionProvider));
  holds_.push_back(container().subscribe(kestrova::allAssessmentLineItemsProvider(QStringLiteral("a1"))));
  // The first loads must be over before the listeners are attached, or their results would be
  // counted as reloads.
  ASSERT_TRUE(waitUntil([&] {
    return !container().read(kestrova::allAssessmentsProvider).isLoading() &&
           !container().read(kestrova::dashboardStatsProvider).isLoading() &&
           !container().read(kestrova::damageTypeDistributionProvider).isLoading() &&
           !container().read(kestrova::allAssessmentLineItemsProvider(QStringLiteral("a1"))).isLoading();
  }));
  int lineItemReads = 0;
  QObject counter;
  // Values that are still loading add 0, so the counter moves only when a finished value arrives,
  // be it a result or an error.
  auto listen = container().listen(kestrova::allAssessmentLineItemsProvider(QStringLiteral("a1")), &counter,
                                   [&](const auto& value) { lineItemReads += !value.isLoading(); });
  int assessmentReads = 0, statsReads = 0, distributionReads = 0;
  auto l1 = container().listen(kestrova::allAssessmentsProvider, &counter, [&](const auto& v) { assessmentReads += !v.isLoading(); });
  auto l2 = container().listen(kestrova::dashboardStatsProvider, &counter, [&](const auto& v) { statsReads += !v.isLoading(); });
  auto l3 = container().listen(kestrova::damageTypeDistributionProvider, &counter,
                               [&](const auto& v) { distributionReads += !v.isLoading(); });

  // The user renames the photo while the service still works on it; the service has its own name.
  auto renamed = std::make_shared<brenk::AssessmentImage>(*c.state().images[0]);
  renamed->name = QStringLiteral("Typed name");
  renamed->location = QStringLiteral("Hallway");
  c.updateImagesMetadata({renamed});
  auto stored = standin().store().get("assessment-images", "i1");
  (*stored)["name"] = "Service name";
  (*stored)["status"] = "IN_PROGRESS";
  // The service's name and the new status are stored together, so the listing that delivers the
  // status also carries the competing name.
  standin().store().put("assessment-images", "i1", *stored);
  // Once the status has arrived, that listing has been merged, and the typed name and location
  // must have survived it.
  ASSERT_TRUE(waitUntil([&] { return c.state().processingStatus.value("i1") == ProcessingStatus::inProgress; }));
  EXPECT_EQ(c.state().images[0]->name, "Typed name");
  EXPECT_EQ(c.state().images[0]->location, "Hallway");

  setStatus("i1", "SUCCEEDED");
  // Each of the four holders has to deliver a finished value after the completion; the order among
  // them is left open.
  EXPECT_TRUE(waitUntil([&] { return assessmentReads && statsReads && distributionReads && lineItemReads; }));
  EXPECT_FALSE(c.isPolling());
  EXPECT_EQ(c.state().images[0]->name, "Typed name");
  // The selected photo is held beside the list, so it is checked as well: the reload of the
  // selection must not bring back the service's name.
  EXPECT_EQ(c.state().selectedImage->name, "Typed name");
}

TEST_F(AssessmentDetailPollTest, ASlowListingIsNotOvertakenByTheNextTick) {
  putAssessment("slow");
  putImage("slow", "slow-img", "Hall", "QUEUED");
  AssessmentDetailController& controller = loaded("slow");
  ASSERT_TRUE(controller.isPolling());
  // Each listing takes six poll periods; ticks falling due meanwhile must not list again and
  // each refresh the completed photo.
  standin().injectFault(standin::FaultKind::Delay, "GET", "/go-api/assessments/slow/files", 3, kPoll * 6);
  standin().clearRequests();
  setStatus("slow-img", "SUCCEEDED");
  // Each listing now takes 300 ms against a period of 50 ms, so several ticks fall due while one
  // listing is under way.
  ASSERT_TRUE(waitUntil([&] { return !controller.isPolling(); }));
  QEventLoop lateAnswers;  // listings still under way would land now
  // Waits 400 ms, longer than the 300 ms delay, so a listing sent just before the poll stopped has
  // been answered by the time the counts are read.
  QTimer::singleShot(kPoll * 8, &lateAnswers, &QEventLoop::quit);
  lateAnswers.exec();
  // A second read of the tree would mean that two listings had each treated the same photo as
  // newly completed.
  EXPECT_EQ(sent("GET", "/go-api/assessments/slow/line-items-tree"), 1u);
  // Leaves room for a listing that still carried the old status and the one that found the photo
  // completed.
  EXPECT_LE(listings("slow"), 2u);
}

TEST_F(AssessmentDetailPollTest, DroppingTheLastWatcherStopsThePoll) {
  putAssessment("a1");
  putImage("a1", "i1", std::nullopt, "QUEUED");
  {
    AssessmentDetailController& c = loaded("a1");
    ASSERT_TRUE(c.isPolling());
    // At least one listing beyond the load's own shows that the poll is really running before it
    // is dropped.
    ASSERT_TRUE(waitUntil([&] { return listings("a1") >= 2; }));
    // The only subscription is in holds_, so this drops the last watcher. The reference c is
    // confined to this block because the controller may be gone afterwards.
    holds_.clear();
  }
  ASSERT_TRUE(waitUntil([&] { return !container().isAlive(kestrova::assessmentDetailControllerProvider(QStringLiteral("a1"))); }));
  // A listing already on its way when the controller went reaches the stand-in first.
  waitUntil([] { return false; }, kPoll);
  const std::size_t after = listings("a1");
  // A condition that stays false turns waitUntil into a plain wait. Four periods, 200 ms, would
  // show several new listings if the poll were still running.
  waitUntil([] { return false; }, std::chrono::milliseconds(4 * kPoll.count()));
  EXPECT_EQ(listings("a1"), after);
}

// ---------------------------------------------------------------------------------------------

class AssessmentDetailSelectionTest : public testsupport::WorkspaceTest {
 protected:
  // Three photos in the kitchen (labels padded differently), one nowhere, each with one damage
  // item and one line item, and one line item of the assessment itself.
  void seedKitchen() {
    putAssessment("a1");
    putImage("a1", "k1", "Kitchen");
    putImage("a1", "k2", " Kitchen ");
    putImage("a1", "k3", "Kitchen  ");
    // An empty location forms no group, so selecting this photo loads its own items alone.
    putImage("a1", "lone", "");
    for (const char* id : {"k1", "k2", "k3", "lone"}) {
      putDamage("a1", id, std::string("d-") + id);
      putLineItem("a1", std::string("l-") + id, std::string(id));
    }
    putLineItem("a1", "l-assessment");
  }
};

TEST_F(AssessmentDetailSelectionTest, SelectsLocationGroupsOrSinglePhotos) {
  seedKitchen();
  // A group photo whose damage items cannot be read (an item without a text id) is skipped.
  standin().store().put("damage-items", "bad", brenk::Json{{"id", 7}, {"assessment", {{"id", "a1"}}},
                                                           {"assessmentImage", {{"id", "k3"}}}});
  AssessmentDetailController& c = loaded("a1");
  struct Case {
    const char* image;
    Calls damage;
    Calls lines;
  };
  // Labels are compared without their padding, so k1, k2 and k3 form one group whichever of them
  // is selected, and its items come in photo order. The unreadable item belongs to k3, so d-k3 is
  // missing as well, while l-k3 stays because line items come from the tree. The assessment's own
  // line item shows in all three cases.
  const std::vector<Case> cases{
      {"k2", {"d-k1", "d-k2"}, {"l-k1", "l-k2", "l-k3", "l-assessment"}},
      {"lone", {"d-lone"}, {"l-lone", "l-assessment"}},
      {"k1", {"d-k1", "d-k2"}, {"l-k1", "l-k2", "l-k3", "l-assessment"}},
  };
  for (const Case& s : cases) {
    SCOPED_TRACE(s.image);
    std::shared_ptr<brenk::AssessmentImage> image;
    for (const auto& i : c.state().images) {
      // Taken from the state rather than built anew, because the selection is later compared by
      // pointer.
      if (i->id == s.image) image = i;
    }
    // Selects a made-up damage item first, so that the check below can tell that choosing a photo
    // clears it.
    c.selectDamageItem(std::make_shared<brenk::DamageItem>(QStringLiteral("x")));
    run(c.selectImage(image, true));
    EXPECT_EQ(c.state().selectedImage, image);
    EXPECT_EQ(idsOf(c.state().damageItems), s.damage);
    EXPECT_EQ(idsOf(c.state().lineItems), s.lines);
    EXPECT_FALSE(c.state().selectedDamageItem);
    EXPECT_FALSE(c.state().error);
    for (const auto& item : c.state().damageItems) {
      ASSERT_TRUE(item->assessmentImage);
      // Items gathered from several photos must each still name their own: d-k1 belongs to k1, not
      // to the selected photo.
      EXPECT_EQ("d-" + item->assessmentImage->id, item->id);
    }
  }
  // The selected photo again, without forceRefresh: nothing is sent, nothing changes.
  standin().clearRequests();
  int notifications = 0;
  QObject counter;
  QObject::connect(&c, &brenk::ControllerObject::stateChanged, &counter, [&] { ++notifications; });
  run(c.selectImage(c.state().selectedImage));
  // An empty request list and no notification together show that the call returned before doing
  // any work.
  EXPECT_TRUE(workspaceCalls().empty());
  EXPECT_EQ(notifications, 0);
}

TEST_F(AssessmentDetailSelectionTest, AFailedSelectionKeepsItsItemsAndShowsTheError) {
  seedKitchen();
  AssessmentDetailController& c = loaded("a1");
  const auto before = idsOf(c.state().damageItems);
  // The items of this photo can be read; it is the measurement request that fails, with a 400 that
  // is reported as a ValidationError.
  standin().injectStatus("GET", "/go-api/assessment-images/lone/image-measurement-results", 400, "no", 1);
  run(c.selectImage(c.state().images[3]));
  EXPECT_EQ(c.state().selectedImage->id, "lone");
  // The selection has already moved to lone, yet the items shown are still those of the kitchen
  // group: a selection that fails partway does not replace them.
  EXPECT_EQ(idsOf(c.state().damageItems), before);
  ASSERT_TRUE(c.state().error);
  EXPECT_TRUE(c.state().error->startsWith("ValidationError")) << c.state().error->toStdString();
}

TEST_F(AssessmentDetailSelectionTest, DeletesSelectedUnselectedAndLastPhotos) {
  putAssessment("a1");
  for (const char* id : {"i1", "i2", "i3"}) putImage("a1", id);
  // Only i2 has a damage item, so its appearance proves that the new selection was loaded and not
  // just marked.
  putDamage("a1", "i2", "d-i2");
  AssessmentDetailController& c = loaded("a1");
  // Reads the state on each call, because positions shift with each deletion: image(0) is i1 the
  // first time and i2 the next.
  auto image = [&](int i) { return c.state().images[i]; };

  run(c.deleteImage(image(2)));  // unselected: the selection stays
  EXPECT_EQ(idsOf(c.state().images), (Calls{"i1", "i2"}));
  EXPECT_EQ(c.state().selectedImage->id, "i1");

  run(c.deleteImage(image(0)));  // selected: the first that remains is selected
  EXPECT_EQ(idsOf(c.state().images), Calls{"i2"});
  EXPECT_EQ(c.state().selectedImage->id, "i2");
  EXPECT_EQ(idsOf(c.state().damageItems), Calls{"d-i2"});

  run(c.deleteImage(image(0)));  // the last: no selection, empty lists
  EXPECT_TRUE(c.state().images.isEmpty());
  EXPECT_FALSE(c.state().selectedImage);
  EXPECT_TRUE(c.state().damageItems.isEmpty());
  EXPECT_FALSE(c.state().isLoading);
  // Looks in the store to confirm that the deletion reached the service and was not merely local.
  EXPECT_FALSE(standin().store().get("assessment-images", "i1"));

  // A refused deletion is kept as the error and raised.
  putImage("a1", "i9");
  // The workspace does not reload here, so the photo stored above has to be handed to it before it
  // can be deleted.
  c.addUploadedImages({std::make_shared<brenk::AssessmentImage>(QStringLiteral("i9"))});
  standin().injectStatus("DELETE", "/go-api/assessment-images/i9", 400, "locked", 1);
  // The deletion must raise as well as set the error, so both the failure text and the state are
  // checked.
  EXPECT_NE(failure(c.deleteImage(c.state().images[0])), "");
  EXPECT_FALSE(c.state().isLoading);
  ASSERT_TRUE(c.state().error);
  EXPECT_TRUE(c.state().error->contains("IMAGE_DELETE_ERROR")) << c.state().error->toStdString();
}

TEST_F(AssessmentDetailSelectionTest, TheSharedImageServiceDeletesThroughTheOpenWorkspace) {
  putAssessment("a1");
  for (const char* id : {"i1", "i2"}) putImage("a1", id);
  AssessmentDetailController& c = loaded("a1");
  const auto service = container().read(kestrova::imageUploadServiceProvider);
  // Nothing is called on the controller, yet its state must lose the photo and move the selection
  // on. The assessment id tells the service which workspace is meant.
  EXPECT_TRUE(run(service->deleteImage(*c.state().images[0], QStringLiteral("a1"))));
  EXPECT_EQ(idsOf(c.state().images), Calls{"i2"});
  EXPECT_EQ(c.state().selectedImage->id, "i2");
}

TEST_F(AssessmentDetailSelectionTest, GroupsEveryPhotosDamageItemsByKeyAndFollowsOnlyThePhotos) {
  seedKitchen();
  putImage("a1", "named");  // no location: keyed by its name
  putDamage("a1", "named", "d-named");
  // Has neither a location nor a name, so the id is left as its key.
  standin().store().put("assessment-images", "bare", brenk::Json{{"id", "bare"}, {"assessment", {{"id", "a1"}}}});
  putDamage("a1", "bare", "d-bare");
  putImage("a1", "empty", "Garage");  // no damage items: no entry
  AssessmentDetailController& c = loaded("a1");
  const auto member = kestrova::allAssessmentDamageItemsProvider(QStringLiteral("a1"));
  const auto grouped = settled(member);
  ASSERT_TRUE(grouped.hasValue());
  std::vector<std::pair<std::string, Calls>> flat;
  for (const auto& [key, items] : *grouped.valueOrNull()) flat.push_back({key.toStdString(), idsOf(items)});
  // Keys keep the label as written, unlike the grouping for a selection: the three kitchen labels
  // differ in padding and give three entries. An empty location counts as none, so lone falls back
  // to its name. Entries follow the order of the photos.
  EXPECT_EQ(flat, (std::vector<std::pair<std::string, Calls>>{{"Kitchen", {"d-k1"}},
                                                             {" Kitchen ", {"d-k2"}},
                                                             {"Kitchen  ", {"d-k3"}},
                                                             {"Photo lone", {"d-lone"}},
                                                             {"Photo named", {"d-named"}},
                                                             {"bare", {"d-bare"}}}));
  auto hold = container().subscribe(member);
  // A selection changes the state but not the photos: no new pass.
  const std::size_t reads = sentMatching("GET", "/go-api/assessments/a1/damage-items");
  run(c.selectImage(c.state().images[3]));
  // Lets work queued by the state change run, so that a needless new pass would be counted.
  nextTurn();
  // Selecting lone asks for its items alone. A new pass over the photos would have added a request
  // for each of the seven.
  EXPECT_EQ(sentMatching("GET", "/go-api/assessments/a1/damage-items"), reads + 1);  // the selection's own
  // A renamed location does.
  auto moved = std::make_shared<brenk::AssessmentImage>(*c.state().images[0]);
  moved->location = QStringLiteral("Laundry");
  c.updateImagesMetadata({moved});
  EXPECT_TRUE(waitUntil([&] {
    const auto value = container().read(member);
    // k1 keeps its place as the first photo, so its new location becomes the first key. The checks
    // before it keep valueOrNull from being read while there is no value.
    return !value.isLoading() && value.hasValue() && value.valueOrNull()->first().first == "Laundry";
  }));
}

TEST_F(AssessmentDetailSelectionTest, AllLineItemsNeedAnOpenWorkspace) {
  seedKitchen();
  // Without a workspace the holder settles with an empty list, not with an error, even though the
  // store has line items.
  const auto none = settled(kestrova::allAssessmentLineItemsProvider(QStringLiteral("a1")));
  ASSERT_TRUE(none.hasValue());
  EXPECT_TRUE(none.valueOrNull()->isEmpty());
  AssessmentDetailController& c = loaded("a1");
  // One item for each of the four photos plus the assessment's own; the selected kitchen group
  // alone would give four.
  EXPECT_EQ(run(c.getAllLineItems()).size(), 5);
}

}  // namespace
