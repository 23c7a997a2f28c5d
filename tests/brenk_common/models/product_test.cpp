/*
 * Contrasts the two ways a Product takes in JSON. Building one with fromJson is strict about
 * number kinds, while updateFromJson converts or clears numbers given as text and leaves absent
 * keys alone. Both still throw on kinds they can't use.
 */
#include "brenk_common/models/product.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(Product, ReadsStrictlyAndWritesInOrder) {
  // Absent values are left out, a whole price gains a decimal (12 becomes 12.0), and the company
  // key is snake case, unlike its neighbours.
  const RoundTrip cases[] = {
      {R"({"id":"p"})", R"({"id":"p"})"},
      {R"({"updatedAt":"2024-05-01T09:30:00Z","company_id":"c1","unit":"m","price":12,"stock":4,"name":"Gutter","sourceId":"s","id":"p"})",
       R"({"id":"p","sourceId":"s","name":"Gutter","price":12.0,"stock":4,"unit":"m","company_id":"c1","updatedAt":"2024-05-01T09:30:00.000Z"})"},
      // A camel-case company key is not the company.
      {R"({"id":"p","companyId":"c1","price":9.5})", R"({"id":"p","price":9.5})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(Product::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  const Product p = Product::fromJson(parse(R"({"id":"p"})"));
  const FieldMap map = p.toMap();
  // The map lists keys whose values are unset, so their names can be checked on a product that has
  // just an id.
  for (const char* key : {"company_id", "createdAt", "updatedAt", "deletedAt", "price", "stock"}) {
    EXPECT_TRUE(map.contains(QLatin1String(key))) << key;
  }
  EXPECT_FALSE(map.contains("companyId"));

  expectFailures({{R"({"name":"n"})", Failure::type},
                  {R"({"id":1})", Failure::type},
                  {R"({"id":"p","price":"12.5"})", Failure::type},
                  {R"({"id":"p","stock":"3"})", Failure::type},
                  {R"({"id":"p","stock":3.5})", Failure::type},
                  {R"({"id":"p","brand":3})", Failure::type},
                  {R"({"id":"p","createdAt":"tuesday"})", Failure::format}},
                 [](const Json& j) { return Product::fromJson(j); });
}

TEST(Product, UpdateIsLenientOnNumbers) {
  // Starting from price 2 and stock 7, null and unreadable text both clear a number, and fractions
  // of stock are cut toward zero: 4.9 gives 4, -4.9 gives -4. fromJson refuses the text 12.5 and a
  // stock of 3.5.
  struct Case {
    const char* update;
    std::optional<double> price;
    std::optional<qint64> stock;
  } cases[] = {
      {R"({"price":"12.5"})", 12.5, 7},
      {R"({"price":"cheap"})", std::nullopt, 7},
      {R"({"price":null})", std::nullopt, 7},
      {R"({"price":3})", 3.0, 7},
      {R"({"stock":4.9})", 2.0, 4},
      {R"({"stock":-4.9})", 2.0, -4},
      {R"({"stock":"12"})", 2.0, 12},
      {R"({"stock":"many"})", 2.0, std::nullopt},
      {R"({"stock":null})", 2.0, std::nullopt},
      {R"({})", 2.0, 7},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh product, or one row's update would show in the next.
    Product p = Product::fromJson(parse(R"({"id":"p","price":2,"stock":7,"name":"Gutter"})"));
    p.updateFromJson(parse(c.update));
    EXPECT_EQ(p.price, c.price) << c.update;
    EXPECT_EQ(p.stock, c.stock) << c.update;
    EXPECT_EQ(p.name, QStringLiteral("Gutter"));
  }
  Product p = Product::fromJson(parse(R"({"id":"p","name":"Gutter","unit":"m"})"));
  // Null clears name, while unit, which is absent, keeps its value.
  p.updateFromJson(parse(R"({"name":null,"company_id":"c"})"));
  EXPECT_FALSE(p.name.has_value());
  EXPECT_EQ(p.unit, QStringLiteral("m"));
  EXPECT_EQ(p.companyId, QStringLiteral("c"));
  for (const char* bad : {R"({"price":true})", R"({"stock":[1]})", R"({"unit":5})"}) {
    EXPECT_THROW(p.updateFromJson(parse(bad)), TypeError) << bad;
  }
  // Keys handled before the failing one stay applied.
  EXPECT_THROW(p.updateFromJson(parse(R"({"name":"Pipe","price":{}})")), TypeError);
  EXPECT_EQ(p.name, QStringLiteral("Pipe"));
}
