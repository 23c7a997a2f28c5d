#include "brenk_common/models/custom_field_definition.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(CustomFieldDefinition, ReadsLenientlyAndWritesInOrder) {
  const RoundTrip cases[] = {
      {R"({})", R"({"id":"","name":"","fieldType":"TEXT"})"},
      {R"({"id":null,"name":null,"fieldType":null})", R"({"id":"","name":"","fieldType":"TEXT"})"},
      {R"({"orderKey":2,"options":"[]","fieldType":"multi_select","name":"Trade","createdAt":"2024-05-01T09:30:00Z","id":"f1"})",
       R"({"id":"f1","createdAt":"2024-05-01T09:30:00.000Z","name":"Trade","fieldType":"MULTI_SELECT","options":"[]","orderKey":2})"},
      {R"({"id":"f2","fieldType":"Checkbox","createdAt":""})", R"({"id":"f2","name":"","fieldType":"TEXT"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(CustomFieldDefinition::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  const auto d = CustomFieldDefinition::fromJson(parse(R"({"id":"f"})"));
  const FieldMap map = d.toMap();
  EXPECT_TRUE(map.contains("options"));
  EXPECT_TRUE(map.contains("orderKey"));
  EXPECT_FALSE(d["options"].isValid());
  EXPECT_EQ(d["fieldType"].value<CustomFieldType>(), CustomFieldType::TEXT);

  expectFailures({{R"({"id":"f","name":3})", Failure::type},
                  {R"({"id":"f","fieldType":1})", Failure::type},
                  {R"({"id":"f","orderKey":"1"})", Failure::type},
                  {R"({"id":"f","orderKey":1.0})", Failure::type},
                  {R"({"id":7})", Failure::type},
                  {R"({"id":"f","deletedAt":"never"})", Failure::format}},
                 [](const Json& j) { return CustomFieldDefinition::fromJson(j); });
}

TEST(CustomFieldDefinition, UpdateAppliesOnlyPresentKeys) {
  auto d = CustomFieldDefinition::fromJson(
      parse(R"({"id":"f","name":"Trade","fieldType":"SINGLE_SELECT","options":"[]","orderKey":3})"));
  d.updateFromJson(parse(R"({"name":null,"fieldType":null,"options":null})"));
  EXPECT_EQ(d.name, QStringLiteral("Trade"));
  EXPECT_EQ(d.fieldType, CustomFieldType::SINGLE_SELECT);
  EXPECT_FALSE(d.options.has_value());
  EXPECT_EQ(d.orderKey, 3);
  d.updateFromJson(parse(R"({"name":"Crew","fieldType":"people","orderKey":null})"));
  EXPECT_EQ(d.name, QStringLiteral("Crew"));
  EXPECT_EQ(d.fieldType, CustomFieldType::PEOPLE);
  EXPECT_FALSE(d.orderKey.has_value());
  // Keys before the failing one stay applied.
  EXPECT_THROW(d.updateFromJson(parse(R"({"name":"Kept","orderKey":"x"})")), TypeError);
  EXPECT_EQ(d.name, QStringLiteral("Kept"));
}

TEST(CustomFieldDefinition, OptionsListDecodesOrGivesNothing) {
  struct Case {
    const char* options;  // nullptr: no options
    std::vector<CustomFieldOption> expected;
  } cases[] = {
      {R"([{"id":"a","label":"A","color":"#f00"},5,{"id":"b","label":"B"}])",
       {{"a", "A", QStringLiteral("#f00")}, {"b", "B", std::nullopt}}},
      {R"([{"id":"a","label":"A"},{"id":"b"}])", {}},
      {R"([{"id":"a","label":"A","color":3}])", {}},
      {R"({"id":"a","label":"A"})", {}},
      {"null", {}},
      {"", {}},
      {"not json", {}},
      {nullptr, {}},
  };
  for (const auto& c : cases) {
    CustomFieldDefinition d(QStringLiteral("f"));
    if (c.options) d.options = QString::fromUtf8(c.options);
    const QList<CustomFieldOption> got = d.optionsList();
    EXPECT_EQ(std::vector<CustomFieldOption>(got.begin(), got.end()), c.expected) << (c.options ? c.options : "<none>");
  }
  EXPECT_EQ(dump(CustomFieldOption{"a", "A", std::nullopt}.toJson()), R"({"id":"a","label":"A"})");
  EXPECT_EQ(dump(CustomFieldOption{"a", "A", QStringLiteral("red")}.toJson()), R"({"id":"a","label":"A","color":"red"})");
}
