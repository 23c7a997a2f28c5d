#include "kestrova/services/system_notifications/new_notification_toast.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/kestrova/services/system_notifications/notification_test_support.h"

namespace {

using brenk::SystemNotificationSeverity;
using kestrova::NewNotificationWatch;
using kestrova::SystemNotificationState;
using notificationtest::notificationJson;

// A feed state with the notifications "id:type:severity" in feed order.
SystemNotificationState feed(const std::vector<std::string>& items) {
  SystemNotificationState state;
  for (const std::string& item : items) {
    const auto first = item.find(':');
    const auto second = item.find(':', first + 1);
    state.activeNotifications.append(brenk::SystemNotification::fromJson(notificationJson(
        item.substr(0, first), item.substr(first + 1, second - first - 1), "published", "2026-01-01T00:00:00Z", "",
        item.substr(second + 1))));
  }
  return state;
}

TEST(NewNotificationWatch, ToastsOnlyWhatArrivesAfterTheFirstDeliveredList) {
  struct Step {
    std::vector<std::string> next;
    QSet<QString> read;
    const char* text;  // nullptr: no toast
    SystemNotificationSeverity severity = SystemNotificationSeverity::info;
  };
  // One shell's feed, change after change; each step's previous state is the step before.
  const std::vector<Step> steps = {
      {{}, {}, nullptr},                                                    // nothing yet: no baseline
      {{"d1:dashboard:critical"}, {}, nullptr},                             // dashboard never counts
      {{"a1:announcement:info", "d1:dashboard:critical"}, {}, nullptr},     // the baseline
      {{"a1:announcement:info", "m2:maintenance:warning"}, {}, "Title m2", SystemNotificationSeverity::warning},
      {{"a1:announcement:info", "m2:maintenance:warning", "a3:announcement:info"}, {"a3"}, nullptr},  // read already
      {{"d9:dashboard:info", "a4:announcement:critical", "a5:announcement:info", "a1:announcement:info"},
       {},
       "2 new notifications",
       SystemNotificationSeverity::critical},  // the first new one in feed order decides
      {{}, {}, nullptr},                       // a list that emptied
      {{"a1:announcement:info", "a4:announcement:warning", "a5:announcement:info"}, {"a5"}, "2 new notifications",
       SystemNotificationSeverity::info},  // everything unread comes again after an empty list
  };
  NewNotificationWatch watch;
  std::optional<SystemNotificationState> previous;
  for (size_t i = 0; i < steps.size(); ++i) {
    const SystemNotificationState next = feed(steps[i].next);
    const auto toast = watch.next(previous, next, steps[i].read);
    previous = next;
    if (!steps[i].text) {
      EXPECT_FALSE(toast.has_value()) << "step " << i << ": " << toast->text.toStdString();
      continue;
    }
    ASSERT_TRUE(toast.has_value()) << "step " << i;
    EXPECT_EQ(toast->text, QString::fromUtf8(steps[i].text)) << "step " << i;
    EXPECT_EQ(toast->severity, steps[i].severity) << "step " << i;
  }
  EXPECT_TRUE(watch.baselineTaken());
}

}  // namespace
