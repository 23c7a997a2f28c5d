#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/measurement_ref.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/screens/assessments/line_items/line_item_details_view.h"
#include "kestrova/widgets/layouts/weighted_splitter.h"
#include "kestrova/services/shared/debouncer.h"

namespace kestrova::lineitems {

struct LineItemsTabInputs {
  std::shared_ptr<brenk::Assessment> assessment;
  std::function<void(LineItemPtr)> onDelete;  // absent for readers
  std::function<void(LineItemPtr)> onEdit;
  std::function<void(LineItemPtr)> onAddChild;
  std::function<void()> onAdd;
  std::function<void()> onOpenQuoteRequests;
  std::function<void()> onShowCustomerQuotes;
  std::optional<double> taxRate;
  QString taxName = QStringLiteral("GST");
  bool readOnly = false;
  std::function<void(const brenk::MeasurementRef&, const QStringList&)> onJumpToMeasurement;
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
  // Saves fields changed in the details panel; without it the panel is read-only.
  std::function<void(LineItemPtr, const brenk::Json&)> onUpdateLineItem;
  std::function<void()> onShowCodeCompliance;
  const brenk::Clock* clock = nullptr;  // the search delay's clock (tests)
  bool searchUsesTimer = true;
};

// The scope-of-works tab of the tender workspace: a search field and level buttons over the
// editor, beside the panel of the chosen item (weights 0.75 and 0.25).
class LineItemsTab : public QWidget {
  Q_OBJECT

 public:
  LineItemsTab(brenk::ProviderContainer& container, LineItemsTabInputs inputs, QWidget* parent = nullptr);

  HierarchicalLineItemsList* editor() const { return editor_; }
  LineItemDetailsView* detailsPanel() const { return panel_; }
  WeightedSplitter* split() const { return split_; }
  QLineEdit* searchField() const { return search_; }
  const QString& searchQuery() const { return query_; }
  LineItemPtr selectedLineItem() const { return panel_->item(); }
  // Runs a due search (tests move the clock, then call this).
  bool runPendingSearch() { return debounce_.runIfDue(); }

  void onSearchChanged(const QString& text);

 private:
  LineItemDetailsOptions detailsOptions(brenk::ProviderContainer& container);
  LineItemsTabInputs inputs_;
  QLineEdit* search_;
  HierarchicalLineItemsList* editor_;
  LineItemDetailsView* panel_;
  WeightedSplitter* split_;
  QString query_;
  Debouncer debounce_;
};

}  // namespace kestrova::lineitems
