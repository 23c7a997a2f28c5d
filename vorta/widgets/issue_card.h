#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/color_scheme.h"
#include "brenk_common/utils/json.h"

class QHBoxLayout;

namespace vorta {

// What a task view hands the cards and rows it builds: the run's container and the navigation.
struct TaskViewEnv {
  brenk::ProviderContainer* container = nullptr;
  brenk::ScreenNavigation navigation;
};

// The hover background of issue rows: primary at alpha 72 (dark) or 44 (light).
QColor rowHoverBackground(const brenk::ColorScheme& scheme);

// Writes one in-place edit of an issue: the change is made on the record first; when the write
// fails the record's previous values are put back and the failure goes on to the caller.
QCoro::Task<> writeIssueEdit(brenk::ProviderContainer& container, QString projectId,
                             std::shared_ptr<brenk::LineItem> issue, std::function<void()> apply,
                             std::function<void()> revert, brenk::Json set,
                             std::optional<brenk::Json> remove = std::nullopt);

// The snooze menu: "+1 day", "+3 days", "+1 week", "+2 weeks" move the due date (and a start
// after it) from today or from the due date's day.
class PostponeMenuButton : public QToolButton {
  Q_OBJECT
 public:
  PostponeMenuButton(TaskViewEnv env, std::shared_ptr<brenk::LineItem> issue, QString projectId,
                     QWidget* parent = nullptr);
  void postpone(int days);
  // Told after the record changed (the postponed dates, or the old ones put back).
  void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

 private:
  std::function<void()> onChanged_;
  TaskViewEnv env_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString projectId_;
};

// One issue as a row of a list: type tile, name and description preview, dates, postpone,
// status, priority, creator, assignees, timer or progress, add-subtask; most of them edit in
// place. The layout follows the width inside the padding: from 560 one main row (from 1200 with
// the updated-at label in it), below a compact layout of four lines. A tap elsewhere opens the
// issue (in the enclosing navigation scope's pane, else on its route).
class IssueCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 560;
  static constexpr int kUpdatedInRowFrom = 1200;
  // The least the name keeps of the wide main row: when the row's other parts would leave it
  // less, they leave the row one by one, the least needed first (the creator, postpone,
  // add-subtask, priority, assignees, timer or progress); the dates and the status stay.
  static constexpr int kReadableNameWidth = 180;

  IssueCard(TaskViewEnv env, std::shared_ptr<brenk::LineItem> issue, QString projectId, int depth, bool hasChildren,
            bool expanded, std::function<void()> onToggleExpand, QWidget* parent = nullptr);

  static int leftPadding(int depth) { return 16 + 16 * depth; }
  static int innerWidthFor(int cardWidth, int depth) { return cardWidth - leftPadding(depth) - 12; }
  // The card's height at a width: the layouts have fixed line heights but for the custom-field
  // chips, which wrap in `chipRowHeight` (0 when the project has no fields).
  static int heightFor(int cardWidth, int depth, int chipRowHeight = 0);
  // The width the custom-field chips of the issue get in a card of `cardWidth`.
  static int chipRowWidth(int cardWidth, int depth, const brenk::LineItem& issue, const QWidget* context);
  // The card's height with the issue's chips wrapped at that width (`context` gives the fonts).
  static int heightOf(brenk::ProviderContainer& container, const QString& projectId, const brenk::LineItem& issue,
                      int cardWidth, int depth, const QWidget* context);

  const std::shared_ptr<brenk::LineItem>& issue() const { return issue_; }
  bool isWide() const { return wide_; }
  bool updatedAtInMainRow() const { return wide_ && updatedInRow_; }
  bool isSelected() const;
  // The x positions of the indent guides.
  QList<int> guideXs() const;
  void setIgnoresPointer(bool ignore) { ignorePointer_ = ignore; }

  void pickStatus(QWidget* anchor);
  void pickPriority(QWidget* anchor);
  void pickType(QWidget* anchor);
  void pickAssignees(QWidget* anchor);
  void openAddSubtask();
  void open();

 signals:
  void longPressed();
  // The card needs another height at its width (a custom-field value changed).
  void heightChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rebuild();
  void fitChipBox();
  void fitMainRow();
  void buildWide(QHBoxLayout* main, QWidget* host);
  QWidget* postponeButton(QWidget* host);
  void runEdit(std::function<void()> apply, std::function<void()> revert, brenk::Json set,
               std::optional<brenk::Json> remove = std::nullopt);
  QWidget* typeTile();
  QWidget* statusPill();
  QWidget* priorityBadge();
  QWidget* dateChip();
  QWidget* creatorAvatar();
  QWidget* assigneeStack();
  QWidget* timerSlot(bool wideForm);
  QWidget* chipRow();
  QWidget* addSubtaskButton(bool compact);
  QWidget* chevron();
  QWidget* updatedAtLabel(bool compact);

  TaskViewEnv env_;
  std::shared_ptr<brenk::LineItem> issue_;
  QString projectId_;
  int depth_;
  bool hasChildren_;
  bool expanded_;
  std::function<void()> onToggleExpand_;
  bool wide_ = false;
  bool updatedInRow_ = false;
  bool chipLine_ = false;
  bool built_ = false;
  bool ignorePointer_ = false;
  qint64 pressedAt_ = 0;
  QWidget* body_ = nullptr;
  QWidget* chipBox_ = nullptr;
  QHBoxLayout* mainRow_ = nullptr;
  QWidget* nameBlock_ = nullptr;
  // The wide main row's parts in the order they leave it when the name needs the room.
  QList<QWidget*> leavesMainRow_;
  brenk::ProviderSubscription timerWatch_;
};

// The text of the status pill ("In progress", "Today", "Done", …).
QString statusPillLabel(std::optional<brenk::ProcessingStatus> status);
// The semantic entry of the pill's colour.
int statusPillEntry(std::optional<brenk::ProcessingStatus> status);

}  // namespace vorta
