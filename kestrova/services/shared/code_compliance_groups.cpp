/*
 * Flattens the compliance entries of damage items and line items into one list, then groups that
 * list by code and status. The three tab functions differ only in the items and the category they
 * pass to collect; each ends in groupCompliances. The string from complianceGroupKey is the only
 * place a group stores its code, and both the sort and the ComplianceGroup accessors cut parts
 * back out of it. A change to the key's format therefore has to be made in all of them together.
 */
#include "kestrova/services/shared/code_compliance_groups.h"

#include <algorithm>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"

namespace kestrova {

namespace {

// Expects lower case, as complianceGroupKey writes it. Anything else than the two named values,
// "compliant" included, ranks last.
int statusRank(const QString& status) {
  if (status == QLatin1String("non_compliant")) return 0;
  if (status == QLatin1String("required")) return 1;
  return 2;
}

// Appends to out without clearing it, so calls for several item lists add up in call order.
template <typename Item>
void collect(const QList<std::shared_ptr<Item>>& items, brenk::ComplianceCategory category,
             QList<brenk::CodeCompliance>& out) {
  for (const auto& item : items) {
    if (!item || !item->codeCompliances) continue;
    for (const brenk::CodeCompliance& entry : *item->codeCompliances) {
      if (entry.category == category) out << entry;
    }
  }
}

}  // namespace

QString ComplianceGroup::code() const { return key.section(QLatin1Char('|'), 0, 0); }

QString ComplianceGroup::status() const {
  // The first entry speaks for the group, since groupCompliances puts only entries of equal key
  // together.
  return entries.isEmpty() ? QStringLiteral("required") : complianceGroupKey(entries.first()).section(QLatin1Char('|'), -1);
}

QStringList ComplianceGroup::descriptions() const {
  QStringList out;
  for (const brenk::CodeCompliance& entry : entries) {
    if (entry.description && !entry.description->isEmpty() && !out.contains(*entry.description)) out << *entry.description;
  }
  return out;
}

QString complianceGroupKey(const brenk::CodeCompliance& entry) {
  const QString status =
      entry.status ? brenk::toWire(*entry.status).toLower() : QStringLiteral("required");
  return entry.code + QLatin1Char('|') + status;
}

std::vector<ComplianceGroup> groupCompliances(const QList<brenk::CodeCompliance>& entries) {
  std::vector<ComplianceGroup> groups;
  for (const brenk::CodeCompliance& entry : entries) {
    const QString key = complianceGroupKey(entry);
    // For E1 required, E1 without status and E1 compliant this gives two groups: "E1|required"
    // with two entries and "E1|compliant" with one.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ComplianceGroup& g) { return g.key == key; });
    if (it == groups.end()) {
      groups.push_back({key, {entry}});
    } else {
      it->entries << entry;
    }
  }
  // The code is the key's part before the first "|"; the status its last part.
  std::stable_sort(groups.begin(), groups.end(), [](const ComplianceGroup& a, const ComplianceGroup& b) {
    const QString ca = a.key.section(QLatin1Char('|'), 0, 0);
    const QString cb = b.key.section(QLatin1Char('|'), 0, 0);
    if (ca != cb) return ca < cb;
    // Within one code, "non_compliant" (0) comes before "required" (1).
    return statusRank(a.key.section(QLatin1Char('|'), -1)) < statusRank(b.key.section(QLatin1Char('|'), -1));
  });
  return groups;
}

std::vector<ComplianceGroup> generalCompliancesGrouped(const QList<std::shared_ptr<brenk::DamageItem>>& damageItems,
                                                       const QList<std::shared_ptr<brenk::LineItem>>& lineItems) {
  QList<brenk::CodeCompliance> entries;
  // Damage items go first, so in a shared group their entries and descriptions precede those of
  // the line items.
  collect(damageItems, brenk::ComplianceCategory::general, entries);
  collect(lineItems, brenk::ComplianceCategory::general, entries);
  return groupCompliances(entries);
}

std::vector<ComplianceGroup> damageItemSpecificCompliancesGrouped(
    const QList<std::shared_ptr<brenk::DamageItem>>& damageItems) {
  QList<brenk::CodeCompliance> entries;
  collect(damageItems, brenk::ComplianceCategory::specific, entries);
  return groupCompliances(entries);
}

std::vector<ComplianceGroup> lineItemSpecificCompliancesGrouped(const QList<std::shared_ptr<brenk::LineItem>>& lineItems) {
  QList<brenk::CodeCompliance> entries;
  collect(lineItems, brenk::ComplianceCategory::specific, entries);
  return groupCompliances(entries);
}

}  // namespace kestrova
