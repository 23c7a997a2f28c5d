/*
 * Draws a search field and filter chips from a set of values and reports what the user asks for
 * through callbacks. The bar doesn't change its own filter values: a tap, clear or applied list
 * calls an action, and the chips change once the owner passes new values to setValues(), which
 * runs refresh(). The status, assignee and sort chips open popovers from coroutines. The status
 * and assignee lists edit a shared working copy that is handed back on "Apply", while "Cancel"
 * gives no result; the sort list completes on a single click.
 */
#include "vorta/widgets/task_filter_bar.h"

#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::ProcessingStatus;

namespace {

constexpr int kFilterChipHeight = 30;

QString shortName(const brenk::User& user) {
  const QString name = filterDisplayName(user);
  return name.isEmpty() ? QStringLiteral("User") : name;
}

// A popover completes with one value, so the chosen ids and the separate "Unassigned" flag travel
// together.
struct AssigneeResult {
  QSet<QString> ids;
  bool unassigned = false;
};

// The frame of the bar's popover lists: header with an optional "Clear", a divider, the rows,
// a divider and the actions.
QWidget* listFrame(QWidget* host, const QString& header, QWidget*& clearButton, QVBoxLayout*& rows, QHBoxLayout*& actions) {
  const brenk::ColorScheme& scheme = brenk::themeFor(host).colorScheme;
  auto* frame = new QWidget(host);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(4);
  auto* head = new QHBoxLayout();
  head->setContentsMargins(12, 0, 8, 0);
  auto* title = new QLabel(header, frame);
  QFont font = taskFont(frame, 12, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  title->setFont(font);
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 160));
  title->setPalette(palette);
  head->addWidget(title, 1);
  auto* clear = new QPushButton(QStringLiteral("Clear"), frame);
  clear->setProperty("buttonKind", QStringLiteral("text"));
  clear->setObjectName(QStringLiteral("filter_clear"));
  head->addWidget(clear);
  // Handed out as a plain QWidget, but the callers cast it back with static_cast to connect its
  // click, so it must stay a QPushButton.
  clearButton = clear;
  column->addLayout(head);
  // Appends a line at the column's current end, so where it is called decides where the line
  // appears.
  auto divider = [&] {
    auto* line = new QWidget(frame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
    column->addWidget(line);
  };
  divider();
  auto* scroll = new QScrollArea(frame);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Made without a parent because the scroll area takes ownership in setWidget().
  auto* list = new QWidget;
  rows = new QVBoxLayout(list);
  rows->setContentsMargins(8, 0, 8, 0);
  rows->setSpacing(0);
  scroll->setWidget(list);
  // The scroll area takes the spare height, so a long list scrolls while the header and the
  // buttons stay in view.
  column->addWidget(scroll, 1);
  divider();
  actions = new QHBoxLayout();
  actions->setContentsMargins(8, 0, 8, 0);
  actions->addStretch(1);
  column->addLayout(actions);
  return frame;
}

// "Cancel" (no result) and the filled "Apply" (the working copy) at the end of a list.
template <typename T>
void addListActions(QWidget* frame, QHBoxLayout* actions, brenk::OverlayComplete<T> complete, std::shared_ptr<T> working) {
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), frame);
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  auto* apply = new QPushButton(QStringLiteral("Apply"), frame);
  apply->setObjectName(QStringLiteral("filter_apply"));
  apply->setProperty("buttonKind", QStringLiteral("filled"));
  actions->addWidget(cancel);
  actions->addWidget(apply);
  QObject::connect(cancel, &QPushButton::clicked, frame, [complete] { complete(std::nullopt); });
  // The working copy is read at the click, so it includes every change made since the list opened.
  QObject::connect(apply, &QPushButton::clicked, frame, [complete, working] { complete(*working); });
}

}  // namespace

// ---- FilterChipButton

FilterChipButton::FilterChipButton(char16_t glyph, QString key, QWidget* parent) : QWidget(parent), glyph_(glyph) {
  setObjectName(key);
  setCursor(Qt::PointingHandCursor);
  // With a fixed policy the layout gives the chip exactly its sizeHint(), so anything that changes
  // the hint has to call updateGeometry().
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The clear mark needs both flags: a clearable chip shows it only while active. The new label or
// mark can change the width, hence the new layout request besides the repaint.
void FilterChipButton::setState(const QString& label, bool active, bool clearable) {
  label_ = label;
  active_ = active;
  clearable_ = clearable;
  setAccessibleName(label);
  updateGeometry();
  update();
}

int FilterChipButton::labelWidth() const {
  // The label's exact advance rounded up, so that the room it is given holds all of it.
  const QFontMetricsF metrics(taskFont(this, 11, QFont::DemiBold));
  // An advance of 40.2 gives 41; rounding down would leave too little room and elide a label that
  // should fit.
  return qMin(kMaxLabelWidth, int(std::ceil(metrics.horizontalAdvance(label_))));
}

// Computes the room from the chip's actual width, using the same edges as paintEvent(). The 26 is
// the left padding of 8, the icon of 14 and the gap of 4. A label of 41 in an active, clearable
// chip 91 wide has its mark at 71, so the text ends at 67 and has 67 - 26 = 41 of room.
QString FilterChipButton::shownLabel() const {
  const QFontMetricsF metrics(taskFont(this, 11, QFont::DemiBold));
  const int right = clearMarkRect().isNull() ? width() - 8 : clearMarkRect().left() - 4;
  const int room = qMin(kMaxLabelWidth, right - 26);
  if (metrics.horizontalAdvance(label_) <= room) return label_;
  return metrics.elidedText(label_, Qt::ElideRight, room);
}

void FilterChipButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A style sheet or theme that changes the font changes the room the label needs.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

QSize FilterChipButton::sizeHint() const {
  // Padding, icon, gap, label, padding: a label of 41 needs 75, and 91 with the clear mark and its
  // gap. These numbers must match those in shownLabel(), clearMarkRect() and paintEvent().
  int w = 8 + 14 + 4 + labelWidth() + 8;
  if (active_ && clearable_) w += 4 + 12;
  return QSize(w, kFilterChipHeight);
}

QRect FilterChipButton::clearMarkRect() const {
  // The null rectangle is how painting, eliding and hit testing learn that there is no mark.
  if (!active_ || !clearable_) return {};
  return QRect(width() - 8 - 12, (height() - 12) / 2, 12, 12);
}

void FilterChipButton::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  // Falls back to the plain surface colour for a scheme that leaves the container colour unset.
  const QColor base = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
  p.fillPath(path, active_ ? withAlpha255(scheme.primary, 30) : base);
  const QColor ink = active_ ? scheme.primary : withAlpha255(scheme.onSurface, 200);
  brenk::iconFontIcon(glyph_, ink, 14).paint(&p, QRect(8, (height() - 14) / 2, 14, 14));
  const QFont font = taskFont(this, 11, QFont::DemiBold);
  p.setFont(font);
  p.setPen(ink);
  const int right = clearMarkRect().isNull() ? width() - 8 : clearMarkRect().left() - 4;
  p.drawText(QRect(26, 0, right - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, shownLabel());
  if (!clearMarkRect().isNull()) brenk::iconFontIcon(taskglyphs::close, ink, 12).paint(&p, clearMarkRect());
}

void FilterChipButton::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the chip does nothing, so a press can be called off by dragging away.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // The mark's 12 pixel square is widened by 3 on each side to an 18 pixel target. A click there
  // emits cleared() and not tapped(), so clearing doesn't also open the list.
  if (!clearMarkRect().isNull() && clearMarkRect().adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
    emit cleared();
  } else {
    emit tapped();
  }
}

// ---- TaskFilterBar

QString TaskFilterBar::statusChipLabel(const StatusSet& statuses) {
  if (statuses.empty()) return QStringLiteral("Status");
  if (statuses.size() == 1) return StatusBadge::labelFor(*statuses.begin());
  return QString::number(statuses.size()) + QStringLiteral(" statuses");
}

QString TaskFilterBar::assigneeChipLabel(const QList<brenk::User>& options, const QSet<QString>& ids,
                                         bool includeUnassigned) {
  // "Unassigned" counts as one more choice: two ids plus the flag read "3 assignees".
  const int count = static_cast<int>(ids.size()) + (includeUnassigned ? 1 : 0);
  if (count == 0) return QStringLiteral("Assignee");
  if (count == 1 && includeUnassigned) return QStringLiteral("Unassigned");
  if (count == 1) {
    // A count of 1 without the flag means that the set holds exactly one id, so begin() is valid
    // here.
    const QString id = *ids.begin();
    for (const brenk::User& user : options) {
      if (user.id == id) return shortName(user);
    }
    return options.isEmpty() ? QStringLiteral("User") : shortName(options.first());
  }
  return QString::number(count) + QStringLiteral(" assignees");
}

QString TaskFilterBar::sortChipLabel(SortOrder order) {
  switch (order) {
    case SortOrder::updatedAtNewest: return QStringLiteral("Updated");
    // This order is a choice like the others and makes the chip active; the resting state, to
    // which clearing returns, is updatedAtNewest.
    case SortOrder::defaultOrder: return QStringLiteral("Sort");
    case SortOrder::nameAZ: return QStringLiteral("A\u2192Z");
    case SortOrder::nameZA: return QStringLiteral("Z\u2192A");
    case SortOrder::starredFirst: return QStringLiteral("Starred");
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return {};
}

QString TaskFilterBar::sortOptionLabel(SortOrder order) {
  switch (order) {
    case SortOrder::updatedAtNewest: return QStringLiteral("Updated (newest first)");
    case SortOrder::defaultOrder: return QStringLiteral("Default order");
    case SortOrder::nameAZ: return QStringLiteral("Name A\u2192Z");
    case SortOrder::nameZA: return QStringLiteral("Name Z\u2192A");
    case SortOrder::starredFirst: return QStringLiteral("Starred first");
  }
  return {};
}

TaskFilterBar::TaskFilterBar(Values values, Actions actions, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("task_filter_bar"));
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 12, 5);
  row->setSpacing(0);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("task_search"));
  search_->setFixedHeight(36);
  search_->setText(values_.searchQuery);
  // The glyphs are drawn again in the theme's colours on a theme switch.
  brenk::setThemedGlyph(search_->addAction(QIcon(), QLineEdit::LeadingPosition), search_, taskglyphs::search,
                        [](const brenk::ColorScheme& s) { return withAlpha255(s.onSurface, 150); }, 16);
  // A child of the search field outside any layout, so refresh() and paintEvent() position it by
  // hand.
  clearSearch_ = taskIconButton(taskglyphs::close, withAlpha255(scheme.onSurface, 160), 14, QStringLiteral("Clear search"),
                                QStringLiteral("task_search_clear"), search_);
  brenk::setThemedGlyph(clearSearch_, taskglyphs::close, [](const brenk::ColorScheme& s) { return withAlpha255(s.onSurface, 160); }, 14);
  // textEdited fires for the user's edits but not for setText(), so refresh() can write the field
  // without reporting a search back to the owner.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (actions_.onSearchChanged) actions_.onSearchChanged(text);
  });
  connect(clearSearch_, &QToolButton::clicked, this, [this] {
    search_->clear();
    // clear() doesn't emit textEdited either, so the empty query is reported here.
    if (actions_.onSearchChanged) actions_.onSearchChanged(QString());
  });
  row->addWidget(search_, 1);
  row->addSpacing(8);
  status_ = new FilterChipButton(taskglyphs::tune, QStringLiteral("filter_status"), this);
  connect(status_, &FilterChipButton::tapped, this, [this] { brenk::spawn(openStatusList()); });
  connect(status_, &FilterChipButton::cleared, this, [this] {
    if (actions_.onStatusesChanged) actions_.onStatusesChanged({});
  });
  row->addWidget(status_);
  // The starred chip exists only for an owner that handles it. That is why its two handlers call
  // the action unchecked and refresh() tests the pointer.
  if (actions_.onStarredChanged) {
    row->addSpacing(4);
    starred_ = new FilterChipButton(0xE838, QStringLiteral("filter_starred"), this);
    // Asks for the opposite of the last value received; the chip itself changes when the owner
    // answers with setValues().
    connect(starred_, &FilterChipButton::tapped, this, [this] { actions_.onStarredChanged(!values_.starredOnly); });
    connect(starred_, &FilterChipButton::cleared, this, [this] { actions_.onStarredChanged(false); });
    row->addWidget(starred_);
  }
  row->addSpacing(4);
  assignee_ = new FilterChipButton(taskglyphs::personOutline, QStringLiteral("filter_assignee"), this);
  connect(assignee_, &FilterChipButton::tapped, this, [this] { brenk::spawn(openAssigneeList()); });
  connect(assignee_, &FilterChipButton::cleared, this, [this] {
    if (actions_.onAssigneesChanged) actions_.onAssigneesChanged({}, false);
  });
  row->addWidget(assignee_);
  row->addSpacing(4);
  sort_ = new FilterChipButton(taskglyphs::sort, QStringLiteral("filter_sort"), this);
  connect(sort_, &FilterChipButton::tapped, this, [this] { brenk::spawn(openSortList()); });
  connect(sort_, &FilterChipButton::cleared, this, [this] {
    if (actions_.onSortChanged) actions_.onSortChanged(SortOrder::updatedAtNewest);
  });
  row->addWidget(sort_);
  // Comes last because refresh() uses the search field and the chips made above.
  refresh();
}

void TaskFilterBar::setValues(Values values) {
  values_ = std::move(values);
  refresh();
}

bool TaskFilterBar::showsAssigneeChip() const {
  // A choice needs two entries: two assignees, or one together with "Unassigned". With no
  // assignees the chip stays hidden even when "Unassigned" is offered.
  return values_.assigneeOptions.size() >= 2 || (values_.showUnassignedOption && !values_.assigneeOptions.isEmpty());
}

void TaskFilterBar::refresh() {
  // An owner that passes the typed text straight back leaves the field untouched. Setting it each
  // time would throw the cursor to the end while the user edits in the middle.
  if (search_->text() != values_.searchQuery) {
    search_->setText(values_.searchQuery);
    search_->setCursorPosition(static_cast<int>(values_.searchQuery.size()));
  }
  search_->setPlaceholderText(values_.searchHint);
  clearSearch_->setVisible(!values_.searchQuery.isEmpty());
  clearSearch_->setGeometry(search_->width() - 30, (search_->height() - 24) / 2, 24, 24);
  status_->setState(statusChipLabel(values_.selectedStatuses), !values_.selectedStatuses.empty(), true);
  if (starred_) starred_->setState(QStringLiteral("Starred"), values_.starredOnly, true);
  assignee_->setState(assigneeChipLabel(values_.assigneeOptions, values_.selectedAssigneeIds, values_.includeUnassigned),
                      !values_.selectedAssigneeIds.isEmpty() || values_.includeUnassigned, true);
  assignee_->setVisible(showsAssigneeChip());
  sort_->setState(sortChipLabel(values_.sortOrder), values_.sortOrder != SortOrder::updatedAtNewest, true);
}

void TaskFilterBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha255(brenk::themeFor(this).colorScheme.outline, 30));
  // The layout can change the field's width after refresh() ran, so the button is moved again
  // here. At 24 wide and 30 from the right edge it keeps a gap of 6.
  clearSearch_->move(search_->width() - 30, (search_->height() - 24) / 2);
}

QCoro::Task<> TaskFilterBar::openStatusList() {
  // The list works on copies, so a setValues() call while it is open doesn't alter its rows or its
  // starting selection.
  const QList<ProcessingStatus> options = values_.statusOptions;
  const StatusSet selected = values_.selectedStatuses;
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<StatusSet>)> build =
      [options, selected](QWidget* host, brenk::OverlayComplete<StatusSet> complete) -> QWidget* {
    // Shared by the check boxes, "Clear" and "Apply", whose handlers run long after this builder
    // has returned.
    auto working = std::make_shared<StatusSet>(selected);
    QWidget* clear = nullptr;
    QVBoxLayout* rows = nullptr;
    QHBoxLayout* actions = nullptr;
    QWidget* frame = listFrame(host, QStringLiteral("Filter by status"), clear, rows, actions);
    frame->setObjectName(QStringLiteral("status_filter_list"));
    QList<QCheckBox*> boxes;
    auto sync = [working, clear] { clear->setVisible(!working->empty()); };
    for (ProcessingStatus status : options) {
      auto* box = new QCheckBox(StatusBadge::labelFor(status), frame);
      box->setObjectName(QStringLiteral("status_option_") + brenk::toWire(status));
      // Set before the handler is connected, so filling in the initial state doesn't count as a
      // change.
      box->setChecked(working->count(status) > 0);
      QObject::connect(box, &QCheckBox::toggled, frame, [working, status, clear](bool on) {
        if (on) {
          working->insert(status);
        } else {
          working->erase(status);
        }
        clear->setVisible(!working->empty());
      });
      rows->addWidget(box);
      boxes << box;
    }
    rows->addStretch(1);
    sync();
    QObject::connect(static_cast<QPushButton*>(clear), &QPushButton::clicked, frame, [working, boxes] {
      for (QCheckBox* box : boxes) box->setChecked(false);
      // Unchecking the boxes already removes their statuses through toggled. This also drops a
      // selected status that has no box because it isn't among the options.
      working->clear();
    });
    addListActions<std::decay_t<decltype(*working)>>(frame, actions, complete, working);
    return frame;
  };
  // The bar can be destroyed while the popover is open, so its members are touched only after this
  // pointer is checked.
  QPointer<TaskFilterBar> self(this);
  const std::optional<StatusSet> result = co_await showPopover<StatusSet>(status_, build, 240, 380);
  // "Cancel" gives no result and calls nothing. "Apply" after "Clear" gives an empty set, which is
  // a result and removes the filter.
  if (self && result && actions_.onStatusesChanged) actions_.onStatusesChanged(*result);
}

QCoro::Task<> TaskFilterBar::openAssigneeList() {
  const QList<brenk::User> options = values_.assigneeOptions;
  const bool offerUnassigned = values_.showUnassignedOption;
  const AssigneeResult start{values_.selectedAssigneeIds, values_.includeUnassigned};
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<AssigneeResult>)> build =
      [options, offerUnassigned, start](QWidget* host, brenk::OverlayComplete<AssigneeResult> complete) -> QWidget* {
    auto working = std::make_shared<AssigneeResult>(start);
    QWidget* clear = nullptr;
    QVBoxLayout* rows = nullptr;
    QHBoxLayout* actions = nullptr;
    QWidget* frame = listFrame(host, QStringLiteral("Filter by assignee"), clear, rows, actions);
    frame->setObjectName(QStringLiteral("assignee_filter_list"));
    auto sync = [working, clear] { clear->setVisible(!working->ids.isEmpty() || working->unassigned); };
    QList<QCheckBox*> boxes;
    // When the row isn't offered, a flag that was already set stays in the working copy and is
    // returned by "Apply" unless "Clear" resets it.
    if (offerUnassigned) {
      auto* box = new QCheckBox(QStringLiteral("Unassigned"), frame);
      box->setObjectName(QStringLiteral("assignee_option_unassigned"));
      box->setChecked(working->unassigned);
      QObject::connect(box, &QCheckBox::toggled, frame, [working, sync](bool on) {
        working->unassigned = on;
        sync();
      });
      rows->addWidget(box);
      boxes << box;
    }
    for (const brenk::User& user : options) {
      const QString name = filterDisplayName(user);
      auto* box = new QCheckBox(name.isEmpty() ? QStringLiteral("Unnamed") : name, frame);
      box->setObjectName(QStringLiteral("assignee_option_") + user.id);
      box->setChecked(working->ids.contains(user.id));
      // The handler outlives the loop, so it captures its own copy of the id and not the reference
      // to the user.
      const QString id = user.id;
      QObject::connect(box, &QCheckBox::toggled, frame, [working, sync, id](bool on) {
        if (on) {
          working->ids.insert(id);
        } else {
          working->ids.remove(id);
        }
        sync();
      });
      rows->addWidget(box);
      boxes << box;
    }
    rows->addStretch(1);
    sync();
    QObject::connect(static_cast<QPushButton*>(clear), &QPushButton::clicked, frame, [working, boxes] {
      for (QCheckBox* box : boxes) box->setChecked(false);
      // Also removes chosen ids whose users are no longer among the options and so have no box to
      // uncheck.
      working->ids.clear();
      working->unassigned = false;
    });
    addListActions<std::decay_t<decltype(*working)>>(frame, actions, complete, working);
    return frame;
  };
  QPointer<TaskFilterBar> self(this);
  const std::optional<AssigneeResult> result = co_await showPopover<AssigneeResult>(assignee_, build, 280, 380);
  // Ids and flag are reported in one call, so the owner never sees half of the change.
  if (self && result && actions_.onAssigneesChanged) actions_.onAssigneesChanged(result->ids, result->unassigned);
}

QCoro::Task<> TaskFilterBar::openSortList() {
  const SortOrder current = values_.sortOrder;
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<SortOrder>)> build =
      [current](QWidget* host, brenk::OverlayComplete<SortOrder> complete) -> QWidget* {
    const brenk::ColorScheme& scheme = brenk::themeFor(host).colorScheme;
    auto* frame = new QWidget(host);
    frame->setObjectName(QStringLiteral("sort_list"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    // The sequence written here is the order of the rows, independent of the enum's own order.
    for (SortOrder order : {SortOrder::updatedAtNewest, SortOrder::defaultOrder, SortOrder::nameAZ, SortOrder::nameZA,
                            SortOrder::starredFirst}) {
      auto* row = new QPushButton(sortOptionLabel(order), frame);
      // The name carries the enumerator's number, so renumbering SortOrder renames these rows.
      row->setObjectName(QStringLiteral("sort_option_") + QString::number(static_cast<int>(order)));
      row->setProperty("buttonKind", QStringLiteral("text"));
      if (order == current) row->setIcon(brenk::iconFontIcon(brenk::IconGlyph::check, scheme.primary, 16));
      row->setFixedHeight(28);
      // One click completes the popover, so there is no working copy; clicking the order already
      // in use reports it again.
      QObject::connect(row, &QPushButton::clicked, frame, [complete, order] { complete(order); });
      column->addWidget(row);
    }
    return frame;
  };
  QPointer<TaskFilterBar> self(this);
  const std::optional<SortOrder> result = co_await showPopover<SortOrder>(sort_, build, 200, 160);
  if (self && result && actions_.onSortChanged) actions_.onSortChanged(*result);
}

}  // namespace vorta
