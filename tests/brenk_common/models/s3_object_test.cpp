/*
 * Checks how S3Object reads JSON, writes it back and takes partial updates. Each input passes as
 * raw text through parseS3Object, and written results are compared as dumped bytes, so key order
 * and number spelling count as well as values. Refused input is told apart by exception type:
 * ArgumentError for a missing or empty required value, TypeError for a value of the wrong kind.
 */
#include <gtest/gtest.h>

#include "brenk_common/config.h"
#include "brenk_common/models/s3_object.h"

using namespace brenk;

namespace {
Json parseS3Object(const char* text) { return json::parse(std::string_view(text)); }
}  // namespace

TEST(S3Object, ReadsStrictlyAndWritesInOrder) {
  const S3Object full = S3Object::fromJson(parseS3Object(
      R"({"createdAt":"2024-05-01T09:30:00Z","pageIndex":1,"sourceFileId":"f","totalPages":3,"size":12,)"
      R"("fileHash":"ab","contentType":"image/png","url":"u","key":"content/sha256/ab","bucket":"b","id":"s"})"));
  // The input lists its keys in another order, so this pins the writer's own order. The date gains
  // milliseconds: 09:30:00Z becomes 09:30:00.000Z.
  EXPECT_EQ(json::dump(full.toJson()),
            QByteArray(R"({"id":"s","bucket":"b","key":"content/sha256/ab","url":"u","contentType":"image/png",)"
                       R"("fileHash":"ab","size":12,"totalPages":3,"sourceFileId":"f","pageIndex":1,)"
                       R"("createdAt":"2024-05-01T09:30:00.000Z"})"));
  EXPECT_EQ(json::dump(S3Object::fromJson(parseS3Object(R"({"id":"s","bucket":"b","key":"k"})")).toJson()),
            QByteArray(R"({"id":"s","bucket":"b","key":"k"})"));
  // A missing bucket and a null one both take the configured bucket, while an empty string is
  // refused in the table below.
  EXPECT_EQ(S3Object::fromJson(parseS3Object(R"({"id":"s","key":"k"})")).bucket, Config::bucket());
  EXPECT_EQ(S3Object::fromJson(parseS3Object(R"({"id":"s","key":"k","bucket":null})")).bucket, Config::bucket());

  struct Failing {
    const char* json;
    const char* message;  // start of the ArgumentError text, or nullptr for a TypeError
  } failing[] = {
      {"null", "S3Object JSON cannot be null"},
      {R"({"bucket":"b"})", "S3Object id cannot be null. Received JSON: "},
      {R"({"id":"s","bucket":"b"})", "S3Object key cannot be null. Received JSON: "},
      {R"({"id":"s","key":"k","bucket":""})", "S3Object bucket cannot be null or empty. Database bucket: , Config.bucket: "},
      {R"({"id":"s","key":"k","size":12.0})", nullptr},
      {R"({"id":"s","key":"k","url":5})", nullptr},
  };
  for (const auto& f : failing) {
    try {
      S3Object::fromJson(parseS3Object(f.json));
      ADD_FAILURE() << f.json;
    } catch (const ArgumentError& e) {
      ASSERT_NE(f.message, nullptr) << f.json;
      // Only the start is compared, because some texts go on with the received JSON or the
      // configured bucket.
      EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(f.message))) << e.message().toStdString();
    } catch (const TypeError&) {
      EXPECT_EQ(f.message, nullptr) << f.json;
    }
  }
}

TEST(S3Object, PartialUpdate) {
  S3Object o = S3Object::fromJson(parseS3Object(R"({"id":"s","bucket":"b","key":"k","url":"u","size":3})"));
  // Null leaves key and bucket as they were but clears url. The size is not named here, so it
  // stays 3 until the next update sends null for it.
  o.updateFromJson(parseS3Object(R"({"key":null,"bucket":null,"url":null,"contentType":"text/plain"})"));
  EXPECT_EQ(o.key, QStringLiteral("k"));
  EXPECT_EQ(o.bucket, QStringLiteral("b"));
  EXPECT_FALSE(o.url.has_value());
  EXPECT_EQ(o.contentType, QStringLiteral("text/plain"));
  EXPECT_EQ(o.size, 3);
  o.updateFromJson(parseS3Object(R"({"key":"k2","size":null})"));
  EXPECT_EQ(o.key, QStringLiteral("k2"));
  EXPECT_FALSE(o.size.has_value());
  EXPECT_EQ(o["key"].toString(), QStringLiteral("k2"));
}
