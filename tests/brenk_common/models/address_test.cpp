#include <gtest/gtest.h>

#include "brenk_common/models/address.h"

using namespace brenk;

namespace {

Address read(const char* text) { return Address::fromJson(json::parse(std::string_view(text))); }

}  // namespace

TEST(Address, ReadsHeightsLenientlyAndEverythingElseStrictly) {
  struct Case {
    const char* in;
    std::optional<double> buildingHeight;
  } cases[] = {
      {R"({"id":"a1","buildingHeight":"7.5"})", 7.5},
      {R"({"id":"a1","buildingHeight":"tall"})", std::nullopt},
      {R"({"id":"a1","buildingHeight":12})", 12.0},
      {R"({"id":"a1","buildingHeight":null})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.in).buildingHeight, c.buildingHeight) << c.in;
  EXPECT_EQ(read(R"({"id":"a1","height":"3"})").height, 3.0);
  EXPECT_EQ(read(R"({"id":"a1","location":[174,-36.8]})").location, (QList<double>{174.0, -36.8}));

  const char* failing[] = {R"({"city":"x"})",
                           R"({"id":5})",
                           R"({"id":"a1","location":["a"]})",
                           R"({"id":"a1","location":"174,-36"})",
                           R"({"id":"a1","levels":2.5})",
                           R"({"id":"a1","apartments":"4"})",
                           R"({"id":"a1","buildingFireproof":"yes"})",
                           R"({"id":"a1","buildingHeight":true})",
                           R"({"id":"a1","suburb":3})"};
  for (const char* text : failing) EXPECT_ANY_THROW(read(text)) << text;
}

TEST(Address, WritesTheFieldsThatAreSetInOrder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"id":"a1"})", R"({"id":"a1"})"},
      {R"({"dataSource":"osm","buildingFlats":6,"buildingFireproof":false,"height":"9.5","levels":3,)"
       R"("buildingHeight":12,"location":[174,-36.8],"country":"NZ","city":"Auckland","sourceId":"s1","id":"a2"})",
       R"({"id":"a2","sourceId":"s1","city":"Auckland","country":"NZ","location":[174.0,-36.8],)"
       R"("buildingHeight":12.0,"levels":3,"height":9.5,"buildingFireproof":false,"buildingFlats":6,)"
       R"("dataSource":"osm"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::dump(read(c.in).toJson()), QByteArray(c.out)) << c.in;
}
