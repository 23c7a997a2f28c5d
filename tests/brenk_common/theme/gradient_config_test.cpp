/*
 * Checks gradients as values and as stored JSON. Stored text is parsed and handed to the reader,
 * which throws on wrong types but tolerates an unknown direction. Presets go the other way too,
 * through writing and reading back to an equal object. Validity is a separate question from
 * readability and is asked of the built object.
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/gradient_config.h"

using namespace brenk;

TEST(GradientConfig, ReadsAndRefusesStoredForms) {
  struct Case {
    const char* json;
    bool readable;
  };
  // Stops must be written as reals: 0.0 and 1.0 are read, the integers 0 and 1 are refused, and
  // null is accepted. Colours are required and must be integers.
  const Case cases[] = {
      {R"({"colors": [4278190080, 4294967295], "stops": [0.0, 1.0]})", true},
      {R"({"colors": [4278190080, 4294967295], "stops": [0, 1]})", false},
      {R"({"colors": [4278190080, 4294967295], "stops": null})", true},
      {R"({"stops": [0.0, 1.0]})", false},
      {R"({"colors": ["red"]})", false},
      {R"({"colors": [1.5]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    if (c.readable) {
      EXPECT_NO_THROW(GradientConfig::fromJson(json::parse(std::string_view(c.json))));
    } else {
      EXPECT_THROW(GradientConfig::fromJson(json::parse(std::string_view(c.json))), TypeError);
    }
  }
}

TEST(GradientConfig, UnknownOrMissingDirectionReadsAsVertical) {
  for (const char* text : {R"({"colors": [1, 2], "direction": "diagonal"})", R"({"colors": [1, 2]})"}) {
    EXPECT_EQ(GradientConfig::fromJson(json::parse(std::string_view(text))).direction(), GradientDirection::vertical);
  }
  EXPECT_EQ(GradientConfig::fromJson(json::parse(std::string_view(R"({"colors": [1, 2], "direction": "diagonalTRBL"})")))
                .direction(),
            GradientDirection::diagonalTRBL);
}

TEST(GradientConfig, PresetsRoundTripAndWriteRealsWithAFraction) {
  for (const GradientConfig* preset : GradientPresets::allPresets()) {
    SCOPED_TRACE(preset->presetName()->toStdString());
    EXPECT_TRUE(preset->isValid());
    EXPECT_EQ(GradientConfig::fromJson(json::parse(json::dump(preset->toJson()))), *preset);
  }
  // Compares addresses: the list points at the same object the accessor returns, and its position
  // 16 is fixed.
  EXPECT_EQ(GradientPresets::allPresets()[16], &GradientPresets::mintChocolate());
  EXPECT_EQ(GradientPresets::mintChocolate().toJson()["colors"][0].get<qint64>(), 4278190080);
  const GradientConfig withStops({Qt::red, Qt::blue}, QList<double>{0.0, 1.0});
  // Opaque red is 0xFFFF0000, or 4294901760. The stops need their ".0", since the reader refuses
  // integer stops.
  EXPECT_EQ(json::dump(withStops.toJson()),
            QByteArray(R"({"colors":[4294901760,4278190335],"stops":[0.0,1.0],"direction":"vertical","presetName":null})"));
}

TEST(GradientConfig, ValidityAndEquality) {
  const QList<QColor> seven(7, QColor(Qt::red));
  EXPECT_FALSE(GradientConfig(seven).isValid());
  EXPECT_FALSE(GradientConfig({Qt::red, Qt::green, Qt::blue}, QList<double>{0.0, 1.0}).isValid());
  EXPECT_FALSE(GradientConfig({Qt::red}).isValid());
  EXPECT_TRUE(GradientConfig({Qt::red, Qt::green, Qt::blue}, QList<double>{0.0, 0.3, 1.0}).isValid());
  // Absent stops and an empty list of stops are different values, even with the same colours.
  EXPECT_NE(GradientConfig({Qt::red, Qt::blue}), GradientConfig({Qt::red, Qt::blue}, QList<double>{}));
  const LinearGradient g = GradientPresets::auroraBorealis().toLinearGradient();
  EXPECT_EQ(g.begin, QPointF(1, -1));
  EXPECT_EQ(g.end, QPointF(-1, 1));
  EXPECT_EQ(g.resolvedStops(), (QList<double>{0.0, 0.5, 1.0}));
}
