#include <gtest/gtest.h>

#include "brenk_common/services/base_upload_service.h"
#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "vorta/providers/attachment_providers.h"
#include "vorta/providers/comment_providers.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/providers/issue_providers.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

// Project p1 and its issue a are stored before Ann signs in, so whatever loads from then on finds
// them. Each test starts with an issue that has no comments, attachments or child issues.
class IssueContentProvidersTest : public testsupport::VortaHolderTest {
 protected:
  void SetUp() override {
    VortaHolderTest::SetUp();
    putProject("p1");
    putIssue("p1", "a");
    signIn(kAnn);
  }
};

TEST_F(IssueContentProvidersTest, ACommentIsAddedAndDeletedWithEveryCopyOfItsId) {
  const auto thread = commentProvider(QStringLiteral("a"));
  watch(thread);
  EXPECT_TRUE(dataOf(thread).isEmpty());
  auto& comments = container().notifier(thread);
  const auto added = run(comments.addComment("Tiles arrive Thursday", "Ann Lee"));
  EXPECT_EQ(bodies("POST", "/go-api/pm/issues/a/comments").back(),
            (Json{{"content", "Tiles arrive Thursday"}, {"sender", "Ann Lee"}}));
  ASSERT_EQ(dataOf(thread).size(), 1);
  EXPECT_EQ(dataOf(thread).front()->content, QStringLiteral("Tiles arrive Thursday"));

  // The same comment answered twice is listed twice; deleting it drops both copies.
  const std::string again = Json{{"id", added->id.toStdString()}, {"content", "Tiles arrive Thursday"}}.dump();
  standin().overrideRoute("POST", "/go-api/pm/issues/a/comments",
                          [again](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 201;
                            res.set_content(again, "application/json");
                          });
  run(comments.addComment("Tiles arrive Thursday", "Ann Lee"));
  // The override has to go before the next addition, or "Second" would get the same id too and
  // would be dropped with the two copies.
  standin().clearOverrides();
  const auto other = run(comments.addComment("Second", "Ann Lee"));
  ASSERT_EQ(dataOf(thread).size(), 3);
  run(comments.deleteComment(added));
  // Two entries leave the list, but the service is asked once, as it knows one comment of that id.
  EXPECT_EQ(sent("DELETE", "/go-api/pm/issues/a/comments/" + added->id.toStdString()), 1u);
  ASSERT_EQ(dataOf(thread).size(), 1);
  EXPECT_EQ(dataOf(thread).front()->id, other->id);
  run(container().refresh(thread));
  ASSERT_EQ(dataOf(thread).size(), 1) << "the service kept the other comment only";
}

TEST_F(IssueContentProvidersTest, AnAttachmentIsStoredRegisteredListedAndIndexed) {
  openStorage();
  // The issue's detail is loaded before the file is added, because the addition must also show in
  // a detail that is already on screen. The pointer taken here is read again after the addition
  // without a new load, so the record itself has to change.
  watch(issueDetailProvider(QStringLiteral("a")));
  const auto detail = dataOf(issueDetailProvider(QStringLiteral("a")));
  ASSERT_TRUE(detail);
  const auto files = attachmentProvider(QStringLiteral("a"));
  watch(files);
  EXPECT_TRUE(dataOf(files).isEmpty());

  PickedFile picked;
  picked.name = QStringLiteral("ceiling.png");
  // The length is given for the byte array: one byte for \x89 and eleven for "PNG ceiling" make
  // the 12 that the request body must report as its size.
  picked.bytes = QByteArray("\x89PNG ceiling", 12);
  picked.size = picked.bytes->size();
  const auto added = run(container().notifier(files).addAttachment(picked));
  ASSERT_TRUE(added);
  // The storage key is derived from the SHA-256 of the bytes, so the test can work it out by
  // itself. The registered attachment and the object in the bucket must both carry it.
  const QString key = BaseUploadService::contentAddressedKey(BaseUploadService::computeSha256Hex(*picked.bytes));
  EXPECT_EQ(bodies("POST", "/go-api/pm/issues/a/attachments").back(),
            (Json{{"name", "ceiling.png"}, {"bucket", "kestrova-files"}, {"key", key.toStdString()},
                  {"contentType", "image/png"}, {"size", 12}}));
  EXPECT_TRUE(standin().objects().get("kestrova-files", key.toStdString()));
  // The index request may still be under way when addAttachment has given its result, so it is
  // waited for and not read at once.
  EXPECT_TRUE(waitUntil([&] { return sent("POST", "/go-api/files/" + added->id.toStdString() + "/index") == 1u; }));
  ASSERT_EQ(dataOf(files).size(), 1);
  ASSERT_EQ(detail->attachments.size(), 1) << "the loaded detail lists it too";
  EXPECT_EQ(detail->attachments.front()->id, added->id);

  run(container().refresh(files));
  ASSERT_EQ(dataOf(files).size(), 1) << "the service lists it";
  run(container().notifier(files).removeAttachment(added));
  EXPECT_TRUE(dataOf(files).isEmpty());
  // The first check shows that the local list dropped the file, this reload that the service did.
  run(container().refresh(files));
  EXPECT_TRUE(dataOf(files).isEmpty());
}

TEST_F(IssueContentProvidersTest, NewFieldsFollowTheLargestOrderKey) {
  const auto fields = customFieldsProvider(QStringLiteral("p1"));
  watch(fields);
  EXPECT_TRUE(dataOf(fields).isEmpty());
  auto& definitions = container().notifier(fields);
  run(definitions.createField(CustomFieldType::TEXT, "Notes"));
  // With no field yet the first order key is 0; the next field gets the largest key plus one, 0 +
  // 1 = 1.
  EXPECT_EQ(bodies("POST", "/go-api/pm/projects/p1/custom-fields").back(),
            (Json{{"name", "Notes"}, {"fieldType", "TEXT"}, {"orderKey", 0}, {"assessment", {{"id", "p1"}}}}));
  const auto trade =
      run(definitions.createField(CustomFieldType::MULTI_SELECT, "Trade",
                                  {CustomFieldOption{"roofer", "Roofer", QStringLiteral("#C62828")},
                                   CustomFieldOption{"painter", "Painter", std::nullopt}}));
  const Json body = bodies("POST", "/go-api/pm/projects/p1/custom-fields").back();
  EXPECT_EQ(body["orderKey"], 1);
  // The options travel as JSON text inside a string, not as a nested array, and an option without
  // a colour leaves the "color" key out.
  EXPECT_EQ(body["options"], R"([{"id":"roofer","label":"Roofer","color":"#C62828"},{"id":"painter","label":"Painter"}])");

  // Renaming changes the very definition the views hold; deleting hides it.
  run(definitions.renameField(trade, "Trades"));
  EXPECT_EQ(trade->name, QStringLiteral("Trades"));
  // Comparing the pointers shows that the list still holds the same record, so a view that kept it
  // sees the new name.
  EXPECT_EQ(dataOf(fields).back().get(), trade.get());
  run(definitions.deleteField(trade));
  EXPECT_EQ(dataOf(fields).size(), 1);
  run(container().refresh(fields));
  EXPECT_EQ(dataOf(fields).size(), 1) << "a deleted definition is not listed";

  auto keyed = [](std::optional<qint64> key) {
    auto d = std::make_shared<CustomFieldDefinition>();
    d->orderKey = key;
    return d;
  };
  // A definition without an order key is passed over: the largest of 3 and none is 3, which gives
  // 4.
  EXPECT_EQ(CustomFieldsNotifier::nextOrderKey({keyed(3), keyed(std::nullopt)}), 4);
}

TEST_F(IssueContentProvidersTest, TheScopedListHoldsTheAttachmentsBelowTheScopeByName) {
  const auto file = [](const char* id, const char* name) {
    Json f{{"id", id}, {"file", {{"id", std::string(id) + "-object"}, {"bucket", "b"}, {"key", std::string("k/") + id}}}};
    // The name is left out for a null pointer, and the entry is then shown under its storage key,
    // as "k/f3" is below.
    if (name) f["name"] = name;
    return f;
  };
  // The parents form a chain, task below story below sprint, so the file of task is found only if
  // the walk goes up more than one step. The scope's own file belongs to the list, while the file
  // of an issue outside the chain does not.
  putIssue("p1", "sprint", {{"lineItemType", "SPRINT"}, {"attachments", {file("f1", "plan.pdf")}}});
  putIssue("p1", "story", {{"parentLineItem", {{"id", "sprint"}}}, {"attachments", {file("f2", "Budget.csv")}}});
  putIssue("p1", "task", {{"parentLineItem", {{"id", "story"}}}, {"attachments", {file("f3", nullptr)}}});
  putIssue("p1", "elsewhere", {{"attachments", {file("f4", "other.txt")}}});
  const auto scoped = scopedAttachmentsProvider(ScopedAttachmentsKey{"p1", "sprint"});
  watch(scoped);
  const auto entries = dataOf(scoped);
  QStringList shown;
  for (const auto& e : entries) shown << e.name() + QStringLiteral(" | ") + e.source;
  EXPECT_EQ(shown, (QStringList{"Budget.csv | Task: Issue story", "k/f3 | Task: Issue task", "plan.pdf | Task: Issue sprint"}));
  const auto empty = scopedAttachmentsProvider(ScopedAttachmentsKey{"p1", "a"});
  watch(empty);
  EXPECT_TRUE(dataOf(empty).isEmpty());
}

TEST(ScopedAttachments, LoopingParentLinksEndTheWalk) {
  auto a = std::make_shared<LineItem>(QStringLiteral("a"));
  auto b = std::make_shared<LineItem>(QStringLiteral("b"));
  // The parents are separate records that hold only an id, so a walk can get further only by
  // finding that id in the list. Linking a and b to each other directly would also make two shared
  // pointers that keep each other alive.
  a->parentLineItem = std::make_shared<LineItem>(QStringLiteral("b"));
  b->parentLineItem = std::make_shared<LineItem>(QStringLiteral("a"));
  a->attachments = {std::make_shared<AssessmentFile>(QStringLiteral("fa"))};
  b->attachments = {std::make_shared<AssessmentFile>(QStringLiteral("fb"))};
  // From b the walk reaches the scope a through one parent, and a is the scope itself. Both files
  // are listed, each once.
  EXPECT_EQ(scopedAttachments({a, b}, QStringLiteral("a")).size(), 2);
}

}  // namespace
