#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

// The service's record of one object kept in S3: where it lies (bucket, key) and what it is.
class S3Object : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString bucket;
  QString key;
  std::optional<QString> url;
  std::optional<QString> contentType;
  std::optional<QString> fileHash;  // lower-case hex SHA-256 of the content
  std::optional<qint64> size;       // bytes
  std::optional<qint64> totalPages;
  std::optional<QString> sourceFileId;
  std::optional<qint64> pageIndex;

  // A missing map, "id" or "key", or an empty bucket raise ArgumentError; a value of another
  // JSON kind raises TypeError. An absent or null "bucket" gives the build's bucket.
  static S3Object fromJson(const Json& json);
  // "id", "bucket", "key" always, then the set fields, then the timestamps.
  Json toJson() const override;
  FieldMap toMap() const override;
  // "bucket" and "key" change only with a non-null value; the other keys whenever present.
  void updateFromJson(const Json& map) override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(std::shared_ptr<brenk::S3Object>)
