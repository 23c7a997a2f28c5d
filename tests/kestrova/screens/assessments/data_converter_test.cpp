/*
 * Checks how damage items and image records are turned into tag and image values, using static
 * calls on records parsed from inline JSON. The first test converts one list and then looks up the
 * tag of a selected item in that same list, so the two calls can be compared. The second converts
 * an image that has only an id and then a complete one. There is no fixture or shared state, so
 * the tests can run in any order.
 */
#include "kestrova/screens/assessments/handlers/data_converter.h"

#include <gtest/gtest.h>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/json.h"

using brenk::DamageItem;
using brenk::Json;
using kestrova::DataConverter;

namespace {

// Each call makes a separate object, so a lookup with a fresh item can match a list entry by its
// content but not by its pointer.
std::shared_ptr<DamageItem> item(const char* json) { return std::make_shared<DamageItem>(DamageItem::fromJson(Json::parse(json))); }

}  // namespace

TEST(DataConverterTest, TagsComeSuddenFirstAndAddressTheGivenList) {
  // Sudden items sit at positions 1 and 3, between the others, so both the regrouping and the kept
  // order within each group show: 1, 3, 0, 2.
  const QList<std::shared_ptr<DamageItem>> items{
      item(R"({"id":"g","name":"Gradual","policyPayoutType":"GRADUAL","damageType":"MOISTURE_WATER","severity":"High"})"),
      item(R"({"id":"s1","name":"Sudden one","policyPayoutType":"SUDDEN"})"),
      item(R"({"id":"n","description":"no name, type or severity"})"),
      item(R"({"id":"s2","policyPayoutType":"SUDDEN"})"),
  };
  const QList<kestrova::DamageTag> tags = DataConverter::convertToDamageTagList(items);
  struct Expected {
    const char* id;
    int index;
    const char* name;
    const char* type;
    const char* severity;
  };
  // The index is the position in the given list, not in the tags. A missing name is numbered from
  // it, counting from one: s2 at position 3 becomes "Damage 4".
  const std::vector<Expected> expected{{"s1", 1, "Sudden one", "Unknown", "Unknown"},
                                       {"s2", 3, "Damage 4", "Unknown", "Unknown"},
                                       {"g", 0, "Gradual", "Moisture & Water", "High"},
                                       {"n", 2, "Damage 3", "Unknown", "Unknown"}};
  // The loop reads four tags by index, so a wrong count has to end the test here.
  ASSERT_EQ(tags.size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(tags[i].id, expected[i].id);
    EXPECT_EQ(tags[i].index, expected[i].index);
    EXPECT_EQ(tags[i].name, expected[i].name);
    EXPECT_EQ(tags[i].type, expected[i].type);
    EXPECT_EQ(tags[i].severity, expected[i].severity);
    EXPECT_EQ(tags[i].confidence, 0.85);
    EXPECT_EQ(tags[i].color, items[tags[i].index]->color());
    // The first tag selects the second item of the list.
    EXPECT_EQ(items[tags[i].index]->id, tags[i].id);
  }
  EXPECT_EQ(tags[3].description, "no name, type or severity");
  EXPECT_EQ(tags[0].description, "");

  // The selected item's tag equals the list's tag for it; an item not in the list has none.
  EXPECT_EQ(DataConverter::getSelectedDamageTag(item(R"({"id":"n"})"), items), tags[3]);
  // The lookup item carries only an id, so the number comes from the matching entry's place in the
  // list: position 2 gives "Damage 3".
  EXPECT_EQ(DataConverter::getSelectedDamageTag(item(R"({"id":"n"})"), items)->name, "Damage 3");
  EXPECT_FALSE(DataConverter::getSelectedDamageTag(item(R"({"id":"elsewhere"})"), items));
  EXPECT_FALSE(DataConverter::getSelectedDamageTag(nullptr, items));
}

TEST(DataConverterTest, ImageDataFallsBackForMissingFields) {
  const auto bare = DataConverter::convertToImageData(brenk::AssessmentImage(QStringLiteral("i")));
  EXPECT_EQ(bare.url, "/placeholder.jpg");
  EXPECT_EQ(bare.authenticity, 95);
  EXPECT_FALSE(bare.isChecked);
  EXPECT_EQ(bare.uploadedBy, "User");
  EXPECT_EQ(bare.uploadDate, "Unknown");

  // The time is late in the UTC day: two hours ahead of UTC it is already 10 March, so a
  // conversion to local time would fail there.
  const auto full = DataConverter::convertToImageData(brenk::AssessmentImage::fromJson(Json::parse(
      R"({"id":"i","authenticity":61.5,"isChecked":true,"createdAt":"2024-03-09T22:15:00.000Z",)"
      R"("image":{"id":"o","bucket":"b","key":"k","url":"https://files.test/k"}})")));
  EXPECT_EQ(full.url, "https://files.test/k");
  EXPECT_EQ(full.authenticity, 61.5);
  EXPECT_TRUE(full.isChecked);
  EXPECT_EQ(full.uploadDate, "2024-03-09");
}
