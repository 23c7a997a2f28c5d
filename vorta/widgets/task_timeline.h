#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include "vorta/models/my_task.h"
#include "vorta/models/task_timeline_model.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/pooled_rows_area.h"
#include "vorta/widgets/timeline_card_parts.h"

class QCheckBox;

namespace brenk {
class AppCard;
}

namespace vorta {

// One task of the timeline: a card with the name, postpone menu and status, the project chip,
// the update time, the dates (not for containers) and the dependencies; a check box in front
// while selecting. A tap and a long press run the actions the timeline gives.
class TaskTimelineCard : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onTap;
    std::function<void()> onLongPress;
    std::function<void(const QString& issueId)> onOpenIssue;  // from the dependency chip
  };
  struct Metrics {
    int shadowRoom = 0;
    int nameLineHeight = 18;
  };

  static constexpr int kOuterSide = 8;
  static constexpr int kOuterVertical = 4;
  static constexpr int kPadding = 12;
  static constexpr int kGap = 6;
  static constexpr int kCheckSize = 24;
  static constexpr int kCheckGap = 8;
  static constexpr int kControlHeight = 24;
  static constexpr int kChipHeight = 20;
  static constexpr int kIconLineHeight = 16;
  static constexpr int kDependencyHeight = 24;

  TaskTimelineCard(TaskViewEnv env, QWidget* parent = nullptr);
  void configure(const MyTask& task, bool selecting, bool selected, Actions actions);

  // The card's height with the name on `nameLines` lines (one or two): the other lines have
  // fixed heights.
  static int heightFor(const MyTask& task, const Metrics& metrics, int nameLines);
  // The width left for the name in a row of that width, beside the postpone button and a status
  // badge of `badgeWidth`.
  static int nameWidthFor(int rowWidth, bool selecting, int badgeWidth, const Metrics& metrics);

  const MyTask& task() const { return task_; }
  brenk::AppCard* card() const { return card_; }
  QCheckBox* checkBox() const { return check_; }
  bool isSelected() const;
  QString nameText() const;
  // The texts of the card's lines: project, update time, dates (empty when none).
  QString projectText() const { return projectText_; }
  QString updatedText() const { return updatedText_; }
  QString datesText() const { return datesText_; }
  QWidget* dependencyChip() const { return dependencies_; }
  void tap();
  void longPress();

 private:
  TaskViewEnv env_;
  MyTask task_;
  Actions actions_;
  brenk::AppCard* card_ = nullptr;
  QWidget* content_ = nullptr;
  QCheckBox* check_ = nullptr;
  QWidget* dependencies_ = nullptr;
  QString projectText_;
  QString updatedText_;
  QString datesText_;
};

// The My Tasks timeline: one card per local calendar day in date order, "Unscheduled" last,
// each task a TaskTimelineCard in the owner's order. The groups and rows are a list model;
// only the rows in view (and a margin) have widgets, reused while scrolling, and the day cards
// with their headers are painted. Today is the local date of the program's clock when the
// tasks are given.
class TaskTimeline : public PooledRowsArea<TaskTimelineCard> {
  Q_OBJECT
 public:
  struct Inputs {
    MyTaskList tasks;
    bool selecting = false;
    QSet<QString> selectedIds;
    std::function<void(const QString& issueId)> onToggle;
    std::function<void(const QString& issueId)> onEnterSelection;
  };

  static constexpr int kMaxWidth = 720;
  static constexpr int kSideMargin = 12;
  static constexpr int kGroupGap = 12;
  static constexpr int kDatedHeaderHeight = 52;
  static constexpr int kUndatedHeaderHeight = 36;
  static constexpr int kGroupBottom = 4;
  static constexpr int kRowMargin = 6;  // rows kept beyond the viewport, each way

  TaskTimeline(TaskViewEnv env, QWidget* parent = nullptr);
  void setInputs(Inputs inputs);
  const Inputs& inputs() const { return inputs_; }
  TaskTimelineModel* model() const { return model_; }

  // The card of an issue while it has one.
  TaskTimelineCard* cardFor(const QString& issueId) const { return cards_.shown(issueId); }
  QList<TaskTimelineCard*> cards() const { return cards_.shownCards(); }
  void scrollToIssue(const QString& issueId);
  // The day card of a group in viewport coordinates.
  QRect groupRect(int group) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void recomputeGeometry() override;
  void placeRows() override;

 private:
  int columnWidth() const;
  int columnLeft() const;
  TaskTimelineCard::Metrics metrics() const;
  void openIssue(const QString& projectId, const QString& issueId);

  TaskViewEnv env_;
  Inputs inputs_;
  TaskTimelineModel* model_ = nullptr;
  QList<int> groupEnds_;  // bottom of each group's card, content coordinates
  StatusBadgeWidths badgeWidths_;
};

}  // namespace vorta
