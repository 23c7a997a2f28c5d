/*
 * Lays out the navigator, the viewer and the line-item panel in one splitter and tracks the page
 * details of the selected file. File selection and viewer reports go into `state_`, which answers
 * whether anything changed; only then does announce() emit the signal. The panel loads its own
 * rows once watchAssessmentLineItems() is called at the end of the constructor.
 */
#include "kestrova/screens/assessments/line_items/estimation_tab.h"

#include <QVBoxLayout>

namespace kestrova::lineitems {

namespace {

HierarchicalLineItemsListOptions estimationPanelOptions(const EstimationTabInputs& in) {
  HierarchicalLineItemsListOptions options;
  options.assessmentId = in.assessmentId;
  options.taxRate = in.taxRate;
  options.taxName = in.taxName;
  options.readOnly = in.readOnly;
  options.onCitationTap = in.onCitationTap;
  // The panel's own row of switches is not built in this tab.
  options.showControls = false;
  return options;
}

// The navigator's least width reads a usual file name in its chooser; the viewer's keeps its
// toolbar's controls, wrapped, and a page beside the measurement list; the editor's keeps the
// totals whole beside the assistant's round icon.
constexpr int kNavigatorLeastWidth = 240;
constexpr int kViewerLeastWidth = 320;
// Together the three least widths come to 860 pixels.
constexpr int kEditorLeastWidth = 300;

// A missing pane is replaced by an empty named widget, so the splitter gets three children, in the
// order of its three weight entries.
QWidget* estimationPaneOrEmpty(QWidget* pane, const char* name) {
  if (pane) return pane;
  auto* empty = new QWidget;
  empty->setObjectName(QString::fromLatin1(name));
  return empty;
}

}  // namespace

// The panel's options are read from `inputs_`, as the parameter has been moved from by then;
// `inputs_` is declared ahead of `panel_` for this.
EstimationTab::EstimationTab(brenk::ProviderContainer& container, EstimationTabInputs inputs, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      panel_(new HierarchicalLineItemsList(container, estimationPanelOptions(inputs_))),
      split_(new WeightedSplitter({{0.15, 0.10, kNavigatorLeastWidth},
                                   {0.55, 0.25, kViewerLeastWidth},
                                   {0.30, 0.20, kEditorLeastWidth}})) {
  setObjectName(QStringLiteral("estimation_tab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  split_->addWidget(estimationPaneOrEmpty(inputs_.pageNavigator, "estimation_navigator_pane"));
  split_->addWidget(estimationPaneOrEmpty(inputs_.fileViewer, "estimation_viewer_pane"));
  split_->addWidget(panel_);
  layout->addWidget(split_);
  // This replaces the handler that the list installed in its own constructor, so a tapped leaf is
  // recorded here and not sent to onItemSelected.
  panel_->treeView()->onLeafTapped = [this](LineItemPtr item) { selected_ = std::move(item); };
  panel_->watchAssessmentLineItems();
}

// A null file clears the selection: both the id and the page count are passed as empty.
void EstimationTab::setSelectedFile(const std::shared_ptr<brenk::AssessmentFile>& file) {
  const std::optional<QString> id = file ? std::optional(file->id) : std::nullopt;
  if (state_.selectFile(id, file ? file->totalPages : std::nullopt)) announce();
}

void EstimationTab::handleTotalPagesChanged(const QString& fileId, int count) {
  if (state_.handleTotalPagesChanged(fileId, count)) announce();
}

void EstimationTab::handleSheetNamesChanged(const QString& fileId, const QStringList& names) {
  if (state_.handleSheetNamesChanged(fileId, names)) announce();
}

// Sheet names that are not known go out as an empty list.
void EstimationTab::announce() { emit pageStateChanged(state_.pageCount(), state_.sheetNames().value_or(QStringList())); }

}  // namespace kestrova::lineitems
