/*
 * Checks the metadata record that an issue keeps as JSON inside a fenced comment in its
 * description. Parsing reads the first block, stripping gives the visible text without any block,
 * and embedding appends a new one. The table covers damaged or odd input, and the later tests
 * cover defaults, the exact stored text and a full round trip.
 */
#include <gtest/gtest.h>

#include "vorta/utils/issue_metadata.h"

using vorta::AcceptanceCriterion;
using vorta::IssueMetadata;

namespace {

// Builds the expected record in one expression so that it can stand inside the table; the other
// fields keep their defaults.
IssueMetadata withSeverityAndSteps(std::optional<QString> severity, QStringList steps) {
  IssueMetadata meta;
  meta.severity = std::move(severity);
  meta.reproSteps = std::move(steps);
  return meta;
}

struct IssueMetadataParseCase {
  // Also used as the generated test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::optional<QString> description;
  IssueMetadata expected;
  QString stripped;
};

class IssueMetadataParse : public ::testing::TestWithParam<IssueMetadataParseCase> {};

TEST_P(IssueMetadataParse, ReadsTheFirstBlockAndStripsEveryBlock) {
  const IssueMetadataParseCase& c = GetParam();
  // The two calls are independent: a block whose JSON is refused reads as the empty record, yet it
  // is still removed from the visible text.
  EXPECT_EQ(IssueMetadata::parse(c.description), c.expected);
  EXPECT_EQ(IssueMetadata::stripMeta(c.description), c.stripped);
}

// The fence must be followed by a bare line feed. With carriage returns the block isn't
// recognised, so this text is both the input and the expected stripped result.
const QString kCrLfBlock = QStringLiteral("Text\r\n<!-- vorta-meta\r\n{\"severity\":\"high\"}\r\nvorta-meta -->");

// A wrongly typed severity or colour voids the whole record: severity 3 also loses the valid
// epicGoal, and 2.0 isn't accepted as an integer colour. The steps are lenient instead, dropping
// entries that aren't texts and reading as empty when they aren't a list, while the severity
// beside them survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, IssueMetadataParse,
    ::testing::Values(
        IssueMetadataParseCase{"none", std::nullopt, {}, QString()},
        IssueMetadataParseCase{"no_block", QStringLiteral("  plain text \n"), {}, QStringLiteral("plain text")},
        IssueMetadataParseCase{"crlf_fence_not_recognised", kCrLfBlock, {}, kCrLfBlock},
        IssueMetadataParseCase{"empty_capture", QStringLiteral("A\n<!-- vorta-meta\n\nvorta-meta -->"), {},
                               QStringLiteral("A")},
        IssueMetadataParseCase{"not_an_object", QStringLiteral("<!-- vorta-meta\n[1]\nvorta-meta -->"), {}, QString()},
        IssueMetadataParseCase{
            "severity_a_number",
            QStringLiteral("A\n<!-- vorta-meta\n{\"severity\":3,\"epicGoal\":\"g\"}\nvorta-meta -->"), {},
            QStringLiteral("A")},
        IssueMetadataParseCase{"colour_with_fraction",
                               QStringLiteral("<!-- vorta-meta\n{\"epicGoal\":\"g\",\"epicColorArgb\":1.5}\nvorta-meta -->"),
                               {}, QString()},
        IssueMetadataParseCase{"colour_written_as_double",
                               QStringLiteral("<!-- vorta-meta\n{\"epicColorArgb\":2.0}\nvorta-meta -->"), {},
                               QString()},
        IssueMetadataParseCase{
            "steps_keep_only_texts",
            QStringLiteral("<!-- vorta-meta\n{\"reproSteps\":[\"one\",2,null,\"two\"]}\nvorta-meta -->"),
            withSeverityAndSteps(std::nullopt, {QStringLiteral("one"), QStringLiteral("two")}), QString()},
        IssueMetadataParseCase{"steps_as_text_read_empty",
                               QStringLiteral("<!-- vorta-meta\n{\"severity\":\"low\",\"reproSteps\":\"one\"}\nvorta-meta -->"),
                               withSeverityAndSteps(QStringLiteral("low"), {}), QString()},
        IssueMetadataParseCase{
            "two_blocks_first_read_both_stripped",
            QStringLiteral("Top\n<!-- vorta-meta\n{\"severity\":\"high\"}\nvorta-meta -->\nMiddle\n"
                           "<!-- vorta-meta\n{\"severity\":\"low\"}\nvorta-meta -->"),
            withSeverityAndSteps(QStringLiteral("high"), {}), QStringLiteral("Top\n\nMiddle")}),
    [](const ::testing::TestParamInfo<IssueMetadataParseCase>& info) { return std::string(info.param.name); });

TEST(IssueMetadata, CriteriaDefaultTheirMissingKeysAndDropNonObjects) {
  const IssueMetadata meta = IssueMetadata::parse(QStringLiteral(
      "<!-- vorta-meta\n{\"acceptanceCriteria\":[{\"text\":\"a\"},{\"done\":true},\"x\",3]}\nvorta-meta -->"));
  // Of the four entries the text "x" and the number 3 are dropped. The size is asserted first
  // because the next lines index into the list.
  ASSERT_EQ(meta.acceptanceCriteria.size(), 2);
  EXPECT_EQ(meta.acceptanceCriteria[0], (AcceptanceCriterion{QStringLiteral("a"), false}));
  EXPECT_EQ(meta.acceptanceCriteria[1], (AcceptanceCriterion{QString(), true}));
}

TEST(IssueMetadata, EmbedsTheEmptyRecordAsAnEmptyObject) {
  // An empty description gets no leading newline. Otherwise one newline goes before the fence, and
  // the text's own trailing space stays.
  EXPECT_EQ(IssueMetadata::empty().embed(QString()), QStringLiteral("<!-- vorta-meta\n{}\nvorta-meta -->"));
  EXPECT_EQ(IssueMetadata::empty().embed(QStringLiteral("Text ")),
            QStringLiteral("Text \n<!-- vorta-meta\n{}\nvorta-meta -->"));
}

TEST(IssueMetadata, RoundTripsARecordWithEveryFieldInTableOrder) {
  IssueMetadata meta;
  meta.severity = QStringLiteral("critical");
  // The line break and quotes have to be escaped in the JSON and come back unchanged when parsed.
  meta.reproSteps = {QStringLiteral("open"), QStringLiteral("line\nbreak \"quoted\"")};
  meta.expectedBehavior = QStringLiteral("works");
  meta.actualBehavior = QStringLiteral("");  // the empty text stays a text
  meta.environment = QStringLiteral("Linux");
  meta.userStoryAs = QStringLiteral("an assessor");
  meta.userStoryIWant = QStringLiteral("to see");
  meta.userStorySoThat = QStringLiteral("I know");
  meta.acceptanceCriteria = {{QStringLiteral("shown"), true}, {QStringLiteral("saved"), false}};
  meta.sprintGoal = QStringLiteral("ship");
  meta.epicGoal = QStringLiteral("grow");
  // Written in decimal as 4282090230 below. With full alpha the value is above the signed 32-bit
  // maximum, so it needs a wider type all the way through.
  meta.epicColorArgb = 0xFF3B82F6;

  const QString stored = meta.embed(QStringLiteral("  The text  "));
  // This equality covers every field, including the user story texts that the start and end checks
  // below leave out.
  EXPECT_EQ(IssueMetadata::parse(stored), meta);
  // Embedding keeps the outer spaces of the text, and stripping trims them.
  EXPECT_EQ(IssueMetadata::stripMeta(stored), QStringLiteral("The text"));
  // The key order and the lack of spaces are part of the stored format, so reordering the fields
  // changes the text even though it would still parse.
  EXPECT_TRUE(stored.startsWith(QStringLiteral(
      "  The text  \n<!-- vorta-meta\n{\"severity\":\"critical\",\"reproSteps\":[\"open\",\"line\\nbreak \\\"quoted\\\"\"],"
      "\"expectedBehavior\":\"works\",\"actualBehavior\":\"\",\"environment\":\"Linux\",\"userStoryAs\"")))
      << stored.toStdString();
  EXPECT_TRUE(stored.endsWith(QStringLiteral(
      "\"acceptanceCriteria\":[{\"text\":\"shown\",\"done\":true},{\"text\":\"saved\",\"done\":false}],"
      "\"sprintGoal\":\"ship\",\"epicGoal\":\"grow\",\"epicColorArgb\":4282090230}\nvorta-meta -->")))
      << stored.toStdString();
}

}  // namespace
