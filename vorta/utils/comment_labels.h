#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/user.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/date_time.h"

namespace vorta {

// The name a new comment is signed with: the user's first and last name, trimmed; else the
// e-mail address; else (also with nobody signed in) "Unknown".
QString commentSenderName(const brenk::User* user);

// A comment's age in whole units, the largest that is at least one: "3d ago" (no upper limit),
// "3h ago", "3m ago"; under a minute, and for a moment in the future, "just now"; empty for none.
QString commentRelativeTime(const std::optional<brenk::DateTime>& createdAt,
                            const brenk::Clock& clock = brenk::Clock::global());

// The avatar letter of a sender: the first character upper-cased, "?" for an empty sender.
QString senderInitial(const QString& sender);

}  // namespace vorta
