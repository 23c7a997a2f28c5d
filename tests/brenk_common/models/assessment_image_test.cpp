/*
 * Tests how photos, stored files and PDF pages are read from JSON and written back, and how a held
 * photo takes a partial update. The round trips compare exact text, which pins key order and
 * number form as well as values. Reading and updating differ in strictness: fromJson refuses an
 * authenticity given as text, while updateFromJson parses it and keeps a nested object whose new
 * value is null.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/measurement_result.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/models/usage.h"
#include "brenk_common/models/user_role.h"

using namespace brenk;

namespace {
Json parseAssessmentImage(const char* text) { return json::parse(std::string_view(text)); }
}  // namespace

TEST(AssessmentImage, RoundTripAndDefaults) {
  const char* text =
      R"({"id":"img","status":"SUCCEEDED","name":"North","location":"Roof","description":"d","summary":"s",)"
      R"("image":{"id":"o","bucket":"b","key":"k"},"isChecked":true,)"
      R"("damageItems":[{"id":"d1","isChecked":true,"name":"Dent"}],)"
      R"("lineItems":[{"id":"li","isChecked":true,"isSelected":false,"orderKey":null}],)"
      R"("assessment":{"id":"a1","name":"Claim 7"},"usages":[{"id":"u","inputTokens":10,"cost":0.25}],)"
      R"("imageMeasurementResults":[{"id":"r","method":"manual"}],"authenticity":87.0})";
  const AssessmentImage img = AssessmentImage::fromJson(parseAssessmentImage(text));
  EXPECT_EQ(json::dump(img.toJson()), QByteArray(text));
  EXPECT_EQ(img.toJsonText(), std::string(text));
  // The nested assessment is its own object, not the holder of the image.
  EXPECT_EQ(img.assessment->name, QStringLiteral("Claim 7"));

  // An integer authenticity is held as a double and written as 87.0. Absent optional fields are
  // left out, but id and isChecked are written even when unset, as "" and null.
  const AssessmentImage bare = AssessmentImage::fromJson(parseAssessmentImage(R"({"authenticity":87})"));
  EXPECT_EQ(bare.id, QString());
  EXPECT_EQ(bare.authenticity, 87.0);
  EXPECT_EQ(json::dump(bare.toJson()), QByteArray(R"({"id":"","isChecked":null,"authenticity":87.0})"));
  EXPECT_ANY_THROW(AssessmentImage::fromJson(parseAssessmentImage(R"({"authenticity":"87.5"})")));
  // A nested image without bucket and key makes the whole read fail, not just that field.
  EXPECT_ANY_THROW(AssessmentImage::fromJson(parseAssessmentImage(R"({"image":{"id":"o"}})")));
}

TEST(AssessmentImage, PartialUpdate) {
  const char* held =
      R"({"id":"img","name":"N","image":{"id":"o","bucket":"b","key":"k"},"damageItems":[{"id":"d1","name":"x"}],)"
      R"("assessment":{"id":"a"}})";
  AssessmentImage img = AssessmentImage::fromJson(parseAssessmentImage(held));
  // Null works differently per field: image and assessment keep the objects they hold, while name
  // is cleared. damageItems is untouched because its key is absent.
  img.updateFromJson(parseAssessmentImage(R"({"image":null,"assessment":null,"authenticity":"87.5","name":null})"));
  EXPECT_EQ(img.image->key, QStringLiteral("k"));
  EXPECT_EQ(img.assessment->id, QStringLiteral("a"));
  EXPECT_EQ(img.authenticity, 87.5);
  EXPECT_FALSE(img.name.has_value());
  EXPECT_EQ(img.damageItems.size(), 1);

  // The next update sends the same id, bucket and key again, so the inequality below compares
  // identity and not content: the update builds a new image object.
  const auto oldImage = img.image;
  img.updateFromJson(parseAssessmentImage(
      R"({"image":{"id":"o","bucket":"b","key":"k"},"damageItems":[{"id":"only"},7,{"id":"d2","name":"y"}]})"));
  EXPECT_NE(img.image, oldImage);
  // A list replaces the held one and drops entries it cannot use. Of the three sent, {"id":"only"}
  // has no name and 7 is no object, so d2 remains and the earlier d1 is gone.
  ASSERT_EQ(img.damageItems.size(), 1);
  EXPECT_EQ(img.damageItems[0]->id, QStringLiteral("d2"));
  // Null empties this list, unlike image and assessment, which survive it.
  img.updateFromJson(parseAssessmentImage(R"({"damageItems":null})"));
  EXPECT_TRUE(img.damageItems.isEmpty());
  EXPECT_THROW(img.updateFromJson(parseAssessmentImage(R"({"authenticity":"high"})")), FormatError);
}

TEST(AssessmentFile, RoundTripAndNumberRules) {
  const char* text =
      R"({"id":"f","status":"IN_PROGRESS","name":"plan.pdf","path":"/plans","file":{"id":"o","bucket":"b","key":"k"},)"
      R"("isChecked":null,"userRoles":[{"id":"r","user":{"id":"u","userType":"CONTRACTOR"},"role":"OWNER","userRoleType":"PROPERTY"}],)"
      R"("pages":[{"id":"p1","pageNumber":1,"pageImage":{"id":"pi","bucket":"b","key":"k1"},"pageWidth":595.0,)"
      R"("dpi":150,"imageMeasurementResults":[{"id":"m","method":"AI analysis"}],"scaleDenominator":100.0,)"
      R"("paperFormat":"A3","scaleConfidence":80}],"totalPages":1,"isProcessed":true,"pageExtractionStatus":"QUEUED",)"
      R"("speakerCount":2,"durationSec":12.5,"transcriptJson":"[]","mindmap":"m"})";
  const AssessmentFile f = AssessmentFile::fromJson(parseAssessmentImage(text));
  EXPECT_EQ(json::dump(f.toJson()).toStdString(), std::string(text));
  EXPECT_EQ(f.getAssessmentFileUsers().size(), 1);

  // The fraction is cut off, not rounded: 2.9 gives 2. totalPages is stricter and refuses even
  // 4.0.
  EXPECT_EQ(AssessmentFile::fromJson(parseAssessmentImage(R"({"speakerCount":2.9})")).speakerCount, 2);
  EXPECT_EQ(
      AssessmentFile::fromJson(parseAssessmentImage(R"({"pageExtractionStatus":"PROCESSING"})")).pageExtractionStatus,
      ProcessingStatus::inProgress);
  EXPECT_EQ(json::dump(AssessmentFile::fromJson(parseAssessmentImage("{}")).toJson()),
            QByteArray(R"({"id":"","isChecked":null})"));
  EXPECT_ANY_THROW(AssessmentFile::fromJson(parseAssessmentImage(R"({"totalPages":4.0})")));
  EXPECT_ANY_THROW(AssessmentFile::fromJson(parseAssessmentImage(R"({"file":{"id":"o","bucket":"b"}})")));

  // A page mixes both number rules: dpi 150.7 is cut to 150 and pageWidth 595 is written as 595.0,
  // yet pageNumber refuses 3.0 and falls back to 0 when absent.
  const PDFPage page = PDFPage::fromJson(
      parseAssessmentImage(R"({"pageWidth":595,"dpi":150.7,"assessmentFile":{"id":"f","name":"x"}})"));
  EXPECT_EQ(page.pageNumber, 0);
  EXPECT_EQ(page.dpi, 150);
  EXPECT_EQ(json::dump(page.toJson()),
            QByteArray(R"({"id":"","pageNumber":0,"assessmentFile":{"id":"f","name":"x","isChecked":null},"pageWidth":595.0,"dpi":150})"));
  EXPECT_ANY_THROW(PDFPage::fromJson(parseAssessmentImage(R"({"pageNumber":3.0})")));
}
