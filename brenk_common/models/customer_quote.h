#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/customer_quote_status.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class AssessmentFile;
class AssessmentImage;
class LineItem;

// The priced offer sent from an assessment to the customer: a titled selection of the
// assessment's line items with notes, files and images. Status, revision, totals, dates and the
// customer's link are the service's.
class CustomerQuote : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  QString title;
  std::optional<QString> notes;
  CustomerQuoteStatus status = CustomerQuoteStatus::draft;
  QString customerName;
  std::optional<QString> customerEmail;
  qint64 revision = 1;
  std::optional<double> totalAmount;
  std::optional<QString> currency;
  std::optional<double> taxRate;
  DateTime createdAt;  // the time of reading when absent or empty
  std::optional<DateTime> sentAt;
  std::optional<DateTime> respondedAt;
  std::optional<QString> declineReason;
  std::optional<QString> link;  // the address the customer opens
  QList<std::shared_ptr<LineItem>> lineItems;
  QList<std::shared_ptr<AssessmentFile>> files;
  QList<std::shared_ptr<AssessmentImage>> images;

  // The id from "uid", else "id", else empty; a value of the wrong JSON kind raises TypeError.
  static CustomerQuote fromJson(const Json& json);
  Json toJson() const;
  FieldMap toMap() const override;
};

// One row of an assessment's list of customer quotes (no notes, tax rate, link or lists).
struct CustomerQuoteSummary {
  QString id;
  QString title;
  QString customerName;
  std::optional<QString> customerEmail;
  CustomerQuoteStatus status = CustomerQuoteStatus::draft;
  qint64 revision = 1;
  std::optional<double> totalAmount;
  std::optional<QString> currency;
  DateTime createdAt;
  std::optional<DateTime> sentAt;
  std::optional<DateTime> respondedAt;
  std::optional<QString> declineReason;

  static CustomerQuoteSummary fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::CustomerQuoteStatus)
