/*
 * Shows issues as a tree of cards in a scrolling area, where rows can be expanded, selected, and
 * dragged to reorder them or turn them into subtasks. Inputs go to the rows model, whose reset
 * makes the view compute the top and height of each row; widgets are then placed only for the rows
 * near the visible part, while the card backgrounds are painted on the viewport beneath them. A
 * row knows its tree only through the callbacks it was configured with: a drag carries just the
 * issue id, and the row under the pointer looks the issue up, asks whether the drop is allowed and
 * reports it. The view's geometry arrays run parallel to the model's rows, so a change of the rows
 * must recompute them before anything is placed or painted.
 */
#include "vorta/widgets/issue_tree_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/custom_field_providers.h"
#include "vorta/widgets/custom_field_chips.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/selectable_issue_tile.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::LineItem;

namespace {
// Taken twice: as the fixed width of the handle, and off the tile's width in rowHeight(). The two
// must agree, or cards are measured at a width they don't get.
constexpr int kHandleWidth = 22;
// Width of the coloured strip painted along a card's left edge. Rows start to the right of it, so
// it also comes off their width.
constexpr int kCardLeftBorder = 3;

// The accents repeat every three levels: depth 0 takes primary, 1 tertiary, 2 secondary, and 3 is
// primary again. A scheme without a tertiary colour gives secondary for both 1 and 2.
QColor depthAccent(const brenk::ColorScheme& scheme, int depth) {
  switch (depth % 3) {
    case 0: return scheme.primary;
    case 1: return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    default: return scheme.secondary;
  }
}
}  // namespace

// ---- DraggableIssueRow

DraggableIssueRow::DraggableIssueRow(QWidget* parent) : QWidget(parent) {
  setAcceptDrops(true);
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  handle_ = new QWidget(this);
  handle_->setObjectName(QStringLiteral("drag_handle"));
  handle_->setFixedWidth(kHandleWidth);
  handle_->setCursor(Qt::OpenHandCursor);
  handle_->setToolTip(QStringLiteral("Drag to edges to reorder, or center to make a subtask"));
  // The handle is a plain QWidget, so its painting and its mouse handling both happen in
  // eventFilter().
  handle_->installEventFilter(this);
  row->addWidget(handle_);
}

// Binds the row to an issue and can be called again on the same widget for another one, so it
// replaces every callback and resets the drag and hover state. The issue and the tile must not be
// null: both are used unchecked. The row becomes the tile's parent and disposes of the previous
// tile.
void DraggableIssueRow::configure(std::shared_ptr<LineItem> issue, SelectableIssueTile* tile, bool draggable,
                                  Predicate canReorder, Predicate canReparent, Lookup lookup,
                                  std::function<void(std::shared_ptr<LineItem>, IssueDropPosition)> onReorder,
                                  std::function<void(std::shared_ptr<LineItem>)> onReparent, QColor tint) {
  issue_ = std::move(issue);
  setObjectName((draggable ? QStringLiteral("drag_") : QStringLiteral("row_")) + issue_->id);
  if (tile_) {
    // The old tile leaves the layout now; it is deleted on the next turn.
    layout()->removeWidget(tile_);
    // Until the deferred delete runs, the old tile is still a child of this row, and would stay
    // visible beside the new one if it were not hidden.
    tile_->hide();
    tile_->deleteLater();
  }
  tile_ = tile;
  tile_->setParent(this);
  // The stretch of 1 gives the tile all the width the handle leaves. A hidden handle takes no room
  // in the layout, so the tile then fills the row.
  static_cast<QHBoxLayout*>(layout())->addWidget(tile_, 1);
  tile_->show();
  draggable_ = draggable;
  handle_->setVisible(draggable);
  // Undoes the constructor's setting for rows that can't be dragged: they are no drop targets
  // either.
  setAcceptDrops(draggable);
  canReorder_ = std::move(canReorder);
  canReparent_ = std::move(canReparent);
  lookup_ = std::move(lookup);
  onReorder_ = std::move(onReorder);
  onReparent_ = std::move(onReparent);
  tint_ = tint;
  // A reused widget must not show the hover or drop marking of the issue it held before.
  hovered_ = false;
  refused_ = false;
  intent_.reset();
  update();
}

void DraggableIssueRow::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// Turns the dragged id back into an issue through the lookup. The result is null for a foreign
// format, for a row not yet configured, and for an id the lookup doesn't know, so the drag
// handlers refuse all three in the same way.
std::shared_ptr<LineItem> DraggableIssueRow::draggedFrom(const QMimeData* mime) const {
  if (!mime || !mime->hasFormat(QString::fromLatin1(kIssueMimeType)) || !lookup_) return nullptr;
  return lookup_(QString::fromUtf8(mime->data(QString::fromLatin1(kIssueMimeType))));
}

// The height of the pointer within the row picks the intent, and the intent picks the question:
// the middle asks canReparent_, while above and below both ask canReorder_. A predicate that isn't
// set counts as a no.
std::optional<IssueDropIntent> DraggableIssueRow::allowedIntent(const LineItem& dragged, double y) const {
  const IssueDropIntent intent = dropIntentForOffset(height(), y);
  const bool allowed = intent == IssueDropIntent::makeSubtask ? canReparent_ && canReparent_(dragged)
                                                              : canReorder_ && canReorder_(dragged);
  if (!allowed) return std::nullopt;
  return intent;
}

// Move events arrive in quick succession during a drag; the row repaints only when the marking
// really changes.
void DraggableIssueRow::setIntent(std::optional<IssueDropIntent> intent, bool refused) {
  if (intent == intent_ && refused == refused_) return;
  intent_ = intent;
  refused_ = refused;
  update();
}

void DraggableIssueRow::dragEnterEvent(QDragEnterEvent* event) {
  const auto dragged = draggedFrom(event->mimeData());
  if (!dragged || !draggable_) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // An enter event is also a move event, so the move handler marks the row at once. Its verdict on
  // the entry point replaces the acceptance given just above.
  dragMoveEvent(event);
}

void DraggableIssueRow::dragMoveEvent(QDragMoveEvent* event) {
  const auto dragged = draggedFrom(event->mimeData());
  if (!dragged || !draggable_) {
    event->ignore();
    return;
  }
  // Two kinds of no are kept apart. When neither action is allowed for this issue, the row is
  // marked as refused and gets the error outline. When one is allowed but not at this height, say
  // reordering with the pointer in the middle, the intent is empty and the row shows no refusal.
  const bool accepts = (canReorder_ && canReorder_(*dragged)) || (canReparent_ && canReparent_(*dragged));
  const auto intent = accepts ? allowedIntent(*dragged, event->position().y()) : std::nullopt;
  setIntent(intent, !accepts);
  if (intent) {
    event->acceptProposedAction();
  } else {
    event->ignore(QRect(QPoint(0, 0), size()));
  }
}

void DraggableIssueRow::dragLeaveEvent(QDragLeaveEvent* event) {
  setIntent(std::nullopt, false);
  event->accept();
}

void DraggableIssueRow::dropEvent(QDropEvent* event) {
  const auto dragged = draggedFrom(event->mimeData());
  // Qt sends no leave event after a drop, so the marking is cleared here, before any of the early
  // returns.
  setIntent(std::nullopt, false);
  if (!dragged || !draggable_) {
    event->ignore();
    return;
  }
  // The intent is worked out again from the drop position, not read from intent_, which has just
  // been cleared.
  const auto intent = allowedIntent(*dragged, event->position().y());
  if (!intent) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (*intent == IssueDropIntent::makeSubtask) {
    if (onReparent_) onReparent_(dragged);
  } else if (onReorder_) {
    onReorder_(dragged, *intent == IssueDropIntent::above ? IssueDropPosition::above : IssueDropPosition::below);
  }
}

void DraggableIssueRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (!hovered_) {
    hovered_ = true;
    update();
  }
}

void DraggableIssueRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // The intent is checked as well as the hover, so that a marking left from a drag goes away even
  // when the row was not hovered.
  if (hovered_ || intent_) {
    hovered_ = false;
    intent_.reset();
    update();
  }
}

// Draws the small card that follows the pointer: a rounded box with the type icon and the name.
// Sizes are in logical pixels; the pixmap is scaled by the device pixel ratio to stay sharp.
QPixmap DraggableIssueRow::dragPicture() const {
  const QString wire = issue_->lineItemType.value_or(QString());
  const QColor color = IssueTypeStyle::colorFor(wire);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const QFont font = taskFont(this, 13, QFont::Medium);
  // A missing name reads as empty here, so the dereference is reached only when there is a name.
  const QString name = issue_->name.value_or(QString()).isEmpty() ? QStringLiteral("Unnamed") : *issue_->name;
  const QFontMetrics metrics(font);
  // Left padding 10, icon square 18, gap 8, the name, then 14 at the right, capped at 320. A name
  // 120 wide gives 170. The text box below is 44 narrower than this, so it has 6 to spare until
  // the cap is reached; from there it stays at 276 and longer names are elided.
  const int width = std::min(320, 10 + 18 + 8 + metrics.horizontalAdvance(name) + 14);
  const qreal dpr = devicePixelRatioF();
  // The extra 8 by 10 around the box leaves room for the shadow, which is drawn 2 pixels lower
  // than the box.
  QPixmap pixmap(QSize(width + 8, 44) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(4, 4, width, 34);
  QPainterPath shadow;
  shadow.addRoundedRect(box.translated(0, 2), 8, 8);
  p.fillPath(shadow, withAlpha255(scheme.shadow, 50));
  QPainterPath path;
  path.addRoundedRect(box, 8, 8);
  p.fillPath(path, scheme.surfaceContainerHigh);
  p.setPen(QPen(withAlpha255(color, 180), 1));
  p.drawPath(path);
  const QRectF square(box.left() + 10, box.center().y() - 9, 18, 18);
  QPainterPath tile;
  tile.addRoundedRect(square, 4, 4);
  p.fillPath(tile, withAlpha255(color, 38));
  p.setPen(QPen(withAlpha255(color, 120), 1));
  p.drawPath(tile);
  // Taking 3.5 off each side of the 18-pixel square leaves 11, the size of the icon.
  brenk::iconFontIcon(IssueTypeStyle::iconFor(wire), color, 11).paint(&p, square.adjusted(3.5, 3.5, -3.5, -3.5).toRect());
  p.setPen(scheme.onSurface);
  p.setFont(font);
  const QRectF textBox(square.right() + 8, box.top(), box.right() - square.right() - 16, box.height());
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(name, Qt::ElideRight, qRound(textBox.width())));
  return pixmap;
}

// Runs a whole drag. exec() returns only when the drag has ended, so dragging_ is true for its
// full length and the handle stays blank meanwhile. The QDrag owns the mime data.
void DraggableIssueRow::startDrag() {
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kIssueMimeType), issue_->id.toUtf8());
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  const QPixmap picture = dragPicture();
  drag->setPixmap(picture);
  // Puts the pointer at the left edge of the icon square (4 + 10) and at half the height of the
  // box (4 + 17).
  drag->setHotSpot(QPoint(14, 21));
  dragging_ = true;
  handle_->update();
  drag->exec(Qt::MoveAction);
  dragging_ = false;
  if (handle_) handle_->update();
}

// Stands in for the handle's own event methods. Returning true ends the event here, so a press on
// the handle reaches neither the row nor anything behind it.
bool DraggableIssueRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != handle_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint: {
      if (dragging_) return true;
      QPainter p(handle_);
      const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
      const bool active = hovered_ || intent_.has_value();
      p.setOpacity(active ? 1.0 : 0.18);
      brenk::iconFontIcon(taskglyphs::dragIndicator, withAlpha255(scheme.onSurface, active ? 170 : 120), 18)
          .paint(&p, QRect(2, (handle_->height() - 18) / 2, 18, 18));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The start point for the distance test in the move case, in the handle's coordinates, as
      // are the move positions.
      if (mouse->button() == Qt::LeftButton) pressAt_ = mouse->position().toPoint();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The drag starts only once the pointer has moved far enough, so a slightly unsteady click
      // doesn't start one. With a start distance of 10, a move of 6 across and 5 down (11
      // together) is enough.
      if ((mouse->buttons() & Qt::LeftButton) && draggable_ &&
          (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        startDrag();
      }
      return true;
    }
    default: return QWidget::eventFilter(watched, event);
  }
}

// Paints beneath the tile, which is a child widget. The tint comes first, then at most one fill
// and one frame, with the subtask marking ahead of the refusal and the refusal ahead of the hover.
void DraggableIssueRow::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (tint_.isValid()) p.fillRect(rect(), tint_);
  const bool subtask = intent_ == IssueDropIntent::makeSubtask;
  if (subtask) {
    const QColor fill = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    p.fillRect(rect(), withAlpha255(fill, 70));
  } else if (hovered_) {
    p.fillRect(rect(), rowHoverBackground(scheme));
  }
  // Drawn one pixel in, so that the stroke isn't cut off at the widget's edge.
  const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (subtask) {
    p.setPen(QPen(scheme.primary, 1.5));
    p.drawRoundedRect(frame, 6, 6);
  } else if (refused_ && !intent_) {
    p.setPen(QPen(withAlpha255(scheme.error, 140), 1.2));
    p.drawRoundedRect(frame, 6, 6);
  } else if (hovered_) {
    p.setPen(QPen(withAlpha255(scheme.primary, 140), 1));
    p.drawRoundedRect(frame, 6, 6);
  }
}

// A marker drawn over a row (the insertion line or the "Make subtask" badge).
class DropMarkerOverlay : public QWidget {
 public:
  explicit DropMarkerOverlay(DraggableIssueRow* row) : QWidget(row), row_(row) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  DraggableIssueRow* row_;
};

void DropMarkerOverlay::paintEvent(QPaintEvent*) {}

// ---- IssueTreeView

IssueTreeView::IssueTreeView(TaskViewEnv env, QWidget* parent) : PooledRowsArea(parent), env_(std::move(env)) {
  setObjectName(QStringLiteral("issue_tree"));
  model_ = new IssueTreeRowsModel(this);
  // Ties the layout to the model: whatever resets it, from new issues to expanding a row, has the
  // geometry computed anew.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { recomputeGeometry(); });
}

// Takes a new set of inputs. The order matters: the comparison needs the old inputs,
// watchCustomFields() reads the new ones, and the field set and id index have to be current before
// the model can reset and lay out rows that use them.
void IssueTreeView::setInputs(Inputs inputs) {
  // Functions can't be compared, so for onReorder only a change between set and unset counts.
  const bool modeChanged = inputs.selectionMode != inputs_.selectionMode || inputs.selectedIds != inputs_.selectedIds ||
                           static_cast<bool>(inputs.onReorder) != static_cast<bool>(inputs_.onReorder);
  inputs_ = std::move(inputs);
  watchCustomFields();
  // Compares the list's shared data, not its contents: the same list passed again keeps the index,
  // while an equal list built separately is indexed anew. A null issue or a repeated id leaves the
  // index smaller than the list, which means it is rebuilt on each call; for a repeated id the
  // last issue wins.
  if (!model_->issues().isSharedWith(inputs_.issues) || byId_.size() != inputs_.issues.size()) {
    byId_.clear();
    byId_.reserve(inputs_.issues.size());
    for (const auto& issue : inputs_.issues) {
      if (issue) byId_.insert(issue->id, issue);
    }
  }
  // The caller's comparator and its identity count only in the default order. For the other orders
  // both are passed empty, so that a change of comparator has no part in them.
  const bool rebuilt =
      model_->setIssues(inputs_.issues, inputs_.sortOrder, inputs_.sortOrder == SortOrder::defaultOrder ? inputs_.defaultComparator
                                                                                                          : IssueComparator(),
                        inputs_.sortOrder == SortOrder::defaultOrder ? inputs_.comparatorIdentity : nullptr);
  if (!rebuilt) {
    // Without a rebuild, the rows still have to be made anew here, since selection and
    // draggability are fixed when a row is configured.
    if (modeChanged) {
      ++generation_;
      recomputeGeometry();
    }
  }
}

void IssueTreeView::expandAll() { model_->expandAll(); }
void IssueTreeView::collapseAll() { model_->collapseAll(); }
void IssueTreeView::toggleExpand(const QString& id) { model_->toggleExpanded(id); }

// Never negative, even while the viewport is narrower than its two margins.
int IssueTreeView::cardWidth() const { return qMax(0, viewport()->width() - 2 * kSideMargin); }

// Works out the tile's width as the row will really lay it out, then asks for the card's height at
// that width. A card 380 wide leaves 377 beside the strip, and 355 once the handle is shown.
// Handle and check box never both count, because selection mode turns dragging off.
int IssueTreeView::rowHeight(const IssueTreeRow& row) const {
  int tileWidth = cardWidth() - kCardLeftBorder;
  const bool draggable = !inputs_.selectionMode && (inputs_.onReorder || inputs_.onReparent);
  if (draggable) tileWidth -= kHandleWidth;
  if (inputs_.selectionMode) tileWidth -= SelectableIssueTile::kCheckWidth;
  const QString projectId = inputs_.projectIdOf ? inputs_.projectIdOf(*row.issue) : QString();
  // The short way needs only width and depth. The full measurement reads the issue's chips and is
  // kept for projects with custom fields; such projects enter the set only when there is a
  // container, so the dereference below holds.
  if (!projectsWithFields_.contains(projectId)) return IssueCard::heightFor(tileWidth, row.depth);
  return IssueCard::heightOf(*env_.container, projectId, *row.issue, tileWidth, row.depth, this);
}

// Listens to the fields of each project found among the issues, once per project however many
// issues it has. The subscriptions are held in fieldWatches_, and the listener does nothing once
// the view is gone.
void IssueTreeView::watchCustomFields() {
  if (!env_.container || !inputs_.projectIdOf) return;
  for (const auto& issue : std::as_const(inputs_.issues)) {
    if (!issue) continue;
    const QString projectId = inputs_.projectIdOf(*issue);
    if (projectId.isEmpty() || fieldWatches_.count(projectId)) continue;
    // The cards of a project with fields hold its chips, wrapped to the card's width: a change
    // of the fields lays the rows out anew.
    QPointer<IssueTreeView> self(this);
    fieldWatches_.emplace(projectId, env_.container->listen(customFieldsProvider(projectId), this, [self, projectId](const auto&) {
      if (!self) return;
      const bool has = projectHasCustomFields(*self->env_.container, projectId);
      // No fields before and none now: the heights are the same, so the layout is left alone.
      if (!has && !self->projectsWithFields_.contains(projectId)) return;
      if (has) {
        self->projectsWithFields_.insert(projectId);
      } else {
        self->projectsWithFields_.remove(projectId);
      }
      self->recomputeGeometry();
      self->placeRows();
    }));
    // Reads the present state directly, so that the first layout after setInputs() is right
    // without waiting for a change.
    if (projectHasCustomFields(*env_.container, projectId)) projectsWithFields_.insert(projectId);
  }
}

// Stacks the rows in content coordinates, before scrolling. With rows 40 high, the first is at one
// gap, its child 41 lower with a pixel between them for the divider, and the next card a further
// 40 plus a gap below. The tops always rise, which the searches in placeRows() and paintEvent()
// rely on.
void IssueTreeView::recomputeGeometry() {
  ++generation_;
  const auto& rows = model_->rows();
  tops_.resize(rows.size());
  heights_.resize(rows.size());
  int y = kCardGap;
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].firstInCard && i > 0) y += kCardGap;
    if (!rows[i].firstInCard) y += 1;  // divider
    tops_[i] = y;
    heights_[i] = rowHeight(rows[i]);
    y += heights_[i];
  }
  // Every live row belongs to an older generation now: rebuild what stays in view.
  finishLayout(y + kCardGap);
}

// Without projectIdOf both project ids are empty, and therefore equal.
bool IssueTreeView::canReorder(const LineItem& dragged, const LineItem& target) const {
  if (!inputs_.onReorder) return false;
  const QString a = inputs_.projectIdOf ? inputs_.projectIdOf(dragged) : QString();
  const QString b = inputs_.projectIdOf ? inputs_.projectIdOf(target) : QString();
  return canReorderIssue(dragged, target, model_->childrenMap(), a, b);
}

bool IssueTreeView::canReparent(const LineItem& dragged, const LineItem& target) const {
  if (!inputs_.onReparent) return false;
  return canReparentIssue(dragged, target, model_->childrenMap());
}

// The callbacks keep a copy of the id and a guarded pointer to the view, not the row: the row
// belongs to the model's list and may be gone by the time someone clicks.
SelectableIssueTile* IssueTreeView::buildTile(const IssueTreeRow& row, QWidget* parent) {
  SelectableIssueTile::Options options;
  options.selectionMode = inputs_.selectionMode;
  const QString id = row.issue->id;
  options.selected = inputs_.selectedIds.contains(id);
  options.depth = row.depth;
  options.hasChildren = row.hasChildren;
  options.expanded = row.expanded;
  QPointer<IssueTreeView> self(this);
  options.onToggle = [self, id] {
    if (self && self->inputs_.onToggleSelection) self->inputs_.onToggleSelection(id);
  };
  options.onLongPress = [self, id] {
    if (self && self->inputs_.onEnterSelection) self->inputs_.onEnterSelection(id);
  };
  // A row without children gets no expand callback at all.
  if (row.hasChildren) {
    options.onToggleExpand = [self, id] {
      if (self) self->toggleExpand(id);
    };
  }
  const QString projectId = inputs_.projectIdOf ? inputs_.projectIdOf(*row.issue) : QString();
  auto* tile = new SelectableIssueTile(env_, row.issue, projectId, options, parent);
  // A card whose chips wrap onto another number of lines lays the rows out anew (after the
  // save that changed them has finished).
  connect(tile->card(), &IssueCard::heightChanged, this, [this] { recomputeGeometry(); }, Qt::QueuedConnection);
  return tile;
}

// Gives a widget to each row within kRowMargin of the visible part and moves it to its place. The
// ids in view are collected first, so that the pool knows which widgets to leave before new ones
// are asked for.
void IssueTreeView::placeRows() {
  const auto& rows = model_->rows();
  if (rows.isEmpty()) {
    cards_.keepAll();
    return;
  }
  const int offset = verticalScrollBar()->value();
  const RowSpan span = rowsNearView(tops_, offset, viewport()->height(), kRowMargin);
  QSet<QString> wanted;
  for (int i = span.first; i <= span.last; ++i) wanted.insert(rows[i].issue->id);
  cards_.keepAllBut(wanted);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool dark = scheme.brightness == brenk::Brightness::dark;
  const bool draggable = !inputs_.selectionMode && (inputs_.onReorder || inputs_.onReparent);
  const int x = kSideMargin + kCardLeftBorder;
  const int w = cardWidth() - kCardLeftBorder;
  QPointer<IssueTreeView> self(this);
  const auto make = [this] { return new DraggableIssueRow(viewport()); };
  for (int i = span.first; i <= span.last; ++i) {
    const IssueTreeRow& row = rows[i];
    DraggableIssueRow* widget = cards_.cardFor(row.issue->id, make, [&](DraggableIssueRow* fresh) {
      // Only rows with children are tinted. The others get an invalid colour, which the row's
      // paintEvent() skips.
      const QColor tint = row.hasChildren ? withAlpha255(depthAccent(scheme, row.depth), dark ? 34 : 16) : QColor();
      // The callbacks share ownership of the issue, so it outlives the model's row they were made
      // from.
      std::shared_ptr<LineItem> target = row.issue;
      fresh->configure(
          row.issue, buildTile(row, fresh), draggable,
          [self, target](const LineItem& dragged) { return self && self->canReorder(dragged, *target); },
          [self, target](const LineItem& dragged) { return self && self->canReparent(dragged, *target); },
          [self](const QString& id) { return self ? self->byId_.value(id) : nullptr; },
          [self, target](std::shared_ptr<LineItem> dragged, IssueDropPosition position) {
            if (self && self->inputs_.onReorder) self->inputs_.onReorder(std::move(dragged), target, position);
          },
          [self, target](std::shared_ptr<LineItem> dragged) {
            if (self && self->inputs_.onReparent) self->inputs_.onReparent(std::move(dragged), target);
          },
          tint);
    });
    // Set on every call, outside the configure step: scrolling changes only the position. A row at
    // 500 with the view scrolled to 480 goes to 20.
    widget->setGeometry(x, tops_[i] - offset, w, heights_[i]);
    widget->show();
  }
}

// Paints the cards that the row widgets lie on, one card at a time: shadow, background, type
// strip, dividers, outline.
void IssueTreeView::paintEvent(QPaintEvent*) {
  const auto& rows = model_->rows();
  if (rows.isEmpty()) return;
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool dark = scheme.brightness == brenk::Brightness::dark;
  const int offset = verticalScrollBar()->value();
  const int viewBottom = offset + viewport()->height();
  // Finds the first row that starts below the top edge and steps one back, to the row that may
  // cross it. From there the walk goes up to the card's first row, because a card is painted
  // whole. With tops 10, 51 and 102 and an offset of 60 it lands on the second row, then goes back
  // to the first if both share a card.
  auto firstIt = std::upper_bound(tops_.begin(), tops_.end(), offset);
  int i = qMax(0, static_cast<int>(firstIt - tops_.begin()) - 1);
  while (i > 0 && !rows[i].firstInCard) --i;
  const QColor outline = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
  while (i < rows.size() && tops_[i] <= viewBottom) {
    int end = i;
    while (end + 1 < rows.size() && !rows[end + 1].firstInCard) ++end;
    // The half pixel puts the one-pixel outline exactly on a row of pixels. Rows at 10 and 51,
    // each 40 high, give a height of 80, from 10.5 to 90.5.
    const QRectF card(kSideMargin + 0.5, tops_[i] - offset + 0.5, cardWidth() - 1, tops_[end] + heights_[end] - tops_[i] - 1);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, 1).adjusted(-1, -1, 1, 2), 13, 13);
    p.fillPath(shadow, withAlpha255(scheme.shadow, dark ? 28 : 10));
    p.fillPath(path, scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface);
    p.save();
    // Trims the strip and the dividers to the rounded corners. The dividers also run past the
    // right edge by the width of the strip, and are cut off here.
    p.setClipPath(path);
    // The strip takes the type of the card's first row, whatever types the rows under it have.
    const QColor type = IssueTypeStyle::colorFor(rows[i].issue->lineItemType.value_or(QString()));
    p.fillRect(QRectF(card.left(), card.top(), kCardLeftBorder, card.height()), withAlpha255(type, 170));
    const QColor divider = scheme.outlineVariant.isValid() ? scheme.outlineVariant : scheme.onSurface;
    for (int r = i + 1; r <= end; ++r) {
      // Fills the single pixel that recomputeGeometry() leaves above each row that isn't the first
      // of its card.
      p.fillRect(QRectF(card.left() + kCardLeftBorder, tops_[r] - offset - 1, card.width(), 1), divider);
    }
    // The clip has to go before the outline is drawn, or the outer half of its stroke would be
    // lost.
    p.restore();
    p.setPen(QPen(withAlpha255(outline, 150), 1));
    p.drawPath(path);
    i = end + 1;
  }
}

bool IssueTreeView::viewportEvent(QEvent* event) { return QAbstractScrollArea::viewportEvent(event); }

DraggableIssueRow* IssueTreeView::rowWidget(const QString& id) const { return cards_.shown(id); }

QList<DraggableIssueRow*> IssueTreeView::rowWidgets() const { return cards_.shownCards(); }

// Brings the row to the top of the view with a gap above it, as far as the scroll range allows. An
// id without a row changes nothing.
void IssueTreeView::scrollToIssue(const QString& id) {
  const int row = model_->rowOf(id);
  if (row < 0) return;
  verticalScrollBar()->setValue(qMax(0, tops_[row] - kCardGap));
  // Places the rows at once, so that a caller can ask rowWidget() for the issue straight
  // afterwards.
  placeRows();
}

}  // namespace vorta
