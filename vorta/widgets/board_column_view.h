#pragma once

#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json.h"
#include "vorta/utils/board_rules.h"
#include "vorta/widgets/issue_card.h"

class QLabel;
class QMimeData;
class QVariantAnimation;

namespace vorta {

class BoardCardDelegate;
class BoardColumnModel;

// Whether a card of any board is being dragged: a new list arriving meanwhile waits for the end
// of the drag, so the lists and the drag's source are not rebuilt under `QDrag::exec`.
class BoardDragTracker : public QObject {
  Q_OBJECT
 public:
  static BoardDragTracker& instance();
  bool active() const { return active_ > 0; }
  void begin() { ++active_; }
  void end();

 signals:
  void ended();

 private:
  int active_ = 0;
};

// The painted cards of one column. A press and a move past the drag distance lifts the card into
// a QDrag that carries its id; a click acts on the zone it hits (pill, avatars, postpone button,
// group header, or the card, which opens the issue).
class BoardCardList : public QListView {
  Q_OBJECT
 public:
  BoardCardList(BoardColumnModel* model, BoardCardDelegate* delegate, QWidget* parent = nullptr);

  // The row's rectangle in the viewport (empty when the card is not listed).
  QRect cardRect(const QString& issueId) const;
  // The drag image of a card: the card at 264 px and 90 % opacity.
  QPixmap dragPixmap(const brenk::LineItem& issue) const;

  std::function<void(const QModelIndex& index, int zone, const QRect& rowRect)> onClicked;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void startCardDrag(const QModelIndex& index);

  BoardColumnModel* model_;
  BoardCardDelegate* delegate_;
  QPoint pressPos_;
  QPersistentModelIndex pressed_;
};

// One status column of the board: a header (accent dot, title, number of cards) over its cards,
// or "No tasks". It is a drop target for the cards of the other columns: a card it may accept
// tints it with its accent (fading in over 120 ms), and a drop writes the column's first status.
class BoardColumnView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 280;

  struct Hooks {
    // The board's whole list by id (a dragged card is found there).
    std::function<std::shared_ptr<brenk::LineItem>(const QString& id)> issueById;
    // A record shown on the board changed in memory: the board places its cards again.
    std::function<void()> recordsChanged;
    // The user opened or closed a group.
    std::function<void(const QSet<QString>& collapsed)> collapsedChanged;
  };

  BoardColumnView(TaskViewEnv env, QString projectId, BoardColumnDef column, Hooks hooks, QWidget* parent = nullptr);

  const BoardColumnDef& column() const { return column_; }
  BoardColumnModel* model() const { return model_; }
  BoardCardList* list() const { return list_; }
  BoardCardDelegate* delegate() const { return delegate_; }
  QString countText() const;
  bool showsEmptyText() const;
  bool isHovered() const { return hovered_; }
  // The tint's strength, 0 to 1.
  double hoverLevel() const { return hoverLevel_; }

  void setCards(const IssueRecords& leaves, BoardGroupMode mode, const IssueIdMap& ids);
  void restoreCollapsed(const QSet<QString>& collapsed);

  // A card dropped here: when acceptable its status becomes the column's first one and is written;
  // a refusal puts the old status back and tells "Failed to move task: …".
  void handleDrop(const std::shared_ptr<brenk::LineItem>& issue);
  // The status picker for a card, anchored at `zone` (in the list's viewport).
  void pickStatus(const std::shared_ptr<brenk::LineItem>& issue, const QRect& zone);
  // The user picker for a card's assignees.
  void pickAssignee(const std::shared_ptr<brenk::LineItem>& issue, const QRect& zone);
  void openPostponeMenu(const std::shared_ptr<brenk::LineItem>& issue, const QRect& zone);
  void openIssue(const std::shared_ptr<brenk::LineItem>& issue);

 protected:
  void paintEvent(QPaintEvent*) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void setHovered(bool hovered);
  void refreshCount();
  void onCardClicked(const QModelIndex& index, int zone, const QRect& rowRect);
  QWidget* anchorAt(const QRect& zone);
  void writeCardEdit(const std::shared_ptr<brenk::LineItem>& issue, std::function<void()> apply,
                     std::function<void()> revert, brenk::Json set, std::optional<brenk::Json> remove = std::nullopt);
  std::shared_ptr<brenk::LineItem> draggedIssue(const QMimeData* mime) const;

  TaskViewEnv env_;
  QString projectId_;
  BoardColumnDef column_;
  Hooks hooks_;
  BoardColumnModel* model_ = nullptr;
  BoardCardDelegate* delegate_ = nullptr;
  BoardCardList* list_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* empty_ = nullptr;
  bool hovered_ = false;
  double hoverLevel_ = 0;
  QVariantAnimation* hoverAnimation_ = nullptr;
};

}  // namespace vorta
