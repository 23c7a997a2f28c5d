/*
 * Exercises the JSON block that a bug description carries between two vorta-meta fences. The
 * parameterised cases feed one description to both readers: parse must give the fields found in
 * the block, and stripMeta the text that remains without it. The later tests go the other way,
 * writing a block with embed and reading it back, so exact strings pin both the fence layout and
 * the order of the JSON keys.
 */
#include <gtest/gtest.h>

#include "kestrova/services/models/bug_metadata.h"

using kestrova::BugMetadata;

namespace {

// One row holds the expected result of both readers for the same input. The name becomes part of
// the test's name, so it must be unique and use only letters, digits and underscores.
struct BugMetadataParseCase {
  const char* name;
  std::optional<QString> description;
  BugMetadata expected;
  QString stripped;
};

class BugMetadataParse : public ::testing::TestWithParam<BugMetadataParseCase> {};

TEST_P(BugMetadataParse, ReadsTheFourKeysOfTheFirstBlock) {
  const BugMetadataParseCase& c = GetParam();
  EXPECT_EQ(BugMetadata::parse(c.description), c.expected);
  EXPECT_EQ(BugMetadata::stripMeta(c.description), c.stripped);
}

// The opening fence ends in CRLF here, and only a plain line feed is accepted after it. The
// constant therefore stands in its row twice, as input and as stripped text: nothing is read and
// nothing is removed.
const QString kBugCrLf = QStringLiteral("Text\n<!-- vorta-meta\r\n{\"severity\":\"high\"}\r\nvorta-meta -->");

// A key of the wrong type discards the whole block: a numeric severity also loses the valid step
// "s", and steps given as an object lose the severity "low". Wrong items inside a steps array are
// merely skipped, so ["one",2,null,"two"] gives two steps. The block leaves the text even when its
// JSON cannot be read. With two blocks the first supplies the values, and both are stripped.
INSTANTIATE_TEST_SUITE_P(
    Cases, BugMetadataParse,
    ::testing::Values(
        BugMetadataParseCase{"none", std::nullopt, {}, QString()},
        BugMetadataParseCase{"no_block", QStringLiteral(" text "), {}, QStringLiteral("text")},
        BugMetadataParseCase{"crlf_fence_not_recognised", kBugCrLf, {}, kBugCrLf},
        BugMetadataParseCase{"empty_capture", QStringLiteral("A\n<!-- vorta-meta\n\nvorta-meta -->"), {},
                             QStringLiteral("A")},
        BugMetadataParseCase{"malformed_json", QStringLiteral("A\n<!-- vorta-meta\n{\"severity\":\nvorta-meta -->"),
                             {}, QStringLiteral("A")},
        BugMetadataParseCase{"severity_a_number",
                             QStringLiteral("A\n<!-- vorta-meta\n{\"severity\":2,\"reproSteps\":[\"s\"]}\nvorta-meta -->"),
                             {}, QStringLiteral("A")},
        BugMetadataParseCase{"steps_an_object",
                             QStringLiteral("A\n<!-- vorta-meta\n{\"severity\":\"low\",\"reproSteps\":{}}\nvorta-meta -->"),
                             {}, QStringLiteral("A")},
        BugMetadataParseCase{"steps_a_text",
                             QStringLiteral("<!-- vorta-meta\n{\"severity\":\"low\",\"reproSteps\":\"s\"}\nvorta-meta -->"),
                             {}, QString()},
        BugMetadataParseCase{
            "steps_keep_only_texts_other_keys_ignored",
            QStringLiteral("<!-- vorta-meta\n{\"reproSteps\":[\"one\",2,null,\"two\"],\"environment\":\"Linux\","
                           "\"actualBehavior\":\"crash\"}\nvorta-meta -->"),
            BugMetadata{std::nullopt, {QStringLiteral("one"), QStringLiteral("two")}, std::nullopt,
                        QStringLiteral("crash")},
            QString()},
        BugMetadataParseCase{"two_blocks",
                             QStringLiteral("A\n<!-- vorta-meta\n{\"severity\":\"high\"}\nvorta-meta -->\n"
                                            "<!-- vorta-meta\n{\"severity\":\"low\"}\nvorta-meta -->"),
                             BugMetadata{QStringLiteral("high"), {}, std::nullopt, std::nullopt}, QStringLiteral("A")}),
    [](const ::testing::TestParamInfo<BugMetadataParseCase>& info) { return std::string(info.param.name); });

// Without a value no empty block is written and the text comes back as it was.
TEST(BugMetadata, EmbedsNothingWithoutAValueAndOnlyTheKeysSet) {
  EXPECT_EQ(BugMetadata{}.embed(QStringLiteral("Plain text")), QStringLiteral("Plain text"));
  EXPECT_EQ(BugMetadata{}.embed(QString()), QString());
  const BugMetadata high{QStringLiteral("high"), {}, std::nullopt, std::nullopt};
  // The line feed before the fence is added only when there is text to separate from it.
  EXPECT_EQ(high.embed(QString()), QStringLiteral("<!-- vorta-meta\n{\"severity\":\"high\"}\nvorta-meta -->"));
  EXPECT_EQ(high.embed(QStringLiteral("Text")),
            QStringLiteral("Text\n<!-- vorta-meta\n{\"severity\":\"high\"}\nvorta-meta -->"));
}

TEST(BugMetadata, RoundTripsEveryFieldAndDropsTheModulesOtherKeys) {
  const BugMetadata meta{QStringLiteral("critical"), {QStringLiteral("Open"), QStringLiteral("Tap")},
                         QStringLiteral("It saves"), QStringLiteral("It crashes")};
  const QString stored = meta.embed(QStringLiteral("Steps below"));
  EXPECT_EQ(stored, QStringLiteral("Steps below\n<!-- vorta-meta\n{\"severity\":\"critical\",\"reproSteps\":[\"Open\","
                                   "\"Tap\"],\"expectedBehavior\":\"It saves\",\"actualBehavior\":\"It crashes\"}\n"
                                   "vorta-meta -->"));
  EXPECT_EQ(BugMetadata::parse(stored), meta);

  const QString fromModule =
      QStringLiteral("Old\n<!-- vorta-meta\n{\"severity\":\"low\",\"environment\":\"Linux\"}\nvorta-meta -->");
  // The parsed value has no place for "environment", so writing it again loses that key. "Old" is
  // gone too, because embed builds on the text it is handed.
  EXPECT_EQ(BugMetadata::parse(fromModule).embed(QStringLiteral("New")),
            QStringLiteral("New\n<!-- vorta-meta\n{\"severity\":\"low\"}\nvorta-meta -->"));
}

}  // namespace
