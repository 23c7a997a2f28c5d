/*
 * Draws a scrollable timeline: a vertical line with a node per issue, day headings to its left and
 * a card per issue to its right. `setIssues` turns the issues into entries, `recomputeGeometry`
 * works out each row's top and height without creating its card, `placeRows` gives cards to the
 * rows near the view, and `paintEvent` draws the line, nodes and headings. Row tops are content
 * positions, and the scroll offset is taken off when placing and painting. Heights are computed
 * ahead of the cards, so `FlowTaskCard::heightFor` and the placing inside a card have to be
 * changed together.
 */
#include "vorta/widgets/flow_timeline.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/timeline_labels.h"
#include "vorta/widgets/dependency_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

namespace {

QFont flowLineFont(const QWidget* widget) { return taskFont(widget, 12); }

// The inside of a flow card: badges and the chip are child widgets placed by hand, the name and
// the icon lines are painted.
class FlowCardContent : public QWidget {
 public:
  // The issue must not be null, as it is read at once. The type badge is always made, the status
  // badge only for an issue with a status, so `status_` stays null otherwise.
  FlowCardContent(std::shared_ptr<brenk::LineItem> issue, QString dates, QString assignees,
                  FlowTaskCard::Metrics metrics, QWidget* parent)
      : QWidget(parent), issue_(std::move(issue)), dates_(std::move(dates)), assignees_(std::move(assignees)),
        metrics_(metrics) {
    type_ = new TypeBadge(brenk::lineItemTypeFromString(issue_->lineItemType), this);
    if (issue_->status) status_ = new StatusBadge(*issue_->status, this);
  }
  // Does not place the chip. It has to be called before the content gets its size, because the
  // placing happens in `resizeEvent`.
  void setChip(QWidget* chip) { chip_ = chip; }
  QString name() const { return timelineTaskName(*issue_); }

 protected:
  // Positions are worked out here and kept; painting only reads them. The name is therefore not
  // measured again at each repaint.
  void resizeEvent(QResizeEvent*) override { place(); }
  void paintEvent(QPaintEvent*) override {
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(scheme.onSurface);
    paintTimelineName(p, nameRect_, name(), timelineNameFont(this));
    const QFont line = flowLineFont(this);
    auto drawLine = [&](int top, char16_t glyph, const QString& text) {
      brenk::iconFontIcon(glyph, withAlpha255(scheme.onSurface, 140), 14).paint(&p, QRect(0, top + 1, 14, 14));
      p.setFont(line);
      p.setPen(withAlpha255(scheme.onSurface, 170));
      // The text starts at 20: 14 for the icon and a gap of 6.
      const QRect box(20, top, width() - 20, FlowTaskCard::kLineHeight);
      p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(line).elidedText(text, Qt::ElideRight, box.width()));
    };
    // A top of -1 marks a line that is left out, so nothing is painted for it.
    if (datesTop_ >= 0) drawLine(datesTop_, glyphs::schedule, dates_);
    if (assigneesTop_ >= 0) drawLine(assigneesTop_, glyphs::person, assignees_);
  }

 private:
  // Walks down the content with `y` as the next free position: type badge, name beside the status
  // badge, dates, assignees, chip. The order and the gaps follow `FlowTaskCard::heightFor`, which
  // reserved the room.
  void place() {
    const int w = width();
    type_->setGeometry(0, 0, type_->sizeHint().width(), metrics_.typeBadgeHeight);
    int y = metrics_.typeBadgeHeight + FlowTaskCard::kGap;
    const int badge = status_ ? status_->sizeHint().width() : 0;
    // The same rule as `nameWidthFor`; another width could wrap the name into a different number
    // of lines than was counted for the height. With a width of 200 and a badge of 60 the name
    // gets 132, and it never gets less than 40.
    const int nameWidth = qMax(40, w - (status_ ? badge + 8 : 0));
    const int lines = timelineNameLines(timelineNameFont(this), name(), nameWidth);
    nameRect_ = QRect(0, y, nameWidth, lines * metrics_.nameLineHeight);
    if (status_) status_->setGeometry(w - badge, y, badge, metrics_.statusBadgeHeight);
    y += qMax(lines * metrics_.nameLineHeight, metrics_.statusBadgeHeight);
    datesTop_ = assigneesTop_ = -1;
    if (!dates_.isEmpty()) {
      datesTop_ = y + FlowTaskCard::kGap;
      y = datesTop_ + FlowTaskCard::kLineHeight;
    }
    if (!assignees_.isEmpty()) {
      assigneesTop_ = y + FlowTaskCard::kGap;
      y = assigneesTop_ + FlowTaskCard::kLineHeight;
    }
    // The chip may be narrower than its size hint on a small card, where it elides its label. Its
    // height is the constant that `heightFor` counts, not its own hint.
    if (chip_) chip_->setGeometry(0, y + FlowTaskCard::kGap, qMin(w, chip_->sizeHint().width()), FlowTaskCard::kDependencyHeight);
  }

  std::shared_ptr<brenk::LineItem> issue_;
  QString dates_;
  QString assignees_;
  FlowTaskCard::Metrics metrics_;
  TypeBadge* type_ = nullptr;
  StatusBadge* status_ = nullptr;
  QWidget* chip_ = nullptr;
  QRect nameRect_;
  int datesTop_ = -1;
  int assigneesTop_ = -1;
};

// Container types show no dates even when they have them. The empty string takes the line out of
// both the height and the painted content.
QString flowDatesOf(const brenk::LineItem& issue) {
  if (isContainerType(issue.lineItemType)) return {};
  return formatDateRange(issue.timeStart, issue.timeEnd).value_or(QString());
}

QString flowAssigneesOf(const brenk::LineItem& issue) {
  QStringList names;
  for (const auto& user : issue.assignedUser) {
    if (user) names << flowUserName(*user);
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

// --- FlowTaskCard -------------------------------------------------------------------------

FlowTaskCard::FlowTaskCard(std::function<void(const QString&)> onOpen, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen)) {
  // The layout and the card frame last as long as this widget; `configure` replaces only the
  // content inside the frame.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  card_ = new brenk::AppCard(this);
  card_->setObjectName(QStringLiteral("flow_card"));
  card_->setPadding(QMargins(kPadding, kPadding, kPadding, kPadding));
  card_->setInteractive(true);
  card_->contentLayout()->setSpacing(0);
  outer->addWidget(card_);
  connect(card_, &brenk::AppCard::tapped, this, &FlowTaskCard::tap);
}

// Measures one temporary badge of each kind, and its height is then used for all badges of that
// kind. The caller passes the result on, so a long timeline measures once per layout and not once
// per row.
FlowTaskCard::Metrics FlowTaskCard::metricsFor(const QWidget* context) {
  Metrics out;
  out.shadowRoom = timelineCardShadowRoom();
  out.nameLineHeight = QFontMetrics(timelineNameFont(context)).lineSpacing();
  out.typeBadgeHeight = TypeBadge(brenk::LineItemType::task).sizeHint().height();
  out.statusBadgeHeight = StatusBadge(brenk::ProcessingStatus::inProgress).sizeHint().height();
  return out;
}

// With, say, a shadow room of 4 and a padding of 12, a card 300 wide has 268 inside, and a badge
// of 60 leaves 200 for the name. A badge width of 0 stands for no badge and takes off no gap
// either.
int FlowTaskCard::nameWidthFor(int cardWidth, int badgeWidth, const Metrics& metrics) {
  const int inner = cardWidth - 2 * metrics.shadowRoom - 2 * kPadding;
  return qMax(40, inner - (badgeWidth > 0 ? badgeWidth + 8 : 0));
}

// Gives the full height of a card, shadow and padding included, from the issue's data alone, so
// rows can be laid out before they have a widget. The name counts as one line at least and two at
// most: a count of 3 reserves two.
int FlowTaskCard::heightFor(const brenk::LineItem& issue, const Metrics& metrics, int nameLines) {
  int content = metrics.typeBadgeHeight + kGap;
  content += qMax(qBound(1, nameLines, 2) * metrics.nameLineHeight, issue.status ? metrics.statusBadgeHeight : 0);
  if (!flowDatesOf(issue).isEmpty()) content += kGap + kLineHeight;
  if (!issue.assignedUser.isEmpty()) content += kGap + kLineHeight;
  if (!issue.dependencyLineItems.isEmpty()) content += kGap + kDependencyHeight;
  return 2 * metrics.shadowRoom + 2 * kPadding + content;
}

// Points the card at an issue, which must not be null, and builds fresh content for it. It may be
// called again on the same card; the earlier content is then taken out first.
void FlowTaskCard::configure(const std::shared_ptr<brenk::LineItem>& issue) {
  issue_ = issue;
  setObjectName(QStringLiteral("flow_task_") + issue->id);
  if (content_) {
    card_->contentLayout()->removeWidget(content_);
    content_->hide();
    // Deleted later and not on the spot, since the old content or its chip may still be in the
    // middle of an event.
    content_->deleteLater();
  }
  // The old chip is a child of the old content and goes away with it, so the pointer must not
  // outlive this point.
  dependencies_ = nullptr;
  datesText_ = flowDatesOf(*issue);
  assigneesText_ = flowAssigneesOf(*issue);
  auto* content = new FlowCardContent(issue, datesText_, assigneesText_, metricsFor(this), card_);
  content_ = content;
  if (!issue->dependencyLineItems.isEmpty()) {
    QPointer<FlowTaskCard> self(this);
    dependencies_ = new DependencyChip(issue->dependencyLineItems,
                                       [self](const QString& id) {
                                         if (self && self->onOpen_) self->onOpen_(id);
                                       },
                                       content);
    // Set before the content joins the layout, so the chip is there when the first resize places
    // everything.
    content->setChip(dependencies_);
  }
  card_->contentLayout()->addWidget(content_);
  content_->show();
}

QString FlowTaskCard::nameText() const { return issue_ ? timelineTaskName(*issue_) : QString(); }

void FlowTaskCard::tap() {
  if (issue_ && onOpen_) onOpen_(issue_->id);
}

// --- FlowTimeline -------------------------------------------------------------------------

FlowTimeline::FlowTimeline(TaskViewEnv env, QString projectId, QWidget* parent)
    : PooledRowsArea(parent), env_(std::move(env)), projectId_(std::move(projectId)) {
  setObjectName(QStringLiteral("flow_timeline"));
  // A child of the viewport outside any layout; `resizeEvent` sizes it by hand, and `setIssues`
  // decides whether it shows.
  empty_ = new QLabel(QStringLiteral("No scheduled tasks.\nAdd a start or end date to see tasks here."), viewport());
  empty_->setObjectName(QStringLiteral("flow_empty"));
  empty_->setAlignment(Qt::AlignCenter);
  QPalette palette = empty_->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(brenk::themeFor(this).colorScheme.onSurface, 140));
  empty_->setPalette(palette);
  empty_->hide();
}

void FlowTimeline::setIssues(const IssueRecords& issues, bool topLevelOnly) {
  entries_ = buildFlowEntries(issues, topLevelOnly);
  // The current day is read once per list and not while painting, so the headings, their colours
  // and the outlined node all go by the same day.
  today_ = localDateOf(brenk::Clock::global().now());
  empty_->setVisible(entries_.isEmpty());
  recomputeGeometry();
}

// Gives the two heading lines for the first row of a day. Later rows of that day and rows out of
// range have none, so each day is named once.
std::optional<std::pair<QString, QString>> FlowTimeline::headingFor(int row) const {
  if (row < 0 || row >= entries_.size() || !entries_[row].firstOfDay) return std::nullopt;
  const QDate day = entries_[row].day;
  return std::make_pair(formatGroupPrimary(day, today_), formatGroupSecondary(day));
}

// Only the first of today's rows is outlined; the others get the plain filled node.
bool FlowTimeline::isOutlinedNode(int row) const {
  return row >= 0 && row < entries_.size() && entries_[row].firstOfDay && entries_[row].day == today_;
}

int FlowTimeline::columnWidth() const { return centredColumnWidth(kMaxWidth, kSideMargin); }
int FlowTimeline::columnLeft() const { return centredColumnLeft(kMaxWidth, kSideMargin); }
// The node line sits at 22% of the column: with a left edge of 20 and a width of 800 it is at 196.
// Headings go to the left of it, cards to the right.
int FlowTimeline::nodeX() const { return columnLeft() + qRound(columnWidth() * 0.22); }
int FlowTimeline::cardLeft() const { return nodeX() + kNodeGap; }
// Cards run from beside the node line to the right edge of the column. In a very narrow window the
// difference turns negative, and 0 is used.
int FlowTimeline::cardWidth() const { return qMax(0, columnLeft() + columnWidth() - cardLeft()); }

// Fills `tops_` and `heights_` in step with `entries_`, so one row index serves all three. The
// tops must keep rising, because `paintEvent` searches them by halving. The cached badge widths
// are dropped first, so they are measured afresh for this layout.
void FlowTimeline::recomputeGeometry() {
  badgeWidths_.clear();
  const FlowTaskCard::Metrics metrics = FlowTaskCard::metricsFor(this);
  const QFont nameFont = timelineNameFont(this);
  tops_.resize(entries_.size());
  heights_.resize(entries_.size());
  int y = kTopPadding;
  for (int i = 0; i < entries_.size(); ++i) {
    const brenk::LineItem& issue = *entries_[i].issue;
    // Comes on top of the gap already added after the previous row. With a top padding of 16, a
    // first row 100 high and a gap of 12, the second row starts at 128 on the same day and at 140
    // on a new one.
    if (i > 0 && entries_[i].firstOfDay) y += kRowGap;  // a little more room between days
    // The status badge narrows the name, which can push it onto a second line and make the row
    // taller.
    const int nameWidth = FlowTaskCard::nameWidthFor(cardWidth(), badgeWidths_.of(issue.status), metrics);
    const int lines = timelineNameLines(nameFont, timelineTaskName(issue), nameWidth);
    tops_[i] = y;
    heights_[i] = FlowTaskCard::heightFor(issue, metrics, lines);
    y += heights_[i] + kRowGap;
  }
  finishLayout(y + kTopPadding);
}

void FlowTimeline::resizeEvent(QResizeEvent* event) {
  PooledRowsArea::resizeEvent(event);
  empty_->setGeometry(viewport()->rect());
}

void FlowTimeline::openIssue(const QString& issueId) { openIssuePage(this, env_.navigation, projectId_, issueId); }

// Turns a content position into a viewport one: a top of 500 at a scroll offset of 450 gives 50.
// An unknown row gives an empty rectangle.
QRect FlowTimeline::cardRect(int row) const {
  if (row < 0 || row >= tops_.size()) return {};
  return QRect(cardLeft(), tops_[row] - verticalScrollBar()->value(), cardWidth(), heights_[row]);
}

QPointF FlowTimeline::nodeCenter(int row) const {
  if (row < 0 || row >= tops_.size()) return {};
  return QPointF(nodeX(), tops_[row] - verticalScrollBar()->value() + kNodeOffset);
}

void FlowTimeline::placeRows() {
  if (entries_.isEmpty()) return;
  const RowSpan span = rowsNearView(tops_, verticalScrollBar()->value(), viewport()->height(), kRowMargin);
  QSet<QString> wanted;
  // The ids of the whole span are collected before any card is fetched, so the pool learns first
  // which cards are still needed.
  for (int i = span.first; i <= span.last; ++i) wanted.insert(entries_[i].issue->id);
  cards_.keepAllBut(wanted);
  QPointer<FlowTimeline> self(this);
  // The open callback lives as long as its card and therefore holds the guarded pointer. The plain
  // `this` serves only to reach the viewport while a card is being made.
  const auto make = [self, this] {
    return new FlowTaskCard(
        [self](const QString& id) {
          if (self) self->openIssue(id);
        },
        viewport());
  };
  for (int i = span.first; i <= span.last; ++i) {
    const std::shared_ptr<brenk::LineItem>& issue = entries_[i].issue;
    FlowTaskCard* card = cards_.cardFor(issue->id, make, [&issue](FlowTaskCard* fresh) { fresh->configure(issue); });
    // The rectangle depends on the scroll offset, so a card that was already there has to be moved
    // as well.
    card->setGeometry(cardRect(i));
    card->show();
  }
}

void FlowTimeline::paintEvent(QPaintEvent*) {
  if (entries_.isEmpty()) return;
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const int offset = verticalScrollBar()->value();
  const int viewBottom = offset + viewport()->height();
  // Finds the first row that starts below the view's top edge and steps back one, to the row that
  // may reach across that edge. Tops of 16, 128 and 240 with an offset of 150 give index 2, hence
  // row 1. At offset 0 the result would be -1, which `qMax` turns into 0.
  const auto firstIt = std::upper_bound(tops_.begin(), tops_.end(), offset);
  const int first = qMax(0, static_cast<int>(firstIt - tops_.begin()) - 1);
  const double x = nodeX();
  const QColor outline = scheme.outline.isValid() ? scheme.outline : scheme.onSurface;
  // Connectors first, so the nodes sit on top of them.
  p.setPen(QPen(outline, 1.5));
  // Each line joins a node to the next, so the last row starts none.
  for (int i = first; i + 1 < entries_.size(); ++i) {
    const double from = tops_[i] - offset + kNodeOffset;
    const double to = tops_[i + 1] - offset + kNodeOffset;
    p.drawLine(QPointF(x, from), QPointF(x, to));
    // Checked after drawing, because the line to the first node below the view still crosses the
    // visible part.
    if (tops_[i + 1] > viewBottom) break;
  }
  const QFont primaryFont = taskFont(this, 14, QFont::DemiBold);
  const QFont secondaryFont = taskFont(this, 11);
  const int headingRight = nodeX() - kNodeGap;
  const int headingLeft = columnLeft();
  for (int i = first; i < entries_.size(); ++i) {
    // Tops rise from row to row, so nothing after this one can be visible.
    if (tops_[i] > viewBottom) break;
    const FlowEntry& entry = entries_[i];
    const QPointF center(x, tops_[i] - offset + kNodeOffset);
    const QColor status = semanticEntry(this, flowStatusColorEntry(entry.issue->status));
    if (isOutlinedNode(i)) {
      p.setPen(QPen(status, 2.5));
      // Filling with the surface colour hides the connector that runs behind the ring.
      p.setBrush(scheme.surface);
      // The pen is centred on the path, so half its width of 2.5 lies outside: a radius of 6.75
      // plus 1.25 gives an outer radius of 8, against 6 for a plain node.
      p.drawEllipse(center, 8 - 1.25, 8 - 1.25);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(status);
      p.drawEllipse(center, 6, 6);
    }
    if (const auto heading = headingFor(i)) {
      // Negative for past days: with today on the 10th, an entry on the 8th gives -2. Past
      // headings are the faintest, later ones stronger, and today's takes the primary colour.
      const int days = static_cast<int>(today_.daysTo(entry.day));
      const QColor primary = days == 0 ? scheme.primary : withAlpha255(scheme.onSurface, days < 0 ? 120 : 180);
      // 20 high from 11 above the node's centre, so the first heading line sits level with the
      // node. The second uses the same box 18 lower.
      const QRect box(headingLeft, tops_[i] - offset + kNodeOffset - 11, qMax(0, headingRight - headingLeft), 20);
      p.setFont(primaryFont);
      p.setPen(primary);
      p.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetrics(primaryFont).elidedText(heading->first, Qt::ElideRight, box.width()));
      p.setFont(secondaryFont);
      p.setPen(withAlpha255(scheme.onSurface, 140));
      p.drawText(box.translated(0, 18), Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetrics(secondaryFont).elidedText(heading->second, Qt::ElideRight, box.width()));
    }
  }
}

}  // namespace vorta
