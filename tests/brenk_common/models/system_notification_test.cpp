/*
 * Checks the strict reading of a SystemNotification, its fixed writing order and the more lenient
 * reading of a list. Tests start from one complete JSON object and change a key or two through a
 * lambda, so a failure can be traced to that edit. Unknown enum words and a missing or empty start
 * date give an argument error, values of the wrong JSON kind give TypeError, and unreadable date
 * text gives FormatError. The list reader drops entries that fail instead of passing their error
 * on.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/system_notification.h"

using namespace brenk;

namespace {

// A complete notification; `change` edits it before reading.
Json complete() {
  return json::parse(std::string_view(
      R"({"id":"n1","type":"maintenance","title":"Upgrade","message":"Down for 1 h","barSize":"",)"
      R"("severity":"warning","status":"published","displayStartAt":"2026-01-01T00:00:00Z",)"
      R"("timezone":"Pacific/Auckland","blocksApp":false})"));
}

// Builds a fresh object on each call and edits that copy, so no case sees the changes of another.
template <typename Change>
Json with(Change change) {
  Json j = complete();
  change(j);
  return j;
}

// Turns the outcome into text so that a table can compare it. Input that reads without error gives
// "<no failure>", which matches no expected text and so fails the comparison. An exception not
// derived from Error would escape to the test.
std::string failureText(const Json& j) {
  try {
    SystemNotification::fromJson(j);
  } catch (const Error& e) {
    return e.toString().toStdString();
  }
  return "<no failure>";
}

}  // namespace

TEST(SystemNotification, ReadsAndWritesTheCompleteForm) {
  const SystemNotification n = SystemNotification::fromJson(complete());
  // The complete form carries an empty barSize, which reads as small and is then written out as
  // "small".
  EXPECT_EQ(n.barSize, SystemNotificationBarSize::small);
  EXPECT_FALSE(n.icon.has_value());
  EXPECT_EQ(json::dump(n.toJson()),
            QByteArray(R"({"id":"n1","type":"maintenance","title":"Upgrade","message":"Down for 1 h","barSize":"small",)"
                       R"("severity":"warning","status":"published","displayStartAt":"2026-01-01T00:00:00.000Z",)"
                       R"("timezone":"Pacific/Auckland","blocksApp":false})"));

  // The offset time 02:00+01:00 is written as 01:00 UTC. Two empty strings are treated
  // differently: displayEndAt becomes absent and is not written, while timezone is kept and
  // written as "".
  const SystemNotification full = SystemNotification::fromJson(with([](Json& j) {
    j["updatedAt"] = "2025-12-01T10:00:00Z";
    j["icon"] = "document";
    j["barSize"] = "large";
    j["maintenanceEndAt"] = "2026-01-01T02:00:00+01:00";
    j["displayEndAt"] = "";
    j["timezone"] = "";
    j["blocksApp"] = true;
  }));
  EXPECT_EQ(json::dump(full.toJson()),
            QByteArray(R"({"id":"n1","type":"maintenance","title":"Upgrade","message":"Down for 1 h","barSize":"large",)"
                       R"("icon":"document","severity":"warning","status":"published",)"
                       R"("displayStartAt":"2026-01-01T00:00:00.000Z","timezone":"","blocksApp":true,)"
                       R"("maintenanceEndAt":"2026-01-01T01:00:00.000Z","updatedAt":"2025-12-01T10:00:00.000Z"})"));
  EXPECT_EQ(full["icon"].value<SystemNotificationIcon>(), SystemNotificationIcon::document);
  EXPECT_EQ(full["blocksApp"].toBool(), true);
  EXPECT_FALSE(full["displayEndAt"].isValid());
}

// The texts name the rejected value, so they also show which key stopped the reading. In the
// second case the type is unknown and the title is missing, yet the error is about the type: it
// must be checked before the title. "Small" is refused although "small" is the written word, so
// case matters here.
TEST(SystemNotification, FailsAtTheFirstBadKeyWithItsError) {
  struct Case {
    Json in;
    const char* text;
  } cases[] = {
      {with([](Json& j) { j["type"] = "Announcement"; }),
       R"(Invalid argument (value): Invalid system notification type: "Announcement")"},
      {with([](Json& j) {
         j["type"] = "news";
         j.erase("title");
       }),
       R"(Invalid argument (value): Invalid system notification type: "news")"},
      {with([](Json& j) { j["severity"] = "error"; }),
       R"(Invalid argument (value): Invalid system notification severity: "error")"},
      {with([](Json& j) { j["status"] = "archived"; }),
       R"(Invalid argument (value): Invalid system notification status: "archived")"},
      {with([](Json& j) { j["barSize"] = "Small"; }),
       R"(Invalid argument (value): Invalid system notification bar size: "Small")"},
      {with([](Json& j) { j["icon"] = "bell"; }), R"(Invalid argument (value): Invalid system notification icon: "bell")"},
      {with([](Json& j) { j["displayStartAt"] = ""; }),
       R"(Invalid argument (displayStartAt): Required DateTime is missing or invalid: "")"},
      {with([](Json& j) { j.erase("displayStartAt"); }),
       R"(Invalid argument (displayStartAt): Required DateTime is missing or invalid: null)"},
  };
  for (const auto& c : cases) EXPECT_EQ(failureText(c.in), c.text) << c.in.dump();

  // Type errors and date format errors.
  const Json typeFailures[] = {
      with([](Json& j) { j["type"] = nullptr; }),      with([](Json& j) { j["blocksApp"] = "true"; }),
      with([](Json& j) { j.erase("blocksApp"); }),     with([](Json& j) { j.erase("timezone"); }),
      with([](Json& j) { j["displayStartAt"] = 5; }),  with([](Json& j) { j["icon"] = 1; }),
      with([](Json& j) {
        j.erase("id");
        j["uid"] = "n1";
      }),
  };
  for (const auto& j : typeFailures) EXPECT_THROW(SystemNotification::fromJson(j), TypeError) << j.dump();
  EXPECT_THROW(SystemNotification::fromJson(with([](Json& j) { j["displayStartAt"] = "yesterday"; })), FormatError);
  try {
    SystemNotification::fromJson(with([](Json& j) { j["status"] = "archived"; }));
  } catch (const NotificationArgumentError& e) {
    // The argument name is the fixed word "value" and not the JSON key "status"; only the message
    // tells which enum was refused.
    EXPECT_EQ(e.name(), QStringLiteral("value"));
    EXPECT_EQ(e.invalidValue(), QStringLiteral("archived"));
    EXPECT_EQ(e.message(), QStringLiteral("Invalid system notification status"));
  }
}

// Of four entries, the unknown type and the bare number 7 are dropped, which leaves n1 and n2 in
// their input order. The leniency covers entries only: passing an object in place of the array
// still throws TypeError.
TEST(SystemNotification, ListSkipsTheOnesThatDoNotRead) {
  Json list = Json::array();
  list.push_back(complete());
  list.push_back(with([](Json& j) { j["type"] = "Announcement"; }));
  list.push_back(7);
  list.push_back(with([](Json& j) { j["id"] = "n2"; }));
  const auto read = SystemNotification::listFromJson(list);
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0].id, QStringLiteral("n1"));
  EXPECT_EQ(read[1].id, QStringLiteral("n2"));
  EXPECT_THROW(SystemNotification::listFromJson(complete()), TypeError);
}
