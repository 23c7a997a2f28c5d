#include <gtest/gtest.h>

#include "holder_test_support.h"
#include "brenk_common/models/s3_object.h"
#include "kestrova/services/models/diarized_transcript.h"
#include "kestrova/services/providers/records_filter_providers.h"
#include "kestrova/services/providers/records_providers.h"

using namespace kestrova;
using brenk::Json;

namespace {

class RecordsProvidersTest : public testsupport::HolderTest {};

TEST(RecordItemTest, DisplayTexts) {
  RecordItem item;
  EXPECT_EQ(item.displayDate(), QStringLiteral("Unknown date"));
  EXPECT_EQ(item.displaySize(), QString());
  // Below 1 MB the size is rounded to whole KB, so 500 bytes show as 0 KB and 1536 bytes (1.5 KB)
  // as 2 KB. From 1024 * 1024 on it is given in MB with one decimal; 1023 KB is the last step
  // before that switch.
  const std::pair<qint64, const char*> sizes[] = {
      {500, "0 KB"},        {2047, "2 KB"},           {1536, "2 KB"},          {1024 * 1023, "1023 KB"},
      {1024 * 1024, "1.0 MB"}, {1572864, "1.5 MB"}, {5 * 1024 * 1024 + 512 * 1024, "5.5 MB"}};
  for (const auto& [bytes, text] : sizes) {
    item.sizeBytes = bytes;
    EXPECT_EQ(item.displaySize(), QString::fromLatin1(text)) << bytes;
  }
  // The moment is built in local time, so the expected 2:05 PM holds in whatever time zone the
  // test runs.
  item.createdAt = brenk::DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 7), QTime(14, 5), Qt::LocalTime));
  EXPECT_EQ(item.displayDate(), QStringLiteral("Mar 7, 2025 \u00b7 2:05 PM"));
}

TEST(RecordItemTest, TheRecordsAddressIsTheKeysLastPartWithoutItsExtension) {
  // The id is the text after the last slash, cut at the last dot: a.b.m4a gives a.b and x.tar.gz
  // gives x.tar. A last part without a dot is kept whole, and an empty key gives an empty id.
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
  // A missing date leaves createdAt out of the record altogether, and withKey false leaves out the
  // whole file object, not just its key.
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
  // The provider has already been read while nobody was signed in, so it must load again to see
  // the records stored since.
  container().invalidate(recordsListProvider);
  const auto value = settled(recordsListProvider);
  ASSERT_TRUE(value.valueOrNull());
  QStringList ids;
  QStringList addresses;
  for (const RecordItem& item : *value.valueOrNull()) {
    ids << item.fileId;
    addresses << item.id;
  }
  // June 2025 comes before January 2024, and the record without a date goes last. keyless has the
  // latest date of the four and would lead the list if its missing key did not drop it.
  EXPECT_EQ(ids, (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("none")}));
  EXPECT_EQ(addresses, ids) << "the keys are the ids with .m4a";

  // A record that cannot be read is left out; the others stay.
  Json broken{{"id", "broken"}, {"kind", "voice-record"}, {"userRoles", owner}, {"file", Json{{"id", "o-broken"}}}};
  // This file object has an id but neither bucket nor key, while keyless had no file object at
  // all.
  standin().store().put("assessment-files", "broken", broken);
  container().invalidate(recordsListProvider);
  const auto partly = settled(recordsListProvider);
  ASSERT_TRUE(partly.valueOrNull());
  // The three are new, old and none; keyless is still in the store and still left out.
  EXPECT_EQ(partly.valueOrNull()->size(), 3);

  // The store keeps its readable records, so the empty list expected here can come only from the
  // 403.
  standin().injectStatus("GET", "/go-api/user/records", 403, R"({"error":"no"})");
  container().invalidate(recordsListProvider);
  const auto failed = settled(recordsListProvider);
  ASSERT_TRUE(failed.valueOrNull()) << "a failed load is an empty list";
  EXPECT_TRUE(failed.valueOrNull()->isEmpty());
}

// Takes JSON to an AssessmentFile and that to a RecordItem. The second step yields an optional; if
// it is empty the check fails and a default item is returned, so the caller goes on with a valid
// object.
RecordItem itemOf(const Json& json) {
  const auto item = RecordItem::fromAssessmentFile(brenk::AssessmentFile::fromJson(json));
  EXPECT_TRUE(item);
  return item.value_or(RecordItem());
}

TEST(RecordItemTest, FieldsFromTheFileRecord) {
  // The item's id is taken from the key, while fileId keeps the record's own id, f-1. No name is
  // given, so the title is made from the start of the id.
  const RecordItem item = itemOf(Json{{"id", "f-1"},
                                      {"file", {{"id", "o"}, {"key", "files/u1/records/3f2a9c1e-77aa.m4a"}, {"size", 1536}}},
                                      {"status", "SUMMARIZING"},
                                      {"durationSec", 59.6},
                                      {"mindmap", "  "},
                                      {"summary", "Roof leak"}});
  EXPECT_EQ(item.id, QStringLiteral("3f2a9c1e-77aa"));
  EXPECT_EQ(item.s3Key, QStringLiteral("files/u1/records/3f2a9c1e-77aa.m4a"));
  EXPECT_EQ(item.fileId, QStringLiteral("f-1"));
  EXPECT_EQ(item.displayTitle(), QStringLiteral("Recording 3f2a9c1e"));
  EXPECT_EQ(item.status, RecordStatus::processing);
  EXPECT_EQ(item.displayDuration(), QStringLiteral("01:00"));
  EXPECT_FALSE(item.hasMindmap()) << "blank";
  EXPECT_TRUE(item.hasSummary());
  EXPECT_FALSE(item.hasTranscript());
  EXPECT_EQ(RecordItem::recordIdOfKey(QStringLiteral("dir/memo.final.mp3")), QStringLiteral("memo.final"));
  // The name Voice Recording counts as no title, just like an empty one. The null Json marks the
  // case in which the name field is left out of the record.
  for (const auto& [name, title] : std::vector<std::pair<Json, std::optional<QString>>>{
           {"Voice Recording", std::nullopt}, {"", std::nullopt}, {Json(), std::nullopt}, {"Site walk", QStringLiteral("Site walk")}}) {
    Json json{{"id", "f"}, {"file", {{"id", "o"}, {"key", "k.m4a"}}}};
    if (!name.is_null()) json["name"] = name;
    EXPECT_EQ(itemOf(json).title, title) << name.dump();
  }
  // Seconds are rounded before they are split: 59.6 becomes 60 and reads 01:00, 0.4 becomes 0.
  // Minutes are not carried into hours, so 7530 = 125 * 60 + 30 reads 125:30.
  const std::pair<double, const char*> durations[] = {{59.6, "01:00"}, {61, "01:01"}, {7530, "125:30"}, {0.4, "00:00"}};
  for (const auto& [seconds, text] : durations) {
    RecordItem timed;
    timed.durationSec = seconds;
    EXPECT_EQ(timed.displayDuration(), QString::fromLatin1(text)) << seconds;
  }
  // Several service statuses fold into one record status: queued and preprocessed both show as
  // processing, errored and expired both as failed.
  const std::pair<const char*, RecordStatus> statuses[] = {
      {"QUEUED", RecordStatus::processing},    {"PREPROCESSED", RecordStatus::processing},
      {"SUCCEEDED", RecordStatus::completed},  {"ERRORED", RecordStatus::failed},
      {"EXPIRED", RecordStatus::failed},       {"NOT_STARTED", RecordStatus::unknown},
      {"DRAFT", RecordStatus::unknown}};
  for (const auto& [wire, status] : statuses) {
    EXPECT_EQ(recordStatusOf(brenk::processingStatusFromString(QString::fromLatin1(wire))), status) << wire;
  }
}

// The title doubles as the id. An argument left empty leaves its field unset, which gives the
// undated and unsized items.
RecordItem filterItem(const char* title, std::optional<QDateTime> created, std::optional<qint64> size,
                      const char* summary = nullptr) {
  RecordItem item;
  item.id = QString::fromLatin1(title);
  item.title = QString::fromLatin1(title);
  if (created) item.createdAt = brenk::DateTime::fromQDateTime(*created);
  item.sizeBytes = size;
  if (summary) item.summary = QString::fromLatin1(summary);
  return item;
}

QStringList titlesOf(const QList<RecordItem>& items) {
  QStringList out;
  for (const RecordItem& item : items) out << item.displayTitle();
  return out;
}

TEST(RecordsFilterTest, DatesSearchAndSorting) {
  const QDate march5(2025, 3, 5);
  // early and late lie at the two ends of March 5, and next is the midnight right after it. next
  // and undated have no size, and only next has a summary.
  const QList<RecordItem> records{
      filterItem("late", QDateTime(march5, QTime(23, 59), Qt::LocalTime), 10),
      filterItem("next", QDateTime(march5.addDays(1), QTime(0, 0), Qt::LocalTime), std::nullopt, "A roof leak in the hall"),
      filterItem("early", QDateTime(march5, QTime(0, 0), Qt::LocalTime), 30),
      filterItem("undated", std::nullopt, std::nullopt)};
  RecordsFilter range;
  // With both ends on March 5 the range covers that whole day: 23:59 is inside, 00:00 of March 6
  // is outside, and the undated record does not match.
  range.dateFrom = march5;
  range.dateTo = march5;
  EXPECT_EQ(titlesOf(filterAndSortRecords(records, range)), (QStringList{"late", "early"}));

  RecordsFilter search;
  // No title contains this word; the match comes from the summary of next, and the capital letter
  // makes no difference.
  search.search = QStringLiteral("Roof ");
  EXPECT_EQ(titlesOf(filterAndSortRecords(records, search)), QStringList{"next"});

  RecordsFilter bySize;
  bySize.sortField = RecordsSortField::size;
  bySize.direction = SortDirection::descending;
  // Items without a size rank above those with one: first when descending, last when ascending.
  // The two tie and keep their input order both ways, so one result is not the other read
  // backwards.
  EXPECT_EQ(titlesOf(filterAndSortRecords(records, bySize)), (QStringList{"next", "undated", "early", "late"}));
  bySize.direction = SortDirection::ascending;
  EXPECT_EQ(titlesOf(filterAndSortRecords(records, bySize)), (QStringList{"late", "early", "next", "undated"}));

  RecordsFilter byName;
  byName.sortField = RecordsSortField::name;
  byName.direction = SortDirection::ascending;
  EXPECT_EQ(titlesOf(filterAndSortRecords(records, byName)), (QStringList{"early", "late", "next", "undated"}));
  // Date, newest first by default; an undated record counts as 1970.
  EXPECT_EQ(titlesOf(filterAndSortRecords(records, RecordsFilter{})), (QStringList{"next", "late", "early", "undated"}));
}

TEST(DiarizedTranscriptTest, SegmentsBySpeaker) {
  // speakerId wins when both fields are given (3, not 1), speaker serves when it stands alone (2),
  // and the fraction in 1.9 is cut off, not rounded.
  const auto transcript = records::DiarizedTranscript::fromJson(Json::parse(
      R"({"segments":[{"speaker":2,"start":12.5,"text":"Hi"},{"speakerId":3,"speaker":1,"end":4},{"speakerId":1.9}],"speakerCount":2})"));
  ASSERT_EQ(transcript.segments.size(), 3);
  EXPECT_EQ(transcript.segments[0].speakerId, 2);
  EXPECT_EQ(transcript.segments[0].start, 12.5);
  EXPECT_EQ(transcript.segments[0].text, QStringLiteral("Hi"));
  EXPECT_EQ(transcript.segments[1].speakerId, 3);
  EXPECT_EQ(transcript.segments[2].speakerId, 1);
  EXPECT_TRUE(records::DiarizedTranscript::fromJson(Json::object()).segments.isEmpty());
  // A value of the wrong type throws, whereas a missing one is accepted: the second segment above
  // has neither start nor text.
  for (const char* bad : {R"({"segments":[{"start":"soon"}]})", R"({"segments":[1]})", R"({"speakerCount":"two"})",
                          R"({"segments":[{"end":"x"}]})"}) {
    EXPECT_THROW(records::DiarizedTranscript::fromJson(Json::parse(bad)), brenk::TypeError) << bad;
  }
}

}  // namespace
