/*
 * Draws a scrolling timeline of tasks grouped by day. New inputs go to the list model, and its
 * reset runs recomputeGeometry, which turns the rows into tops, heights and group ends in content
 * coordinates; placeRows and paintEvent later subtract the scroll offset from them. The day cards
 * and headers are only painted on the viewport, while task rows near the view get card widgets
 * placed over them. Row heights are worked out without building a card, so heightFor and
 * nameWidthFor must add up the same margins, gaps and line heights that configure puts into its
 * layouts.
 */
#include "vorta/widgets/task_timeline.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/timeline_labels.h"
#include "vorta/widgets/dependency_chip.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

constexpr char16_t kTimelineFolderGlyph = 0xE2C7;
constexpr char16_t kTimelineScheduleGlyph = 0xE8B5;

// The issue's name on at most two lines, the second cut with an ellipsis.
class TimelineTaskName : public QWidget {
 public:
  TimelineTaskName(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    // The font is set on the widget because measuring and painting both read font(), and it must
    // equal the one recomputeGeometry measures with.
    setFont(timelineNameFont(parent));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  const QString& text() const { return text_; }
  QSize sizeHint() const override { return {120, QFontMetrics(font()).lineSpacing()}; }
  QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).lineSpacing()}; }
  bool hasHeightForWidth() const override { return true; }
  // One line when the name fits, else two (the timeline's row heights count the same way).
  int heightForWidth(int width) const override {
    // With a line spacing of 18, a name 250 pixels wide takes 36 pixels of height at width 200 and
    // 18 at width 300.
    return timelineNameLines(font(), text_, width) * QFontMetrics(font()).lineSpacing();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(brenk::themeFor(this).colorScheme.onSurface);
    paintTimelineName(p, rect(), text_, font());
  }

 private:
  QString text_;
};

// A folder icon and the project's name on a small surface chip.
class TimelineProjectChip : public QWidget {
 public:
  TimelineProjectChip(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
    setObjectName(QStringLiteral("timeline_project_chip"));
    setFont(taskFont(parent, 11, QFont::Medium));
    setFixedHeight(TaskTimelineCard::kChipHeight);
    // The chip may shrink below its hint but not grow past it, so a long name is cut with an
    // ellipsis in paintEvent instead of widening the card.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    // Left inset, icon, gap, name and right inset: a name 50 pixels wide gives 79.
    return {6 + 11 + 4 + QFontMetrics(font()).horizontalAdvance(name_) + 8, TaskTimelineCard::kChipHeight};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    const QColor fill = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surfaceContainerHigh;
    p.fillPath(path, fill);
    const QColor ink = withAlpha255(scheme.onSurface, 190);
    QFont glyph(brenk::iconFontFamily());
    glyph.setPixelSize(11);
    p.setFont(glyph);
    p.setPen(ink);
    p.drawText(QRect(6, 0, 11, height()), Qt::AlignCenter, QString(QChar(kTimelineFolderGlyph)));
    p.setFont(font());
    // The right inset is 6 here but 8 in the size hint, so at its hinted width the chip has two
    // pixels more than the name needs and does not cut it.
    const QRect text(6 + 11 + 4, 0, width() - 6 - 11 - 4 - 6, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font()).elidedText(name_, Qt::ElideRight, text.width()));
  }

 private:
  QString name_;
};

// A small icon and a text, dimmed.
class TimelineIconLine : public QWidget {
 public:
  TimelineIconLine(char16_t glyph, QString text, QWidget* parent) : QWidget(parent), glyph_(glyph), text_(std::move(text)) {
    setFont(taskFont(parent, 11));
    // heightFor counts each icon line with this fixed height; the width is left to the column.
    setFixedHeight(TaskTimelineCard::kIconLineHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    QPainter p(this);
    QFont glyph(brenk::iconFontFamily());
    glyph.setPixelSize(12);
    p.setFont(glyph);
    p.setPen(withAlpha255(scheme.onSurface, 140));
    p.drawText(QRect(0, 0, 12, height()), Qt::AlignCenter, QString(QChar(glyph_)));
    p.setFont(font());
    p.setPen(withAlpha255(scheme.onSurface, 160));
    // The text starts after the 12 pixel icon and a gap of 4.
    const QRect text(16, 0, width() - 16, height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font()).elidedText(text_, Qt::ElideRight, text.width()));
  }

 private:
  char16_t glyph_;
  QString text_;
};

}  // namespace

// --- TaskTimelineCard ---------------------------------------------------------------------

TaskTimelineCard::TaskTimelineCard(TaskViewEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
  // Only the lasting frame is built here. The lines inside come from configure, which must run
  // before the card shows a task.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kOuterSide, kOuterVertical, kOuterSide, kOuterVertical);
  outer->setSpacing(0);
  card_ = new brenk::AppCard(this);
  card_->setObjectName(QStringLiteral("timeline_card"));
  card_->setPadding(QMargins(kPadding, kPadding, kPadding, kPadding));
  card_->setInteractive(true);
  card_->contentLayout()->setSpacing(0);
  outer->addWidget(card_);
  // Connected once for the card's life: tap and longPress look up actions_ when they run, so
  // configure can swap the actions without connecting again.
  connect(card_, &brenk::AppCard::tapped, this, &TaskTimelineCard::tap);
  connect(card_, &brenk::AppCard::longPressed, this, &TaskTimelineCard::longPress);
}

// Takes from the row width all that stands beside the name. For a row of 600, a shadow room of 10
// and a badge of 70, the frame takes 16 + 20 + 24 and the controls 106, which leaves 434; while
// selecting, the check box and its gap take 32 more, leaving 402.
int TaskTimelineCard::nameWidthFor(int rowWidth, bool selecting, int badgeWidth, const Metrics& metrics) {
  int width = rowWidth - 2 * kOuterSide - 2 * metrics.shadowRoom - 2 * kPadding;
  if (selecting) width -= kCheckSize + kCheckGap;
  // The 8 and the 4 are the spacings configure adds around the postpone button. The 4 stays even
  // without a status, when badgeWidth is 0.
  width -= 8 + kControlHeight + 4 + badgeWidth;
  // The floor matches the minimum width the name widget reports.
  return qMax(40, width);
}

// Adds up the lines configure lays out. With a shadow room of 10, a name line of 18 and neither
// dates nor dependencies, one name line gives 24 + 26 + 22 = 72 of content plus 52 of frame, so
// 124; two name lines raise the first part to 36 and the total to 136.
int TaskTimelineCard::heightFor(const MyTask& task, const Metrics& metrics, int nameLines) {
  // The task must have an issue; it is read without a check here and in configure.
  const brenk::LineItem& issue = *task.issue;
  // One name line is usually lower than the postpone button beside it, so the taller of the two
  // counts.
  int content = qMax(kControlHeight, qBound(1, nameLines, 2) * metrics.nameLineHeight);
  content += kGap + kChipHeight + kGap + kIconLineHeight;
  // One of the two times is enough to reserve the dates line. A change to this condition must be
  // made in configure too, or rows overlap or gain empty space.
  if (!isContainerType(issue.lineItemType) && (issue.timeStart || issue.timeEnd)) content += kGap + kIconLineHeight;
  if (!issue.dependencyLineItems.isEmpty()) content += kGap + kDependencyHeight;
  return 2 * kOuterVertical + 2 * metrics.shadowRoom + 2 * kPadding + content;
}

// Fills the card for a task by building its content anew, so a reused card keeps no widget of the
// task it showed before.
void TaskTimelineCard::configure(const MyTask& task, bool selecting, bool selected, Actions actions) {
  task_ = task;
  actions_ = std::move(actions);
  const brenk::LineItem& issue = *task.issue;
  const QString projectId = task.project ? task.project->id : QString();
  setObjectName(QStringLiteral("timeline_task_") + issue.id);
  card_->setSelected(selected);
  // The old content can hold the very check box or chip whose press led here, so it is deleted
  // later, from the event loop. Until then it is taken out of the layout and hidden, so it neither
  // takes room nor shows through.
  if (content_) {
    card_->contentLayout()->removeWidget(content_);
    content_->hide();
    content_->deleteLater();
  }
  // Both pointed into the old content. They stay null unless this task gets a check box or a chip,
  // and the accessors pass that null on.
  check_ = nullptr;
  dependencies_ = nullptr;
  content_ = new QWidget(card_);
  card_->contentLayout()->addWidget(content_);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (selecting) {
    check_ = new QCheckBox(content_);
    check_->setObjectName(QStringLiteral("timeline_check_") + issue.id);
    check_->setFixedSize(kCheckSize, kCheckSize);
    check_->setChecked(selected);
    // clicked comes from a press and not from setChecked, so setting the box up for a selected
    // task does not run tap.
    connect(check_, &QCheckBox::clicked, this, [this] { tap(); });
    row->addWidget(check_, 0, Qt::AlignTop);
    row->addSpacing(kCheckGap);
  }
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  row->addLayout(column, 1);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  auto* nameView = new TimelineTaskName(timelineTaskName(issue), content_);
  nameView->setObjectName(QStringLiteral("timeline_name"));
  top->addWidget(nameView, 1, Qt::AlignTop);
  top->addSpacing(8);
  auto* postpone = new PostponeMenuButton(env_, task.issue, projectId, content_);
  postpone->setFixedSize(kControlHeight, kControlHeight);
  top->addWidget(postpone, 0, Qt::AlignTop);
  top->addSpacing(4);
  if (issue.status) {
    top->addWidget(new StatusBadge(*issue.status, content_), 0, Qt::AlignTop);
  }
  column->addLayout(top);

  column->addSpacing(kGap);
  // A missing project, a missing name and an empty name all lead to the same placeholder.
  projectText_ = task.project && task.project->name && !task.project->name->isEmpty() ? *task.project->name
                                                                                      : QStringLiteral("Untitled project");
  column->addWidget(new TimelineProjectChip(projectText_, content_), 0, Qt::AlignLeft);
  column->addSpacing(kGap);
  updatedText_ = formatUpdatedAt(issue.updatedAt);
  column->addWidget(new TimelineIconLine(taskglyphs::update, updatedText_, content_));
  // Cleared first, as a reused card would otherwise still report the dates of its former task.
  datesText_.clear();
  if (!isContainerType(issue.lineItemType)) {
    if (const std::optional<QString> dates = formatDateRange(issue.timeStart, issue.timeEnd)) {
      datesText_ = *dates;
      column->addSpacing(kGap);
      column->addWidget(new TimelineIconLine(kTimelineScheduleGlyph, datesText_, content_));
    }
  }
  if (!issue.dependencyLineItems.isEmpty()) {
    column->addSpacing(kGap);
    // The chip's callback does nothing once the card is gone, and it reads actions_ at the press,
    // not now.
    QPointer<TaskTimelineCard> self(this);
    dependencies_ = new DependencyChip(issue.dependencyLineItems,
                                       [self](const QString& id) {
                                         if (self && self->actions_.onOpenIssue) self->actions_.onOpenIssue(id);
                                       },
                                       content_);
    dependencies_->setFixedHeight(kDependencyHeight);
    column->addWidget(dependencies_, 0, Qt::AlignLeft);
  }
  // Spare height goes below the last line, so the lines keep their fixed distances.
  column->addStretch(1);
  content_->show();
}

bool TaskTimelineCard::isSelected() const { return card_->isSelected(); }

QString TaskTimelineCard::nameText() const {
  // TimelineTaskName declares no meta-object of its own, so the object name is what singles it out
  // among the child widgets. Before the first configure there is no content and the result is an
  // empty string.
  const auto* name = content_ ? content_->findChild<TimelineTaskName*>(QStringLiteral("timeline_name")) : nullptr;
  return name ? name->text() : QString();
}

void TaskTimelineCard::tap() {
  if (actions_.onTap) actions_.onTap();
}

void TaskTimelineCard::longPress() {
  if (actions_.onLongPress) actions_.onLongPress();
}

// --- TaskTimeline -------------------------------------------------------------------------

TaskTimeline::TaskTimeline(TaskViewEnv env, QWidget* parent) : PooledRowsArea(parent), env_(std::move(env)) {
  setObjectName(QStringLiteral("task_timeline"));
  model_ = new TaskTimelineModel(this);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { recomputeGeometry(); });
}

void TaskTimeline::setInputs(Inputs inputs) {
  // Stored before the model is filled: its reset runs recomputeGeometry, which already needs the
  // new selecting flag for the name widths.
  inputs_ = std::move(inputs);
  const QDate today = localDateOf(brenk::Clock::global().now());
  model_->setTasks(inputs_.tasks, today);
}

int TaskTimeline::columnWidth() const { return centredColumnWidth(kMaxWidth, kSideMargin); }

int TaskTimeline::columnLeft() const { return centredColumnLeft(kMaxWidth, kSideMargin); }

TaskTimelineCard::Metrics TaskTimeline::metrics() const {
  TaskTimelineCard::Metrics out;
  out.shadowRoom = timelineCardShadowRoom();
  out.nameLineHeight = QFontMetrics(timelineNameFont(this)).lineSpacing();
  return out;
}

// Walks the rows once with a running y. A dated group with two tasks of 124 has its header at 12,
// the tasks at 65 and 189, its end at 317 and the next header at 329.
void TaskTimeline::recomputeGeometry() {
  // Badge widths are measured afresh in each pass, since a font or theme change can alter them.
  badgeWidths_.clear();
  const auto& rows = model_->rows();
  const TaskTimelineCard::Metrics m = metrics();
  const QFont nameFont = timelineNameFont(this);
  const int width = columnWidth();
  tops_.resize(rows.size());
  heights_.resize(rows.size());
  groupEnds_.clear();
  int y = kGroupGap;
  for (int i = 0; i < rows.size(); ++i) {
    const TaskTimelineRow& row = rows[i];
    if (row.kind == TaskTimelineRow::Kind::header) {
      if (i > 0) y += kGroupGap;
      tops_[i] = y;
      // The extra pixel is the divider that paintEvent draws under the header.
      heights_[i] = (model_->groups()[row.group].day ? kDatedHeaderHeight : kUndatedHeaderHeight) + 1;
    } else {
      tops_[i] = y;
      const int nameWidth =
          TaskTimelineCard::nameWidthFor(width, inputs_.selecting, badgeWidths_.of(row.task.issue->status), m);
      const int lines = timelineNameLines(nameFont, timelineTaskName(*row.task.issue), nameWidth);
      heights_[i] = TaskTimelineCard::heightFor(row.task, m, lines);
    }
    y += heights_[i];
    // Ends are appended in row order and later looked up by group number, so the rows must come
    // group by group and each group must have a last task.
    if (row.kind == TaskTimelineRow::Kind::task && row.lastInGroup) {
      y += kGroupBottom;
      groupEnds_.append(y);
    }
  }
  finishLayout(y + kGroupGap);
}

void TaskTimeline::openIssue(const QString& projectId, const QString& issueId) {
  openIssuePage(this, env_.navigation, projectId, issueId);
}

void TaskTimeline::placeRows() {
  const auto& rows = model_->rows();
  const int offset = verticalScrollBar()->value();
  const RowSpan span = rowsNearView(tops_, offset, viewport()->height(), kRowMargin);
  // The ids of the whole span are gathered first, because keepAllBut needs the full set before the
  // loop below asks for cards.
  QSet<QString> wanted;
  for (int i = span.first; i <= span.last; ++i) {
    if (rows[i].kind == TaskTimelineRow::Kind::task) wanted.insert(rows[i].task.issue->id);
  }
  cards_.keepAllBut(wanted);
  QPointer<TaskTimeline> self(this);
  const auto make = [this] { return new TaskTimelineCard(env_, viewport()); };
  for (int i = span.first; i <= span.last; ++i) {
    const TaskTimelineRow& row = rows[i];
    if (row.kind != TaskTimelineRow::Kind::task) continue;
    const QString id = row.task.issue->id;
    TaskTimelineCard* card = cards_.cardFor(id, make, [&](TaskTimelineCard* fresh) {
      const QString projectId = row.task.project ? row.task.project->id : QString();
      TaskTimelineCard::Actions actions;
      // The id and project id are captured by value, as the row belongs to the model and may be
      // replaced before the press. The selecting flag is read at the press, so one action serves
      // both modes.
      actions.onTap = [self, id, projectId] {
        if (!self) return;
        if (self->inputs_.selecting) {
          if (self->inputs_.onToggle) self->inputs_.onToggle(id);
        } else {
          self->openIssue(projectId, id);
        }
      };
      actions.onLongPress = [self, id] {
        // During selection a long press does nothing; presses there go through onToggle.
        if (self && !self->inputs_.selecting && self->inputs_.onEnterSelection) self->inputs_.onEnterSelection(id);
      };
      // A dependency is opened under the project of the task that lists it.
      actions.onOpenIssue = [self, projectId](const QString& dependencyId) {
        if (self) self->openIssue(projectId, dependencyId);
      };
      fresh->configure(row.task, inputs_.selecting, inputs_.selectedIds.contains(id), std::move(actions));
    });
    // Set outside the callback, since the position follows the scroll offset: a row at 329 with an
    // offset of 300 lies at 29 in the viewport.
    card->setGeometry(columnLeft(), tops_[i] - offset, columnWidth(), heights_[i]);
    card->show();
  }
}

QRect TaskTimeline::groupRect(int group) const {
  const auto& rows = model_->rows();
  // Groups outside the laid-out range give an empty rectangle, as does a group without a header
  // row.
  if (group < 0 || group >= groupEnds_.size()) return {};
  int header = -1;
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == TaskTimelineRow::Kind::header && rows[i].group == group) {
      header = i;
      break;
    }
  }
  if (header < 0) return {};
  const int offset = verticalScrollBar()->value();
  return QRect(columnLeft(), tops_[header] - offset, columnWidth(), groupEnds_[group] - tops_[header]);
}

void TaskTimeline::paintEvent(QPaintEvent*) {
  const auto& rows = model_->rows();
  if (rows.isEmpty()) return;
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool dark = scheme.brightness == brenk::Brightness::dark;
  const int offset = verticalScrollBar()->value();
  const int viewBottom = offset + viewport()->height();
  const QColor outline = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
  const QFont titleFont = taskFont(this, 14, QFont::Bold);
  const QFont labelFont = taskFont(this, 11);
  const QFont pillFont = taskFont(this, 11, QFont::DemiBold);
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].kind != TaskTimelineRow::Kind::header) continue;
    const int group = rows[i].group;
    const int top = tops_[i];
    // Without a recorded end the card covers its header only.
    const int bottom = group < groupEnds_.size() ? groupEnds_[group] : top + heights_[i];
    if (bottom < offset) continue;
    // Tops grow from row to row, so no later group can be in view either.
    if (top > viewBottom) break;
    // The half pixel puts the one pixel outline on pixel centres, which keeps its straight edges
    // sharp.
    const QRectF card(columnLeft() + 0.5, top - offset + 0.5, columnWidth() - 1, bottom - top - 1);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    QPainterPath shadow;
    // Shifted down by 2 and then grown, the shadow shows 1 pixel at each side and 4 below the
    // card, and none above. It is filled first so that the surface covers its middle.
    shadow.addRoundedRect(card.translated(0, 2).adjusted(-1, -1, 1, 2), 13, 13);
    p.fillPath(shadow, withAlpha255(scheme.shadow, dark ? 40 : 14));
    p.fillPath(path, scheme.surface);
    p.setPen(QPen(withAlpha255(outline, 130), 1));
    p.drawPath(path);

    // The header: labels on the left, the count pill on the right, the divider below.
    const bool dated = model_->groups()[group].day.has_value();
    const int headerHeight = dated ? kDatedHeaderHeight : kUndatedHeaderHeight;
    // The 16 taken off leaves 36 for a dated header, just the title of 20, a gap of 2 and the
    // second label of 14; an undated one keeps 20 for its title alone.
    const QRect header(columnLeft() + 12, top - offset + 12, columnWidth() - 24, headerHeight - 16);
    const QString count = model_->countLabel(group);
    const QFontMetrics pillMetrics(pillFont);
    const int pillWidth = pillMetrics.horizontalAdvance(count) + 16;
    // QRect::right() is one less than left plus width, hence the + 1 that brings the pill flush
    // with the header's edge.
    const QRectF pill(header.right() - pillWidth + 1, header.top() + 1, pillWidth, 20);
    QPainterPath pillPath;
    pillPath.addRoundedRect(pill, 10, 10);
    p.fillPath(pillPath, scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surfaceContainerHigh);
    p.setFont(pillFont);
    p.setPen(withAlpha255(scheme.onSurface, 200));
    p.drawText(pill, Qt::AlignCenter, count);

    // Today stands out in the primary colour, other days are slightly dimmed, and the group
    // without a day is the faintest.
    const QColor primaryColor = model_->isToday(group) ? scheme.primary
                                : dated                  ? withAlpha255(scheme.onSurface, 210)
                                                         : withAlpha255(scheme.onSurface, 150);
    p.setFont(titleFont);
    p.setPen(primaryColor);
    // The title ends 8 pixels before the pill, so the two never overlap.
    const QRect titleRect(header.left(), header.top(), header.width() - pillWidth - 8, 20);
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, model_->primaryLabel(group));
    if (const std::optional<QString> secondary = model_->secondaryLabel(group)) {
      p.setFont(labelFont);
      p.setPen(withAlpha255(scheme.onSurface, 160));
      p.drawText(QRect(header.left(), header.top() + 22, titleRect.width(), 14), Qt::AlignVCenter | Qt::AlignLeft,
                 *secondary);
    }
    p.fillRect(QRectF(card.left(), top - offset + headerHeight, card.width(), 1), withAlpha255(outline, 100));
  }
}

void TaskTimeline::scrollToIssue(const QString& issueId) {
  const int row = model_->rowOf(issueId);
  // An issue that is not in the model leaves the scroll position alone.
  if (row < 0) return;
  // Stops a gap above the row; the scroll bar itself limits the value near the end of the content.
  verticalScrollBar()->setValue(qMax(0, tops_[row] - kGroupGap));
  // setValue sends no signal when the value stays the same, so the cards are placed directly here.
  placeRows();
}

}  // namespace vorta
