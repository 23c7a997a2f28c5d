#pragma once

#include <QString>

#include "brenk_common/utils/json.h"

namespace brenk {

// The text of the local system message that shows a slash command's reply ("success",
// "command", "message", "data"). The replies of "loop", "goal", "context" and "status" are
// written out from their data; any other reply is its message. A text key that holds another
// kind of value raises TypeError: such a reply cannot be shown.
QString formatSlashCommandResult(const Json& reply);

// The "Context usage" or "Session status" lines of `data` (`command` "context" or "status");
// `message` when the data gives no line.
QString formatSessionInfo(const QString& command, const QString& message, const Json& data);

// Decimal digits in groups of three separated by ",": 1234567 gives "1,234,567".
QString formatThousands(qint64 value);

// "id · status · cron expression · timezone · prompt", leaving out what the job lacks.
QString formatCronJobLine(const Json& job);

}  // namespace brenk
