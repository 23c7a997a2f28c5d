#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kestrova/screens/assessments/line_items/line_item_row_actions.h"
#include "kestrova/services/line_items/line_item_rows_model.h"

namespace kestrova::lineitems {

struct AccessibleRowPart;

// What every row of the tree is drawn with, set by the editor.
struct LineItemTreeRowContext {
  std::optional<double> taxRate;
  QString taxName = QStringLiteral("GST");
  bool showMarkup = false;
  bool showCostBeforeMargin = true;
  QSet<QString> highlightedIds;
  std::optional<QColor> highlightColor;
  QColor preferenceAccent;
  QHash<QString, brenk::ProcessingStatus> imageStatuses;  // image id → status
  bool readOnly = false;
  bool selectionMode = false;
  bool hasEdit = false;
  bool hasAddChild = false;
  bool hasDelete = false;
  bool citationsTappable = false;
  bool reviewMode = false;  // approve buttons on every row, no drag and drop
};

// The editor's rows: painted from the rows model, only those in view, each laid out once per
// width and state (heights of rows not yet seen are estimated until they are). Rows are drag
// sources (the grip) and drop targets (above, below, or into the row's item).
class LineItemTreeView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* kMimeType = "application/x-kestrova-line-item-id";

  explicit LineItemTreeView(LineItemRowsModel* model, QWidget* parent = nullptr);

  void setRowContext(const LineItemTreeRowContext& context);
  const LineItemTreeRowContext& rowContext() const { return context_; }
  void setSelectedIds(const QSet<QString>& ids);
  // Embedded: no scrolling of its own; the view asks for the height of all its rows.
  void setEmbedded(bool embedded);

  // Owner callbacks.
  std::function<void(LineItemPtr)> onLeafTapped;
  std::function<void(LineItemPtr)> onEdit;
  std::function<void(LineItemPtr)> onAddChild;
  std::function<void(LineItemPtr)> onDelete;
  std::function<void(LineItemPtr)> onDetails;
  std::function<void(LineItemPtr, bool)> onSelectionToggled;
  std::function<void(LineItemPtr, bool)> onApprovalChanged;  // review mode
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
  // A measurement chip of the item (when no citation action is given).
  std::function<void(LineItemPtr)> onMeasurementLinks;
  std::function<void(LineItemPtr, const QString& targetId)> onDropOnParent;
  std::function<void(LineItemPtr, const QString& targetId, LineItemDropPosition)> onDropRelative;

  // Geometry, in viewport coordinates.
  int contentHeight() const;
  QRect rowRect(int row) const;
  int rowAt(int y) const;
  void scrollToRow(int row);
  const RowLayout& layoutForRow(int row) const;
  // The parts assistive technology sees (citation chips) of the rows in view, in this widget's
  // coordinates.
  QList<AccessibleRowPart> accessibleParts();
  RowInputs inputsForRow(int row) const;
  bool usesTouchDropZones() const { return viewport()->width() < 600; }

  // Drag state (what the rows show).
  std::optional<LineItemDropIntent> shownDropIntent(const QString& id) const;
  bool isShownRefused(const QString& id) const;
  QString hoveredId() const { return hoveredId_; }

  static QMimeData* createDragMimeData(const QString& id);
  // The picture under the pointer while an item is dragged.
  static QPixmap dragFeedbackPixmap(const brenk::LineItem& item, qreal devicePixelRatio = 1.0);
  // The name the drag picture shows.
  static QString dragFeedbackLabel(const brenk::LineItem& item);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  static constexpr int kCachedRowLayouts = 400;
  struct CachedRowLayout {
    const brenk::LineItem* record = nullptr;  // a reload brings new records
    quint32 stateKey = 0;
    int width = -1;
    RowLayout layout;
  };
  void onRowsRebuilt();
  void recomputeTops();
  void updateScrollRange();
  void ensureMeasured(int first, int last);
  int estimatedHeight(const LineItemRow& row) const;
  quint32 stateKeyOf(int row) const;
  QString cacheKeyOf(const LineItemRow& row) const;
  LineItemRowCallbacks callbacksForRow(int row);
  bool draggableRow(int row) const;
  void setHovered(const QString& id);
  void setDropState(const QString& id, std::optional<LineItemDropIntent> intent, bool refused);
  std::optional<LineItemDropIntent> acceptableIntent(const QString& draggedId, int row, const QPoint& pos) const;
  void startDrag(int row, const QPoint& pos);
  void paintDropState(QPainter& painter, int row, const QRect& rect);

  LineItemRowsModel* model_;
  LineItemTreeRowContext context_;
  QSet<QString> selectedIds_;
  bool embedded_ = false;
  std::vector<int> heights_;
  std::vector<char> measured_;
  std::vector<int> tops_;  // size rows + 1
  // The rows laid out lately (a long scroll keeps the memory of a few screens, not of every row).
  mutable QCache<QString, CachedRowLayout> layouts_{kCachedRowLayouts};
  QString hoveredId_;
  QString dropTargetId_;
  std::optional<LineItemDropIntent> dropIntent_;
  bool dropRefused_ = false;
  int pressedRow_ = -1;
};

}  // namespace kestrova::lineitems
