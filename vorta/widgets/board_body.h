#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>

#include "vorta/utils/board_rules.h"
#include "vorta/widgets/issue_card.h"

class QLabel;
class QScrollArea;

namespace brenk {
class SegmentedButton;
}

namespace vorta {

class BoardColumnView;

// What the board keeps while its body is made again for each new list: the group mode, each
// column's collapsed groups and the scroll positions.
struct BoardViewState {
  BoardGroupMode mode = BoardGroupMode::status;
  QHash<QString, QSet<QString>> collapsed;  // by column title
  int scrollX = 0;
  QHash<QString, int> scrollY;  // by column title
};

// The board over a list of issues: the group-mode selector ("Status", "× Epic", "× Sprint") and
// the number of cards, over the six status columns side by side in a row that scrolls sideways.
// The cards are the list's leaves (every issue that is not a sprint, epic, story or feature).
class BoardBody : public QWidget {
  Q_OBJECT
 public:
  BoardBody(TaskViewEnv env, QString projectId, IssueRecords issues, std::shared_ptr<BoardViewState> state,
            QWidget* parent = nullptr);
  ~BoardBody() override;

  BoardGroupMode mode() const { return state_->mode; }
  void setMode(BoardGroupMode mode);
  // "<n> items".
  QString countText() const;
  const QList<BoardColumnView*>& columns() const { return columns_; }
  BoardColumnView* column(const QString& title) const;
  const IssueRecords& issues() const { return issues_; }
  // Places the cards again from the records' present values.
  void placeCards();

 private:
  void saveScroll();

  TaskViewEnv env_;
  QString projectId_;
  IssueRecords issues_;
  IssueIdMap ids_;
  std::shared_ptr<BoardViewState> state_;
  brenk::SegmentedButton* modes_ = nullptr;
  QLabel* count_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QList<BoardColumnView*> columns_;
};

}  // namespace vorta
