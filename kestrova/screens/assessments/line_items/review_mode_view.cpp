/*
 * Leads through an assessment's line items one review step at a time: a header, the step's item
 * list, and an outline shown as a side rail or a bottom sheet. Steps arrive through setSteps(),
 * while the current step id lives in the controller's provider; both lead to scheduleRebuild(),
 * which merges requests into one rebuild(). Header buttons and outline rows call the controller,
 * and its state change brings the new view. Rebuilding deletes the old widgets, so handlers inside
 * them put off their effect with zero timers. The inner list is kept while the step stays the
 * same.
 */
#include "kestrova/screens/assessments/line_items/review_mode_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/line_items/review_outline.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

namespace {

constexpr char16_t kReviewCheckGlyph = 0xE5CA;    // check
constexpr char16_t kReviewGroupGlyph = 0xE2C7;    // folder
constexpr char16_t kReviewStepGlyph = 0xE5DF;     // arrow right (a step without groups)
constexpr char16_t kReviewOutlineGlyph = 0xE8DE;  // list
constexpr char16_t kReviewUnfoldLessGlyph = 0xE5D6;
constexpr char16_t kReviewUnfoldMoreGlyph = 0xE5D7;
// How long a button must stay down before its hold action replaces its press action.
constexpr int kReviewLongPressMs = 500;
// From this width on the rail is shown. At exactly 900 the rail takes 260 and its divider 1, which
// leaves 639 for the item list.
constexpr int kReviewWideWidth = 900;

// Covers themes that leave a colour role unset, which shows as an invalid QColor.
QColor reviewOr(const QColor& color, const QColor& fallback) { return color.isValid() ? color : fallback; }

// Sets both roles because labels draw their text with WindowText and buttons with ButtonText.
void reviewSetColor(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::ButtonText, color);
  w->setPalette(p);
}

// A weight of -1 keeps the weight that the text style brings.
QLabel* reviewText(const QString& text, const brenk::TextStyle& style, const QColor& color, int weight = -1) {
  auto* label = new QLabel(text);
  QFont f = style.toFont(label->font());
  if (weight > 0) f.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(f);
  reviewSetColor(label, color);
  return label;
}

// A label that cuts its text with an ellipsis to the width it gets.
class ReviewElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The full text goes into the tooltip too, so it stays readable when the label is cut.
  void setFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    refresh();
  }
  // Lets a layout squeeze the label down to 16; the plain QLabel hint would hold out for the width
  // of its current text.
  QSize minimumSizeHint() const override { return {16, QLabel::minimumSizeHint().height()}; }
  // Measured on the full text and not on the cut one. Otherwise a label that was once shortened
  // would ask for the short width and not grow back when there is room.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    refresh();
  }

 private:
  // Cuts from full_ each time, so widening brings letters back. The text set here does not affect
  // the width in sizeHint(), which keeps a resize from setting off another one.
  void refresh() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }
  QString full_;
};

QWidget* reviewWarningBadge(int count) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* badge = new QLabel(QStringLiteral("⚠ ") + QString::number(count));
  badge->setObjectName(QStringLiteral("review_warning_badge"));
  QFont f = badge->font();
  f.setPixelSize(10);
  f.setWeight(QFont::DemiBold);
  badge->setFont(f);
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 5px; }")
                           .arg(cssColor(reviewOr(cs.onErrorContainer, cs.onError)), cssColor(reviewOr(cs.errorContainer, cs.error))));
  return badge;
}

// A button whose press runs `press` and whose press-and-hold runs `hold` instead.
QToolButton* reviewHoldButton(char16_t glyph, const QString& name, const QString& tip, bool enabled, std::function<void()> press,
                              std::function<void()> hold, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setIcon(brenk::iconFontIcon(glyph, brenk::currentTheme().colorScheme.onSurfaceVariant, 16));
  button->setIconSize({16, 16});
  button->setEnabled(enabled);
  // A disabled button emits no presses, so it needs neither the timer nor the handlers.
  if (!enabled) return button;
  auto* timer = new QTimer(button);
  timer->setSingleShot(true);
  timer->setInterval(kReviewLongPressMs);
  // Shared by the three handlers below and kept alive by their connections, since this function
  // has returned long before the first press.
  auto held = std::make_shared<bool>(false);
  QObject::connect(button, &QToolButton::pressed, button, [timer, held] {
    *held = false;
    timer->start();
  });
  QObject::connect(timer, &QTimer::timeout, button, [held, hold] {
    *held = true;
    hold();
  });
  // The release decides which action ran: after 200 ms the timer has not fired, so `press` runs;
  // after 700 ms `hold` has already run at 500 ms and the release does nothing more.
  QObject::connect(button, &QToolButton::released, button, [timer, held, press] {
    const bool wasHeld = *held;
    // Without the stop, a short press would still run `hold` when the interval ends.
    timer->stop();
    if (!wasHeld) press();
  });
  return button;
}

}  // namespace

// ---- progress header

ReviewProgressHeader::ReviewProgressHeader(const ReviewStep& step, int position, int count, Actions actions, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("review_progress_header"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  setAutoFillBackground(true);
  setStyleSheet(QStringLiteral("#review_progress_header { background: %1; border-bottom: 1px solid %2; }")
                    .arg(cssColor(reviewOr(cs.surfaceContainerLow, cs.surface)), cssColor(t.dividerColor)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 10, 16, 10);
  column->setSpacing(2);
  auto* line = new QHBoxLayout;
  line->setSpacing(0);
  // An empty action disables the button. The header does not work out the first or last step
  // itself; the caller says so by leaving the action out.
  const auto navButton = [&](char16_t glyph, const char* name, const QString& tip, std::function<void()> action) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setIcon(brenk::iconFontIcon(glyph, cs.onSurface, 18));
    b->setIconSize({18, 18});
    b->setEnabled(static_cast<bool>(action));
    if (action) connect(b, &QToolButton::clicked, this, std::move(action));
    return b;
  };
  line->addWidget(navButton(brenk::IconGlyph::chevronLeft, "review_prev", QStringLiteral("Previous step"), actions.previous));
  // `position` counts from 0, so position 0 of 5 reads "Step 1 of 5".
  auto* position_ = reviewText(QStringLiteral("Step %1 of %2").arg(position + 1).arg(count), t.textTheme.labelMedium,
                               cs.onSurfaceVariant, QFont::DemiBold);
  position_->setObjectName(QStringLiteral("review_step_position"));
  line->addWidget(position_);
  line->addWidget(navButton(brenk::IconGlyph::chevronRight, "review_next", QStringLiteral("Next step"), actions.next));
  line->addSpacing(4);
  // A step with nothing to review does not count as reviewed here. It gets no check mark and
  // neither of the two buttons below.
  const bool allReviewed = !step.reviewableItems.isEmpty() && step.isReviewed();
  if (!step.path.isEmpty()) {
    auto* path = new ReviewElidedLabel;
    path->setObjectName(QStringLiteral("review_step_path"));
    path->setFont(t.textTheme.bodySmall.toFont(font()));
    reviewSetColor(path, cs.onSurfaceVariant);
    // The trailing separator leads over to the step's label: a path of A and B reads "A › B › ".
    path->setFullText(step.path.join(QStringLiteral(" › ")) + QStringLiteral(" › "));
    line->addWidget(path, 0);
  }
  auto* label = new ReviewElidedLabel;
  label->setObjectName(QStringLiteral("review_step_label"));
  QFont lf = t.textTheme.titleSmall.toFont(font());
  lf.setWeight(QFont::DemiBold);
  label->setFont(lf);
  label->setFullText(step.label());
  // The stretch of 1 against the path's 0 gives spare width to the label, which also pushes the
  // check mark and button to the right edge.
  line->addWidget(label, 1);
  if (allReviewed) {
    line->addSpacing(6);
    auto* check = iconLabel(kReviewCheckGlyph, cs.primary, 14);
    check->setObjectName(QStringLiteral("review_step_check"));
    line->addWidget(check);
  }
  line->addSpacing(8);
  // At most one of the two buttons appears. A reviewed step whose caller gave no unmark action
  // gets none.
  if (allReviewed && actions.unmark) {
    auto* unmark = new QPushButton(QStringLiteral("Unmark all"));
    unmark->setObjectName(QStringLiteral("review_unmark"));
    unmark->setProperty("buttonKind", QStringLiteral("outlined"));
    unmark->setStyleSheet(QStringLiteral("padding: 6px 10px;"));
    connect(unmark, &QPushButton::clicked, this, actions.unmark);
    line->addWidget(unmark);
  } else if (!step.reviewableItems.isEmpty() && !allReviewed) {
    auto* mark = new QPushButton(QStringLiteral("Mark all reviewed && next"));  // "&&": a plain ampersand
    mark->setObjectName(QStringLiteral("review_mark_next"));
    mark->setProperty("buttonKind", QStringLiteral("filled"));
    mark->setIcon(brenk::iconFontIcon(kReviewCheckGlyph, cs.onPrimary, 14));
    mark->setStyleSheet(QStringLiteral("padding: 6px 10px;"));
    // Connected without a test for an empty function, so the caller must fill this action for a
    // step with unreviewed items; rebuild() fills it for each step.
    connect(mark, &QPushButton::clicked, this, actions.markReviewedAndNext);
    line->addWidget(mark);
  }
  column->addLayout(line);
  auto* summary = reviewText(reviewStepSummary(step), t.textTheme.bodySmall, cs.onSurfaceVariant);
  summary->setObjectName(QStringLiteral("review_step_summary"));
  summary->setContentsMargins(8, 2, 0, 0);
  column->addWidget(summary);
}

// ---- level controls

OutlineLevelControls::OutlineLevelControls(const QList<ReviewOutlineNode>& roots, QSet<QString>& expanded,
                                           std::function<void()> onChange, QWidget* parent)
    : QWidget(parent) {
  // The controls edit the caller's `expanded` set in place, so that set must outlive them.
  setObjectName(QStringLiteral("review_outline_levels"));
  const int max = outlineMaxExpandLevel(roots);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // With no level to expand there is nothing to control: the widget stays hidden and builds no
  // buttons.
  if (max == 0) {
    hide();
    return;
  }
  const int current = outlineCurrentExpandLevel(roots, expanded);
  // The two buttons go by different measures: collapsing is offered while `deepest` is at least 0,
  // expanding while `current` is below `max`. A partly expanded outline can therefore offer both.
  const int deepest = outlineDeepestExpandedDepth(roots, expanded);
  // A pointer, because the lambdas below capture by value: capturing the reference would copy the
  // set, and the changes would never reach the owner.
  QSet<QString>* set = &expanded;
  const QList<ReviewOutlineNode> nodes = roots;
  // The owner rebuilds on the change, which deletes these controls: run it after the event, and
  // not at all once the controls went with their owner before the event loop came round.
  const auto changed = [this, onChange] { QTimer::singleShot(0, this, [onChange] { onChange(); }); };
  row->addWidget(reviewHoldButton(
      kReviewUnfoldLessGlyph, QStringLiteral("review_outline_collapse_level"),
      QStringLiteral("Collapse one level\nLong press: collapse all"), deepest >= 0,
      [=] {
        // The set changes at once and only the rebuild waits, so a rebuild from elsewhere in
        // between already shows the new state.
        outlineCollapseOneLevel(nodes, *set);
        changed();
      },
      [=] {
        // Empties the whole set, whatever depth its entries have.
        set->clear();
        changed();
      },
      this));
  auto* level = reviewText(QStringLiteral("%1/%2").arg(current).arg(max), brenk::currentTheme().textTheme.labelSmall,
                           brenk::currentTheme().colorScheme.onSurfaceVariant);
  level->setObjectName(QStringLiteral("review_outline_level_text"));
  level->setToolTip(QStringLiteral("Expanded levels"));
  row->addWidget(level);
  row->addWidget(reviewHoldButton(
      kReviewUnfoldMoreGlyph, QStringLiteral("review_outline_expand_level"),
      QStringLiteral("Expand one level\nLong press: expand all"), current < max,
      [=] {
        outlineExpandOneLevel(nodes, *set);
        changed();
      },
      [=] {
        outlineExpandAll(nodes, *set);
        changed();
      },
      this));
}

// ---- outline tree

ReviewOutlineTree::ReviewOutlineTree(bool sheetStyle, QSet<QString>* expanded, std::function<void(const QString&)> onSelect,
                                     QWidget* parent)
    : QWidget(parent), sheet_(sheetStyle), onSelect_(std::move(onSelect)), expanded_(expanded), layout_(new QVBoxLayout(this)),
      scroll_(new QScrollArea) {
  // Sets up the frame only. The header, the rows and the scroll area's place in the layout come
  // with the first rebuild(), which setOutline() runs.
  setObjectName(sheetStyle ? QStringLiteral("review_outline_sheet_tree") : QStringLiteral("review_outline_rail"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The rail has a fixed width and paints its own background; the sheet's tree lets the rounded
  // panel behind it show through.
  if (!sheetStyle) {
    setFixedWidth(260);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, reviewOr(cs.surfaceContainerLow, cs.surface));
    setPalette(p);
  }
  // The row list follows the viewport's width, which is why no horizontal scroll bar is needed.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
}

// Needs to run once before anything is shown. Later toggles call rebuild() directly, so the reveal
// below does not undo an ancestor the user has just collapsed.
void ReviewOutlineTree::setOutline(const QList<ReviewOutlineNode>& roots, const QString& currentId, bool revealCurrent) {
  roots_ = roots;
  currentId_ = currentId;
  if (revealCurrent) {
    // Adds the ancestors without collapsing anything else. The set belongs to the caller, so the
    // branches stay open after this tree is gone.
    if (const auto ancestors = outlineAncestorIds(roots_, currentId_)) expanded_->unite(*ancestors);
  }
  rebuild();
}

// Makes the header and the rows anew from roots_, currentId_ and the shared expanded set. It
// deletes the widgets that triggered it, so callers must reach it through a timer or from outside
// the tree.
void ReviewOutlineTree::rebuild() {
  const brenk::ThemeData& t = brenk::currentTheme();
  // Rebuilds run after the event that asked for them, so the old header can go at once.
  for (QWidget* old : findChildren<QWidget*>(QStringLiteral("review_outline_header"), Qt::FindDirectChildrenOnly)) delete old;
  header_ = new QWidget;
  header_->setObjectName(QStringLiteral("review_outline_header"));
  auto* top = new QVBoxLayout(header_);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, sheet_ ? 0 : 4, 8, 0);
  QLabel* title = sheet_ ? reviewText(QStringLiteral("Review outline"), t.textTheme.titleMedium, t.colorScheme.onSurface, QFont::DemiBold)
                         : reviewText(QStringLiteral("Review outline"), t.textTheme.labelMedium, t.colorScheme.onSurfaceVariant,
                                      QFont::DemiBold);
  row->addWidget(title, 1);
  // The callback may rebuild directly because the controls have already put it off until after
  // their own event.
  row->addWidget(new OutlineLevelControls(roots_, *expanded_, [this] { rebuild(); }));
  top->addLayout(row);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(t.dividerColor)));
  top->addWidget(divider);
  layout_->insertWidget(0, header_);

  auto* list = new QWidget;
  list->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 8, 0, 8);
  rows->setSpacing(0);
  for (const ReviewOutlineNode& node : roots_) addNode(rows, node, 0);
  rows->addStretch(1);
  // Read before the old list goes, since removing it resets the scroll bar. When it is restored
  // further down, the bar clamps the value if the new list is shorter.
  const int scrollPos = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
  // takeWidget() hands the old list over to the caller, so it must be deleted here; on the first
  // run it is null and the delete does nothing.
  delete scroll_->takeWidget();
  scroll_->setWidget(list);
  scroll_->verticalScrollBar()->setValue(scrollPos);
  // True on the first rebuild only; the header inserted at index 0 stays above the scroll area
  // afterwards.
  if (layout_->indexOf(scroll_) < 0) layout_->addWidget(scroll_, 1);
}

// Adds the node's row and then, if it is expanded, its children one level deeper, so rows come out
// in reading order. A collapsed node's children get no widgets at all.
void ReviewOutlineTree::addNode(QVBoxLayout* rows, const ReviewOutlineNode& node, int depth) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  const ReviewStep& step = node.step;
  const bool current = step.id == currentId_;
  const bool expanded = expanded_->contains(step.id);
  auto* row = new QFrame;
  row->setObjectName(QStringLiteral("review_outline_step_") + step.id);
  row->setProperty("current", current);
  row->setCursor(Qt::PointingHandCursor);
  const QColor selected = faded(reviewOr(cs.primaryContainer, cs.primary), sheet_ ? 0.3 : 0.4);
  row->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(row->objectName(), current ? cssColor(selected) : QStringLiteral("transparent")));
  auto* line = new QHBoxLayout(row);
  // The left margin carries the indent: at depth 2 it is 16 + 12 * 2 = 40 in the rail and 16 + 16
  // * 2 = 48 in the sheet.
  line->setContentsMargins(16 + (sheet_ ? 16 : 12) * depth, sheet_ ? 8 : 6, sheet_ ? 16 : 8, sheet_ ? 8 : 6);
  line->setSpacing(0);
  const int iconSize = sheet_ ? 16 : 12;
  // The same rule as in the header: without reviewable items a step keeps its folder or arrow and
  // gets no check mark.
  const bool done = !step.reviewableItems.isEmpty() && step.isReviewed();
  QLabel* status = done ? iconLabel(kReviewCheckGlyph, cs.primary, iconSize)
                        : iconLabel(node.hasChildren() ? kReviewGroupGlyph : kReviewStepGlyph,
                                    reviewOr(cs.outline, cs.onSurface), iconSize);
  status->setObjectName(done ? QStringLiteral("review_outline_status_done") : QStringLiteral("review_outline_status"));
  line->addWidget(status, 0, Qt::AlignTop);
  line->addSpacing(sheet_ ? 16 : 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto* label = new QLabel(node.label());
  label->setObjectName(QStringLiteral("review_outline_label"));
  QFont lf = (sheet_ ? t.textTheme.bodyMedium : t.textTheme.bodySmall).toFont(label->font());
  lf.setWeight(current || node.hasChildren() ? QFont::DemiBold : QFont::Normal);
  label->setFont(lf);
  label->setWordWrap(!sheet_);
  // The rail wraps a label over two lines at most: with a line spacing of 16 the limit is 34. The
  // sheet keeps each label on one line.
  if (!sheet_) label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
  reviewSetColor(label, current && !sheet_ ? cs.primary : cs.onSurface);
  texts->addWidget(label);
  texts->addWidget(reviewText(reviewStepSubtitle(step), t.textTheme.labelSmall, cs.onSurfaceVariant));
  line->addLayout(texts, 1);
  if (step.warningCount > 0) {
    line->addSpacing(sheet_ ? 0 : 4);
    line->addWidget(reviewWarningBadge(step.warningCount), 0, Qt::AlignVCenter);
  }
  if (node.hasChildren()) {
    // In the sheet the gap of 8 is needed only when a warning badge stands before the chevron.
    line->addSpacing(sheet_ ? (step.warningCount > 0 ? 8 : 0) : 2);
    auto* chevron = new QToolButton;
    chevron->setObjectName(QStringLiteral("review_outline_toggle_") + step.id);
    chevron->setAutoRaise(true);
    chevron->setIcon(brenk::iconFontIcon(expanded ? brenk::IconGlyph::expandMore : brenk::IconGlyph::chevronRight,
                                         cs.onSurfaceVariant, sheet_ ? 18 : 14));
    if (sheet_) chevron->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    const QString id = step.id;
    connect(chevron, &QToolButton::clicked, this, [this, id] {
      // remove() returns false when the id was not in the set, so this one line toggles it.
      if (!expanded_->remove(id)) expanded_->insert(id);
      // Rebuilding deletes this very chevron, so it has to wait until the click has been dealt
      // with.
      QTimer::singleShot(0, this, [this] { rebuild(); });
    });
    line->addWidget(chevron, 0, Qt::AlignVCenter);
  }
  const QString id = step.id;
  rows->addWidget(row);
  // A press on the row (not on its chevron) chooses the step.
  struct RowPress : QObject {
    std::function<void()> run;
    // Presses on the labels pass up to the row and arrive here, while the chevron accepts its own
    // mouse events and so does not choose the step.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        run();
        return true;
      }
      return false;
    }
  };
  auto* press = new RowPress;
  // Owned by the row, so the filter goes when the row goes.
  press->setParent(row);
  press->run = [this, id] {
    // Choosing a step leads to the row and this filter being deleted, so the call waits for the
    // next turn. With the tree as context it is dropped if the tree goes first.
    QTimer::singleShot(0, this, [this, id] {
      if (onSelect_) onSelect_(id);
    });
  };
  row->installEventFilter(press);
  if (expanded) {
    for (const ReviewOutlineNode& child : node.children) addNode(rows, child, depth + 1);
  }
}

// ---- sheet

ReviewOutlineSheet::ReviewOutlineSheet(QWidget* window, const QList<ReviewOutlineNode>& roots, const QString& currentId,
                                       std::function<void(const QString&)> onSelect)
    : QWidget(window), panel_(new QFrame(this)), handle_(new QWidget) {
  // A child that covers the whole window, with the panel along its bottom edge. Its expanded_ set
  // is its own, so opening branches here leaves the rail's set alone.
  setObjectName(QStringLiteral("review_outline_sheet"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  panel_->setObjectName(QStringLiteral("review_outline_sheet_panel"));
  panel_->setStyleSheet(QStringLiteral("#review_outline_sheet_panel { background: %1; border-top-left-radius: 16px; "
                                       "border-top-right-radius: 16px; }")
                            .arg(cssColor(reviewOr(cs.surfaceContainerLow, cs.surface))));
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(0);
  handle_->setObjectName(QStringLiteral("review_outline_sheet_handle"));
  handle_->setFixedHeight(16);
  handle_->setCursor(Qt::SizeVerCursor);
  // The handle has no class of its own; eventFilter() turns its mouse events into a drag.
  handle_->installEventFilter(this);
  auto* grip = new QFrame(handle_);
  grip->setFixedSize(32, 4);
  // Lets presses on the grip reach the handle under it; otherwise a drag begun on the grip might
  // not count.
  grip->setAttribute(Qt::WA_TransparentForMouseEvents);
  grip->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(reviewOr(cs.outline, cs.onSurface))));
  auto* gripRow = new QHBoxLayout(handle_);
  gripRow->setContentsMargins(0, 0, 0, 12);
  gripRow->addWidget(grip, 0, Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(handle_);
  // Opens only the branches that lead to the current step.
  if (const auto ancestors = outlineAncestorIds(roots, currentId)) expanded_ = *ancestors;
  auto* tree = new ReviewOutlineTree(true, &expanded_, [this, onSelect](const QString& id) {
    // The sheet closes before the step changes.
    hide();
    // Not a plain delete: this lambda is held by the tree, a child of the sheet, and the captured
    // `onSelect` is still needed on the next line.
    deleteLater();
    if (onSelect) onSelect(id);
  });
  // No reveal is asked for because expanded_ was filled with the ancestors just above.
  tree->setOutline(roots, currentId, false);
  column->addWidget(tree, 1);
  // The sheet is in no layout, so it watches the window to follow its size.
  window->installEventFilter(this);
  place();
  show();
  raise();
}

void ReviewOutlineSheet::setHeightFraction(double fraction) {
  // However far the drag goes, the panel keeps between 30% and 90% of the window's height.
  fraction_ = std::clamp(fraction, 0.3, 0.9);
  place();
}

void ReviewOutlineSheet::place() {
  QWidget* window = parentWidget();
  setGeometry(window->rect());
  // In a window 800 high a fraction of 0.5 gives a panel 400 high that starts at y = 400.
  const int h = static_cast<int>(window->height() * fraction_);
  panel_->setGeometry(0, window->height() - h, window->width(), h);
}

bool ReviewOutlineSheet::eventFilter(QObject* watched, QEvent* event) {
  // Not consumed: the event falls through to the base class, so the window still handles its own
  // resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == handle_) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress) {
      // Global coordinates, because the handle moves along with the panel and local ones would
      // shift under the drag.
      dragStartY_ = mouse->globalPosition().toPoint().y();
      dragStartFraction_ = fraction_;
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragStartY_) {
      const int dy = mouse->globalPosition().toPoint().y() - *dragStartY_;
      // Reckoned from the start of the drag, so clamping on the way adds no drift. Moving up makes
      // `dy` negative and the panel taller: 80 up in a window 800 high turns 0.5 into 0.6. The
      // floor of 1 guards against dividing by zero.
      setHeightFraction(dragStartFraction_ - static_cast<double>(dy) / std::max(1, parentWidget()->height()));
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      // Without this reset, later moves would still be measured from the finished drag.
      dragStartY_.reset();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ReviewOutlineSheet::mousePressEvent(QMouseEvent* event) {
  // Presses on bare parts of the panel can arrive here too, so the geometry decides; only one
  // outside the panel closes the sheet.
  if (!panel_->geometry().contains(event->position().toPoint())) {
    hide();
    deleteLater();
  }
}

// Dims the window over the full area; the panel is a child and is painted on top.
void ReviewOutlineSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), faded(brenk::currentTheme().colorScheme.scrim, 0.32));
}

// ---- review view

ReviewModeView::ReviewModeView(brenk::ProviderContainer& container, HierarchicalLineItemsListOptions passThrough, QWidget* parent)
    : QWidget(parent), container_(container), passThrough_(std::move(passThrough)), layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("review_mode_view"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The new state is not used here, since rebuild() reads the provider again when it runs.
  stateHold_ = container_.listen(reviewModeControllerProvider(passThrough_.assessmentId), this,
                                 [this](const auto&) { scheduleRebuild(); });
}

ReviewModeController& ReviewModeView::controller() const {
  return container_.notifier(reviewModeControllerProvider(passThrough_.assessmentId));
}

// Takes over a new list of steps, shows it and lets the controller adjust the current step to it.
// Both effects wait for a later turn.
void ReviewModeView::setSteps(ReviewSteps steps) {
  steps_ = std::move(steps);
  // After this frame, a new list reconciles the current step against the one shown before.
  const QList<ReviewStep> current = steps_.steps;
  const std::optional<QList<ReviewStep>> previous = previousSteps_;
  // If two lists arrive in one turn, the first timer finds a newer generation and returns. The
  // second still compares with the list from before both, as previousSteps_ has not moved in
  // between.
  const int generation = ++generation_;
  QTimer::singleShot(0, this, [this, current, previous, generation] {
    if (generation != generation_) return;
    // The very first list has nothing to be compared with, so it is only remembered.
    if (previous) controller().reconcileAfterRefresh(current, *previous);
    previousSteps_ = current;
  });
  scheduleRebuild();
}

void ReviewModeView::scheduleRebuild() {
  // Several changes in one turn end in a single rebuild.
  if (rebuildPending_) return;
  rebuildPending_ = true;
  // After the event that changed something: a press on the header may be what asked for it.
  QTimer::singleShot(0, this, [this] {
    // Cleared before rebuilding, so that a change made during the rebuild can ask for another.
    rebuildPending_ = false;
    rebuild();
  });
}

// Gives the stored step's id if the list still has it, else the first step's, and an empty string
// when there are no steps. The stored id itself is left as it is.
QString ReviewModeView::shownStepId() const {
  const QList<ReviewStep>& steps = steps_.steps;
  if (steps.isEmpty()) return {};
  const auto currentId = container_.read(reviewModeControllerProvider(passThrough_.assessmentId)).currentStepId;
  if (currentId) {
    for (const ReviewStep& step : steps) {
      if (step.id == *currentId) return step.id;
    }
  }
  return steps.first().id;
}

void ReviewModeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = !passThrough_.embedded && width() >= kReviewWideWidth;
  // Only crossing the threshold matters: going from 880 to 920 rebuilds, going from 920 to 1000
  // does not.
  if (wide != wide_) scheduleRebuild();
}

// Changes the controller's state only; the listener set up in the constructor then schedules the
// rebuild.
void ReviewModeView::select(const QString& stepId) { controller().goTo(stepId); }

// Replaces the whole content: note the focus, rescue the inner list, delete the rest, then build
// the header, list and outline for the shown step. The order of the first three matters, as each
// relies on widgets the next one changes.
void ReviewModeView::rebuild() {
  const QList<ReviewStep>& steps = steps_.steps;
  wide_ = !passThrough_.embedded && width() >= kReviewWideWidth;
  // A control of the step's header that had the keyboard focus hands it to its successor in the
  // new header (the next step's "Mark all reviewed & next"), not to whatever follows the view.
  QWidget* focused = QApplication::focusWidget();
  // Focus inside the item list is left out, since this name is looked up among the header's
  // buttons. For a control outside the header the name is not found there, and the first usable
  // header button takes over.
  if (content_ && focused && content_->isAncestorOf(focused) && !(inner_ && inner_->isAncestorOf(focused))) {
    refocusControl_ = focused->objectName();
  }
  // Taken out of content_ first, or the delete below would destroy the list along with it.
  if (inner_) inner_->setParent(nullptr);
  // Owns the list until it has a new place, so it is destroyed on the early return below and when
  // another step replaces it.
  std::unique_ptr<HierarchicalLineItemsList> keptInner(inner_);
  inner_ = nullptr;
  delete content_;
  content_ = nullptr;
  // The rail was a child of content_ and has just been deleted.
  rail_ = nullptr;
  // Without steps the view stays blank.
  if (steps.isEmpty()) return;

  const auto storedId = container_.read(reviewModeControllerProvider(passThrough_.assessmentId)).currentStepId;
  const QString shownId = shownStepId();
  int position = 0;
  for (int i = 0; i < steps.size(); ++i) {
    if (steps[i].id == shownId) position = i;
  }
  // Copies of the step and the list go into the button actions, which may run after steps_ has
  // been replaced.
  const ReviewStep step = steps[position];
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ReviewProgressHeader::Actions actions;
  const QList<ReviewStep> stepList = steps;
  // Left empty at the ends, which greys the button out: of 3 steps, the one at position 2 has a
  // previous action but no next.
  if (position > 0) actions.previous = [this, stepList] { controller().previous(stepList); };
  if (position < steps.size() - 1) actions.next = [this, stepList] { controller().next(stepList); };
  actions.markReviewedAndNext = [this, step] { markReviewedAndNext(step); };
  if (!step.reviewableItems.isEmpty() && step.isReviewed()) actions.unmark = [this, step] { unmarkReviewed(step); };
  column->addWidget(new ReviewProgressHeader(step, position, steps.size(), actions));

  // The inner list starts afresh for every step.
  if (!keptInner || innerStepId_ != step.id) {
    // Starts from the caller's options and overrides those that review mode fixes, such as hiding
    // totals and allowing edits.
    HierarchicalLineItemsListOptions options = passThrough_;
    options.showTotals = false;
    options.showWarningFilter = false;
    options.showLevelControls = true;
    options.readOnly = false;
    options.offerReviewMode = false;
    options.reviewPresentation = true;
    const auto afterChange = passThrough_.onChanged;
    // The inner list's callback may run when the view is already gone, so it checks this pointer
    // first.
    QPointer<ReviewModeView> self(this);
    options.onChanged = [self, afterChange] {
      if (!self) return;
      // The change is announced before the caller's own handler runs.
      notifyLineItemsChangedFromWidget(self->container_, self->passThrough_.assessmentId);
      if (afterChange) afterChange();
    };
    keptInner = std::make_unique<HierarchicalLineItemsList>(container_, options);
    innerStepId_ = step.id;
  }
  // Ownership passes to content_ when the list is added to a layout below.
  inner_ = keptInner.release();
  QList<LineItemPtr> flat;
  // Flattens the tree with each parent ahead of its children: A holding B and C, followed by D,
  // gives A, B, C, D.
  const std::function<void(const LineItemPtr&)> collect = [&](const LineItemPtr& item) {
    flat << item;
    for (const LineItemPtr& child : item->childLineItems) collect(child);
  };
  for (const LineItemPtr& item : step.items) collect(item);
  // A kept list gets the items too, so refreshed data shows up without losing the list widget.
  inner_->setItems(flat);

  // The stored id wins even if no step has it any more: the first step is then shown while the
  // dropdown reads "Select step". With nothing stored, the shown step is marked.
  const QString outlineId = storedId.value_or(shownId);
  if (wide_) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // The rail is made anew on each rebuild, but railExpanded_ belongs to the view, so open
    // branches stay open.
    rail_ = new ReviewOutlineTree(false, &railExpanded_, [this](const QString& id) { select(id); });
    rail_->setOutline(steps_.outline, outlineId);
    row->addWidget(rail_);
    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(brenk::currentTheme().dividerColor)));
    row->addWidget(divider);
    row->addWidget(inner_, 1);
    column->addLayout(row, 1);
  } else {
    const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
    QString label = QStringLiteral("Select step");
    for (const ReviewStep& s : steps) {
      if (s.id == outlineId) label = s.label();
    }
    auto* dropdown = new QPushButton;
    dropdown->setObjectName(QStringLiteral("review_outline_dropdown"));
    dropdown->setProperty("buttonKind", QStringLiteral("outlined"));
    dropdown->setIcon(brenk::iconFontIcon(kReviewOutlineGlyph, cs.primary, 16));
    // Cut to 280 pixels so that a long label does not stretch the button; the tooltip has it in
    // full.
    dropdown->setText(dropdown->fontMetrics().elidedText(label, Qt::ElideRight, 280));
    dropdown->setToolTip(label);
    dropdown->setStyleSheet(QStringLiteral("padding: 8px 12px;"));
    connect(dropdown, &QPushButton::clicked, this, &ReviewModeView::openOutlineSheet);
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(16, 8, 16, 8);
    holder->addWidget(dropdown);
    holder->addStretch(1);
    column->addLayout(holder);
    // Embedded, the list takes just the height it asks for; otherwise it fills what the view has
    // left.
    column->addWidget(inner_, passThrough_.embedded ? 0 : 1);
  }
  layout_->addWidget(content_);
  // Taking a kept list out of its parent hid it explicitly, so showing the parent alone would not
  // bring it back.
  inner_->show();
  if (!refocusControl_.isEmpty()) focusReviewHeaderControl(refocusControl_);
}

void ReviewModeView::focusReviewHeaderControl(const QString& name) {
  auto* header = content_ ? content_->findChild<ReviewProgressHeader*>() : nullptr;
  if (!header) return;
  QList<QAbstractButton*> candidates;
  // The button of the same name is tried first, then the rest in the header's order. If "Mark all
  // reviewed & next" has gone because the new step is already reviewed, another button gets the
  // focus.
  if (auto* same = header->findChild<QAbstractButton*>(name)) candidates << same;
  candidates << header->findChildren<QAbstractButton*>();
  for (QAbstractButton* button : candidates) {
    // Tests isHidden() and not isVisible(), because the header is not on screen yet and none of
    // its buttons would count as visible.
    if (!button->isHidden() && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus)) {
      // The new header is shown on the next turn; the focus follows it there.
      QTimer::singleShot(0, button, [this, button] {
        button->setFocus(Qt::OtherFocusReason);
        refocusControl_.clear();
      });
      return;
    }
  }
}

void ReviewModeView::openOutlineSheet() {
  // One sheet at a time: a further click while it is open does nothing.
  if (sheet_) return;
  const auto storedId = container_.read(reviewModeControllerProvider(passThrough_.assessmentId)).currentStepId;
  // The sheet belongs to the window and not to this view, so it can outlive the view; the pointer
  // then turns the choice into nothing.
  QPointer<ReviewModeView> self(this);
  sheet_ = new ReviewOutlineSheet(window(), steps_.outline, storedId.value_or(shownStepId()), [self](const QString& id) {
    if (self) self->select(id);
  });
}

void ReviewModeView::markReviewedAndNext(const ReviewStep& step) {
  const QList<ReviewStep> steps = steps_.steps;
  // The success handler is empty because the view is redrawn by the state listener or by a new
  // setSteps(). A failure shows a toast and changes nothing here.
  brenk::spawnFor(
      this, controller().markReviewedAndNext(step, steps), [] {},
      [this](std::exception_ptr error) { showErrorToast(this, QStringLiteral("Failed to mark reviewed: ") + brenk::errorText(error)); });
}

void ReviewModeView::unmarkReviewed(const ReviewStep& step) {
  // Works on this step alone and needs no step list, since it does not move on to another step.
  brenk::spawnFor(
      this, controller().unmarkReviewed(step), [] {},
      [this](std::exception_ptr error) { showErrorToast(this, QStringLiteral("Failed to unmark reviewed: ") + brenk::errorText(error)); });
}

}  // namespace kestrova::lineitems
