/*
 * Lets the user add a child item under a parent issue from one line: type, name and optional start
 * and due dates. Input handlers change the row's state and then call refresh, which copies that
 * state into the widgets. Submitting locks the row, creates the issue through the project's issue
 * notifier, appends it to the parent and refreshes the parent's detail. Both the date dialog and
 * the submission are coroutines that may outlast the row, so they check a guarded pointer after
 * waiting and before touching it again.
 */
#include "vorta/widgets/quick_add_subtask_row.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

constexpr int kChipHeight = 26;

// Falls back to the plain surface colour when the scheme leaves surfaceContainer unset, that is,
// an invalid QColor.
QColor chipFill(const brenk::ColorScheme& scheme) {
  return scheme.surfaceContainer.isValid() ? scheme.surfaceContainer : scheme.surface;
}

// Only year, month and day are passed on, so a picked date carries no time of day.
brenk::DateTime localMidnight(QDate day) { return brenk::DateTime::fromParts(day.year(), day.month(), day.day()); }

}  // namespace

// ---- QuickDateChip

QuickDateChip::QuickDateChip(QString label, QString key, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
  setObjectName(key);
  setCursor(Qt::PointingHandCursor);
  // With a fixed policy the layout gives the chip exactly its sizeHint, which the painting offsets
  // below rely on.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuickDateChip::setDate(std::optional<QDate> date) {
  date_ = date;
  // The text and the clear mark both change the wanted width, so the layout has to ask for
  // sizeHint again; a repaint alone would keep the old width.
  updateGeometry();
  update();
}

void QuickDateChip::setChipEnabled(bool enabled) {
  enabled_ = enabled;
  update();
}

QString QuickDateChip::text() const { return date_ ? formatShortDate(localMidnight(*date_)) : label_; }

// Adds up padding 8, icon 14, gap 4, text and padding 8, plus gap 4 and clear mark 12 when a date
// is set. A text 40 wide gives 74 without a date and 90 with one. The same numbers recur in
// paintEvent and clearMarkRect and must change together.
QSize QuickDateChip::sizeHint() const {
  const QFontMetrics metrics(taskFont(this, 12));
  int w = 8 + 14 + 4 + metrics.horizontalAdvance(text()) + 8;
  if (date_) w += 4 + 12;
  return QSize(w, kChipHeight);
}

// Empty without a date. In a chip 90 by 26 the mark starts at x 70, y 7; the text then runs from
// 26 to 66, which is the 40 that sizeHint reserved.
QRect QuickDateChip::clearMarkRect() const {
  if (!date_) return {};
  return QRect(width() - 8 - 12, (height() - 12) / 2, 12, 12);
}

void QuickDateChip::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset centres the one-pixel outline on the pixels, so it stays sharp and is not
  // cut off at the widget's edge.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.fillPath(path, chipFill(scheme));
  p.setPen(QPen(scheme.outlineVariant, 1));
  p.drawPath(path);
  // Set after the fill and outline are drawn, so a disabled chip dims only its icon, text and
  // clear mark.
  if (!enabled_) p.setOpacity(0.5);
  const QColor ink = date_ ? scheme.onSurface : withAlpha255(scheme.onSurface, 120);
  brenk::iconFontIcon(taskglyphs::event, ink, 14).paint(&p, QRect(8, (height() - 14) / 2, 14, 14));
  QFont font = taskFont(this, 12);
  font.setItalic(!date_);
  p.setFont(font);
  p.setPen(ink);
  const int textLeft = 8 + 14 + 4;
  const int textRight = date_ ? clearMarkRect().left() - 4 : width() - 8;
  p.drawText(QRect(textLeft, 0, textRight - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  if (date_) {
    brenk::iconFontIcon(taskglyphs::close, withAlpha255(scheme.onSurface, 140), 12).paint(&p, clearMarkRect());
  }
}

// Acts on release, so dragging off the chip before letting go cancels the click. The test uses the
// chip's own enabled flag, the one setChipEnabled sets.
void QuickDateChip::mouseReleaseEvent(QMouseEvent* event) {
  if (!enabled_ || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // Three extra pixels on each side turn the 12-pixel mark into an 18-pixel target; a click
  // elsewhere on the chip opens the picker even when a date is set.
  if (date_ && clearMarkRect().adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
    emit clearRequested();
  } else {
    emit pickRequested();
  }
}

// ---- QuickAddSubtaskRow

QString QuickAddSubtaskRow::hintFor(brenk::LineItemType type) {
  switch (type) {
    case brenk::LineItemType::story: return QStringLiteral("Add a story\u2026");
    case brenk::LineItemType::feature: return QStringLiteral("Add a feature\u2026");
    case brenk::LineItemType::bug: return QStringLiteral("Add a bug\u2026");
    case brenk::LineItemType::epic: return QStringLiteral("Add an epic\u2026");
    // Covers task as well as types without a wording of their own.
    default: return QStringLiteral("Add a task\u2026");
  }
}

// Task wins wherever it stands in the list: bug and task give task, story and bug give story. An
// empty list also gives task, so first() is never called on it.
brenk::LineItemType QuickAddSubtaskRow::initialType(const QList<brenk::LineItemType>& allowed) {
  if (allowed.contains(brenk::LineItemType::task) || allowed.isEmpty()) return brenk::LineItemType::task;
  return allowed.first();
}

// The parent item must not be null, since its type and id are read here. The container is kept by
// reference and must outlive the row.
QuickAddSubtaskRow::QuickAddSubtaskRow(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> parent,
                                       QString projectId, QWidget* parentWidget)
    : QWidget(parentWidget), container_(container), parent_(std::move(parent)), projectId_(std::move(projectId)) {
  setObjectName(QStringLiteral("quick_add_subtask_row"));
  allowedTypes_ = LineItemTypeRules::childrenFor(brenk::lineItemTypeFromString(parent_->lineItemType));
  type_ = initialType(allowedTypes_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // A parent type that allows no children leaves an empty, hidden row. The controls are never
  // created, which is why refresh and submit test field_ before they do anything.
  if (allowedTypes_.isEmpty()) {
    hide();
    return;
  }
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;

  auto* line = new QHBoxLayout();
  line->setSpacing(6);
  typeButton_ = new QToolButton(this);
  typeButton_->setObjectName(QStringLiteral("quick_add_subtask_type_menu"));
  typeButton_->setToolTip(QStringLiteral("Type"));
  typeButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  typeButton_->setPopupMode(QToolButton::InstantPopup);
  typeButton_->setIconSize(QSize(14, 14));
  typeButton_->setFont(taskFont(this, 11, QFont::DemiBold));
  typeButton_->setFixedHeight(32);
  typeButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px;"
                                            " padding: 0 6px; }")
                                 .arg(chipFill(scheme).name(QColor::HexArgb), scheme.outline.name(QColor::HexArgb)));
  auto* menu = new QMenu(typeButton_);
  for (brenk::LineItemType type : allowedTypes_) {
    QAction* action = menu->addAction(taskTypeIcon(type, 14), brenk::lineItemTypeLabel(type));
    action->setObjectName(QStringLiteral("quick_add_type_") + brenk::toWire(type));
    // The type is captured by value, so each action keeps its own after the loop moves on.
    connect(action, &QAction::triggered, this, [this, type] { setType(type); });
  }
  typeButton_->setMenu(menu);
  line->addWidget(typeButton_);

  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("quick_add_subtask_field_") + parent_->id);
  field_->setFixedHeight(32);
  connect(field_, &QLineEdit::returnPressed, this, &QuickAddSubtaskRow::submit);
  line->addWidget(field_, 1);

  submit_ = taskIconButton(taskglyphs::add, scheme.primary, 20, QString(),
                           QStringLiteral("quick_add_subtask_submit_") + parent_->id, this);
  submit_->setFixedSize(32, 32);
  connect(submit_, &QToolButton::clicked, this, &QuickAddSubtaskRow::submit);
  line->addWidget(submit_);
  // Sits beside the submit button, and refresh shows exactly one of the two.
  spinner_ = new brenk::ProgressRing(16, 2, scheme.primary, this);
  spinner_->hide();
  line->addWidget(spinner_);
  column->addLayout(line);

  auto* dates = new QHBoxLayout();
  dates->setSpacing(6);
  startChip_ = new QuickDateChip(QStringLiteral("Start"), QStringLiteral("quick_add_subtask_start"), this);
  dueChip_ = new QuickDateChip(QStringLiteral("Due"), QStringLiteral("quick_add_subtask_due"), this);
  // One pair of handlers serves both chips; the captured flag tells which date they act on.
  for (auto* chip : {startChip_, dueChip_}) {
    const bool start = chip == startChip_;
    connect(chip, &QuickDateChip::pickRequested, this, [this, start] {
      // Opening the picker is asynchronous, and an exception that leaves pickDate is reported here
      // instead of being lost.
      brenk::spawnFor(this, pickDate(start), [] {}, [](std::exception_ptr error) { brenk::reportEscapedException(error); });
    });
    // Clearing one date leaves the other as it is.
    connect(chip, &QuickDateChip::clearRequested, this, [this, start] {
      (start ? startDate_ : dueDate_).reset();
      refresh();
    });
    dates->addWidget(chip);
  }
  dates->addStretch(1);
  column->addLayout(dates);
  refresh();
}

void QuickAddSubtaskRow::setType(brenk::LineItemType type) {
  type_ = type;
  refresh();
}

// Keeps start no later than due by moving the date that was not just picked. With due on 10 May,
// picking start 12 May moves due to 12 May; a missing due date stays missing.
void QuickAddSubtaskRow::applyPickedStart(QDate day) {
  startDate_ = day;
  if (dueDate_ && *dueDate_ < day) dueDate_ = day;
  refresh();
}

// The mirror case: with start on 12 May, picking due 10 May moves start back to 10 May.
void QuickAddSubtaskRow::applyPickedDue(QDate day) {
  dueDate_ = day;
  if (startDate_ && *startDate_ > day) startDate_ = day;
  refresh();
}

// Brings all controls in line with the type, the dates and the submitting flag. Code that changes
// one of these has to call it, or the widgets keep showing the old state.
void QuickAddSubtaskRow::refresh() {
  if (!field_) return;
  typeButton_->setIcon(taskTypeIcon(type_, 14));
  typeButton_->setText(brenk::lineItemTypeLabel(type_) + QStringLiteral(" \u25BE"));
  // With a single allowed type there is nothing to choose, so the button then serves only as a
  // label.
  typeButton_->setEnabled(!submitting_ && allowedTypes_.size() > 1);
  field_->setPlaceholderText(hintFor(type_));
  field_->setEnabled(!submitting_);
  submit_->setToolTip(QStringLiteral("Add ") + brenk::lineItemTypeLabel(type_).toLower());
  submit_->setEnabled(!submitting_);
  submit_->setVisible(!submitting_);
  spinner_->setVisible(submitting_);
  startChip_->setDate(startDate_);
  dueChip_->setDate(dueDate_);
  startChip_->setChipEnabled(!submitting_);
  dueChip_->setChipEnabled(!submitting_);
}

QCoro::Task<> QuickAddSubtaskRow::pickDate(bool start) {
  if (submitting_) co_return;
  const QDate today = brenk::Clock::global().now().toLocal().toQDateTime().date();
  const std::optional<QDate> first = start ? startDate_ : dueDate_;
  const std::optional<QDate> second = start ? dueDate_ : startDate_;
  // Opens at the date being edited, else at the other date, else at today. Picking a start when
  // only due 10 May is set therefore opens on 10 May.
  const QDate initial = first ? *first : second ? *second : today;
  QPointer<QuickAddSubtaskRow> self(this);
  const std::optional<QDate> picked = co_await pickCalendarDate(this, initial);
  // The row may have been destroyed while the dialog was open, and a cancelled dialog returns no
  // date; in both cases nothing is applied.
  if (!self || !picked) co_return;
  if (start) {
    applyPickedStart(*picked);
  } else {
    applyPickedDue(*picked);
  }
}

// Reached from the Return key and from the button. A name of blanks only is ignored. QCoro tasks
// start running at once, so submitting_ is already set when this returns and a second Return stops
// at the first check.
void QuickAddSubtaskRow::submit() {
  if (!field_ || submitting_) return;
  const QString name = field_->text().trimmed();
  if (name.isEmpty()) return;
  // The failure handler can be empty because runSubmit catches and reports the errors of the
  // create call itself.
  brenk::spawnFor(this, runSubmit(name), [] {}, [](std::exception_ptr) {});
}

QCoro::Task<> QuickAddSubtaskRow::runSubmit(QString name) {
  std::shared_ptr<brenk::Assessment> project;
  const auto projects = container_.read(projectProvider);
  // The list pointer is null while no project list is available, and the search is then skipped.
  if (const ProjectList* list = projects.valueOrNull()) {
    for (const auto& candidate : *list) {
      if (candidate && candidate->id == projectId_) project = candidate;
    }
  }
  // Without a match in the list, a bare record holding only the id stands in, so the issue can
  // still be created.
  if (!project) project = std::make_shared<brenk::Assessment>(projectId_);
  submitting_ = true;
  refresh();
  QPointer<QuickAddSubtaskRow> self(this);
  // Everything needed after the first wait is copied into locals, because the row and its members
  // may be gone by then. The container is bound to a local reference for the same reason.
  std::optional<brenk::DateTime> due;
  std::optional<brenk::DateTime> startAt;
  if (dueDate_) due = localMidnight(*dueDate_);
  if (startDate_) startAt = localMidnight(*startDate_);
  const QString type = brenk::toWire(type_);
  std::shared_ptr<brenk::LineItem> parent = parent_;
  const QString parentId = parent_->id;
  brenk::ProviderContainer& container = container_;
  IssueNotifier& issues = container.notifier(issueProvider(projectId_));
  try {
    std::shared_ptr<brenk::LineItem> created =
        co_await issues.createIssue(type, name, parent, project, due, startAt);
    // Done even if the row is gone: the shared pointer keeps the parent alive, and other holders
    // of it see the new child.
    parent->childLineItems.append(created);
    // Input is cleared only after a successful create, so a failed one keeps the name and dates
    // for another try. The type stays as chosen, ready for the next item.
    if (self) {
      field_->clear();
      startDate_.reset();
      dueDate_.reset();
      refresh();
    }
    co_await container.notifier(issueDetailProvider(parentId)).refresh();
    // Checked again because the row can also disappear during the detail refresh.
    if (self) field_->setFocus();
  } catch (...) {
    // The error is logged in any case but shown only while the row still exists.
    const QString text = QStringLiteral("Failed to create subtask: ") + brenk::errorText(std::current_exception());
    brenk::logError(text);
    if (self) showTaskError(this, text);
  }
  // Success and failure both pass through here, so the row is unlocked after either.
  if (!self) co_return;
  submitting_ = false;
  refresh();
  // The field was disabled during the submission and so could not hold the focus. It is given back
  // only when the text is empty, which lets the user type the next item straight away.
  if (field_->isEnabled() && field_->text().isEmpty()) field_->setFocus();
}

// Shows a calendar in an overlay and resumes with the chosen day, or with no value when cancelled.
QCoro::Task<std::optional<QDate>> pickCalendarDate(QWidget* context, QDate initial) {
  const QDate first(2000, 1, 1);
  const QDate last(2100, 1, 1);
  const QDate today = brenk::Clock::global().now().toLocal().toQDateTime().date();
  // A start day outside 2000-01-01 to 2100-01-01, or an invalid one, is replaced by today:
  // 1999-12-31 opens on the current day.
  const QDate shown = initial >= first && initial <= last ? initial : today;
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<QDate>)> build =
      [first, last, shown](QWidget* host, brenk::OverlayComplete<QDate> complete) -> QWidget* {
        const brenk::ColorScheme& scheme = brenk::themeFor(host).colorScheme;
        auto* card = new QWidget(host);
        card->setObjectName(QStringLiteral("date_picker_dialog"));
        card->setAttribute(Qt::WA_StyledBackground);
        // The selector names the card's object name, so the background and rounding do not spread
        // to the calendar and buttons inside it.
        card->setStyleSheet(QStringLiteral("#date_picker_dialog { background: %1; border-radius: 12px; }")
                                .arg(scheme.surfaceContainerHigh.name()));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 12);
        auto* calendar = new QCalendarWidget(card);
        calendar->setObjectName(QStringLiteral("date_picker_calendar"));
        calendar->setDateRange(first, last);
        calendar->setSelectedDate(shown);
        calendar->setGridVisible(false);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        column->addWidget(calendar);
        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), card);
        cancel->setObjectName(QStringLiteral("date_picker_cancel"));
        auto* ok = new QPushButton(QStringLiteral("OK"), card);
        ok->setObjectName(QStringLiteral("date_picker_ok"));
        actions->addWidget(cancel);
        actions->addWidget(ok);
        column->addLayout(actions);
        QObject::connect(cancel, &QPushButton::clicked, card, [complete] { complete(std::nullopt); });
        QObject::connect(ok, &QPushButton::clicked, card, [complete, calendar] { complete(calendar->selectedDate()); });
        // Activating a day, by double click or the Enter key, finishes at once without OK; a
        // single click only selects it.
        QObject::connect(calendar, &QCalendarWidget::activated, card, [complete](QDate day) { complete(day); });
        return card;
      };
  auto result = co_await brenk::showOverlayDialog<QDate>(context, build);
  co_return result;
}

}  // namespace vorta
