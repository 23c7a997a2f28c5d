#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "vorta/utils/flow_entries.h"
#include "vorta/utils/task_filters.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/pooled_rows_area.h"
#include "vorta/widgets/timeline_card_parts.h"

class QLabel;

namespace brenk {
class AppCard;
}

namespace vorta {

// The card of one issue in a project's flow: its type badge, its name (at most two lines) with
// its status, the dates (not for containers), the assignees and the dependency chip. A tap opens
// the issue; a dependency picked in the chip opens that one.
class FlowTaskCard : public QWidget {
  Q_OBJECT
 public:
  struct Metrics {
    int shadowRoom = 0;
    int nameLineHeight = 18;
    int typeBadgeHeight = 18;
    int statusBadgeHeight = 20;
  };

  static constexpr int kPadding = 12;
  static constexpr int kGap = 6;
  static constexpr int kLineHeight = 16;
  static constexpr int kDependencyHeight = 24;

  FlowTaskCard(std::function<void(const QString& issueId)> onOpen, QWidget* parent = nullptr);
  void configure(const std::shared_ptr<brenk::LineItem>& issue);

  // The card's height with the name on one or two lines; every other line has a fixed height.
  static int heightFor(const brenk::LineItem& issue, const Metrics& metrics, int nameLines);
  // The width left for the name in a card of that width beside a status badge of `badgeWidth`.
  static int nameWidthFor(int cardWidth, int badgeWidth, const Metrics& metrics);
  static Metrics metricsFor(const QWidget* context);

  const std::shared_ptr<brenk::LineItem>& issue() const { return issue_; }
  brenk::AppCard* card() const { return card_; }
  QString nameText() const;
  // The date line ("Mar 5 → Mar 9"), empty when the card shows none.
  QString datesText() const { return datesText_; }
  // The assignees' names joined by ", ", empty when there are none.
  QString assigneesText() const { return assigneesText_; }
  QWidget* dependencyChip() const { return dependencies_; }
  void tap();

 private:
  std::function<void(const QString&)> onOpen_;
  std::shared_ptr<brenk::LineItem> issue_;
  brenk::AppCard* card_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* dependencies_ = nullptr;
  QString datesText_;
  QString assigneesText_;
};

// A project's dated issues as one vertical timeline, at most 720 px wide and centred: each row
// has the day's heading at the left ("Today", "Tomorrow", "Yesterday" or the weekday over the
// full date, only beside the first issue of a day), a node in the status colour on a line at
// 22 % of the width (today's first node outlined), and the issue's card at the right. Only the
// rows in view (and a margin) have card widgets, reused while scrolling; headings, nodes and
// connectors are painted. Today is the local date of the program's clock when the issues are
// given. Without dated issues it reads "No scheduled tasks.".
class FlowTimeline : public PooledRowsArea<FlowTaskCard> {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 720;
  static constexpr int kSideMargin = 12;
  static constexpr int kRowGap = 8;
  static constexpr int kTopPadding = 16;
  static constexpr int kNodeGap = 14;    // between the node line and a heading or a card
  static constexpr int kNodeOffset = 22;  // from a card's top to its node's centre
  static constexpr int kRowMargin = 6;   // rows kept beyond the viewport, each way

  FlowTimeline(TaskViewEnv env, QString projectId, QWidget* parent = nullptr);
  void setIssues(const IssueRecords& issues, bool topLevelOnly);

  const QList<FlowEntry>& entries() const { return entries_; }
  const QDate& today() const { return today_; }
  // The heading lines beside a row: none unless it is the first of its day.
  std::optional<std::pair<QString, QString>> headingFor(int row) const;
  FlowTaskCard* cardFor(const QString& issueId) const { return cards_.shown(issueId); }
  QLabel* emptyView() const { return empty_; }
  // The node's centre of a row and the card's rectangle, in viewport coordinates.
  QPointF nodeCenter(int row) const;
  QRect cardRect(int row) const;
  // Whether a row's node is the outlined one (the first of today).
  bool isOutlinedNode(int row) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void recomputeGeometry() override;
  void placeRows() override;

 private:
  int columnWidth() const;
  int columnLeft() const;
  int nodeX() const;
  int cardLeft() const;
  int cardWidth() const;
  void openIssue(const QString& issueId);

  TaskViewEnv env_;
  QString projectId_;
  QList<FlowEntry> entries_;
  QDate today_;
  QLabel* empty_ = nullptr;
  StatusBadgeWidths badgeWidths_;
};

}  // namespace vorta
