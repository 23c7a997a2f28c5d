#pragma once

#include <QDialog>
#include <QTabWidget>
#include <memory>

#include "kestrova/services/shared/code_compliance_groups.h"

namespace brenk {
class DamageItem;
class LineItem;
}  // namespace brenk

namespace kestrova {

// The building-code entries attached to one image's damage items and line items, merged into
// groups of one code and status, in three tabs: general entries, entries specific to damage items
// and entries specific to scope items. Read-only; closes without a result.
class CodeComplianceDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMobileWidth = 768;

  CodeComplianceDialog(QList<std::shared_ptr<brenk::DamageItem>> damageItems,
                       QList<std::shared_ptr<brenk::LineItem>> lineItems, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  // Whether the dialog took the full-screen form of narrow screens.
  bool isFullScreenForm() const { return fullScreen_; }

 private:
  QWidget* buildTab(const std::vector<ComplianceGroup>& groups, const QString& emptyText);
  QWidget* buildGroupCard(const ComplianceGroup& group);

  QTabWidget* tabs_ = nullptr;
  bool fullScreen_ = false;
};

}  // namespace kestrova
