#pragma once

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/line_items/line_item_total_bar.h"
#include "kestrova/screens/assessments/line_items/line_item_tree_view.h"
#include "kestrova/services/line_items/line_item_rows_model.h"

namespace kestrova::lineitems {

class MoveLineItemsDialog;
class ReviewModeView;

// What a host gives the editor. Each item action is offered only with its callback.
struct HierarchicalLineItemsListOptions {
  QString assessmentId;  // moves reload this assessment's line items
  std::function<void(LineItemPtr)> onItemSelected;  // a tap on an item without children
  std::function<void(LineItemPtr)> onDetails;
  std::function<void(LineItemPtr)> onEdit;
  std::function<void(LineItemPtr)> onAddChild;
  std::function<void(LineItemPtr)> onDelete;
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
  bool showTotals = true;
  QString emptyTitle = QStringLiteral("No line items yet");
  QString emptyMessage = QStringLiteral("Line items of the scope of works will show here.");
  std::optional<double> taxRate;
  QString taxName = QStringLiteral("GST");
  QHash<QString, brenk::ProcessingStatus> imageStatuses;
  bool embedded = false;  // inside an outer scroll area: content-high, bulk bar as an overlay
  bool showWarningFilter = true;
  bool showLevelControls = true;
  bool showControls = true;  // the controls bar with the cost display toggles
  bool readOnly = false;     // no drag and drop, no selection, no review mode
  bool offerReviewMode = true;  // the "Review" chip (needs the assessment id)
  bool reviewPresentation = false;  // a review step's items: approve buttons, no drag and drop
  std::function<void()> onQuoteRequestCreated;
  std::function<void()> onCustomerQuoteSent;
  std::function<void()> onChanged;  // after the editor moved items itself
  std::function<void(const QStringList&)> onSelectionChanged;  // the selected uids
};

// The hierarchical line-item editor: the controls bar, the tree of cards and group headers,
// its totals, the empty state and the bulk bar of the multi-selection.
class HierarchicalLineItemsList : public QWidget {
  Q_OBJECT

 public:
  HierarchicalLineItemsList(brenk::ProviderContainer& container, HierarchicalLineItemsListOptions options,
                            QWidget* parent = nullptr);
  ~HierarchicalLineItemsList() override;

  // Shows the assessment's line items as its holder loads them (and every reload).
  void watchAssessmentLineItems();
  void setItems(const QList<LineItemPtr>& allItems, std::optional<double> totalCostBeforeMargin = std::nullopt);
  // Highlighted items; a new token scrolls the first of them into view (opening its parents).
  void setHighlight(const QSet<QString>& ids, std::optional<QColor> color, int scrollToken);
  void setSearchQuery(const QString& lowerCasedQuery);
  void setWarningsOnly(bool on);
  void expandOneLevel() { model_->expandOneLevel(); }
  void collapseOneLevel() { model_->collapseOneLevel(); }

  LineItemRowsModel* model() const { return model_; }
  LineItemTreeView* treeView() const { return tree_; }
  LineItemTotalBar* totalBar() const { return totals_; }
  // The review steps while review mode is on, else none.
  ReviewModeView* reviewView() const { return reviewView_; }
  QWidget* bulkBar() const { return bulkBar_; }
  const QSet<QString>& selectedIds() const { return selectedIds_; }
  void setItemSelected(const QString& id, bool selected);
  void clearSelection();

  // The move operations (also run by the tree's drops and the bulk bar).
  void handleDropOnParent(LineItemPtr dragged, const QString& targetId);
  void handleDropRelativeTo(LineItemPtr dragged, const QString& targetId, LineItemDropPosition position);
  void handleMoveSelectedToParent();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshRowContext();
  void refreshTotals();
  void refreshBulkBar();
  void reportSelection();
  void afterChange();
  void moveSelectedUnder(const QString& parentId);
  void setReviewed(LineItemPtr item, bool approved);
  bool reviewOffered() const {
    return options_.offerReviewMode && !options_.reviewPresentation && !options_.readOnly && !options_.assessmentId.isEmpty();
  }
  void refreshReviewView(bool stepsChanged);

  brenk::ProviderContainer& container_;
  HierarchicalLineItemsListOptions options_;
  LineItemRowsModel* model_;
  LineItemTreeView* tree_;
  QStackedWidget* body_;
  QLabel* emptyTitle_;
  QLabel* emptyMessage_;
  LineItemTotalBar* totals_;
  QFrame* bulkBar_;
  QLabel* bulkCount_;
  QCheckBox* warningsOnly_ = nullptr;
  QCheckBox* reviewToggle_ = nullptr;
  QCheckBox* showMarkup_ = nullptr;
  QCheckBox* showBeforeMargin_ = nullptr;
  QSet<QString> selectedIds_;
  QSet<QString> highlightedIds_;
  std::optional<QColor> highlightColor_;
  int lastScrollToken_ = 0;
  std::optional<double> totalBeforeMargin_;
  bool showMarkup_value_ = false;
  bool showBeforeMargin_value_ = true;
  brenk::ProviderSubscription markupHold_;
  brenk::ProviderSubscription beforeMarginHold_;
  brenk::ProviderSubscription itemsHold_;
  brenk::ProviderSubscription reviewHold_;
  bool reviewMode_ = false;
  ReviewModeView* reviewView_ = nullptr;
};

}  // namespace kestrova::lineitems
