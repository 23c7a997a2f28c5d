/*
 * Turns the reply to a slash command into the text shown for it. `formatSlashCommandResult` is the
 * entry: it settles the command's name and message, then picks a layout by the name and the shape
 * of "data", and falls back to the message alone. Text members of the wrong kind raise an error,
 * whereas numbers of the wrong kind count as absent.
 */
#include "brenk_common/services/chat/slash_command_reply_text.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

// A text member: absent (or null) gives none, any other kind cannot be shown.
std::optional<QString> replyText(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw TypeError(QStringLiteral("\"%1\" of the command reply is %2, not text")
                        .arg(QLatin1String(key), json::kindName(*it)));
  }
  return QString::fromStdString(it->get<std::string>());
}

// Absent and empty become the same, so callers need only one `isEmpty` test before they add a
// line.
QString nonEmptyReplyText(const Json& map, const char* key) { return replyText(map, key).value_or(QString()); }

// A numeric member; any other kind counts as absent.
std::optional<double> replyNumber(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

qint64 integerPart(double value) {
  // Just below 2^63 (about 9.22e18), since converting a double outside the range of qint64 is
  // undefined. The fraction is dropped, not rounded: 1234.9 gives 1234.
  constexpr double kLimit = 9.2e18;
  return static_cast<qint64>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

QString thousandsOf(double value) { return formatThousands(integerPart(value)); }

// How a value reads when written into a sentence.
QString textForm(const Json& value) {
  // Dumping a string would keep its JSON quotes; a number such as 3 dumps as "3".
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

QString cronLines(const QString& message, const Json& jobs) {
  QStringList lines;
  for (const Json& job : jobs) {
    // Entries that are not objects are passed over, so a list of nothing else reads as "No cron
    // tasks." too.
    if (job.is_object()) lines.append(formatCronJobLine(job));
  }
  if (lines.isEmpty()) return message + QStringLiteral("\n\nNo cron tasks.");
  return message + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString goalLines(const QString& message, const Json& data) {
  const auto exists = data.find("exists");
  // Only a literal true counts as an existing goal; otherwise the message stands alone.
  if (exists == data.end() || !exists->is_boolean() || !exists->get<bool>()) return message;
  QStringList lines{message};
  const QString objective = nonEmptyReplyText(data, "objective");
  if (!objective.isEmpty()) lines.append(objective);
  QStringList facts;
  const QString status = nonEmptyReplyText(data, "status");
  if (!status.isEmpty()) facts.append(status == QStringLiteral("usage_limited") ? QStringLiteral("Usage limit reached") : status);
  // Both keys are checked first because reading a missing key of a const value is not allowed.
  // Status "active" with 2 completed of 5 gives "active · 2/5".
  if (data.contains("completed") && data.contains("total")) {
    facts.append(textForm(data["completed"]) + QLatin1Char('/') + textForm(data["total"]));
  }
  if (!facts.isEmpty()) lines.append(facts.join(QStringLiteral(" · ")));
  const QString blocker = nonEmptyReplyText(data, "blocker");
  if (!blocker.isEmpty()) lines.append(QStringLiteral("blocked: ") + blocker);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString formatThousands(qint64 value) {
  // Negated as unsigned, because the smallest qint64 has no positive counterpart and negating it
  // would overflow.
  const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
  const QString digits = QString::number(magnitude);
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one before index 1
    // and index 4, giving "1,234,567". The test for i > 0 keeps "123456" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.append(QLatin1Char(','));
    out.append(digits[i]);
  }
  return value < 0 ? QLatin1Char('-') + out : out;
}

QString formatCronJobLine(const Json& job) {
  const std::optional<QString> id = replyText(job, "id");
  const std::optional<QString> expression = replyText(job, "cron_expr");
  QStringList parts;
  // The second spelling is used only when the first is absent. An empty "id" therefore does not
  // fall back to "uid"; it is just left out of the line.
  for (const std::optional<QString>& part :
       {id ? id : replyText(job, "uid"), replyText(job, "status"), expression ? expression : replyText(job, "cronExpr"),
        replyText(job, "timezone"), replyText(job, "prompt")}) {
    if (part && !part->isEmpty()) parts.append(*part);
  }
  return parts.join(QStringLiteral(" · "));
}

QString formatSessionInfo(const QString& command, const QString& message, const Json& data) {
  QStringList lines;
  // Zero, negative and absent values all give none, so such lines vanish. For the context limit
  // this also rules out a division by zero below.
  const auto above0 = [&](const char* key) {
    const std::optional<double> v = replyNumber(data, key);
    return v && *v > 0 ? v : std::nullopt;
  };
  // Read without that filter, so an empty session still shows "Messages: 0".
  const std::optional<double> messageCount = replyNumber(data, "message_count");
  if (command == QStringLiteral("context")) {
    const QString model = nonEmptyReplyText(data, "model_name");
    if (!model.isEmpty()) {
      const bool overridden = !nonEmptyReplyText(data, "model_override").isEmpty();
      lines.append(QStringLiteral("Model: ") + model + (overridden ? QStringLiteral(" (override)") : QString()));
    }
    if (messageCount) lines.append(QStringLiteral("Messages: ") + QString::number(integerPart(*messageCount)));
    const std::optional<double> lastInput = replyNumber(data, "last_input_tokens");
    const std::optional<double> limit = above0("context_limit");
    // 50000 of 200000 gives "Context: 50,000 / 200,000 (25.0%)". A last input of 0 is still a
    // known value and shows 0.0%.
    if (lastInput && limit) {
      lines.append(QStringLiteral("Context: %1 / %2 (%3%)")
                       .arg(thousandsOf(*lastInput), thousandsOf(*limit),
                            QString::number(*lastInput / *limit * 100, 'f', 1)));
    } else if (limit) {
      lines.append(QStringLiteral("Context: ? / ") + thousandsOf(*limit));
    }
    // The total decides for all three lines; once it is above zero, a missing input or output
    // count shows as "?".
    if (const std::optional<double> total = above0("total_tokens")) {
      const auto cumulative = [&](const char* label, const std::optional<double>& tokens) {
        lines.append(QLatin1String(label) + (tokens ? thousandsOf(*tokens) : QStringLiteral("?")) +
                     QStringLiteral(" tokens (cumulative)"));
      };
      cumulative("Input: ", replyNumber(data, "input_tokens"));
      cumulative("Output: ", replyNumber(data, "output_tokens"));
      cumulative("Total: ", total);
    } else {
      lines.append(QStringLiteral("Tokens: no usage data yet"));
    }
    if (const std::optional<double> threshold = above0("compaction_threshold")) {
      lines.append(QStringLiteral("Compact at: ") + thousandsOf(*threshold) + QStringLiteral(" tokens"));
    }
    if (const std::optional<double> compactions = above0("compaction_count")) {
      lines.append(QStringLiteral("Compactions: ") + QString::number(integerPart(*compactions)));
    }
  } else {
    const QString status = nonEmptyReplyText(data, "status");
    if (!status.isEmpty()) lines.append(QStringLiteral("Status: ") + status);
    const QString agent = nonEmptyReplyText(data, "agent_type");
    if (!agent.isEmpty()) lines.append(QStringLiteral("Agent: ") + agent);
    const QString model = nonEmptyReplyText(data, "model_name");
    if (!model.isEmpty()) lines.append(QStringLiteral("Model: ") + model);
    if (messageCount) lines.append(QStringLiteral("Messages: ") + QString::number(integerPart(*messageCount)));
    // An absent member gives no line, but one that is present and not literally true reads as
    // disconnected.
    if (const auto worker = data.find("worker_connected"); worker != data.end()) {
      const bool connected = worker->is_boolean() && worker->get<bool>();
      lines.append(QStringLiteral("Worker: ") + (connected ? QStringLiteral("connected") : QStringLiteral("disconnected")));
    }
    if (const std::optional<double> total = above0("total_tokens")) {
      lines.append(QStringLiteral("Total tokens: ") + thousandsOf(*total));
    }
  }
  // Shared by both layouts, with four decimals because costs can be small: 0.01234 shows as
  // $0.0123.
  if (const std::optional<double> cost = above0("cost_usd")) {
    lines.append(QStringLiteral("Cost: $") + QString::number(*cost, 'f', 4));
  }
  // Reached only by the status layout, as the context layout has at least its token line.
  if (lines.isEmpty()) return message;
  const QString heading = command == QStringLiteral("context") ? QStringLiteral("Context usage") : QStringLiteral("Session status");
  return heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

QString formatSlashCommandResult(const Json& reply) {
  if (!reply.is_object()) throw TypeError(QStringLiteral("the command reply is %1, not a map").arg(json::kindName(reply)));
  const auto success = reply.find("success");
  // Affects only the fallback text: a reply holding just the command "compact" reads "/compact
  // failed.", while a given message is shown as it is, whatever the outcome.
  const bool succeeded = success != reply.end() && success->is_boolean() && success->get<bool>();
  const QString command = replyText(reply, "command").value_or(QStringLiteral("command"));
  const QString message = replyText(reply, "message").value_or(
      QLatin1Char('/') + command + (succeeded ? QStringLiteral(" complete.") : QStringLiteral(" failed.")));
  const auto dataIt = reply.find("data");
  const bool dataIsMap = dataIt != reply.end() && dataIt->is_object();
  if (command == QStringLiteral("loop") && dataIsMap) {
    const auto jobs = dataIt->find("jobs");
    // Without a list of jobs the reply matches no later case and ends as the plain message.
    if (jobs != dataIt->end() && jobs->is_array()) return cronLines(message, *jobs);
  }
  if (command == QStringLiteral("goal") && dataIsMap) return goalLines(message, *dataIt);
  if ((command == QStringLiteral("context") || command == QStringLiteral("status")) && dataIsMap) {
    return formatSessionInfo(command, message, *dataIt);
  }
  return message;
}

}  // namespace brenk
