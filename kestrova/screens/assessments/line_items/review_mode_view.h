#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/services/line_items/review_mode.h"

namespace kestrova::lineitems {

// "Step n of m" with the previous and next buttons, the breadcrumb and label of the step, its
// approval action and the summary line.
class ReviewProgressHeader : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> previous, next, markReviewedAndNext, unmark;
  };
  ReviewProgressHeader(const ReviewStep& step, int position, int count, Actions actions, QWidget* parent = nullptr);
};

// Collapse / "n/m" / expand over an outline's expanded set (long press: all).
class OutlineLevelControls : public QWidget {
  Q_OBJECT
 public:
  OutlineLevelControls(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded, std::function<void()> onChange,
                       QWidget* parent = nullptr);
};

// The outline of the steps as a tree of rows (the rail from 900 wide, and the sheet below).
class ReviewOutlineTree : public QWidget {
  Q_OBJECT
 public:
  // `expanded` is the owner's set (the view keeps the rail's across its rebuilds).
  ReviewOutlineTree(bool sheetStyle, QSet<QString>* expanded, std::function<void(const QString&)> onSelect,
                    QWidget* parent = nullptr);
  // New roots or a new current step: the current step's ancestors join the expanded set.
  void setOutline(const QList<ReviewOutlineNode>& roots, const QString& currentId, bool revealCurrent = true);
  QSet<QString>& expanded() { return *expanded_; }
  void rebuild();

 private:
  void addNode(QVBoxLayout* rows, const ReviewOutlineNode& node, int depth);

  bool sheet_;
  std::function<void(const QString&)> onSelect_;
  QList<ReviewOutlineNode> roots_;
  QString currentId_;
  QSet<QString>* expanded_;
  QVBoxLayout* layout_;
  QWidget* header_ = nullptr;
  QScrollArea* scroll_;
};

// The outline sheet over the bottom of the window: opens at 60 % of its height; the grab handle
// drags it between 30 % and 90 %; a press outside it closes it.
class ReviewOutlineSheet : public QWidget {
  Q_OBJECT
 public:
  ReviewOutlineSheet(QWidget* window, const QList<ReviewOutlineNode>& roots, const QString& currentId,
                     std::function<void(const QString&)> onSelect);
  QFrame* panel() const { return panel_; }
  double heightFraction() const { return fraction_; }
  void setHeightFraction(double fraction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  QSet<QString> expanded_;
  QFrame* panel_;
  QWidget* handle_;
  double fraction_ = 0.6;
  std::optional<int> dragStartY_;
  double dragStartFraction_ = 0.6;
};

// One review step at a time: the progress header, the outline (rail or dropdown) and the step's
// items in an inner editor with approve buttons; the current step is reconciled after reloads.
class ReviewModeView : public QWidget {
  Q_OBJECT
 public:
  ReviewModeView(brenk::ProviderContainer& container, HierarchicalLineItemsListOptions passThrough,
                 QWidget* parent = nullptr);

  // The steps computed from a new tree; the current step is reconciled after this frame.
  void setSteps(ReviewSteps steps);
  const QList<ReviewStep>& steps() const { return steps_.steps; }
  HierarchicalLineItemsList* innerList() const { return inner_; }
  ReviewOutlineSheet* openSheet() const { return sheet_; }
  bool showsRail() const { return rail_ != nullptr; }
  QString shownStepId() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  // Gives the keyboard focus to the header's control of that name, else to its first button.
  void focusReviewHeaderControl(const QString& name);
  void scheduleRebuild();
  void select(const QString& stepId);
  void openOutlineSheet();
  void markReviewedAndNext(const ReviewStep& step);
  void unmarkReviewed(const ReviewStep& step);
  ReviewModeController& controller() const;

  brenk::ProviderContainer& container_;
  HierarchicalLineItemsListOptions passThrough_;
  ReviewSteps steps_;
  std::optional<QList<ReviewStep>> previousSteps_;
  brenk::ProviderSubscription stateHold_;
  QVBoxLayout* layout_;
  QWidget* content_ = nullptr;
  ReviewOutlineTree* rail_ = nullptr;
  HierarchicalLineItemsList* inner_ = nullptr;
  QString innerStepId_;
  QSet<QString> railExpanded_;
  QPointer<ReviewOutlineSheet> sheet_;
  bool wide_ = false;
  int generation_ = 0;
  bool rebuildPending_ = false;
  // The header control to take the keyboard focus once the rebuilt header shows (kept until it
  // does: a second rebuild before then replaces the header again).
  QString refocusControl_;
};

}  // namespace kestrova::lineitems
