#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

// Enumerations of system notifications travel as exact lower-case words; any other word is an
// error, not a fallback.
enum class SystemNotificationType { announcement, maintenance, dashboard };
enum class SystemNotificationSeverity { info, warning, critical };
enum class SystemNotificationStatus { draft, scheduled, published, disabled, cancelled };
enum class SystemNotificationBarSize { small, medium, large };
enum class SystemNotificationIcon { announcement, maintenance, document, info, warning, critical };

// An invalid value of a named argument: "Invalid argument (name): message: value".
class NotificationArgumentError : public ArgumentError {
 public:
  NotificationArgumentError(QString name, std::optional<QString> invalidValue, const QString& message)
      : ArgumentError(message), name_(std::move(name)), invalidValue_(std::move(invalidValue)) {}
  const QString& name() const { return name_; }
  // None stands for a null value.
  const std::optional<QString>& invalidValue() const { return invalidValue_; }
  QString toString() const override;

 private:
  QString name_;
  std::optional<QString> invalidValue_;
};

// Each raises NotificationArgumentError ("value", the word, "Invalid system notification ...")
// for a word that is not one of its own.
SystemNotificationType systemNotificationTypeFromString(const QString& word);
SystemNotificationSeverity systemNotificationSeverityFromString(const QString& word);
SystemNotificationStatus systemNotificationStatusFromString(const QString& word);
// None or the empty text gives small.
SystemNotificationBarSize systemNotificationBarSizeFromString(const std::optional<QString>& word);
SystemNotificationIcon systemNotificationIconFromString(const QString& word);
QString toWire(SystemNotificationType value);
QString toWire(SystemNotificationSeverity value);
QString toWire(SystemNotificationStatus value);
QString toWire(SystemNotificationBarSize value);
QString toWire(SystemNotificationIcon value);

// A message the service publishes to every user: an announcement, a maintenance notice or a
// dashboard message, shown as a bar inside its display window, possibly blocking the program.
class SystemNotification : public BaseModel {
 public:
  using BaseModel::BaseModel;

  SystemNotificationType type = SystemNotificationType::announcement;
  QString title;
  QString message;
  SystemNotificationBarSize barSize = SystemNotificationBarSize::small;
  std::optional<SystemNotificationIcon> icon;
  SystemNotificationSeverity severity = SystemNotificationSeverity::info;
  SystemNotificationStatus status = SystemNotificationStatus::draft;
  DateTime displayStartAt;
  std::optional<DateTime> displayEndAt;
  QString timezone;  // as the service sends it
  bool blocksApp = false;
  std::optional<DateTime> maintenanceStartAt;
  std::optional<DateTime> maintenanceEndAt;

  // Reads the keys in the order of the written form and raises at the first that fails
  // (TypeError, NotificationArgumentError or FormatError).
  static SystemNotification fromJson(const Json& json);
  // The notifications of a list; one that does not read is skipped with a warning.
  static QList<SystemNotification> listFromJson(const Json& list);
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::SystemNotificationType)
Q_DECLARE_METATYPE(brenk::SystemNotificationSeverity)
Q_DECLARE_METATYPE(brenk::SystemNotificationStatus)
Q_DECLARE_METATYPE(brenk::SystemNotificationBarSize)
Q_DECLARE_METATYPE(brenk::SystemNotificationIcon)
