/*
 * Pins the texts that custom field values and comments show, and the JSON that field edits store.
 * Two small builders make the field definitions and people, and table cases pair a stored JSON
 * value with its expected text. Parsing, display and writing are checked as one loop: a typed
 * number or picked day becomes a stored value, which must read back as what the user entered.
 * Cases that depend on time fix the zone or the clock, except the current-year one, which reads
 * the real date.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user_role.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "vorta/providers/custom_field_value_writes.h"
#include "vorta/utils/comment_labels.h"
#include "vorta/utils/custom_field_values.h"

using brenk::CustomFieldDefinition;
using brenk::CustomFieldType;
using brenk::DateTime;
using brenk::Json;
using namespace vorta;

namespace {

// With no options argument the definition keeps whatever options its constructor gave it. Cases
// that do pass options give them to every field type, so text, number and people chips must cope
// with options that don't concern them.
CustomFieldDefinition fieldValuesDefinition(CustomFieldType type, const char* options = nullptr) {
  CustomFieldDefinition definition(QStringLiteral("f"));
  definition.name = QStringLiteral("Field");
  definition.fieldType = type;
  if (options) definition.options = QString::fromUtf8(options);
  return definition;
}

// A name part is set only when given, so a person built from an id alone stands for a member
// without a name.
brenk::User fieldValuesPerson(const char* id, const char* first = nullptr, const char* last = nullptr) {
  brenk::User user(QString::fromLatin1(id));
  if (first) user.firstName = QString::fromLatin1(first);
  if (last) user.lastName = QString::fromLatin1(last);
  return user;
}

// A number may have one leading minus and one point, and needs at least one digit: "5." reads as
// 5.0, while "-" and "." give no value rather than zero. That lets a caller tell half-typed input
// from a real 0.
TEST(CustomFieldValues, DecimalsReadOnlyWellFormedNumbers) {
  const struct {
    const char* text;
    std::optional<double> number;
  } cases[] = {{"7", 7.0},   {"-.5", -0.5}, {"5.", 5.0},          {"0.25", 0.25},       {"-", std::nullopt},
               {".", std::nullopt}, {"1.2.3", std::nullopt}, {"1-2", std::nullopt}, {"", std::nullopt},
               {"--1", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseDecimal(QString::fromLatin1(c.text)), c.number) << c.text;
  // The filter drops characters but checks no syntax, so the minus in the middle survives and the
  // result can still be something other than a number.
  EXPECT_EQ(numericCharactersOnly(QStringLiteral("1a2.b-3 x")), QStringLiteral("12.-3"));
}

TEST(CustomFieldValues, ChipTextsFollowTheStoredValue) {
  // The option order matters here: the stored list ["b","r"] must read "Red, Blue", following the
  // definition and not the order of the stored ids.
  const char* colours = R"([{"id":"r","label":"Red"},{"id":"g","label":"Green"},{"id":"b","label":"Blue"}])";
  // Only u3 has a name. ["u1","u2"] matches two nameless members and falls back to a count,
  // ["u3","u1","left"] shows just the name it can find, and an id that matches no member adds
  // nothing.
  const QList<brenk::User> members{fieldValuesPerson("u1"), fieldValuesPerson("u2"), fieldValuesPerson("u3", "Ann", "Lee")};
  const struct {
    CustomFieldType type;
    // An empty optional means that nothing is stored for the field. A value of the wrong JSON
    // kind, such as 5 for a text field, shows the same dash.
    std::optional<Json> value;
    const char* chip;
  } cases[] = {
      {CustomFieldType::NUMBER, Json(7.0), "7.0"},
      {CustomFieldType::NUMBER, Json(7), "7"},
      {CustomFieldType::NUMBER, std::nullopt, "\u2014"},
      {CustomFieldType::TEXT, Json("On site"), "On site"},
      {CustomFieldType::TEXT, Json(5), "\u2014"},
      {CustomFieldType::SINGLE_SELECT, Json("g"), "Green"},
      {CustomFieldType::SINGLE_SELECT, Json("gone"), "gone"},
      {CustomFieldType::MULTI_SELECT, Json::array({"b", "r"}), "Red, Blue"},
      {CustomFieldType::MULTI_SELECT, Json::array({"x", "y"}), "\u2014"},
      {CustomFieldType::MULTI_SELECT, Json("r"), "\u2014"},
      {CustomFieldType::PEOPLE, Json::array({"u1", "u2"}), "2 user(s)"},
      {CustomFieldType::PEOPLE, Json::array({"u3", "u1", "left"}), "Ann Lee"},
      {CustomFieldType::PEOPLE, Json::array({"left"}), "\u2014"},
      {CustomFieldType::DATE, Json("not a date"), "\u2014"},
  };
  for (const auto& c : cases) {
    const CustomFieldDefinition definition = fieldValuesDefinition(c.type, colours);
    // The expected texts hold a dash outside Latin-1, so they have to be read as UTF-8.
    EXPECT_EQ(chipValueText(definition, c.value, members), QString::fromUtf8(c.chip))
        << brenk::toWire(c.type).toStdString() << " " << (c.value ? c.value->dump() : "none");
  }
  // The section's select editor leaves unmatched ids as an empty label (still a value).
  EXPECT_EQ(multiSelectLabel(fieldValuesDefinition(CustomFieldType::MULTI_SELECT, colours).optionsList(), {"x"}), QString());
  // Having a value depends on the list being non-empty, not on its ids matching an option; "x"
  // matches none and still counts.
  EXPECT_TRUE(customFieldHasValue(Json::array({"x"})));
  EXPECT_FALSE(customFieldHasValue(Json::array()));
  // With no names to join the result is empty, and this is the situation in which the chip shows a
  // count instead.
  EXPECT_EQ(peopleNames({fieldValuesPerson("u1"), fieldValuesPerson("u2")}), QString());
}

TEST(CustomFieldValues, ADayPickedAheadOfUtcIsStoredAsItsUtcInstantAndShownAsTheLocalDay) {
  const testsupport::ScopedTimeZone zone("Pacific/Auckland");  // UTC+13 in March
  // Midnight on March 7 in Auckland is 11:00 UTC on March 6, so the stored text carries the
  // previous date. A label made from the UTC date would show Mar 6.
  const DateTime picked = DateTime::fromParts(2025, 3, 7);
  const QString stored = dateValueText(picked);
  EXPECT_EQ(stored, QStringLiteral("2025-03-06T11:00:00.000Z"));
  const auto read = dateValueOf(Json(stored.toStdString()));
  ASSERT_TRUE(read);
  EXPECT_EQ(formatFieldDate(*read), QStringLiteral("Mar 7, 2025"));
  EXPECT_EQ(dateValueOf(Json("2025-03-07")).has_value(), true) << "a date alone reads too";
}

TEST(CustomFieldValues, ADateValueShowsItsYearInTheCurrentYearToo) {
  // The year comes from the real clock so that the case stays about the current year whenever it
  // runs. Noon in mid-December keeps the day away from any midnight or year boundary.
  const int year = DateTime::now().toLocal().toQDateTime().date().year();
  EXPECT_EQ(formatFieldDate(DateTime::fromParts(year, 12, 19, 12)), QStringLiteral("Dec 19, %1").arg(year));
}

TEST(CustomFieldValues, TheNewValuesTextCarriesTheOtherFieldsAndDropsClearedKeys) {
  brenk::LineItem issue(QStringLiteral("i"));
  issue.customFieldValues = QStringLiteral(R"({"v":1,"fields":{"a":1.5}})");
  // Each call starts from the issue's own stored text and leaves it unchanged, which is why "b" is
  // absent from the next two results. The "v" entry outside "fields" is carried over as well.
  EXPECT_EQ(customFieldValuesAfter(issue, "b", Json("x")), QStringLiteral(R"({"v":1,"fields":{"a":1.5,"b":"x"}})"));
  EXPECT_EQ(customFieldValuesAfter(issue, "a", std::nullopt), QStringLiteral(R"({"v":1,"fields":{}})"));
  // parseDecimal yields a double, so a typed 7 is written as 7.0.
  EXPECT_EQ(customFieldValuesAfter(issue, "n", Json(*parseDecimal("7"))), QStringLiteral(R"({"v":1,"fields":{"a":1.5,"n":7.0}})"));
}

TEST(CustomFieldValues, ProjectMembersAreTheLiveRolesWithAUser) {
  brenk::Assessment project(QStringLiteral("p"));
  // The user gets the same id as its role, so the ids collected below tell which roles got
  // through.
  auto role = [](const char* id, bool deleted) {
    auto r = std::make_shared<brenk::UserRole>(QString::fromLatin1(id));
    r->user = std::make_shared<brenk::User>(QString::fromLatin1(id));
    if (deleted) r->deletedAt = DateTime::now();
    return r;
  };
  project.userRoles = {role("a", false), role("gone", true), std::make_shared<brenk::UserRole>(QStringLiteral("no-user")),
                       role("b", false)};
  QStringList ids;
  for (const auto& user : liveProjectUsers(project)) ids << user.id;
  EXPECT_EQ(ids, (QStringList{"a", "b"}));
}

TEST(CommentLabels, RelativeTimesCountWholeUnits) {
  const DateTime now = DateTime::fromParts(2026, 5, 1, 12, 0, 0, 0, 0, true);
  const testsupport::FakeClock clock(now);
  const struct {
    // A negative number puts the comment ahead of the clock, which must read "just now" and not a
    // negative age. Units are cut off, not rounded: 3 hours 59 minutes is "3h ago".
    qint64 secondsAgo;
    const char* text;
  } cases[] = {{59, "just now"},   {61, "1m ago"},         {3 * 3600 + 59 * 60, "3h ago"}, {25 * 3600, "1d ago"},
               {45 * 86400, "45d ago"}, {-3600, "just now"}};
  for (const auto& c : cases) {
    EXPECT_EQ(commentRelativeTime(now.addSeconds(-c.secondsAgo), clock), QString::fromLatin1(c.text)) << c.secondsAgo;
  }
  EXPECT_EQ(commentRelativeTime(std::nullopt, clock), QString());
}

TEST(CommentLabels, SenderNamesFallBackToTheEmailThenUnknown) {
  brenk::User firstOnly = fieldValuesPerson("a", "Ann");
  brenk::User mailOnly = fieldValuesPerson("b");
  mailOnly.email = QStringLiteral("b@example.test");
  brenk::User nothing = fieldValuesPerson("c");
  EXPECT_EQ(commentSenderName(&firstOnly), QStringLiteral("Ann"));
  EXPECT_EQ(commentSenderName(&mailOnly), QStringLiteral("b@example.test"));
  EXPECT_EQ(commentSenderName(&nothing), QStringLiteral("Unknown"));
  // A missing sender is allowed and gets the same label as one with neither name nor email.
  EXPECT_EQ(commentSenderName(nullptr), QStringLiteral("Unknown"));
  EXPECT_EQ(senderInitial(QStringLiteral("priya")), QStringLiteral("P"));
  EXPECT_EQ(senderInitial(QString()), QStringLiteral("?"));
}

}  // namespace
