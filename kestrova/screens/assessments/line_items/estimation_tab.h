#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/widgets/layouts/weighted_splitter.h"
#include "kestrova/services/line_items/estimation_tab_state.h"

namespace kestrova::lineitems {

struct EstimationTabInputs {
  QString assessmentId;
  // The tender workspace's page navigator and file viewer, placed in the outer panes.
  QWidget* pageNavigator = nullptr;
  QWidget* fileViewer = nullptr;
  std::optional<double> taxRate;
  QString taxName = QStringLiteral("GST");
  bool readOnly = false;
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
};

// The estimation tab: page navigator, file viewer and the line-item panel side by side (weights
// 0.15, 0.55 and 0.30). It keeps the page values of the selected file; the viewer's reports
// about any other file are ignored.
class EstimationTab : public QWidget {
  Q_OBJECT

 public:
  EstimationTab(brenk::ProviderContainer& container, EstimationTabInputs inputs, QWidget* parent = nullptr);

  void setSelectedFile(const std::shared_ptr<brenk::AssessmentFile>& file);
  void handleTotalPagesChanged(const QString& fileId, int count);
  void handleSheetNamesChanged(const QString& fileId, const QStringList& names);

  const EstimationTabState& pageState() const { return state_; }
  HierarchicalLineItemsList* lineItemPanel() const { return panel_; }
  WeightedSplitter* split() const { return split_; }
  LineItemPtr selectedLineItem() const { return selected_; }

 signals:
  // The navigator's page count and sheet names changed.
  void pageStateChanged(int pageCount, const QStringList& sheetNames);

 private:
  void announce();

  EstimationTabInputs inputs_;
  EstimationTabState state_;
  HierarchicalLineItemsList* panel_;
  WeightedSplitter* split_;
  LineItemPtr selected_;
};

}  // namespace kestrova::lineitems
