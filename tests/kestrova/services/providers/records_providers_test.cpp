#include <gtest/gtest.h>

#include "holder_test_support.h"
#include "kestrova/services/providers/records_providers.h"

using namespace kestrova;
using brenk::Json;

namespace {

class RecordsProvidersTest : public testsupport::HolderTest {};

TEST(RecordItemTest, DisplayTexts) {
  RecordItem item;
  EXPECT_EQ(item.displayDate(), QStringLiteral("Unknown date"));
  EXPECT_EQ(item.displaySize(), QString());
  const std::pair<qint64, const char*> sizes[] = {
      {500, "0 KB"}, {2047, "1 KB"}, {1024 * 1023, "1023 KB"}, {1024 * 1024, "1.0 MB"}, {5 * 1024 * 1024 + 512 * 1024, "5.5 MB"}};
  for (const auto& [bytes, text] : sizes) {
    item.sizeBytes = bytes;
    EXPECT_EQ(item.displaySize(), QString::fromLatin1(text)) << bytes;
  }
  item.createdAt = brenk::DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 7), QTime(14, 5), Qt::LocalTime));
  EXPECT_EQ(item.displayDate(), QStringLiteral("Mar 7, 2025 \u00b7 2:05 PM"));
}

TEST(RecordItemTest, TheRecordsAddressIsTheKeysLastPartWithoutItsExtension) {
  const std::pair<const char*, const char*> keys[] = {
      {"files/u-1/records/0f3a.ogg", "0f3a"}, {"a.b.m4a", "a.b"},      {"dir/take.wav", "take"},
      {"dir/take.MP3", "take"},              {"x.tar.gz", "x.tar"},   {"records/plain", "plain"},
      {"notes.ogg.bak", "notes.ogg"},        {"", ""}};
  for (const auto& [key, id] : keys)
    EXPECT_EQ(RecordItem::recordIdOfKey(QString::fromUtf8(key)), QString::fromUtf8(id)) << key;
}

TEST_F(RecordsProvidersTest, TheUsersRecordsNewestFirstWithoutKeylessOnes) {
  addAccount(kAnn, "u-ann");
  // Nobody signed in: empty, nothing asked.
  EXPECT_TRUE(settled(recordsListProvider).valueOrNull()->isEmpty());
  EXPECT_EQ(sent("GET", "/go-api/user/records"), 0u);
  signIn(kAnn);
  const Json owner = Json::array({Json{{"user", {{"id", "u-ann"}}}, {"role", "OWNER"}}});
  auto put = [&](const std::string& id, std::optional<std::string> created, bool withKey) {
    Json record{{"id", id}, {"kind", "voice-record"}, {"userRoles", owner}};
    if (withKey) record["file"] = Json{{"id", "o-" + id}, {"bucket", "b"}, {"key", id + ".m4a"}};
    if (created) record["createdAt"] = *created;
    standin().store().put("assessment-files", id, record);
  };
  put("old", "2024-01-01T00:00:00Z", true);
  put("none", std::nullopt, true);
  put("new", "2025-06-01T00:00:00Z", true);
  put("keyless", "2025-07-01T00:00:00Z", false);
  container().invalidate(recordsListProvider);
  const auto value = settled(recordsListProvider);
  ASSERT_TRUE(value.valueOrNull());
  QStringList ids;
  QStringList addresses;
  for (const RecordItem& item : *value.valueOrNull()) {
    ids << item.fileId;
    addresses << item.id;
  }
  EXPECT_EQ(ids, (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("none")}));
  EXPECT_EQ(addresses, ids) << "the keys are the ids with .m4a";

  standin().injectStatus("GET", "/go-api/user/records", 403, R"({"error":"no"})");
  container().invalidate(recordsListProvider);
  const auto failed = settled(recordsListProvider);
  ASSERT_TRUE(failed.valueOrNull()) << "a failed load is an empty list";
  EXPECT_TRUE(failed.valueOrNull()->isEmpty());
}

}  // namespace
