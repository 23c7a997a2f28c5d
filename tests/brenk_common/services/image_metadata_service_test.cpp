/*
 * Checks the context text built from an assessment and an optional property, then follows one
 * metadata generation from the caller's values to the result and the request sent. The image tools
 * are replaced by coroutines with fixed answers, so no real picture is decoded and the outcome
 * depends on the service and the queued reply. That reply has to be queued before the generation
 * starts, and the request can be read once it has finished.
 */
#include <gtest/gtest.h>

#include "brenk_common/services/image_metadata_service.h"
#include "tests/brenk_common/ai/session_access_fixture.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// The closing newline is kept on purpose in the expected JSON: `metadataString` carries the block
// as it stands.
QCoro::Task<QString> metadataBlock(QByteArray) { co_return QStringLiteral("EXIF data: Not available\n"); }
QCoro::Task<ExifSummary> noExif(QByteArray) { co_return ExifSummary{}; }
QCoro::Task<QByteArray> unchanged(QByteArray bytes) { co_return bytes; }

ImageAnalysisTools fakeTools() {
  ImageAnalysisTools t;
  t.extractMetadata = metadataBlock;
  t.summariseExif = noExif;
  // The test's input is the plain text "jpegbytes", which a real compressor could not decode.
  t.compressForProvider = unchanged;
  t.detectFormat = [](const QByteArray&) { return QStringLiteral("jpeg"); };
  return t;
}

Assessment assessmentFrom(const char* text) { return Assessment::fromJson(Json::parse(text)); }
Property propertyFrom(const char* text) { return Property::fromJson(Json::parse(text)); }

}  // namespace

TEST(ImageMetadataContext, LinesFollowWhatTheAssessmentAndPropertyHold) {
  // A null property drops its whole section, while the assessment heading stays even when nothing
  // follows it.
  EXPECT_EQ(ImageMetadataService::buildAssessmentContext(assessmentFrom(R"({"id":"a"})"), nullptr),
            "Assessment Information:");
  // Absent fields give no line, but an empty name still gives its label.
  const Property commercial = propertyFrom(R"({"id":"p","propertyType":"COMMERCIAL"})");
  EXPECT_EQ(ImageMetadataService::buildAssessmentContext(assessmentFrom(R"({"id":"a","name":""})"), &commercial),
            "Property Information:\nProperty Type: PropertyType.commercial\n\nAssessment Information:\n"
            "Assessment Name:");  // the whole text is trimmed, so the empty name's blank goes too
  // No type is given here, yet the text below expects residential: that is the default.
  const Property full = propertyFrom(
      R"({"id":"p","address":"1 High St","constructionType":"Brick","roofType":"Tile"})");
  EXPECT_EQ(ImageMetadataService::buildAssessmentContext(
                assessmentFrom(R"({"id":"a","name":"Storm","description":"Roof","category":"DAMAGEASSESSMENT",)"
                               R"("weather":"Rain"})"),
                &full),
            "Property Information:\nAddress: 1 High St\nProperty Type: PropertyType.residential\n"
            "Construction Type: Brick\nRoof Type: Tile\n\nAssessment Information:\nAssessment Name: Storm\n"
            "Assessment Description: Roof\nAssessment Category: DAMAGEASSESSMENT\nWeather Conditions: Rain");
}

class ImageMetadataServiceTest : public gatewaytest::SessionAccessTest {};

TEST_F(ImageMetadataServiceTest, BlankValuesAreGeneratedAndTypedOnesKept) {
  auto service = runSync(ImageMetadataService::forCurrentUser(access, fakeTools()));
  standin().gateway().enqueue(standin::GatewayReply::withContent(
      R"({"name":"Ceiling stain","description":"Stain","location":"Lounge","authenticity":80,"reasoning":"ok"})"));
  // One value is typed, one is missing and one is only spaces. The last two both count as blank
  // and are filled from the reply, while the reply's own description "Stain" is dropped in favour
  // of the typed one.
  const auto metadata = runSync(service.generateImageMetadata(
      QByteArray("jpegbytes"), assessmentFrom(R"({"id":"a","name":"Storm"})"), QStringLiteral(" keep me "),
      std::nullopt, QStringLiteral("   ")));
  EXPECT_EQ(metadata.name, "Ceiling stain");
  EXPECT_TRUE(metadata.wasNameGenerated);
  EXPECT_EQ(metadata.description, " keep me ");  // passed on untrimmed
  EXPECT_FALSE(metadata.wasDescriptionGenerated);
  EXPECT_EQ(metadata.location, "Lounge");
  EXPECT_TRUE(metadata.wasLocationGenerated);
  // Comparing the dumped text also fixes the order of the keys. The reply's authenticity of 80 is
  // expected as 74.0, so the score is adjusted on its way to the result rather than copied.
  EXPECT_EQ(metadata.toJson().dump(),
            R"({"name":"Ceiling stain","description":" keep me ","location":"Lounge","authenticity":74.0,)"
            R"("reasoning":"ok","metadataString":"EXIF data: Not available\n","wasNameGenerated":true,)"
            R"("wasDescriptionGenerated":false,"wasLocationGenerated":true})");
  // The context and the user's values travel in the first content part of the second message.
  const std::string text = gatewayRequests().at(0).jsonBody()["messages"][1]["content"][0]["text"];
  EXPECT_NE(text.find("=== ASSESSMENT CONTEXT ===\nAssessment Information:\nAssessment Name: Storm\n"), std::string::npos);
  EXPECT_NE(text.find("- User provided description: \" keep me \""), std::string::npos);
  // A blank value must not reach the model as something the user provided.
  EXPECT_EQ(text.find("User provided name"), std::string::npos);
}
