#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "brenk_common/models/code_compliance.h"

namespace brenk {
class DamageItem;
class LineItem;
}  // namespace brenk

namespace kestrova {

// Code compliance entries of one code and status, in the order met.
struct ComplianceGroup {
  QString key;  // code + "|" + status in lower case
  QList<brenk::CodeCompliance> entries;

  QString code() const;
  // "compliant", "non_compliant" or "required" (an entry without status counts as required).
  QString status() const;
  // Each distinct non-empty description, in first-seen order.
  QStringList descriptions() const;
};

// code + "|" + the status in lower case; no status counts as "required".
QString complianceGroupKey(const brenk::CodeCompliance& entry);

// Groups keyed by complianceGroupKey, ordered by code (code-unit order), then non-compliant,
// required, compliant.
std::vector<ComplianceGroup> groupCompliances(const QList<brenk::CodeCompliance>& entries);

// The three tabs of the code compliance view. Items without entries are skipped; entries
// without a category belong to no tab.
std::vector<ComplianceGroup> generalCompliancesGrouped(const QList<std::shared_ptr<brenk::DamageItem>>& damageItems,
                                                       const QList<std::shared_ptr<brenk::LineItem>>& lineItems);
std::vector<ComplianceGroup> damageItemSpecificCompliancesGrouped(
    const QList<std::shared_ptr<brenk::DamageItem>>& damageItems);
std::vector<ComplianceGroup> lineItemSpecificCompliancesGrouped(const QList<std::shared_ptr<brenk::LineItem>>& lineItems);

}  // namespace kestrova
