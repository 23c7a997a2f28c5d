/*
 * Turns system notifications from the service's JSON into typed records and back, and translates
 * their enumerations to and from fixed words. Each enumeration has one table that serves both
 * directions: strictWord searches it when reading, enumToWire when writing. Reading a single
 * notification stops at the first value that does not fit, while reading a list catches that error
 * for each element, so one bad entry does not lose the others. Unknown words and a missing start
 * time raise NotificationArgumentError, which carries the argument name and the received value.
 */
#include "brenk_common/models/system_notification.h"

#include "brenk_common/logging/logging.h"

#include <QDebug>

#include "brenk_common/models/enums/wire_enum.h"
#include "brenk_common/models/record_links.h"

namespace brenk {

namespace {

// The array length is part of the type, so a new enumerator needs both a new row and a higher
// count; more rows than the count do not compile. Without its row, strictWord refuses the new
// word.
constexpr std::array<WireEntry<SystemNotificationType>, 3> kSystemNotificationTypes{{
    {SystemNotificationType::announcement, "announcement", "announcement"},
    {SystemNotificationType::maintenance, "maintenance", "maintenance"},
    {SystemNotificationType::dashboard, "dashboard", "dashboard"},
}};
constexpr std::array<WireEntry<SystemNotificationSeverity>, 3> kSeverities{{
    {SystemNotificationSeverity::info, "info", "info"},
    {SystemNotificationSeverity::warning, "warning", "warning"},
    {SystemNotificationSeverity::critical, "critical", "critical"},
}};
constexpr std::array<WireEntry<SystemNotificationStatus>, 5> kSystemNotificationStatuses{{
    {SystemNotificationStatus::draft, "draft", "draft"},
    {SystemNotificationStatus::scheduled, "scheduled", "scheduled"},
    {SystemNotificationStatus::published, "published", "published"},
    {SystemNotificationStatus::disabled, "disabled", "disabled"},
    {SystemNotificationStatus::cancelled, "cancelled", "cancelled"},
}};
constexpr std::array<WireEntry<SystemNotificationBarSize>, 3> kBarSizes{{
    {SystemNotificationBarSize::small, "small", "small"},
    {SystemNotificationBarSize::medium, "medium", "medium"},
    {SystemNotificationBarSize::large, "large", "large"},
}};
// Some icon words also appear in the type and severity tables, such as "maintenance" and
// "critical". Only the table that is searched tells them apart.
constexpr std::array<WireEntry<SystemNotificationIcon>, 6> kIcons{{
    {SystemNotificationIcon::announcement, "announcement", "announcement"},
    {SystemNotificationIcon::maintenance, "maintenance", "maintenance"},
    {SystemNotificationIcon::document, "document", "document"},
    {SystemNotificationIcon::info, "info", "info"},
    {SystemNotificationIcon::warning, "warning", "warning"},
    {SystemNotificationIcon::critical, "critical", "critical"},
}};

// Exact comparison, no case folding or trimming.
template <typename E, size_t N>
E strictWord(const std::array<WireEntry<E>, N>& table, const QString& word, const char* what) {
  // The enumeration and the length are deduced from the table, so one function serves all five.
  // "Info" looked up in kSeverities matches no entry, because the wire word is "info", and falls
  // through to the error below.
  for (const auto& entry : table) {
    if (word == QLatin1String(entry.wire)) return entry.value;
  }
  throw NotificationArgumentError(QStringLiteral("value"), word,
                                  QStringLiteral("Invalid system notification %1").arg(QLatin1String(what)));
}

// The start time is the one date a notification cannot do without. The error carries the received
// text and not the parse result, so an absent value can be told from one that gave no date.
DateTime requiredDateTime(const Json& json) {
  const auto text = json::optionalString(json, "displayStartAt");
  const auto value = SkeletonModel::parseDateTime(text);
  if (!value) {
    throw NotificationArgumentError(QStringLiteral("displayStartAt"), text,
                                    QStringLiteral("Required DateTime is missing or invalid"));
  }
  return *value;
}

}  // namespace

// Quotes set a received text apart from a missing one. The word "Info" as a severity gives:
// Invalid argument (value): Invalid system notification severity: "Info". With no value the text
// ends in null without quotes. One arg call fills all three places, so a "%1" inside the received
// word is not replaced.
QString NotificationArgumentError::toString() const {
  return QStringLiteral("Invalid argument (%1): %2: %3")
      .arg(name_, message(), invalidValue_ ? QLatin1Char('"') + *invalidValue_ + QLatin1Char('"') : QStringLiteral("null"));
}

SystemNotificationType systemNotificationTypeFromString(const QString& word) {
  return strictWord(kSystemNotificationTypes, word, "type");
}
SystemNotificationSeverity systemNotificationSeverityFromString(const QString& word) {
  return strictWord(kSeverities, word, "severity");
}
SystemNotificationStatus systemNotificationStatusFromString(const QString& word) {
  return strictWord(kSystemNotificationStatuses, word, "status");
}
SystemNotificationBarSize systemNotificationBarSizeFromString(const std::optional<QString>& word) {
  // Only a missing or empty size falls back; an unknown word such as "huge" still raises.
  if (!word || word->isEmpty()) return SystemNotificationBarSize::small;
  return strictWord(kBarSizes, *word, "bar size");
}
SystemNotificationIcon systemNotificationIconFromString(const QString& word) { return strictWord(kIcons, word, "icon"); }

// The overloads choose the table by the enumeration's type, so a value cannot be looked up in the
// table of another one.
QString toWire(SystemNotificationType value) { return enumToWire(kSystemNotificationTypes, value); }
QString toWire(SystemNotificationSeverity value) { return enumToWire(kSeverities, value); }
QString toWire(SystemNotificationStatus value) { return enumToWire(kSystemNotificationStatuses, value); }
QString toWire(SystemNotificationBarSize value) { return enumToWire(kBarSizes, value); }
QString toWire(SystemNotificationIcon value) { return enumToWire(kIcons, value); }

// The order of the reads decides which error the caller sees: with an unknown "type" and a missing
// "title", the type is reported. The record is built in a local, so a failed read hands out
// nothing half filled.
SystemNotification SystemNotification::fromJson(const Json& json) {
  json::requireObject(json, "SystemNotification");
  SystemNotification n;
  n.id = json::requireString(json, "id");
  n.type = systemNotificationTypeFromString(json::requireString(json, "type"));
  n.title = json::requireString(json, "title");
  n.message = json::requireString(json, "message");
  n.barSize = systemNotificationBarSizeFromString(json::optionalString(json, "barSize"));
  const auto icon = json::optionalString(json, "icon");
  // An absent or empty icon leaves the member unset, and toJson then writes no "icon" key. Any
  // other text must be a known icon word.
  if (icon && !icon->isEmpty()) n.icon = systemNotificationIconFromString(*icon);
  n.severity = systemNotificationSeverityFromString(json::requireString(json, "severity"));
  n.status = systemNotificationStatusFromString(json::requireString(json, "status"));
  n.displayStartAt = requiredDateTime(json);
  n.displayEndAt = parseDateTime(json::optionalString(json, "displayEndAt"));
  n.timezone = json::requireString(json, "timezone");
  n.blocksApp = json::requireBool(json, "blocksApp");
  n.maintenanceStartAt = parseDateTime(json::optionalString(json, "maintenanceStartAt"));
  n.maintenanceEndAt = parseDateTime(json::optionalString(json, "maintenanceEndAt"));
  n.createdAt = parseDateTime(json::optionalString(json, "createdAt"));
  n.updatedAt = parseDateTime(json::optionalString(json, "updatedAt"));
  return n;
}

QList<SystemNotification> SystemNotification::listFromJson(const Json& list) {
  QList<SystemNotification> out;
  // A value that is not a list fails the whole call; only failures of single elements are
  // tolerated.
  if (!list.is_array()) throw TypeError(QStringLiteral("the system notifications must be a list"));
  for (const Json& element : list) {
    try {
      // The append happens only after the element has been read completely. The result keeps the
      // order but may be shorter than the input: three elements with a bad second one give the
      // first and the third.
      out.push_back(fromJson(element));
    } catch (const Error& e) {
      logWarning(QStringLiteral("⚠️ Skipping a system notification that does not read: %1").arg(e.toString()));
    }
  }
  return out;
}

Json SystemNotification::toJson() const {
  Json out = Json::object();
  out["id"] = id.toStdString();
  out["type"] = toWire(type).toStdString();
  out["title"] = title.toStdString();
  out["message"] = message.toStdString();
  // The size is written in every case, so a notification read without "barSize" goes out with
  // "small".
  out["barSize"] = toWire(barSize).toStdString();
  if (icon) out["icon"] = toWire(*icon).toStdString();
  out["severity"] = toWire(severity).toStdString();
  out["status"] = toWire(status).toStdString();
  // The start is converted to UTC before it is written, so the text names the same instant
  // whatever offset the value had. The "timezone" text is written separately and unchanged.
  out["displayStartAt"] = displayStartAt.toUtc().toIso8601().toStdString();
  json::putDateTime(out, "displayEndAt", displayEndAt);
  out["timezone"] = timezone.toStdString();
  out["blocksApp"] = blocksApp;
  json::putDateTime(out, "maintenanceStartAt", maintenanceStartAt);
  json::putDateTime(out, "maintenanceEndAt", maintenanceEndAt);
  json::putDateTime(out, "createdAt", createdAt);
  json::putDateTime(out, "updatedAt", updatedAt);
  return out;
}

// The enumerations are stored as enum values and not as wire words, so a reader of the map must
// ask for the enum type. The map is built whole, without BaseModel::toMap, so the id and the
// timestamps have to be listed here.
FieldMap SystemNotification::toMap() const {
  return FieldMap{
      {QStringLiteral("id"), id},
      {QStringLiteral("type"), QVariant::fromValue(type)},
      {QStringLiteral("title"), title},
      {QStringLiteral("message"), message},
      {QStringLiteral("barSize"), QVariant::fromValue(barSize)},
      {QStringLiteral("icon"), records::variantOf(icon)},
      {QStringLiteral("severity"), QVariant::fromValue(severity)},
      {QStringLiteral("status"), QVariant::fromValue(status)},
      {QStringLiteral("displayStartAt"), QVariant::fromValue(displayStartAt)},
      {QStringLiteral("displayEndAt"), records::variantOf(displayEndAt)},
      {QStringLiteral("timezone"), timezone},
      {QStringLiteral("blocksApp"), blocksApp},
      {QStringLiteral("maintenanceStartAt"), records::variantOf(maintenanceStartAt)},
      {QStringLiteral("maintenanceEndAt"), records::variantOf(maintenanceEndAt)},
      {QStringLiteral("createdAt"), records::variantOf(createdAt)},
      {QStringLiteral("updatedAt"), records::variantOf(updatedAt)},
  };
}

}  // namespace brenk
