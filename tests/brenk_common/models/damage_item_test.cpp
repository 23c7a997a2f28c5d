#include <gtest/gtest.h>

#include <functional>

#include "brenk_common/conspicuous_colors.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"

using namespace brenk;

namespace {
Json parseDamageItem(const char* text) { return json::parse(std::string_view(text)); }
DamageItem readDamageItem(const char* text) { return DamageItem::fromJson(parseDamageItem(text)); }
}  // namespace

TEST(DamageItem, ColourComesFromTheIdsHash) {
  // Expected values of the 30-bit one-at-a-time hash over UTF-16 code units.
  struct Case {
    const char* id;
    quint32 hash;
    QRgb colour;
  } cases[] = {
      {"", 1, 0xFF0D47A1},
      {"a", 170824770, 0xFF4A148C},
      {"damage-1", 394159672, 0xFF4E342E},
      {"d7f3c2e0-91ab-4c1e-8a55-0c2b9f4e6d10", 746088890, 0xFF4E342E},
      {"Ünïcødé ✓", 446899854, 0xFF424242},
  };
  for (const auto& c : cases) {
    const QString id = QString::fromUtf8(c.id);
    EXPECT_EQ(stringHash(id), c.hash) << c.id;
    DamageItem item(id);
    EXPECT_EQ(item.color().rgba(), c.colour) << c.id;
    EXPECT_EQ(item.color(), DamageItem(id).color());
  }
  // Held once computed: a later change of id does not change it.
  DamageItem item(QStringLiteral("a"));
  const QColor first = item.color();
  item.id = QStringLiteral("damage-1");
  EXPECT_EQ(item.color(), first);

  EXPECT_EQ(getColor(0).rgba(), 0xFFD50000u);
  EXPECT_EQ(getColor(19).rgba(), 0xFFD50000u);
  EXPECT_EQ(getColor(6), getColor(17));
  EXPECT_EQ(getColor(-1).rgba(), 0xFF424242u);
  EXPECT_EQ(conspicuousColors().size(), 19);
}

TEST(DamageItem, LenientNumbersAndEnumerations) {
  struct Case {
    const char* json;
    std::function<void(const DamageItem&)> check;
  } cases[] = {
      {R"({"id":"d"})", [](const DamageItem& d) {
         EXPECT_TRUE(d.isChecked);
         EXPECT_FALSE(d.status.has_value());
         EXPECT_FALSE(d.damageType.has_value());
         EXPECT_FALSE(d.codeCompliances.has_value());
         EXPECT_EQ(json::dump(d.toJson()), QByteArray(R"({"id":"d","isChecked":true})"));
       }},
      {R"({"id":"d","fixArea":"12.5","confidenceScore":"0.7"})", [](const DamageItem& d) {
         EXPECT_EQ(d.fixArea, 12.5);
         EXPECT_EQ(d.confidenceScore, 0.7);
       }},
      {R"({"id":"d","fixArea":"big","confidenceScore":"high"})", [](const DamageItem& d) {
         EXPECT_FALSE(d.fixArea.has_value());
         EXPECT_FALSE(d.confidenceScore.has_value());
       }},
      {R"({"id":"d","fixArea":true})", [](const DamageItem& d) { EXPECT_FALSE(d.fixArea.has_value()); }},
      {R"({"id":"d","boundingBox":[10,"20.5","wide",null]})", [](const DamageItem& d) {
         EXPECT_EQ(d.boundingBox, (QList<double>{10, 20.5, 0, 0}));
       }},
      {R"({"id":"d","boundingBox":{"left":1}})", [](const DamageItem& d) { EXPECT_FALSE(d.boundingBox.has_value()); }},
      {R"({"id":"d","damageType":"moisture_water","damageCause":"WearAndTear","policyPayoutType":"sudden"})",
       [](const DamageItem& d) {
         EXPECT_EQ(d.damageType, DamageType::moistureWater);
         EXPECT_EQ(d.damageCause, DamageCause::wearAndTear);
         EXPECT_EQ(d.policyPayoutType, PolicyPayoutType::sudden);
         EXPECT_EQ(toString(*d.damageType), QStringLiteral("Moisture & Water"));
         EXPECT_EQ(damageTypeName(*d.damageType), QStringLiteral("moistureWater"));
         EXPECT_EQ(toString(*d.damageCause), QStringLiteral("DamageCause.wearAndTear"));
       }},
      {R"({"id":"d","damageType":"flood","damageCause":"WEAR_AND_TEAR","policyPayoutType":"x"})",
       [](const DamageItem& d) {
         EXPECT_EQ(d.damageType, DamageType::abrasion);
         EXPECT_EQ(d.damageCause, DamageCause::accidental);
         EXPECT_EQ(d.policyPayoutType, PolicyPayoutType::gradual);
       }},
      {R"({"id":"d","status":"processing","lineItems":[{"id":"li","cost":5}],"codeCompliances":[],"boundingBox":[]})",
       [](const DamageItem& d) {
         EXPECT_EQ(d.status, ProcessingStatus::inProgress);
         const Json out = d.toJson();
         EXPECT_EQ(json::dump(out["lineItem"]),
                   QByteArray(R"([{"id":"li","isChecked":true,"isSelected":false,"cost":5.0,"orderKey":null}])"));
         EXPECT_FALSE(out.contains("lineItems"));
         EXPECT_FALSE(out.contains("codeCompliances"));
         EXPECT_FALSE(out.contains("boundingBox"));
         EXPECT_FALSE(d["boundingBox"].isValid());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    c.check(readDamageItem(c.json));
  }
  const char* failing[] = {R"({})", R"({"id":3})", R"({"id":"d","isChecked":"no"})", R"({"id":"d","damageType":3})",
                           R"({"id":"d","lineItems":{}})", R"({"id":"d","codeCompliances":["x"]})",
                           R"({"id":"d","confidenceScore":true})", R"({"id":"d","createdAt":"never"})"};
  for (const char* t : failing) EXPECT_ANY_THROW(readDamageItem(t)) << t;
  // Same id: equal records.
  EXPECT_TRUE(readDamageItem(R"({"id":"d"})") == readDamageItem(R"({"id":"d","name":"x"})"));
}

TEST(CodeCompliance, ReadWriteAndIdentity) {
  const CodeCompliance a = CodeCompliance::fromJson(parseDamageItem(R"({"status":"partly","category":"other"})"));
  EXPECT_EQ(a.status, ComplianceStatus::required);
  EXPECT_EQ(a.category, ComplianceCategory::general);
  EXPECT_EQ(json::dump(a.toJson()), QByteArray(R"({"id":"","code":"","category":"GENERAL","status":"REQUIRED"})"));
  const CodeCompliance b =
      CodeCompliance::fromJson(parseDamageItem(R"({"id":"c","code":"E2","status":"non_compliant"})"));
  EXPECT_EQ(b.toString(),
            QStringLiteral("CodeCompliance(code: E2, description: null, category: null, status: ComplianceStatus.nonCompliant)"));
  EXPECT_FALSE(b.category.has_value());
  EXPECT_FALSE(b.toMap().contains("id"));
  EXPECT_EQ(b["id"].toString(), QStringLiteral("c"));
  // Not of the BaseModel family: equal only to itself.
  const CodeCompliance c = CodeCompliance::fromJson(parseDamageItem(R"({"id":"c","code":"E2"})"));
  EXPECT_FALSE(b == c);
  EXPECT_TRUE(b == b);
}
