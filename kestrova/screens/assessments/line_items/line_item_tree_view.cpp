/*
 * Paints a tree of rows onto one viewport, without a widget per row, and handles hover, clicks,
 * tooltips and drag and drop. Heights start as estimates and become measured ones as rows come
 * into view; tops_ holds their running sum, through which rowAt and rowRect convert between pixels
 * and rows. Row layouts are cached and redone when width, state key or record differs. Clicks and
 * drops are passed to the model or to the handlers set on the view, and the model's rowsRebuilt
 * signal starts the heights over.
 */
#include "kestrova/screens/assessments/line_items/line_item_tree_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include "brenk_common/models/assessment_image.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_row_accessible.h"
#include "kestrova/services/line_items/line_item_texts.h"
#include "kestrova/services/line_items/review_mode.h"

namespace kestrova::lineitems {

namespace {

QColor treeViewAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

}  // namespace

LineItemTreeView::LineItemTreeView(LineItemRowsModel* model, QWidget* parent) : QAbstractScrollArea(parent), model_(model) {
  setObjectName(QStringLiteral("line_item_tree"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, move events come only while a button is held, and the hover state would not
  // follow the pointer.
  viewport()->setMouseTracking(true);
  viewport()->setAcceptDrops(true);
  setAcceptDrops(true);
  verticalScrollBar()->setSingleStep(24);
  installLineItemRowAccessibility();
  connect(model_, &LineItemRowsModel::rowsRebuilt, this, &LineItemTreeView::onRowsRebuilt);
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    // The theme is not part of the key that layoutForRow checks, so cached layouts have to be
    // dropped by hand.
    layouts_.clear();
    onRowsRebuilt();
  });
  onRowsRebuilt();
}

void LineItemTreeView::setRowContext(const LineItemTreeRowContext& context) {
  context_ = context;
  // Most context fields, such as the tax rate and the highlighted ids, are missing from
  // stateKeyOf. Clearing the cache is what makes them reach the rows.
  layouts_.clear();
  onRowsRebuilt();
}

void LineItemTreeView::setSelectedIds(const QSet<QString>& ids) {
  selectedIds_ = ids;
  viewport()->update();
  // The selection is in the state key, so a repaint is enough for a scrolling view. An embedded
  // one has a fixed height, which must be worked out again in case the rows changed size.
  if (embedded_) onRowsRebuilt();
}

// An embedded view is as tall as all its rows together and does not scroll: the bar is off, and
// rowRect and rowAt use an offset of 0.
void LineItemTreeView::setEmbedded(bool embedded) {
  embedded_ = embedded;
  setVerticalScrollBarPolicy(embedded ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Expanding, embedded ? QSizePolicy::Fixed : QSizePolicy::Expanding);
  onRowsRebuilt();
}

QSize LineItemTreeView::sizeHint() const {
  if (!embedded_) return {800, 600};
  return {800, contentHeight()};
}

// Sets every height back to an estimate and derives the tops and the scroll range from them. In a
// scrolling view the real heights come later, from paintEvent or scrollToRow, so a long list is
// not laid out in full here.
void LineItemTreeView::onRowsRebuilt() {
  const int n = static_cast<int>(model_->rows().size());
  heights_.assign(n, 0);
  measured_.assign(n, 0);
  for (int i = 0; i < n; ++i) heights_[i] = estimatedHeight(model_->rows()[i]);
  recomputeTops();
  if (embedded_ && n > 0) {
    // Estimates will not do for a fixed height, so every row is laid out before contentHeight is
    // read.
    ensureMeasured(0, n - 1);
    setFixedHeight(contentHeight());
  }
  updateScrollRange();
  viewport()->update();
}

int LineItemTreeView::estimatedHeight(const LineItemRow& row) const {
  const bool wide = viewport()->width() - kDragHandleColumn > kWideRowThreshold;
  // A dependency row counts as a plain row even when its item is a group, as in inputsForRow.
  const bool group = row.item->isGroupItem() && !row.dependency;
  return group ? (wide ? 64 : 88) : (wide ? 78 : 104);
}

void LineItemTreeView::recomputeTops() {
  // Has one entry more than heights_: heights of 64, 78 and 78 give 0, 64, 142 and 220. Entry i is
  // the top of row i and the last is the height of the whole content.
  tops_.assign(heights_.size() + 1, 0);
  for (size_t i = 0; i < heights_.size(); ++i) tops_[i + 1] = tops_[i] + heights_[i];
}

int LineItemTreeView::contentHeight() const { return tops_.empty() ? 0 : tops_.back(); }

void LineItemTreeView::updateScrollRange() {
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

// Gives the row's place in viewport coordinates. It goes stale once ensureMeasured changes a
// height or the view scrolls, so fetch it again after either.
QRect LineItemTreeView::rowRect(int row) const {
  if (row < 0 || row >= static_cast<int>(heights_.size())) return {};
  const int offset = embedded_ ? 0 : verticalScrollBar()->value();
  return QRect(0, tops_[row] - offset, viewport()->width(), heights_[row]);
}

// Lists the pieces of the rows now in view, from the first visible one to the lower edge. Their
// positions are shifted by the viewport's offset, so they are relative to the view itself.
QList<AccessibleRowPart> LineItemTreeView::accessibleParts() {
  QList<AccessibleRowPart> parts;
  const int viewHeight = viewport()->height();
  const QPoint viewportOffset = viewport()->geometry().topLeft();
  // The actions handed out below may be called after the view is gone; the guarded pointer then
  // reads as null and they do nothing.
  QPointer<LineItemTreeView> self(this);
  for (int row = std::max(0, rowAt(0)); row >= 0 && row < static_cast<int>(heights_.size()); ++row) {
    const QRect rect = rowRect(row);
    if (rect.top() >= viewHeight) break;
    const QString id = model_->rows()[row].item ? model_->rows()[row].item->id : QString();
    parts << accessibleRowParts(layoutForRow(row), rect.topLeft() + viewportOffset, [self, id](const RowPiece& piece) {
      if (!self) return;
      // The row may have moved since the part was read: find it again by its item.
      const auto& rows = self->model_->rows();
      for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (!rows[i].item || rows[i].item->id != id) continue;
        // No mouse position comes with such an activation, so the centre of the piece, at the
        // row's present place, stands in for it.
        const QPoint centre = self->viewport()->mapToGlobal(self->rowRect(i).topLeft() + piece.rect.center().toPoint());
        activateRowPiece(piece, self->inputsForRow(i), self->callbacksForRow(i), self, centre);
        return;
      }
    });
  }
  return parts;
}

// Finds the row under a viewport y, or -1 above the first row, below the last or in an empty list.
// With tops 0, 64, 142 and 220, a content y of 64 makes upper_bound stop at 142, index 2, and one
// less is row 1: a top edge belongs to the row that starts there.
int LineItemTreeView::rowAt(int y) const {
  const int offset = embedded_ ? 0 : verticalScrollBar()->value();
  const int content = y + offset;
  if (heights_.empty() || content < 0 || content >= contentHeight()) return -1;
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), content);
  return static_cast<int>(it - tops_.begin()) - 1;
}

// Replaces the heights of rows first to last, inclusive, with those of their real layouts. Both
// ends may lie outside the list and are cut to it. A changed height moves every row after it,
// hence the new tops and scroll range.
void LineItemTreeView::ensureMeasured(int first, int last) {
  bool changed = false;
  for (int row = std::max(0, first); row <= last && row < static_cast<int>(heights_.size()); ++row) {
    const int height = layoutForRow(row).height;
    measured_[row] = 1;
    if (height != heights_[row]) {
      heights_[row] = height;
      changed = true;
    }
  }
  if (changed) {
    recomputeTops();
    updateScrollRange();
  }
}

void LineItemTreeView::scrollToRow(int row) {
  if (row < 0 || row >= static_cast<int>(heights_.size())) return;
  // Up to 20 rows on either side are measured first, so that the paint that follows does not swap
  // estimates for real heights nearby and shift the row from its place.
  ensureMeasured(std::max(0, row - 20), row + 20);
  // Centres the row: in a viewport of 600, a row of 78 gets its top (600 - 78) / 2 = 261 below the
  // upper edge. A row taller than the viewport is aligned to its top instead. The clamp below
  // covers rows near either end.
  const int target = tops_[row] - std::max(0, (viewport()->height() - heights_[row]) / 2);
  verticalScrollBar()->setValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
  viewport()->update();
}

// Decides for both ends of a drag, the row picked up and the row dropped on, and for the hover
// effect as well. It checks the bounds itself, so -1 from rowAt may be passed.
bool LineItemTreeView::draggableRow(int row) const {
  return !context_.readOnly && !context_.reviewMode && row >= 0 && row < model_->rows().size() &&
         !model_->rows()[row].dependency;
}

// Gathers what a row's layout and its activation need from the model, the context and the view's
// own state. The row must be valid. An input that can change without the context being set again
// belongs in stateKeyOf too, or the cached layout will not notice it.
RowInputs LineItemTreeView::inputsForRow(int row) const {
  const LineItemRow& r = model_->rows()[row];
  RowInputs in;
  in.item = r.item;
  in.isGroup = r.item->isGroupItem() && !r.dependency;
  in.config = kDefaultLineItemCardConfig;
  in.config.depth = r.depth;
  in.config.isChild = r.depth > 0;
  in.config.showEdit = context_.hasEdit;
  in.config.showDelete = context_.hasDelete;
  in.expanded = r.expanded;
  in.taxRate = context_.taxRate;
  in.taxName = context_.taxName;
  in.showMarkup = context_.showMarkup;
  in.showCostBeforeMargin = context_.showCostBeforeMargin;
  in.highlighted = context_.highlightedIds.contains(r.item->id);
  in.highlightColor = context_.highlightColor;
  in.preferenceAccent = context_.preferenceAccent;
  if (r.item->assessmentImage) {
    const auto it = context_.imageStatuses.constFind(r.item->assessmentImage->id);
    if (it != context_.imageStatuses.cend()) in.processingStatus = it.value();
  }
  in.selectionMode = context_.selectionMode && !r.dependency;
  in.selected = selectedIds_.contains(r.item->id);
  in.hasEdit = context_.hasEdit;
  in.hasAddChild = context_.hasAddChild;
  in.hasDelete = context_.hasDelete;
  in.citations = lineItemCitationsForDisplay(*r.item);
  in.citationsTappable = context_.citationsTappable;
  // Measurement links are the fallback: they can be tapped only where citations as a whole cannot.
  in.measurementLinksTappable = !context_.citationsTappable && static_cast<bool>(onMeasurementLinks);
  in.hasShowAllCitations = static_cast<bool>(onDetails);
  if (draggableRow(row)) {
    in.handle = usesTouchDropZones() ? RowInputs::Handle::compact : RowInputs::Handle::column;
    // A row that refuses the drop has no intent and so does not light its handle.
    in.handleActive = hoveredId_ == r.item->id || (dropTargetId_ == r.item->id && dropIntent_.has_value());
  }
  in.dependencyRow = r.dependency;
  if (context_.reviewMode && !r.dependency) {
    in.hasApprovalAction = static_cast<bool>(onApprovalChanged);
    if (in.isGroup) {
      const QList<LineItemPtr> reviewable = reviewableItemsInGroup(*r.item);
      // all_of is true for an empty list, so the first test keeps a group with nothing to review
      // from counting as approved.
      in.isApproved = !reviewable.isEmpty() && std::all_of(reviewable.begin(), reviewable.end(),
                                                           [](const LineItemPtr& item) { return isLineItemReviewed(*item); });
      for (const LineItemPtr& item : reviewable) {
        // Later items overwrite earlier ones, so the group carries the last summary found.
        if (const auto summary = approvalSummary(*item)) in.approvalSummary = summary;
      }
    } else {
      in.isApproved = isLineItemReviewed(*r.item);
    }
  }
  return in;
}

// An item can stand in its own place and also as a dependency of another, with a different layout
// in each. Item b under owner a is kept as "a#b" and its own row as "b", so the two do not
// displace each other.
QString LineItemTreeView::cacheKeyOf(const LineItemRow& row) const {
  return row.dependency ? row.ownerId + QStringLiteral("#") + row.item->id : row.item->id;
}

// Packs the row state that can change without the cache being cleared: flags in the low bits and
// the depth from bit 8 up. An expanded row with children at depth 2 gives 512 + 16 + 1 = 529. A
// new flag needs a free bit below 256.
quint32 LineItemTreeView::stateKeyOf(int row) const {
  const LineItemRow& r = model_->rows()[row];
  quint32 key = static_cast<quint32>(r.depth) << 8;
  key |= r.expanded ? 1u : 0u;
  key |= selectedIds_.contains(r.item->id) ? 2u : 0u;
  key |= (hoveredId_ == r.item->id || dropTargetId_ == r.item->id) ? 4u : 0u;
  key |= (dropTargetId_ == r.item->id && dropIntent_) ? 8u : 0u;
  key |= r.hasChildren ? 16u : 0u;
  key |= context_.reviewMode ? 32u : 0u;
  return key;
}

// Returns the cached layout, redone first if it is out of date. The reference points into the
// cache, so do not hold it across anything that may clear layouts_ or lay out rows again.
const RowLayout& LineItemTreeView::layoutForRow(int row) const {
  const LineItemRow& r = model_->rows()[row];
  const QString cacheKey = cacheKeyOf(r);
  CachedRowLayout* found = layouts_.object(cacheKey);
  if (!found) {
    found = new CachedRowLayout;
    layouts_.insert(cacheKey, found);
  }
  CachedRowLayout& cached = *found;
  const quint32 key = stateKeyOf(row);
  const int width = viewport()->width();
  // The record is compared by address: an item replaced by another object with the same id is laid
  // out afresh, while a change made inside the same object is not noticed here. Empty pieces mark
  // an entry just created.
  if (cached.width != width || cached.stateKey != key || cached.record != r.item.get() || cached.layout.pieces.isEmpty()) {
    cached.layout = layoutLineItemRow(inputsForRow(row), width, brenk::currentTheme());
    cached.width = width;
    cached.stateKey = key;
    cached.record = r.item.get();
  }
  return cached.layout;
}

void LineItemTreeView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Layouts and estimates both depend on the viewport's width, so the heights start over.
  layouts_.clear();
  onRowsRebuilt();
}

// Rows are painted at an offset read from the scroll bar, so scrolling needs a repaint and moves
// no child widgets.
void LineItemTreeView::scrollContentsBy(int, int) { viewport()->update(); }

void LineItemTreeView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const int n = static_cast<int>(heights_.size());
  if (n == 0) return;
  const int viewHeight = viewport()->height();
  int first = std::max(0, rowAt(0));
  // Measure the rows coming into view; their real heights may move the ones after them.
  for (int pass = 0; pass < 3; ++pass) {
    int last = first;
    while (last < n && rowRect(last).top() < viewHeight) ++last;
    // Row last is the first one past the lower edge, or n. In a view of 400 with estimates of 104,
    // rows 0 to 4 are measured; at a real 78 they end at 390, so the next pass takes in row 5 as
    // well.
    ensureMeasured(first, last);
    // New heights can change which row lies at the upper edge.
    first = std::max(0, rowAt(0));
  }
  const auto& theme = brenk::currentTheme();
  for (int row = first; row < n; ++row) {
    const QRect rect = rowRect(row);
    if (rect.top() >= viewHeight) break;
    painter.save();
    // The row is painted from its own origin. The drop marks come after restore because
    // paintDropState works in viewport coordinates.
    painter.translate(rect.topLeft());
    paintLineItemRow(painter, layoutForRow(row), theme);
    painter.restore();
    paintDropState(painter, row, rect);
  }
}

// Paints hover and drop marks over a finished row. An accepted drop comes before a refusal, and
// the tint for making a child before the hover tint; a drop above or below draws an insertion line
// instead of the badge.
void LineItemTreeView::paintDropState(QPainter& painter, int row, const QRect& rect) {
  if (!draggableRow(row)) return;
  const QString id = model_->rows()[row].item->id;
  const auto& s = brenk::currentTheme().colorScheme;
  const bool target = dropTargetId_ == id;
  const bool active = target && dropIntent_.has_value();
  const bool makeChild = active && *dropIntent_ == LineItemDropIntent::makeChild;
  const bool refused = target && dropRefused_ && !active;
  const bool hovered = hoveredId_ == id;
  // The half pixels put the one-pixel outline on pixel centres, and the box stops 6 short of the
  // row's lower edge.
  const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -6.5);
  QPainterPath path;
  path.addRoundedRect(box, 8, 8);
  if (makeChild) {
    painter.fillPath(path, treeViewAlpha(s.secondaryContainer.isValid() ? s.secondaryContainer : s.secondary, 42));
  } else if (hovered) {
    painter.fillPath(path, treeViewAlpha(s.primary, 28));
  }
  if (refused || makeChild || hovered) {
    painter.setPen(QPen(treeViewAlpha(refused ? s.error : s.primary, 170), 1));
    painter.drawPath(path);
  }
  if (!active) return;
  // Where the handle has a column of its own, the insertion line starts to the right of it.
  const double inset = usesTouchDropZones() ? 0 : kDragHandleColumn;
  if (*dropIntent_ == LineItemDropIntent::above || *dropIntent_ == LineItemDropIntent::below) {
    // The line's centre lies 1.5 outside the box. Its round knob is 9 wide, so the bar begins at
    // left + 9.
    const double y = *dropIntent_ == LineItemDropIntent::above ? box.top() - 1.5 : box.bottom() + 1.5;
    const double left = rect.left() + inset, right = rect.right() - 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.primary);
    painter.drawEllipse(QPointF(left + 4.5, y), 4.5, 4.5);
    painter.drawRoundedRect(QRectF(left + 9, y - 1.5, right - left - 9, 3), 1.5, 1.5);
    painter.setBrush(Qt::NoBrush);
    return;
  }
  // The "make subitem" badge, 12 from the right edge, centred.
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  const QString text = QStringLiteral("make subitem");
  const QFontMetricsF fm(font);
  // Padding 8, icon 12, gap 4, the text, padding 8. The text therefore starts at 24, and its width
  // is the badge's less 24 + 8 = 32.
  const double w = 8 + 12 + 4 + fm.horizontalAdvance(text) + 8, h = fm.height() + 6;
  const QRectF badge(box.right() - 12 - w, box.center().y() - h / 2, w, h);
  QPainterPath pill;
  pill.addRoundedRect(badge, h / 2, h / 2);
  painter.fillPath(pill, s.secondary);
  QFont icon(brenk::iconFontFamily());
  icon.setPixelSize(12);
  painter.setFont(icon);
  painter.setPen(s.onSecondary);
  painter.drawText(QRectF(badge.left() + 8, badge.top(), 12, h), Qt::AlignCenter, QString(QChar(char16_t(0xE5DA))));
  painter.setFont(font);
  painter.drawText(QRectF(badge.left() + 24, badge.top(), badge.width() - 32, h), Qt::AlignVCenter | Qt::AlignLeft, text);
}

// Builds the actions for one row. They capture the row or item by value, not by index, because an
// action such as expanding rebuilds the model's rows while the callbacks are still in use.
LineItemRowCallbacks LineItemTreeView::callbacksForRow(int row) {
  const LineItemRow r = model_->rows()[row];
  const LineItemPtr item = r.item;
  LineItemRowCallbacks cb;
  cb.onTap = [this, r] {
    // A tap opens or closes a row with children. Dependency rows go to the leaf handler even when
    // their item has children.
    if (r.hasChildren && !r.dependency) {
      model_->toggleExpanded(r.item->id);
    } else if (onLeafTapped) {
      onLeafTapped(r.item);
    }
  };
  if (onEdit) cb.onEdit = onEdit;
  if (onAddChild) cb.onAddChild = onAddChild;
  if (onDelete) cb.onDelete = onDelete;
  cb.onDetails = [this, item] {
    if (onDetails) onDetails(item);
  };
  if (onSelectionToggled) cb.onSelectionChanged = [this, item](bool value) { onSelectionToggled(item, value); };
  if (onCitationTap && context_.citationsTappable) {
    cb.onCitationTap = onCitationTap;
  } else if (onMeasurementLinks) {
    cb.onCitationTap = [this, item](const brenk::LineItemCitation& citation) {
      // Citations of other types are ignored here. The handler is tested again because it may have
      // been cleared since the callback was made.
      if (citation.type == QStringLiteral("measurement") && onMeasurementLinks) onMeasurementLinks(item);
    };
  }
  if (onDetails) cb.onShowAllCitations = [this, item] { onDetails(item); };
  cb.onToggleDependencies = [this, item] { model_->toggleDependencies(item->id); };
  if (context_.reviewMode && onApprovalChanged) cb.onApprovalChanged = [this, item](bool approved) { onApprovalChanged(item, approved); };
  return cb;
}

bool LineItemTreeView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos().y());
    if (row >= 0) {
      const QRect rect = rowRect(row);
      // Pieces are placed relative to their row, so the row's corner is taken off for the lookup
      // and added back for the tooltip's rectangle. That rectangle makes Qt hide the tip once the
      // pointer leaves the piece.
      const RowPiece* piece = layoutForRow(row).pieceAt(help->pos() - rect.topLeft());
      if (piece && !piece->tooltip.isEmpty()) {
        QToolTip::showText(help->globalPos(), piece->tooltip, viewport(), piece->rect.translated(rect.topLeft()).toRect());
        return true;
      }
    }
    QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void LineItemTreeView::mousePressEvent(QMouseEvent* event) {
  // Only remembers the row; the action waits for a release on the same one. Another button stores
  // -1, which no release can match.
  pressedRow_ = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint().y()) : -1;
  if (pressedRow_ < 0) return;
  const QRect rect = rowRect(pressedRow_);
  const RowPiece* piece = layoutForRow(pressedRow_).pieceAt(event->position() - QPointF(rect.topLeft()));
  if (piece && piece->action == RowAction::dragHandle && draggableRow(pressedRow_)) {
    const int row = pressedRow_;
    // Cleared before the drag, which runs its own event loop, so that a release afterwards is not
    // taken for a click on this row.
    pressedRow_ = -1;
    startDrag(row, event->position().toPoint());
  }
}

void LineItemTreeView::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
  // Rows that cannot be dragged clear the hover, and an empty id stands for none.
  setHovered(row >= 0 && draggableRow(row) ? model_->rows()[row].item->id : QString());
}

void LineItemTreeView::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
  if (event->button() != Qt::LeftButton || row < 0 || row != pressedRow_) return;
  pressedRow_ = -1;
  const QRect rect = rowRect(row);
  const RowInputs inputs = inputsForRow(row);
  // A copy, as is the chosen piece, because the action can rebuild the rows and clear the cache
  // while it runs.
  const RowLayout layout = layoutForRow(row);
  if (const RowPiece* piece = layout.pieceAt(event->position() - QPointF(rect.topLeft()))) {
    const RowPiece chosen = *piece;
    activateRowPiece(chosen, inputs, callbacksForRow(row), this, event->globalPosition().toPoint());
  }
}

void LineItemTreeView::leaveEvent(QEvent* event) {
  setHovered(QString());
  QAbstractScrollArea::leaveEvent(event);
}

void LineItemTreeView::setHovered(const QString& id) {
  // Move events come in a stream; without this test each of them would repaint the viewport.
  if (hoveredId_ == id) return;
  hoveredId_ = id;
  viewport()->update();
}

// An empty id with no intent means that no row is a target. The refused flag is separate, because
// a row without an intent may still accept a drop in another of its zones.
void LineItemTreeView::setDropState(const QString& id, std::optional<LineItemDropIntent> intent, bool refused) {
  if (dropTargetId_ == id && dropIntent_ == intent && dropRefused_ == refused) return;
  dropTargetId_ = id;
  dropIntent_ = intent;
  dropRefused_ = refused;
  viewport()->update();
}

std::optional<LineItemDropIntent> LineItemTreeView::shownDropIntent(const QString& id) const {
  return dropTargetId_ == id ? dropIntent_ : std::nullopt;
}

bool LineItemTreeView::isShownRefused(const QString& id) const {
  return dropTargetId_ == id && dropRefused_ && !dropIntent_;
}

// Turns the pointer's height within the row into above, below or make child, then asks the tree
// whether that move is allowed. The result is empty for a row that cannot take drops, including
// -1, and for a move the tree forbids.
std::optional<LineItemDropIntent> LineItemTreeView::acceptableIntent(const QString& draggedId, int row, const QPoint& pos) const {
  if (!draggableRow(row)) return std::nullopt;
  const QRect rect = rowRect(row);
  const QString targetId = model_->rows()[row].item->id;
  const LineItemDropIntent intent =
      dropIntentForOffset(pos.y() - rect.top(), layoutForRow(row).frame.height(), usesTouchDropZones());
  const LineItemTree& tree = model_->tree();
  const bool ok = intent == LineItemDropIntent::makeChild ? canDropOnParent(tree, draggedId, targetId, context_.readOnly)
                                                          : canDropRelativeTo(tree, draggedId, targetId, context_.readOnly);
  return ok ? std::optional(intent) : std::nullopt;
}

void LineItemTreeView::dragEnterEvent(QDragEnterEvent* event) {
  if (!context_.readOnly && event->mimeData()->hasFormat(QString::fromLatin1(kMimeType))) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void LineItemTreeView::dragMoveEvent(QDragMoveEvent* event) {
  const QString dragged = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kMimeType)));
  const QPoint pos = event->position().toPoint();
  const int row = rowAt(pos.y());
  if (row < 0 || !draggableRow(row)) {
    setDropState(QString(), std::nullopt, false);
    event->ignore();
    return;
  }
  const QString targetId = model_->rows()[row].item->id;
  const auto intent = acceptableIntent(dragged, row, pos);
  const LineItemTree& tree = model_->tree();
  const bool acceptsAtAll = canDropRelativeTo(tree, dragged, targetId, context_.readOnly) ||
                            canDropOnParent(tree, dragged, targetId, context_.readOnly);
  // Refused means that neither kind of drop is possible. If only the zone under the pointer is
  // forbidden, the event is ignored but the row is not marked as refusing.
  setDropState(targetId, intent, !acceptsAtAll);
  if (intent) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void LineItemTreeView::dragLeaveEvent(QDragLeaveEvent*) { setDropState(QString(), std::nullopt, false); }

void LineItemTreeView::dropEvent(QDropEvent* event) {
  const QString draggedId = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kMimeType)));
  const QPoint pos = event->position().toPoint();
  const int row = rowAt(pos.y());
  // Worked out again from the drop position, so the result does not depend on the state shown by
  // the last move event.
  const std::optional<LineItemDropIntent> found = row >= 0 ? acceptableIntent(draggedId, row, pos) : std::nullopt;
  setDropState(QString(), std::nullopt, false);
  // The drag carries only an id. If the item has left the tree in the meantime, the drop is
  // ignored.
  const LineItemPtr dragged = model_->tree().find(draggedId);
  if (!found || !dragged) {
    event->ignore();
    return;
  }
  // An initialised value of its own: the optimiser cannot tell that the test above guards a read
  // of the optional's payload.
  const LineItemDropIntent intent = found.value_or(LineItemDropIntent::makeChild);
  event->acceptProposedAction();
  // Copied before a handler runs, since the handler may change the tree and with it the rows.
  const QString targetId = model_->rows()[row].item->id;
  if (intent == LineItemDropIntent::makeChild) {
    if (onDropOnParent) onDropOnParent(dragged, targetId);
  } else if (onDropRelative) {
    onDropRelative(dragged, targetId,
                   intent == LineItemDropIntent::above ? LineItemDropPosition::above : LineItemDropPosition::below);
  }
}

// The caller owns the result; in startDrag it passes to the QDrag.
QMimeData* LineItemTreeView::createDragMimeData(const QString& id) {
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kMimeType), id.toUtf8());
  return mime;
}

QString LineItemTreeView::dragFeedbackLabel(const brenk::LineItem& item) {
  // An empty name counts as missing, and so does an empty description.
  if (item.name && !item.name->isEmpty()) return *item.name;
  if (item.description && !item.description->isEmpty()) return *item.description;
  return QStringLiteral("Line item");
}

QPixmap LineItemTreeView::dragFeedbackPixmap(const brenk::LineItem& item, qreal devicePixelRatio) {
  const auto& theme = brenk::currentTheme();
  const auto& s = theme.colorScheme;
  QFont font = QGuiApplication::font();
  font.setPixelSize(14);
  font.setWeight(QFont::Medium);
  const QFontMetrics fm(font);
  const QString label = dragFeedbackLabel(item);
  // Margin 10, icon 14, gap 8, the text, margin 10, up to 320 in all. A label 100 wide gives 142,
  // and the text below starts at 32 with 142 - 42 = 100 to fill. Longer labels are elided.
  const int width = std::min(320, 10 + 14 + 8 + fm.horizontalAdvance(label) + 10);
  const int height = std::max(fm.height(), 14) + 16;
  // Allocated in device pixels but painted in logical ones: at a ratio of 2, a width of 142 takes
  // 284 pixels and stays sharp.
  QPixmap pixmap(QSize(width, height) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  brenk::BoxDecoration box = brenk::dec(theme).accentedCard(s.outlineVariant.isValid() ? s.outlineVariant : s.onSurface);
  box.color = s.surface;
  box.borderRadius = brenk::BorderRadius::circular(8);
  brenk::paintDecoration(p, QRectF(0.5, 0.5, width - 1, height - 1), box);
  QFont icon(brenk::iconFontFamily());
  icon.setPixelSize(14);
  p.setFont(icon);
  p.setPen(s.primary);
  p.drawText(QRect(10, 0, 14, height), Qt::AlignCenter, QString(QChar(char16_t(0xE896))));
  p.setFont(font);
  p.setPen(s.onSurface);
  p.drawText(QRect(32, 0, width - 42, height), Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(label, Qt::ElideRight, width - 42));
  return pixmap;
}

void LineItemTreeView::startDrag(int row, const QPoint& pos) {
  // Holds the item by its own pointer, because exec below returns only when the drag ends and a
  // drop may rebuild the rows before that.
  const LineItemPtr item = model_->rows()[row].item;
  auto* drag = new QDrag(this);
  drag->setMimeData(createDragMimeData(item->id));
  const QPixmap pixmap = dragFeedbackPixmap(*item, devicePixelRatioF());
  drag->setPixmap(pixmap);
  const QRect rect = rowRect(row);
  const QPoint local = pos - rect.topLeft();
  // Keeps the picture by the pointer wherever the row was gripped: a press at (300, 40) in the row
  // gives a hot spot of (20, 20).
  drag->setHotSpot(QPoint(std::clamp(local.x(), 0, 20), std::clamp(local.y(), 0, 20)));
  drag->exec(Qt::MoveAction);
}

}  // namespace kestrova::lineitems
