#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/contractor_quote_status.h"
#include "brenk_common/models/enums/quote_request_status.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class AssessmentFile;
class AssessmentImage;
class LineItem;

// One priced line of a contractor quote, pointing at a line item of the assessment. The three
// amounts come from the service; none is computed from the others.
class QuoteLine : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  QString sourceLineItemId;  // from "sourceLineItemUID", else "sourceLineItemId"
  std::optional<double> unitPrice;
  std::optional<double> quantity;
  std::optional<double> totalPrice;
  std::optional<QString> notes;

  // The id from "uid", else "id", else empty; a value of the wrong JSON kind raises TypeError.
  static QuoteLine fromJson(const Json& json);
  Json toJson() const;
  FieldMap toMap() const override;
};

// One invited contractor's quote inside a quote request.
class ContractorQuote : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  QString contractorName;
  std::optional<QString> contractorEmail;
  ContractorQuoteStatus status = ContractorQuoteStatus::open;
  std::optional<DateTime> submittedAt;
  std::optional<DateTime> appliedAt;
  std::optional<double> totalAmount;
  std::optional<QString> notes;
  QList<std::shared_ptr<QuoteLine>> quoteLines;

  static ContractorQuote fromJson(const Json& json);
  Json toJson() const;
  FieldMap toMap() const override;
};

// A request to outside contractors to price part of an assessment's scope of works, as the
// detail endpoint returns it.
class QuoteRequest : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  QString title;
  std::optional<QString> notes;
  QuoteRequestStatus status = QuoteRequestStatus::open;
  DateTime createdAt;  // the time of reading when absent or empty
  DateTime updatedAt;  // the time of reading when absent or empty
  QList<std::shared_ptr<AssessmentFile>> files;
  QList<std::shared_ptr<AssessmentImage>> images;
  // The scope to be priced: "scopeLineItems" (even an empty list) wins over "lineItems".
  QList<std::shared_ptr<LineItem>> lineItems;
  QList<std::shared_ptr<ContractorQuote>> contractorQuotes;

  static QuoteRequest fromJson(const Json& json);
  Json toJson() const;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::QuoteRequestStatus)
Q_DECLARE_METATYPE(brenk::ContractorQuoteStatus)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::QuoteLine>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::QuoteLine>>)
Q_DECLARE_METATYPE(QList<std::shared_ptr<brenk::ContractorQuote>>)
