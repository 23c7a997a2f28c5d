#include <gtest/gtest.h>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/services/base_upload_service.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/providers/ticket_project_provider.h"
#include "kestrova/services/providers/ticket_providers.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using namespace brenk;
using namespace kestrova;

namespace {

using testsupport::waitUntil;

// The size is taken from the bytes, so the two cannot disagree.
brenk::PickedFile fileOf(const QString& name, const QByteArray& bytes) {
  brenk::PickedFile file;
  file.name = name;
  file.size = bytes.size();
  file.bytes = bytes;
  return file;
}

// A ticket without a name becomes an empty string instead of being skipped, so positions in the
// result match positions in the list.
QStringList namesOf(const TicketList& tickets) {
  QStringList names;
  for (const auto& t : tickets) names << t->name.value_or(QString());
  return names;
}

class TicketProvidersTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addPoolUser(kAnn, Json::object());
    signIn(kAnn);
    // Storage has to be open because attached files are uploaded there before they are linked to a
    // ticket.
    openStorage();
  }
  void TearDown() override {
    // The subscription has to go before the base class takes the container down.
    hold_.release();
    HolderTest::TearDown();
  }
  // The first call subscribes and thereby starts the first load; later calls reuse the same
  // subscription. A request count taken around the first call therefore includes that load.
  TicketNotifier& tickets() {
    if (!hold_.isActive()) hold_ = container().subscribe(ticketProvider);
    return container().notifier(ticketProvider);
  }
  // Waits until loading has ended. A failed load without a value comes back as an empty list, so a
  // test about errors has to read the provider directly.
  TicketList listed() {
    EXPECT_TRUE(waitUntil([&] { return !container().read(ticketProvider).isLoading(); }));
    const auto value = container().read(ticketProvider);
    return value.hasValue() ? *value.valueOrNull() : TicketList();
  }
  // Requests to the service and to storage since `from` (sign-in traffic excluded).
  std::vector<standin::RecordedRequest> serviceRequestsSince(std::size_t from) {
    // The argument is the number of requests recorded earlier, which is also the index of the
    // first new one: after 7 requests, reading starts at index 7.
    std::vector<standin::RecordedRequest> out;
    const auto all = standin().requests();
    for (std::size_t i = from; i < all.size(); ++i) {
      // Searching backwards from position 0 can match only at the very start, so this is a prefix
      // test: "/s3/abc" is kept, "/x/s3/abc" is not.
      if (all[i].path.rfind("/go-api/", 0) == 0 || all[i].path.rfind("/s3/", 0) == 0) out.push_back(all[i]);
    }
    return out;
  }

  ProviderSubscription hold_;
};

TEST_F(TicketProvidersTest, ListRepliesAndTheProjectCheck) {
  struct Case {
    const char* reply;
    bool projectFound;
    QStringList names;
  };
  // Only the JSON value true counts as found. The string "true", the number 1 and a missing field
  // all mean no project, without being treated as errors.
  const Case cases[] = {
      {R"({"projectFound":true,"tickets":[{"id":"t1","name":"Crash"},{"id":"t2","name":"Typo"}]})", true,
       {"Crash", "Typo"}},
      {R"({"projectFound":true})", true, {}},  // no "tickets": an empty list
      {R"({"projectFound":"true","tickets":[]})", false, {}},
      {R"({"projectFound":1})", false, {}},
      {R"({})", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const std::string reply = c.reply;
    // The check and the list use the same route, so one reply serves both. The handler captures
    // its own copy of the text.
    standin().overrideRoute("GET", "/go-api/tickets",
                            [reply](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.set_content(reply, "application/json");
                            });
    // Drops the answer from the previous row; without this the check would keep its earlier result
    // and never see the new reply.
    container().invalidate(ticketProjectFoundProvider);
    const auto found = settled(ticketProjectFoundProvider);
    ASSERT_TRUE(found.hasValue()) << found.errorText().toStdString();
    EXPECT_EQ(*found.valueOrNull(), c.projectFound);
    run(tickets().refresh());
    EXPECT_EQ(namesOf(listed()), c.names);
    standin().clearOverrides();
  }
  const auto checks = requests("GET", "/go-api/tickets");
  ASSERT_FALSE(checks.empty());
  // The check identifies the user by sending the session's access token as a bearer token.
  EXPECT_EQ(checks.front().header("Authorization"), "Bearer " + run(session().getAccessToken()).toStdString());

  // A refused request fails both: the check (the entries stay hidden) and the list.
  standin().injectStatus("GET", "/go-api/tickets", 403, R"({"error":"no"})", 2);
  // The refusal is set for two requests: one is used up by the check here and the other by the
  // refresh below.
  container().invalidate(ticketProjectFoundProvider);
  EXPECT_TRUE(settled(ticketProjectFoundProvider).hasError());
  run(tickets().refresh());
  const auto value = container().read(ticketProvider);
  EXPECT_TRUE(value.hasError());
  // A failed refresh does not keep the tickets from before; the error takes the place of the list.
  EXPECT_FALSE(value.hasValue());
}

// The check runs once for the session and again for the next one.
TEST_F(TicketProvidersTest, TheProjectCheckRunsOncePerSession) {
  // Keeps the check subscribed for the whole test, across the sign-out, so that the later reads
  // see one continuing provider.
  auto shown = container().subscribe(ticketProjectFoundProvider);
  const auto first = settled(ticketProjectFoundProvider);
  ASSERT_TRUE(first.hasValue()) << first.errorText().toStdString();
  EXPECT_FALSE(*first.valueOrNull());
  // From here on the service would report a project if asked again. The value staying false below
  // therefore shows that the first answer is being reused.
  standin().store().put("support-projects", "p1", Json{{"id", "p1"}});
  run(tickets().refresh());
  EXPECT_FALSE(*container().read(ticketProjectFoundProvider).valueOrNull());
  // The check, the list's load and its refresh; no second check.
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/tickets") == 3u; }));
  EXPECT_FALSE(*container().read(ticketProjectFoundProvider).valueOrNull());

  // The new session makes the check run again, and this time it finds the project stored above.
  // The wait is needed because the new answer arrives asynchronously.
  signOut();
  addPoolUser(kBob, Json::object());
  signIn(kBob);
  ASSERT_TRUE(waitUntil([&] {
    const auto value = container().read(ticketProjectFoundProvider);
    return !value.isLoading() && value.hasValue() && *value.valueOrNull();
  }));
}

TEST_F(TicketProvidersTest, CreatingSendsOnlyWhatIsGivenAndAttachesFilesUnderTheirStoredKeys) {
  EXPECT_TRUE(listed().isEmpty());
  // Counted after listed() has waited for the first load, so that request is not mistaken for part
  // of the create.
  const std::size_t before = standin().requests().size();
  const auto plain = run(tickets().createTicket(QString(), {}, "Button does nothing", Assessment(QStringLiteral("a1"))));
  const auto plainCalls = serviceRequestsSince(before);
  // Without files, creating is a single request: no upload and no attachment link.
  ASSERT_EQ(plainCalls.size(), 1u);
  EXPECT_EQ(plainCalls[0].method, "POST");
  // The empty description is left out of the body instead of being sent as an empty string, while
  // the related assessment is reduced to its id.
  EXPECT_EQ(plainCalls[0].jsonBody(),
            (Json{{"name", "Button does nothing"}, {"lineItemType", "BUG"}, {"relatedAssessment", {{"id", "a1"}}}}));
  EXPECT_EQ(namesOf(listed()), QStringList{"Button does nothing"});

  // The length is given explicitly: 1 byte for the escape, then 3 + 1 + 7 + 1 + 5 characters, 18
  // in all.
  const QByteArray shot("\x89PNG picture bytes", 18);
  const QByteArray log("line one\nline two\n");
  const auto withFiles = run(tickets().createTicket(QStringLiteral("Steps: open, click"),
                                                    {fileOf("screen.shot.final.PNG", shot), fileOf("app log", log)},
                                                    "Export hangs", std::nullopt));
  EXPECT_EQ(namesOf(listed()), (QStringList{"Button does nothing", "Export hangs"}));
  // Compares pointers: the new entry at the end of the list is the very object returned to the
  // caller.
  EXPECT_EQ(listed().last(), withFiles);
  const auto created = requests("POST", "/go-api/tickets");
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1].jsonBody(),
            (Json{{"name", "Export hangs"}, {"lineItemType", "BUG"}, {"description", "Steps: open, click"}}));

  // Each file is linked by a request of its own, in the order given, which is why the loop below
  // can pair them by index.
  const auto links = requests("POST", "/go-api/pm/issues/" + withFiles->id.toStdString() + "/attachments");
  ASSERT_EQ(links.size(), 2u);
  ASSERT_EQ(withFiles->attachments.size(), 2);
  struct Expected {
    QByteArray bytes;
    const char* name;
    const char* contentType;
  };
  // The upper-case extension after several dots still gives image/png, and a name without an
  // extension falls back to the general binary type.
  const Expected expected[] = {{shot, "screen.shot.final.PNG", "image/png"},
                               {log, "app log", "application/octet-stream"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].name);
    const Json body = links[i].jsonBody();
    EXPECT_EQ(body["name"], expected[i].name);
    EXPECT_EQ(body["contentType"], expected[i].contentType);
    EXPECT_EQ(body["bucket"], "kestrova-files");
    EXPECT_EQ(body["size"], expected[i].bytes.size());
    // The key names the object that holds the content.
    const QString key = QString::fromStdString(body["key"].get<std::string>());
    // The key depends on the content alone, through its SHA-256 hash, so the file name has no part
    // in it.
    EXPECT_EQ(key, BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex(expected[i].bytes)));
    EXPECT_EQ(run(BaseUploadService::downloadFromS3(key)), expected[i].bytes);
    // Stops here if the attachment has no file, since the next lines dereference it.
    ASSERT_TRUE(withFiles->attachments[i]->file);
    EXPECT_EQ(withFiles->attachments[i]->file->key, key);
    EXPECT_EQ(withFiles->attachments[i]->name, std::optional<QString>(expected[i].name));
  }
}

// The first load answers while a create is still attaching its file, and already lists the new
// ticket: the finished create shows it once.
TEST_F(TicketProvidersTest, ACreateThatFinishesAfterALoadListingItShowsTheTicketOnce) {
  // The load is held for 300 ms, which leaves time for the ticket to be stored first, and the
  // attachment link for 900 ms. The load therefore answers with the ticket while the create is
  // still running. Swapping the two delays would no longer produce that overlap.
  standin().injectFault(standin::FaultKind::Delay, "GET", "/go-api/tickets", 1, std::chrono::milliseconds(300));
  standin().injectFault(standin::FaultKind::Delay, "POST", "/go-api/pm/issues/[^/]+/attachments", 1,
                        std::chrono::milliseconds(900));
  TicketNotifier& notifier = tickets();  // the load starts
  const auto created = run(notifier.createTicket(std::nullopt, {fileOf("a.txt", "a")}, "Slow attach", std::nullopt));
  EXPECT_EQ(namesOf(listed()), QStringList{"Slow attach"});
  // The single entry is the object the create returned, not the copy that came with the load, so
  // the list also shows the attached file.
  EXPECT_EQ(listed().at(0), created);
  EXPECT_EQ(created->attachments.size(), 1);
}

TEST_F(TicketProvidersTest, AFailedAttachmentLeavesTheCreatedTicketOnTheServiceButNotInTheList) {
  EXPECT_TRUE(listed().isEmpty());
  // The second file cannot be stored.
  const std::string secondKey = BaseUploadService::computeSha256Hex("b").toStdString();
  // The pattern ends in the hash of the second file's content. The first file has a different
  // hash, so its upload goes through.
  standin().injectStatus("PUT", "/s3/.*" + secondKey, 403, "<Error><Code>AccessDenied</Code></Error>", -1);
  EXPECT_FALSE(failure(tickets().createTicket(std::nullopt, {fileOf("a.txt", "a"), fileOf("b.txt", "b")}, "Broken",
                                              std::nullopt))
                   .isEmpty());
  // The create throws before the list is touched, even though the service already holds the
  // ticket.
  EXPECT_TRUE(listed().isEmpty());
  ASSERT_EQ(requests("POST", "/go-api/tickets").size(), 1u);
  // The ticket is on the service with the file linked before the failure.
  run(tickets().refresh());
  const TicketList shown = listed();
  ASSERT_EQ(namesOf(shown), QStringList{"Broken"});
  // The files are handled one after the other: "a.txt" was stored and linked before "b.txt"
  // failed, so one attachment remains.
  ASSERT_EQ(shown[0]->attachments.size(), 1);
  EXPECT_EQ(shown[0]->attachments[0]->name, std::optional<QString>("a.txt"));
}

TEST_F(TicketProvidersTest, UpdatesAndAttachmentsChangeTheCallersTicketAndOnlyListedEntries) {
  EXPECT_TRUE(listed().isEmpty());
  run(tickets().createTicket(std::nullopt, {}, "First", std::nullopt));
  const auto second = run(tickets().createTicket(std::nullopt, {}, "Second", std::nullopt));
  // The detail screen holds its own copy of the listed ticket.
  auto detail = std::make_shared<LineItem>(*second);

  // The change has to reach both the caller's separate copy and the listed entry, which are
  // matched as the same ticket although they are different objects.
  run(tickets().updateTicket(detail, Json{{"name", "Second, renamed"}}));
  EXPECT_EQ(detail->name, std::optional<QString>("Second, renamed"));
  EXPECT_EQ(namesOf(listed()), (QStringList{"First", "Second, renamed"}));
  // The changed fields travel inside a "set" object, and fields that were not changed are not
  // sent.
  EXPECT_EQ(requests("PUT", "/go-api/tickets/" + second->id.toStdString()).at(0).jsonBody(),
            (Json{{"set", {{"name", "Second, renamed"}}}}));

  run(tickets().addAttachment(detail, fileOf("trace.LOG.txt", "trace")));
  ASSERT_EQ(detail->attachments.size(), 1);
  // The listed entry is now the caller's own object, so the list and the detail copy no longer
  // differ.
  EXPECT_EQ(listed().at(1), detail);
  EXPECT_EQ(listed().at(1)->attachments.size(), 1);

  // A ticket of another list (not loaded here; one the service holds without a maker, which the
  // caller may change) changes, the list does not.
  const Json foreign{{"id", "t-other"}, {"name", "Someone else's"}};
  standin().store().put("tickets", "t-other", foreign);
  auto other = std::make_shared<LineItem>(LineItem::fromJson(foreign));
  const TicketList shownBefore = listed();
  run(tickets().addAttachment(other, fileOf("x.txt", "x")));
  EXPECT_EQ(other->attachments.size(), 1);
  // The lists hold shared pointers, so equality means the same ticket objects in the same order,
  // not merely equal names.
  EXPECT_EQ(listed(), shownBefore);
  EXPECT_EQ(namesOf(listed()), (QStringList{"First", "Second, renamed"}));
  EXPECT_EQ(listed().at(1)->attachments.size(), 1);
  // An update of a ticket that is not listed does not add it either.
  run(tickets().updateTicket(other, Json{{"status", "IN_PROGRESS"}}));
  EXPECT_EQ(listed().size(), 2);
}

TEST_F(TicketProvidersTest, UpdatesOfOneTicketGoOutInTheOrderAskedForAndTheLastOneStays) {
  EXPECT_TRUE(listed().isEmpty());
  const auto ticket = run(tickets().createTicket(std::nullopt, {}, "Photos upload twice", std::nullopt));
  const std::string path = "/go-api/tickets/" + ticket->id.toStdString();
  // The first answer is held back until the second update has been asked for.
  standin().injectFault(standin::FaultKind::Hold, "PUT", path);
  // Set when each coroutine ends, so the test can tell that both updates have finished.
  bool firstDone = false;
  bool secondDone = false;
  // Everything is passed as a parameter because a coroutine keeps its parameters in its own frame,
  // whereas captures would stay in the lambda object. The flag is set only when the update ends
  // without throwing.
  auto update = [](TicketNotifier& n, std::shared_ptr<LineItem> t, Json changes, bool* done) -> QCoro::Task<> {
    co_await n.updateTicket(std::move(t), std::move(changes));
    *done = true;
  };
  const Json notStarted{{"status", "NOT_STARTED"}};
  const Json inProgress{{"status", "IN_PROGRESS"}};
  spawn(update(tickets(), ticket, notStarted, &firstDone));
  // The first update must have reached the service before the second is started; otherwise the
  // order of the two requests would prove nothing.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  spawn(update(tickets(), ticket, inProgress, &secondDone));
  // Both updates are now pending, and releasing the first answer lets the second take its turn.
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));

  const auto puts = requests("PUT", path);
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].jsonBody(), (Json{{"set", {{"status", "NOT_STARTED"}}}}));
  EXPECT_EQ(puts[1].jsonBody(), (Json{{"set", {{"status", "IN_PROGRESS"}}}}));
  // The later request wins in the list and in the caller's ticket. If the held answer to the first
  // update were applied last, both would show NOT_STARTED.
  EXPECT_EQ(listed().at(0)->status, ProcessingStatus::inProgress);
  EXPECT_EQ(ticket->status, ProcessingStatus::inProgress);
  // A failed update ends its turn: the next one still goes out.
  standin().injectStatus("PUT", path, 400, R"({"error":"refused"})");
  // The refusal reaches the caller of that update as an exception, and it must not block the
  // updates queued for the same ticket.
  EXPECT_THROW(run(tickets().updateTicket(ticket, Json{{"name", "Lost"}})), ApiError);
  run(tickets().updateTicket(ticket, Json{{"name", "Photos upload once"}}));
  EXPECT_EQ(listed().at(0)->name, std::optional<QString>("Photos upload once"));
}

}  // namespace
