#include <gtest/gtest.h>

#include "chat_adapter_test_support.h"
#include "kestrova/services/chat/calibration_chat_adapter.h"
#include "kestrova/services/chat/record_chat_adapter.h"
#include "brenk_common/models/s3_object.h"
#include "kestrova/services/providers/memories_provider.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace {

using brenk::Json;
using kestrova::CalibrationChatAdapter;
using kestrova::MemoriesKey;
using kestrova::MemoryScope;
using kestrova::RecordChatAdapter;

class CalibrationAndRecordAdaptersTest : public testsupport::ChatAdapterTest {
 protected:
  // Waits for the list and returns it. A failed load records a test failure with its error text
  // and gives an empty list, so a caller that expects an empty list still fails when the load went
  // wrong.
  QList<brenk::Memory> loaded(const MemoriesKey& key) {
    const auto value = settled(kestrova::memoriesProvider(key));
    EXPECT_TRUE(value.hasValue()) << (value.hasError() ? brenk::errorText(value.error()).toStdString() : "");
    return value.hasValue() ? value.value() : QList<brenk::Memory>{};
  }
  // Counts list requests for one scope over the whole log, not since the last call, so expected
  // values are running totals.
  std::size_t listed(const std::string& scope) {
    std::size_t n = 0;
    for (const auto& r : standin().requests("GET", "/go-api/memories")) n += r.queryParam("scope") == scope;
    return n;
  }
};

TEST_F(CalibrationAndRecordAdaptersTest, EachAdapterKeysItsSessionAndCreatesItWithItsSubject) {
  kestrova::RecordItem record;
  record.id = QStringLiteral("file-1234567890");
  record.fileId = QStringLiteral("file-1234567890");
  // Copied before a title is set, so the two records differ only in title and the metadata checks
  // below cover both the fallback name and the given one.
  kestrova::RecordItem named = record;
  named.title = QStringLiteral("Site walk");
  const CalibrationChatAdapter company(QStringLiteral("company"));
  const CalibrationChatAdapter user(QStringLiteral("user"));
  // Holds a plain pointer to the adapter, which must therefore be declared outside the table and
  // outlive it.
  struct Case {
    const brenk::ChatDomainAdapter* adapter;
    QString key;
    std::optional<QString> category;
    std::optional<QString> rateScope;
    std::optional<QString> recordFile;
    bool speech;
  };
  const RecordChatAdapter recordAdapter(record);
  // The two calibration rows share a category and are told apart by key and rate scope. The record
  // row has no rate scope but carries the file's id, and it alone supports speech.
  const std::vector<Case> cases{
      {&company, "calibration:company", "rate-extraction", "company", std::nullopt, false},
      {&user, "calibration:user", "rate-extraction", "user", std::nullopt, false},
      {&recordAdapter, "record:file-1234567890", "record", std::nullopt, "file-1234567890", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    EXPECT_EQ(c.adapter->sessionKey(), c.key);
    const brenk::ChatSessionParams params = c.adapter->sessionParams();
    EXPECT_EQ(params.agentType, brenk::AgentType::build);
    EXPECT_FALSE(params.assessmentUid);
    EXPECT_EQ(params.assessmentCategory, c.category);
    EXPECT_EQ(params.rateScope, c.rateScope);
    EXPECT_EQ(params.recordFileUid, c.recordFile);
    EXPECT_EQ(c.adapter->supportsSpeechInput(), c.speech);
    EXPECT_FALSE(c.adapter->pickAndUploadAttachments());
    EXPECT_FALSE(c.adapter->contextSignature());
  }
  // The calibration panel offers no speech input at all.
  EXPECT_EQ(CalibrationChatAdapter(QStringLiteral("user")).buildSpeechInput(true, [](const QString&) {}), nullptr);

  // A record's messages name its file and title.
  EXPECT_EQ(RecordChatAdapter(record).buildMessageMetadata(container(), {}),
            (Json{{"assessment_file_id", "file-1234567890"}, {"file_name", "Recording file-123"}}));
  // With an attachment in the draft the metadata gains attachment_uids; with the empty draft above
  // the key is absent rather than an empty list.
  EXPECT_EQ(RecordChatAdapter(named).buildMessageMetadata(container(), brenk::ChatMessageDraft{{"up-1"}}),
            (Json{{"assessment_file_id", "file-1234567890"}, {"file_name", "Site walk"}, {"attachment_uids", {"up-1"}}}));
  // The calibration metadata is the default one.
  EXPECT_EQ(CalibrationChatAdapter(QStringLiteral("user")).buildMessageMetadata(container(), {}), Json::object());
  EXPECT_EQ(CalibrationChatAdapter(QStringLiteral("user")).buildMessageMetadata(container(), brenk::ChatMessageDraft{{"u"}}),
            (Json{{"attachment_uids", {"u"}}}));
}

TEST_F(CalibrationAndRecordAdaptersTest, RecordTitlesFallBackToTheFileId) {
  struct Case {
    std::optional<QString> name;
    QString fileId;
    QString title;
  };
  // The fallback takes the first eight characters of the id, so abcdef123456 gives abcdef12, while
  // the shorter abc is used whole. A missing name, an empty one and the literal "Voice Recording"
  // all count as untitled.
  const std::vector<Case> cases{
      {QStringLiteral("Roof inspection"), "abcdef123456", "Roof inspection"},
      {std::nullopt, "abcdef123456", "Recording abcdef12"},
      {QStringLiteral(""), "abcdef123456", "Recording abcdef12"},
      {QStringLiteral("Voice Recording"), "abcdef123456", "Recording abcdef12"},
      {std::nullopt, "abc", "Recording abc"},
  };
  for (const Case& c : cases) {
    // The record's address is its stored key's last part, here the case's id.
    brenk::AssessmentFile file(QStringLiteral("file-1"));
    file.name = c.name;
    file.file = std::make_shared<brenk::S3Object>(QStringLiteral("o-1"));
    // For the first row this gives files/u1/records/abcdef123456.m4a. The title must come from
    // that last part without its extension, not from the file's own id, file-1.
    file.file->key = QStringLiteral("files/u1/records/") + c.fileId + QStringLiteral(".m4a");
    const auto item = kestrova::RecordItem::fromAssessmentFile(file);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->displayTitle(), c.title);
  }
}

TEST_F(CalibrationAndRecordAdaptersTest, CalibrationToolsReloadTheRateBookOrTheScopesMemories) {
  // Both lists loaded: each created its default memory on the service.
  const MemoriesKey userKey{std::nullopt, MemoryScope::user};
  const MemoriesKey companyKey{std::nullopt, MemoryScope::company};
  // Both subscriptions are held for the whole test, so the lists stay in use while tools
  // invalidate them.
  auto holdUser = container().subscribe(kestrova::memoriesProvider(userKey));
  auto holdCompany = container().subscribe(kestrova::memoriesProvider(companyKey));
  loaded(userKey);
  loaded(companyKey);
  ASSERT_EQ(listed("user"), 1u);
  ASSERT_EQ(listed("company"), 1u);

  CalibrationChatAdapter user(QStringLiteral("user"));
  CalibrationChatAdapter company(QStringLiteral("company"));
  const int products = container().read(kestrova::userProductsVersionProvider);
  // A rate tool raises the product version by one and leaves the memory lists alone: the sum stays
  // at 2, one request per scope from the first loads.
  user.onToolCompleted(container(), QStringLiteral("create_user_rates"));
  EXPECT_EQ(container().read(kestrova::userProductsVersionProvider), products + 1);
  EXPECT_EQ(listed("user") + listed("company"), 2u);

  struct Case {
    CalibrationChatAdapter* adapter;
    const char* tool;
    std::size_t user;
    std::size_t company;
  };
  // The numbers are running totals starting from 1 and 1, so the order of rows matters. The two
  // user memory tools take the user count to 2 and then 3, the company one takes its own count to
  // 2, and the last two tools change nothing. Each adapter reloads only its own scope.
  const std::vector<Case> cases{
      {&user, "add_or_update_memory", 2, 1},
      {&user, "delete_memory", 3, 1},
      {&company, "add_or_update_memory", 3, 2},
      {&company, "create_line_items", 3, 2},
      {&user, "search_rates", 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    c.adapter->onToolCompleted(container(), QString::fromLatin1(c.tool));
    // The wait comes before the lists are read again, so the reload has to follow from the tool
    // call itself. For tools that reload nothing the condition already holds and the wait ends at
    // once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return listed("user") == c.user && listed("company") == c.company; }));
    // Settling both lists before counting again lets a surplus reload show up in the totals.
    loaded(userKey);
    loaded(companyKey);
    EXPECT_EQ(listed("user"), c.user);
    EXPECT_EQ(listed("company"), c.company);
  }
  // None of the tools in the table touched the product version; the single step is still the one
  // from create_user_rates.
  EXPECT_EQ(container().read(kestrova::userProductsVersionProvider), products + 1);
}

TEST_F(CalibrationAndRecordAdaptersTest, EveryMemoryListHasItsDefaultMemory) {
  // First load: listed, then the default made and put first.
  const QList<brenk::Memory> first = loaded(MemoriesKey{std::nullopt, MemoryScope::user});
  // Asserted rather than expected, since the lines below index into the list.
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].name, "KESTROVA");
  EXPECT_EQ(first[0].content, "Kestrova context. Edit to add notes the assistant should remember.");
  EXPECT_FALSE(first[0].uid.isEmpty());
  const auto created = requests("POST", "/go-api/memories");
  ASSERT_EQ(created.size(), 1u);
  // The whole body is compared, so a user-scope default must not carry an assessment_uid.
  EXPECT_EQ(created[0].jsonBody(), (Json{{"scope", "user"},
                                         {"name", "KESTROVA"},
                                         {"content", "Kestrova context. Edit to add notes the assistant should remember."}}));

  // Once it exists the service's list is used as it is.
  container().invalidate(kestrova::memoriesProvider(MemoriesKey{std::nullopt, MemoryScope::user}));
  EXPECT_EQ(loaded(MemoriesKey{std::nullopt, MemoryScope::user}).size(), 1);
  // Two loads make two GETs but one POST: creating the default does not trigger another listing,
  // and the second load finds it already there.
  EXPECT_EQ(sent("GET", "/go-api/memories"), 2u);
  EXPECT_EQ(sent("POST", "/go-api/memories"), 1u);

  // A name differing only in case does not count; an assessment's list names the assessment.
  standin().store().put("memories", "m-a", Json{{"id", "m-a"}, {"uid", "m-a"}, {"name", "kestrova"},
                                                {"content", "x"}, {"scope", "assessment"}, {"owner", "a-1"}});
  const QList<brenk::Memory> assessment = loaded(MemoriesKey{QStringLiteral("a-1"), MemoryScope::assessment});
  // The stored lower-case entry plus the newly made default, which goes in front.
  ASSERT_EQ(assessment.size(), 2);
  EXPECT_EQ(assessment[0].name, "KESTROVA");
  EXPECT_EQ(assessment[1].name, "kestrova");
  EXPECT_EQ(requests("GET", "/go-api/memories").back().queryParam("assessment_uid"), "a-1");
  EXPECT_EQ(requests("POST", "/go-api/memories").back().jsonBody()["assessment_uid"], "a-1");

  // The assessment scope without an assessment asks for no default; an empty id is its own key.
  standin().clearRequests();
  EXPECT_TRUE(loaded(MemoriesKey{QString(), MemoryScope::assessment}).isEmpty());
  EXPECT_EQ(sent("POST", "/go-api/memories"), 0u);
  // Searches the raw query text, so even a parameter sent with an empty value would fail the
  // check.
  EXPECT_FALSE(standin().requests("GET", "/go-api/memories").at(0).query.find("assessment_uid") != std::string::npos);

  // A user without a company: the service refuses the default, the list still loads (and tries
  // again next time).
  EXPECT_TRUE(loaded(MemoriesKey{std::nullopt, MemoryScope::company}).isEmpty());
  // The refusal is only logged; loaded() above would have recorded a failure had it reached the
  // caller as an error.
  EXPECT_TRUE(logged("memoriesProvider: auto-create KESTROVA failed: "));
  container().invalidate(kestrova::memoriesProvider(MemoriesKey{std::nullopt, MemoryScope::company}));
  loaded(MemoriesKey{std::nullopt, MemoryScope::company});
  // Counted since the log was cleared: none for the assessment scope without an id, then one for
  // each of the two company loads.
  EXPECT_EQ(sent("POST", "/go-api/memories"), 2u);

  // A list answer other than 200 fails the load.
  standin().injectStatus("GET", "/go-api/memories", 204, "", 1);
  container().invalidate(kestrova::memoriesProvider(MemoriesKey{std::nullopt, MemoryScope::user}));
  // Uses settled() directly because loaded() would turn the expected error into a test failure.
  const auto failed = settled(kestrova::memoriesProvider(MemoriesKey{std::nullopt, MemoryScope::user}));
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(brenk::errorText(failed.error()), "Exception: Failed to fetch memories: 204 ");
}

}  // namespace
