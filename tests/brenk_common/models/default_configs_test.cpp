#include <gtest/gtest.h>

#include "brenk_common/models/default_configs.h"

using namespace brenk;

TEST(DefaultConfigs, ReadsAndWritesItsForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"id":"d1","country":"NZ"})", R"({"id":"d1","country":"NZ"})"},
      {R"({"currencySymbol":"$","currency":"NZD","taxName":"GST","taxRate":15,"materialRate":1.1,)"
       R"("marginRate":null,"labourRate":90,"country":"NZ","id":"d1","createdAt":"2024-01-01T00:00:00Z"})",
       R"({"id":"d1","country":"NZ","labourRate":90.0,"materialRate":1.1,"taxRate":15.0,"taxName":"GST",)"
       R"("currency":"NZD","currencySymbol":"$","createdAt":"2024-01-01T00:00:00.000Z"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::dump(DefaultConfigs::fromJson(json::parse(std::string_view(c.in))).toJson()), QByteArray(c.out))
        << c.in;
  }
  const DefaultConfigs d = DefaultConfigs::fromJson(json::parse(std::string_view(R"({"id":"d1","country":"AU"})")));
  EXPECT_FALSE(d.taxRate.has_value());
  EXPECT_EQ(d.toMap(), (QVariantMap{{"id", "d1"}, {"country", "AU"}}));
  const char* failing[] = {R"({"country":"NZ"})", R"({"id":"d1"})", R"({"id":"d1","country":5})",
                           R"({"id":"d1","country":"NZ","taxRate":"15"})", R"([1])"};
  for (const char* text : failing) EXPECT_ANY_THROW(DefaultConfigs::fromJson(json::parse(std::string_view(text)))) << text;
}
