#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "vorta/models/issue_tree_rows_model.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/utils/issue_tree.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/pooled_rows_area.h"

namespace vorta {

class SelectableIssueTile;

// The mime type of a dragged issue (its id as UTF-8).
inline constexpr const char* kIssueMimeType = "application/x-vorta-issue-id";

// One row of the tree as a drop target and drag source: the grip, then the tile. It computes
// the drop intent from the pointer's height against its bands and shows the insertion line, the
// "Make subtask" badge or, for a drag it refuses, the error frame.
class DraggableIssueRow : public QWidget {
  Q_OBJECT
 public:
  using Predicate = std::function<bool(const brenk::LineItem& dragged)>;
  using Lookup = std::function<std::shared_ptr<brenk::LineItem>(const QString& id)>;

  DraggableIssueRow(QWidget* parent = nullptr);
  void configure(std::shared_ptr<brenk::LineItem> issue, SelectableIssueTile* tile, bool draggable, Predicate canReorder,
                 Predicate canReparent, Lookup lookup,
                 std::function<void(std::shared_ptr<brenk::LineItem>, IssueDropPosition)> onReorder,
                 std::function<void(std::shared_ptr<brenk::LineItem>)> onReparent, QColor tint);
  const std::shared_ptr<brenk::LineItem>& issue() const { return issue_; }
  SelectableIssueTile* tile() const { return tile_; }
  std::optional<IssueDropIntent> dropIntent() const { return intent_; }
  bool showsRefusal() const { return refused_; }
  bool isHovered() const { return hovered_; }
  QWidget* dragHandle() const { return handle_; }
  // The drag picture: type icon and name on a raised chip.
  QPixmap dragPicture() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<brenk::LineItem> draggedFrom(const QMimeData* mime) const;
  std::optional<IssueDropIntent> allowedIntent(const brenk::LineItem& dragged, double y) const;
  void setIntent(std::optional<IssueDropIntent> intent, bool refused);
  void startDrag();

  std::shared_ptr<brenk::LineItem> issue_;
  SelectableIssueTile* tile_ = nullptr;
  QWidget* handle_ = nullptr;
  bool draggable_ = false;
  Predicate canReorder_;
  Predicate canReparent_;
  Lookup lookup_;
  std::function<void(std::shared_ptr<brenk::LineItem>, IssueDropPosition)> onReorder_;
  std::function<void(std::shared_ptr<brenk::LineItem>)> onReparent_;
  QColor tint_;
  bool hovered_ = false;
  bool refused_ = false;
  bool dragging_ = false;
  QPoint pressAt_;
  std::optional<IssueDropIntent> intent_;
};

// A flat list of issues as a tree of cards: every issue under its listed parent, one card per
// top-level issue holding its expanded subtree. Only the rows in view (and a margin) have
// widgets, reused while scrolling; the card frames are painted.
class IssueTreeView : public PooledRowsArea<DraggableIssueRow> {
  Q_OBJECT
 public:
  struct Inputs {
    IssueRecords issues;
    std::function<QString(const brenk::LineItem&)> projectIdOf;
    bool selectionMode = false;
    QSet<QString> selectedIds;
    std::function<void(const QString&)> onToggleSelection;
    std::function<void(const QString&)> onEnterSelection;
    SortOrder sortOrder = SortOrder::updatedAtNewest;
    IssueComparator defaultComparator;
    const void* comparatorIdentity = nullptr;
    std::function<void(std::shared_ptr<brenk::LineItem>, std::shared_ptr<brenk::LineItem>)> onReparent;
    std::function<void(std::shared_ptr<brenk::LineItem>, std::shared_ptr<brenk::LineItem>, IssueDropPosition)> onReorder;
  };

  static constexpr int kCardGap = 8;
  static constexpr int kSideMargin = 12;
  static constexpr int kRowMargin = 6;  // rows kept beyond the viewport, each way

  IssueTreeView(TaskViewEnv env, QWidget* parent = nullptr);
  void setInputs(Inputs inputs);
  const Inputs& inputs() const { return inputs_; }
  IssueTreeRowsModel* rowsModel() const { return model_; }

  void expandAll();
  void collapseAll();
  void toggleExpand(const QString& id);

  // The row widget of an issue while it has one.
  DraggableIssueRow* rowWidget(const QString& id) const;
  QList<DraggableIssueRow*> rowWidgets() const;
  // Scrolls so that the row of the issue is in view.
  void scrollToIssue(const QString& id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void recomputeGeometry() override;
  void placeRows() override;

 private:
  int rowHeight(const IssueTreeRow& row) const;
  void watchCustomFields();
  int cardWidth() const;
  SelectableIssueTile* buildTile(const IssueTreeRow& row, QWidget* parent);
  bool canReorder(const brenk::LineItem& dragged, const brenk::LineItem& target) const;
  bool canReparent(const brenk::LineItem& dragged, const brenk::LineItem& target) const;

  TaskViewEnv env_;
  Inputs inputs_;
  IssueTreeRowsModel* model_ = nullptr;
  QHash<QString, std::shared_ptr<brenk::LineItem>> byId_;
  quint64 generation_ = 0;
  QHash<DraggableIssueRow*, quint64> builtFor_;
  std::map<QString, brenk::ProviderSubscription> fieldWatches_;
  QSet<QString> projectsWithFields_;
};

}  // namespace vorta
