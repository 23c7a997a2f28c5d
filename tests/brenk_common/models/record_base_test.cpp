/*
 * Checks the behaviour that records inherit from their common base: reading, writing, lookup by
 * field name, partial update, equality and copying, plus the processing status words. Sample is a
 * minimal record that runs the base step first and then handles its own title in each method, and
 * the tests drive the base through it. Plain comes from a different base and serves to show where
 * equality by id ends.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/record_base.h"

using namespace brenk;

namespace {

// A small record in the shape every record of the program takes.
class Sample : public BaseModelWithStatus {
 public:
  std::optional<QString> title;

  static Sample fromJson(const Json& json) {
    Sample s;
    // The base is read first, so a bad id or date is reported before the title is looked at.
    s.readBaseWithStatus(json);
    s.title = json::optionalString(json, "title");
    return s;
  }
  Json toJson() const override {
    // Starting from the base's object puts the title after the base's keys, whatever order the
    // input had.
    Json out = BaseModelWithStatus::toJson();
    json::putString(out, "title", title);
    return out;
  }
  FieldMap toMap() const override {
    FieldMap out = BaseModelWithStatus::toMap();
    // The key goes in even without a title, with an invalid value, so the map has the same keys
    // for every Sample.
    out.insert(QStringLiteral("title"), title ? QVariant(*title) : QVariant());
    return out;
  }
  void updateFromJson(const Json& map) override {
    BaseModelWithStatus::updateFromJson(map);
    // A missing key leaves the title alone, while a key with null clears it. Without the contains
    // check the two would look the same and a partial update would wipe the title.
    if (map.contains("title")) title = json::optionalString(map, "title");
  }
};

class Plain : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;
};

Json parseRecordBase(const char* text) { return json::parse(std::string_view(text)); }

}  // namespace

TEST(ProcessingStatus, ReadsEveryWireTextInAnyCaseAndTheAliases) {
  const char* wires[] = {"NOT_STARTED", "ITEM_EXISTED", "QUEUED", "IN_PREPROCESSING", "IN_PROGRESS", "INDEXING",
                         "SUMMARIZING", "PREPROCESSED", "SUCCEEDED", "ERRORED", "CANCELLED", "EXPIRED", "DRAFT",
                         "ARCHIVED", "PUBLISHED", "SUBMITTED", "APPROVED", "UNDER_REVIEW", "REJECTED",
                         "TODAY_ACTIVE", "BACKLOG"};
  // The position in the list is cast to the enum, so the texts must stand in the order of the
  // enum's values: index 4, "IN_PROGRESS", has to be inProgress. The 21 is the length of the list.
  for (int i = 0; i < 21; ++i) {
    const QString wire = QString::fromLatin1(wires[i]);
    const auto value = static_cast<ProcessingStatus>(i);
    EXPECT_EQ(processingStatusFromString(wire), value) << wires[i];
    EXPECT_EQ(processingStatusFromString(wire.toLower()), value) << wires[i];
    EXPECT_EQ(toWire(value), wire);
  }
  struct Case {
    std::optional<QString> text;
    ProcessingStatus expected;
  } cases[] = {
      {QStringLiteral("In_Progress"), ProcessingStatus::inProgress},
      {QStringLiteral("processing"), ProcessingStatus::inProgress},
      {QStringLiteral("pending"), ProcessingStatus::queued},
      {QStringLiteral("Failed"), ProcessingStatus::errored},
      {QStringLiteral(" IN_PROGRESS"), ProcessingStatus::notStarted},
      {QStringLiteral("IN PROGRESS"), ProcessingStatus::notStarted},
      {QString(), ProcessingStatus::notStarted},
      {std::nullopt, ProcessingStatus::notStarted},
  };
  // Nothing is trimmed or repaired: a leading space, or a space in place of the underscore, makes
  // the word unknown and gives notStarted.
  for (const auto& c : cases) EXPECT_EQ(processingStatusFromString(c.text), c.expected);
  // Aliases work one way: "failed" is read, but ERRORED is written.
  EXPECT_EQ(toWire(processingStatusFromString(QStringLiteral("failed"))), QStringLiteral("ERRORED"));
  EXPECT_EQ(toString(ProcessingStatus::inProgress), QStringLiteral("ProcessingStatus.inProgress"));
}

TEST(RecordBase, ReadsStrictlyAndWritesInOrder) {
  const Sample s = Sample::fromJson(
      parseRecordBase(R"({"id":"a1","title":"Roof","status":"processing","createdAt":"2024-05-01T09:30:00Z"})"));
  EXPECT_EQ(s.status, ProcessingStatus::inProgress);
  EXPECT_EQ(json::dump(s.toJson()),
            QByteArray(R"({"id":"a1","status":"IN_PROGRESS","createdAt":"2024-05-01T09:30:00.000Z","title":"Roof"})"));
  // A null status stays empty in the record, although the status reader alone turns no value into
  // notStarted.
  EXPECT_FALSE(Sample::fromJson(parseRecordBase(R"({"id":"a1","status":null})")).status.has_value());

  const char* failing[] = {R"({"title":"no id"})", R"({"id":null})", R"({"id":7})", R"({"id":"a","title":3})",
                           R"({"id":"a","createdAt":"yesterday"})", R"({"id":"a","status":5})"};
  for (const char* text : failing) EXPECT_ANY_THROW(Sample::fromJson(parseRecordBase(text))) << text;
  EXPECT_THROW(Sample::fromJson(parseRecordBase(R"({"id":"a","createdAt":"soon"})")), FormatError);
  EXPECT_THROW(Sample::fromJson(parseRecordBase(R"({"id":3})")), TypeError);
}

TEST(RecordBase, IndexOperatorFollowsTheSteps) {
  Sample s = Sample::fromJson(parseRecordBase(R"({"id":"a1","status":"DRAFT","createdAt":"2024-05-01T09:30:00Z"})"));
  EXPECT_EQ(s["id"].toString(), QStringLiteral("a1"));
  EXPECT_EQ(s["status"].value<ProcessingStatus>(), ProcessingStatus::draft);
  EXPECT_EQ(s["createdAt"].value<DateTime>().toIso8601(), QStringLiteral("2024-05-01T09:30:00.000Z"));
  EXPECT_FALSE(s["title"].isValid());  // null in the map
  EXPECT_FALSE(s["nothing"].isValid());
  EXPECT_EQ(s.toJson()["status"], "DRAFT");
}

TEST(RecordBase, UpdateFromJsonAppliesOnlyPresentKeys) {
  Sample s = Sample::fromJson(parseRecordBase(
      R"({"id":"a1","title":"Roof","status":"DRAFT","errorMessage":"bad","createdAt":"2024-05-01T09:30:00Z"})"));
  // Null does not mean the same for each field: it leaves the status as it was but clears
  // errorMessage. An empty createdAt clears the date.
  s.updateFromJson(parseRecordBase(R"({"status":null,"errorMessage":null,"createdAt":""})"));
  EXPECT_EQ(s.id, QStringLiteral("a1"));
  EXPECT_EQ(s.status, ProcessingStatus::draft);
  EXPECT_FALSE(s.errorMessage.has_value());
  EXPECT_FALSE(s.createdAt.has_value());
  EXPECT_EQ(s.title, QStringLiteral("Roof"));
  // Unlike null, an unknown word does overwrite the status, so DRAFT becomes notStarted.
  s.updateFromJson(parseRecordBase(R"({"status":"nonsense","title":"Wall"})"));
  EXPECT_EQ(s.status, ProcessingStatus::notStarted);
  EXPECT_EQ(s.title, QStringLiteral("Wall"));
  // Keys before the failing one stay applied.
  EXPECT_THROW(s.updateFromJson(parseRecordBase(R"({"id":"b2","createdAt":5})")), TypeError);
  EXPECT_EQ(s.id, QStringLiteral("b2"));
}

TEST(RecordBase, EqualityIsByIdWithinTheBaseModelFamily) {
  Sample a = Sample::fromJson(parseRecordBase(R"({"id":"x"})"));
  Sample b = Sample::fromJson(parseRecordBase(R"({"id":"x","title":"other"})"));
  BaseModel c;
  c.id = QStringLiteral("x");
  Plain p1(QStringLiteral("x"));
  Plain p2(QStringLiteral("x"));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == c);  // different classes, same id
  EXPECT_FALSE(a == p1);
  // Two Plain objects with the same id are unequal, and one equals itself, so here identity
  // decides.
  EXPECT_FALSE(p1 == p2);
  EXPECT_TRUE(p1 == p1);
  EXPECT_TRUE(a.equalsMap(parseRecordBase(R"({"id":"x","other":1})")));
  // The map form needs an object whose id is text; a bare JSON string or a numeric id is unequal
  // and raises no error.
  EXPECT_FALSE(a.equalsMap(parseRecordBase(R"("x")")));
  EXPECT_FALSE(a.equalsMap(QVariantMap{{"id", 5}}));
}

TEST(RecordBase, CopyWithChangesOnlyTheCopy) {
  const Sample a = Sample::fromJson(parseRecordBase(R"({"id":"x","title":"A"})"));
  // The change runs on a copy, which is why it can assign the title although the source is const.
  const Sample b = copyWith(a, [](Sample& s) { s.title = QStringLiteral("B"); });
  EXPECT_EQ(a.title, QStringLiteral("A"));
  EXPECT_EQ(b.title, QStringLiteral("B"));
}
