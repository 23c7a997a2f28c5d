#pragma once

#include "brenk_common/models/record_base.h"

namespace brenk {

// One entry of the user's rate book (product and price catalogue).
class Product : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::optional<QString> sourceId;
  std::optional<QString> sourceSite;
  std::optional<QString> country;
  std::optional<QString> name;
  std::optional<QString> brand;
  std::optional<QString> category;
  std::optional<double> price;
  std::optional<qint64> stock;
  std::optional<QString> listType;
  std::optional<QString> url;
  std::optional<QString> description;
  std::optional<QString> specifications;
  std::optional<QString> citation;
  std::optional<QString> reason;
  std::optional<QString> imageUrl;
  std::optional<QString> unit;
  std::optional<QString> companyId;  // "company_id" on the wire

  // Strict: "price" any JSON number, "stock" a JSON integer, texts texts.
  static Product fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
  // Applies the keys present; "price" and "stock" may also arrive as texts (a text that spells
  // no number clears the field) and a real "stock" is truncated.
  void updateFromJson(const Json& map) override;
};

}  // namespace brenk
