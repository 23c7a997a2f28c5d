#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

class JsonWriter;

// A record's fields by JSON key, values unconverted: nested records (as std::shared_ptr),
// enumeration values and DateTime values stay as they are; fields without a value are
// invalid QVariants.
using FieldMap = QVariantMap;

// Root of every record the program exchanges with the service: identity by id, field access by
// JSON key, in-place update from a partial JSON object, and the date-time text form.
class SkeletonModel {
 public:
  SkeletonModel() = default;
  explicit SkeletonModel(QString id) : id(std::move(id)) {}
  virtual ~SkeletonModel() = default;
  SkeletonModel(const SkeletonModel&) = default;
  SkeletonModel& operator=(const SkeletonModel&) = default;
  SkeletonModel(SkeletonModel&&) = default;
  SkeletonModel& operator=(SkeletonModel&&) = default;

  QString id;

  // The field under a JSON key, or an invalid QVariant. Never raises: a failure while building
  // the map is logged and gives none.
  QVariant operator[](const QString& key) const;

  // Applies only the keys present; a present null clears the field (unless a class says
  // otherwise). Raises TypeError/FormatError; keys before the failing one stay applied.
  virtual void updateFromJson(const Json& map);

  // Every field under its JSON key.
  virtual FieldMap toMap() const;

  // Same object; or a BaseModel-family record with the same id (of any class).
  bool equals(const SkeletonModel& other) const;
  // A JSON object whose "id" entry is this record's id.
  bool equalsMap(const Json& map) const;
  bool equalsMap(const QVariantMap& map) const;
  friend bool operator==(const SkeletonModel& a, const SkeletonModel& b) { return a.equals(b); }
  friend bool operator!=(const SkeletonModel& a, const SkeletonModel& b) { return !a.equals(b); }

  // None or empty text gives none; other text must be ISO-8601 (FormatError otherwise).
  static std::optional<DateTime> parseDateTime(const std::optional<QString>& text);
  // UTC ISO-8601 with milliseconds and "Z".
  static std::optional<QString> formatDateTime(const std::optional<DateTime>& value);

 protected:
  // One step of the key lookup; derived bases answer their own keys and defer to the parent.
  virtual QVariant lookup(const QString& key) const;
  virtual bool isBaseModelFamily() const { return false; }
  // Reads "id" of a record's JSON: a missing, null or non-text id raises TypeError unless
  // `required` is false (then the empty text).
  void readId(const Json& json, bool required = true);
};

// Adds the service's three timestamps and the JSON form of the common fields.
class BaseModel : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> deletedAt;

  void updateFromJson(const Json& map) override;
  FieldMap toMap() const override;
  // "id" always, then the timestamps that have a value.
  virtual Json toJson() const;
  // Writes the record as one JSON value. Records that hold large graphs (an assessment with its
  // photos and line items) write their fields here and build toJson() from it; the others write
  // their toJson() tree.
  virtual void writeJson(JsonWriter& out) const;
  // The record as compact JSON text: the same text as toJson().dump(), streamed without the tree.
  std::string toJsonText() const;

 protected:
  QVariant lookup(const QString& key) const override;
  bool isBaseModelFamily() const override { return true; }
  // Reads "id" and the timestamps (for a derived fromJson).
  void readBase(const Json& json, bool idRequired = true);
  // The tree of writeJson() (the toJson() of a record that overrides writeJson).
  Json treeFromWriteJson() const;
  // "id" and the timestamps, the start of toJson() (for a derived writeJson).
  void writeBaseFields(JsonWriter& out) const;
  void writeTimestamps(JsonWriter& out) const;
  void writeTimestamps(Json& out) const;
  void mapTimestamps(FieldMap& out) const;
};

// Adds the processing status and its error text.
class BaseModelWithStatus : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::optional<ProcessingStatus> status;
  std::optional<QString> errorMessage;

  void updateFromJson(const Json& map) override;
  FieldMap toMap() const override;
  // "id", "status" (wire text) and "errorMessage" when set, then the timestamps.
  Json toJson() const override;

 protected:
  QVariant lookup(const QString& key) const override;
  // The fields of toJson() in its order (for a derived writeJson).
  void writeBaseFieldsWithStatus(JsonWriter& out) const;
  // Reads "id", "status", "errorMessage" and the timestamps (for a derived fromJson).
  void readBaseWithStatus(const Json& json, bool idRequired = true);
};

// Copies a record and lets `change` edit the copy (records' copyWith).
template <typename Record, typename Change>
Record copyWith(const Record& record, Change&& change) {
  Record copy = record;
  change(copy);
  return copy;
}

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::DateTime)
Q_DECLARE_METATYPE(brenk::ProcessingStatus)
