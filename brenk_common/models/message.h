#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

// One comment in a thread (a line item's, a support ticket's, a project issue's).
class Message : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString content;
  QString sender;  // the author's display name
  std::optional<QString> messageType;
  QStringList photoIds;
  // Never absent, possibly empty. Arrives as an object or as the JSON text of one.
  Json metadata = Json::object();

  // Text keys that hold another kind fail the read; unreadable metadata reads as empty.
  static Message fromJson(const Json& json);
  // The base keys, "content" and "sender" always, "messageType" when set, "photoIds" and
  // "metadata" (as JSON text) when not empty.
  Json toJson() const override;
  FieldMap toMap() const override;
};

// The short form of the project an assessment is linked to.
struct LinkedProjectSummary {
  QString id;
  QString name;
  std::optional<QString> description;
  std::optional<QString> category;
  QString status;
  // Absent, null or empty text reads as the time of reading.
  DateTime createdAt;
  DateTime updatedAt;

  static LinkedProjectSummary fromJson(const Json& json);
  // "id", "name", "description" and "category" when set, then "status" and both dates always.
  Json toJson() const;
};

}  // namespace brenk
