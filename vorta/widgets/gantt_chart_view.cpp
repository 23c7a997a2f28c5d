/*
 * Paints a scrollable Gantt chart and turns mouse input on its bars into callbacks. The chart
 * keeps no copy of the issues: it reads rows, bar rectangles, arrows and the day window from the
 * model and repaints when the model signals a change. A press records an issue id and a zone,
 * moves feed pixel offsets to the model, which supplies the bar as drawn, and the release clears
 * them and reports the drag. The name column and day header are sibling widgets beside the
 * viewport that read the chart's scroll bars while painting, so scrolling has to repaint all
 * three.
 */
#include "vorta/widgets/gantt_chart_view.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/widgets/gantt_glyphs.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// The strip across a bar's top: blue for work under way, green when done, amber queued, indigo
// in the backlog, grey otherwise (entries of the semantic colour set).
QColor ganttStatusColor(const QWidget* context, const std::optional<brenk::ProcessingStatus>& status) {
  using S = brenk::ProcessingStatus;
  // An issue without a status is treated as not started, which has no case of its own and so ends
  // in the grey default.
  const S value = status.value_or(S::notStarted);
  switch (value) {
    case S::inProgress:
    case S::underReview:
    case S::submitted: return semanticEntry(context, 2);
    case S::succeeded:
    case S::approved: return semanticEntry(context, 4);
    case S::queued: return semanticEntry(context, 1);
    case S::backlog: return semanticEntry(context, 7);
    default: return semanticEntry(context, 6);
  }
}

// The rectangle an arrow's line and head can touch.
QRectF ganttEdgeBounds(const gantt::DependencyEdge& edge) {
  // Used to skip arrows out of view. For a start at (100, 20) and an end at (60, 100) the left
  // side is min(100, 46) - 2 = 44, the right side max(108, 60) + 2 = 110, and the height runs from
  // 15 to 105.
  const double left = std::min(edge.start.x(), edge.end.x() - 14);
  const double right = std::max(edge.start.x() + 8, edge.end.x());
  const double top = std::min(edge.start.y(), edge.end.y()) - 5;
  const double bottom = std::max(edge.start.y(), edge.end.y()) + 5;
  return QRectF(QPointF(left - 2, top), QPointF(right + 2, bottom));
}

// Tall fills are cut into pieces of at most this height: the rasteriser hands a fill of many
// rows to worker threads, which costs far more than it saves for thin lines.
constexpr int kGanttPieceHeight = 2 * gantt::kRowHeight;

// Appends `rect` (viewport pixels) cut into pieces no taller than kGanttPieceHeight.
void ganttAppendPieces(const QRect& rect, QList<QRect>& out) {
  // QRect::bottom() is the last row inside the rectangle, hence `<=` here and the `+ 1` below. A
  // rectangle two and a half pieces tall yields two full pieces and a half one; an empty rectangle
  // yields none.
  for (int y = rect.top(); y <= rect.bottom(); y += kGanttPieceHeight) {
    out.append(QRect(rect.left(), y, rect.width(), std::min(kGanttPieceHeight, rect.bottom() + 1 - y)));
  }
}

// The pixels of an arrow's line: its points lie on whole pixels and its runs along the axes, so a
// line 1.5 px wide covers two pixel columns (or rows) at three quarters each. Each point owns the
// 2 × 2 pixels around it and each run the pixels up to the next point, so no pixel is covered
// twice; only the parts within the rows from `top` to `bottom` (chart pixels) are kept.
void ganttArrowLinePixels(const QPainterPath& path, qint64 top, qint64 bottom, QPoint shift, QList<QRect>& out) {
  const int count = path.elementCount();
  for (int i = 1; i < count; ++i) {
    const QPoint from = QPointF(path.elementAt(i - 1)).toPoint();
    const QPoint to = QPointF(path.elementAt(i)).toPoint();
    // The final run has no successor to draw its end point's 2 × 2 block, so it includes that
    // block itself.
    const bool last = i == count - 1;
    QRect run;
    if (from.y() == to.y()) {
      const int a = from.x() - 1;
      const int b = to.x() - 1;
      // Worked example at y = 20: going from x = 10 to x = 18 covers columns 9 to 16, and the next
      // run starts with 17 and 18, the end point's own columns; as the last run it goes on to 18.
      // Going back from 18 to 10 covers 11 to 18, or 9 to 18 as the last run.
      run = a <= b ? QRect(QPoint(a, from.y() - 1), QPoint(b - 1 + (last ? 2 : 0), from.y()))
                   : QRect(QPoint(b + 2 - (last ? 2 : 0), from.y() - 1), QPoint(a + 1, from.y()));
    } else {
      const int a = from.y() - 1;
      const int b = to.y() - 1;
      run = a <= b ? QRect(QPoint(from.x() - 1, a), QPoint(from.x(), b - 1 + (last ? 2 : 0)))
                   : QRect(QPoint(from.x() - 1, b + 2 - (last ? 2 : 0)), QPoint(from.x(), a + 1));
    }
    // Cut to the visible rows before splitting, so an arrow across thousands of rows yields pieces
    // for the view alone. The two extra pixels each way keep the cut ends outside the view.
    run = run.intersected(QRect(QPoint(run.left(), static_cast<int>(top) - 2), QPoint(run.right(), static_cast<int>(bottom) + 2)));
    // Two equal points in a row give an empty run unless they are the last pair.
    if (run.isEmpty()) continue;
    ganttAppendPieces(run.translated(shift), out);
  }
}

}  // namespace

// Builds the side views before connecting the model's signals, because repaintAll() uses both
// without a null check. The model is not owned here and has to be valid already: its window and
// rows are read before the constructor returns.
GanttChartView::GanttChartView(GanttRowsModel* model, Actions actions, QWidget* parent,
                               std::chrono::milliseconds longPress)
    : QAbstractScrollArea(parent), model_(model), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("gantt_chart"));
  setFrameShape(QFrame::NoFrame);
  // Reserves the strips at the left and top that placeSideViews() fills with the names, the day
  // header and the corner.
  setViewportMargins(gantt::kNameColumnWidth, gantt::kHeaderHeight, 0, 0);
  viewport()->setObjectName(QStringLiteral("gantt_canvas"));
  // Without tracking, Qt sends moves only while a button is held, and the cursor could not change
  // on hover.
  viewport()->setMouseTracking(true);
  // Qt no longer clears the background before a paint, so paintCanvas() has to fill the whole
  // exposed rectangle first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(gantt::kDayWidth);
  verticalScrollBar()->setSingleStep(gantt::kRowHeight);
  nameColumn_ = new GanttNameColumn(this, this);
  dayHeader_ = new GanttDayHeader(this, this);
  corner_ = new QWidget(this);
  corner_->setObjectName(QStringLiteral("gantt_corner"));
  corner_->setAutoFillBackground(true);
  longPress_ = new QTimer(this);
  longPress_->setSingleShot(true);
  longPress_->setInterval(longPress);
  connect(longPress_, &QTimer::timeout, this, &GanttChartView::longPressed);
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    keepDaysInPlace();
    repaintAll();
  });
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
    keepDaysInPlace();
    repaintAll();
  });
  // The reference for the first keepDaysInPlace(): later window starts are compared with this one.
  shownStart_ = model_->window().start;
  // A change of one row's state leaves names and days as they are, so the canvas alone is
  // repainted.
  connect(model_, &GanttRowsModel::rowStateChanged, this, [this](int) { viewport()->update(); });
  updateScrollRanges();
  placeSideViews();
}

void GanttChartView::setLinkMode(bool on) {
  if (linkMode_ == on) return;
  linkMode_ = on;
  // Abandons a press in progress; a bar being dragged goes back to its place and onDragEnded is
  // not called.
  endGesture();
  viewport()->unsetCursor();
  viewport()->update();
}

void GanttChartView::setLinkSource(const QString& issueId) {
  if (linkSource_ == issueId) return;
  linkSource_ = issueId;
  viewport()->update();
}

void GanttChartView::repaintAll() {
  viewport()->update();
  nameColumn_->update();
  dayHeader_->update();
}

// Has to run whenever the viewport's size, the day window or the number of rows changes.
void GanttChartView::updateScrollRanges() {
  const QSize view = viewport()->size();
  const qint64 width = model_->window().width();
  const qint64 height = static_cast<qint64>(model_->rows().size()) * gantt::kRowHeight;
  // Sizes are computed in 64 bits and limited afterwards, since many rows or days could exceed an
  // int. A chart smaller than the view gives a negative difference, which becomes 0: no scrolling
  // in that direction.
  const auto clampInt = [](qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, INT_MAX / 2)); };
  horizontalScrollBar()->setRange(0, clampInt(width - view.width()));
  horizontalScrollBar()->setPageStep(std::max(1, view.width()));
  verticalScrollBar()->setRange(0, clampInt(height - view.height()));
  verticalScrollBar()->setPageStep(std::max(1, view.height()));
}

// Keeps the same days under the viewport when the window's start moves. If it moves 3 days
// earlier, existing days lie 3 * kDayWidth further right, and the scroll value grows by as much; a
// later start gives a negative shift.
void GanttChartView::keepDaysInPlace() {
  const QDate start = model_->window().start;
  const qint64 shift = shownStart_.isValid() && start.isValid() ? start.daysTo(shownStart_) * gantt::kDayWidth : 0;
  shownStart_ = start;
  // The new range has to be set before the value, because a scroll bar clamps its value to the
  // range it has at that moment.
  updateScrollRanges();
  if (shift == 0) return;
  // Before the first real resize nothing has been scrolled yet, so the pending start position is
  // moved instead and resizeEvent() applies it later.
  if (!placed_) {
    if (initialScroll_) initialScroll_->rx() += static_cast<int>(shift);
    return;
  }
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + static_cast<int>(shift));
}

void GanttChartView::placeSideViews() {
  // Derived from the viewport's geometry rather than the widget's, so the side views match the
  // canvas when a scroll bar takes some of its room.
  const QRect area = viewport()->geometry();
  corner_->setGeometry(area.left() - gantt::kNameColumnWidth, area.top() - gantt::kHeaderHeight,
                       gantt::kNameColumnWidth, gantt::kHeaderHeight);
  nameColumn_->setGeometry(area.left() - gantt::kNameColumnWidth, area.top(), gantt::kNameColumnWidth, area.height());
  dayHeader_->setGeometry(area.left(), area.top() - gantt::kHeaderHeight, area.width(), gantt::kHeaderHeight);
}

void GanttChartView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  placeSideViews();
  updateScrollRanges();
  // The starting position is applied once, at the first resize with a width, and after
  // updateScrollRanges(), as the scroll bars would cut the values to their old ranges otherwise.
  // Later resizes leave the scroll position to the scroll bars.
  if (placed_ || event->size().width() <= 0) return;
  placed_ = true;
  if (initialScroll_) {
    horizontalScrollBar()->setValue(initialScroll_->x());
    verticalScrollBar()->setValue(initialScroll_->y());
    initialScroll_.reset();
  } else if (const auto todayX = model_->todayX()) {
    // Puts today a third of the way across: with today at 2000 and a view 900 wide the chart
    // scrolls to 1700, so today appears at x = 300.
    horizontalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(*todayX - viewport()->width() / 3, 0, INT_MAX / 2)));
  }
}

void GanttChartView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Colours are looked up from the theme during painting, so a repaint is enough to pick up new
  // ones.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) repaintAll();
}

// The name column and the day header are not children of the viewport, so they have to be
// repainted along with it to stay aligned.
void GanttChartView::scrollContentsBy(int, int) { repaintAll(); }

// Maps chart pixels to viewport pixels, the reverse of the addition at the start of hitAt().
QPoint GanttChartView::toViewport(const QPointF& content) const {
  return QPoint(qRound(content.x()) - horizontalScrollBar()->value(), qRound(content.y()) - verticalScrollBar()->value());
}

// Returns the row even when the point misses its bar, with Zone::none; row -1 means the point is
// above or below the rows. Callers have to check both parts.
std::pair<int, GanttChartView::Zone> GanttChartView::hitAt(const QPoint& viewportPoint) const {
  const double x = viewportPoint.x() + horizontalScrollBar()->value();
  const double y = viewportPoint.y() + verticalScrollBar()->value();
  // Tested before the division, because the cast truncates towards zero and a point just above the
  // chart would count as row 0.
  if (y < 0) return {-1, Zone::none};
  const int row = static_cast<int>(y / gantt::kRowHeight);
  if (row >= model_->rows().size()) return {-1, Zone::none};
  const QRectF bar = model_->drawnBar(row);
  if (!bar.contains(x, y)) return {row, Zone::none};
  // Linking picks whole issues, so the handles do not exist in this mode.
  if (linkMode_) return {row, Zone::bar};
  // The start handle is tested first and therefore wins where both handles overlap on a very short
  // bar.
  if (x < bar.left() + gantt::kHandleWidth) return {row, Zone::startHandle};
  if (x >= bar.right() - gantt::kHandleWidth) return {row, Zone::endHandle};
  return {row, Zone::bar};
}

// Paint, press, move and release are handled here completely and not passed on to the base class;
// a leave event still reaches it.
bool GanttChartView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint: {
      QPainter painter(viewport());
      paintCanvas(painter, static_cast<QPaintEvent*>(event)->rect());
      return true;
    }
    case QEvent::MouseButtonPress:
      pressed(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      moved(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      released(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::Leave:
      // A drag may go on outside the viewport, so its cursor is kept until the drag is over.
      if (!dragging_) viewport()->unsetCursor();
      break;
    default: break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void GanttChartView::pressed(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  lastPos_ = pos;
  lastGlobalPos_ = event->globalPosition().toPoint();
  const auto [row, zone] = hitAt(pos);
  if (row < 0 || zone == Zone::none) return;
  if (event->button() == Qt::RightButton) {
    endGesture();
    showContextMenu(row, lastGlobalPos_);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // The id is kept rather than the row number, since the model can reset during the gesture; later
  // steps look the row up again with rowOf().
  pressedId_ = model_->rows().at(row)->id;
  pressedZone_ = zone;
  pressPos_ = pos;
  dragging_ = false;
  gestureTaken_ = false;
  // From here the press becomes one of three things: a drag once the pointer travels far enough, a
  // context menu when the timer fires, or a tap on release.
  longPress_->start();
}

void GanttChartView::moved(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  lastPos_ = pos;
  lastGlobalPos_ = event->globalPosition().toPoint();
  // Plain hovering, or a press that did not start on a bar.
  if (pressedId_.isEmpty() || !(event->buttons() & Qt::LeftButton)) {
    updateCursor(pos);
    return;
  }
  if (gestureTaken_) return;
  // Measured from the press, not from the previous move, so the offsets replace one another in the
  // model and do not add up.
  const int dx = pos.x() - pressPos_.x();
  if (!dragging_) {
    // The horizontal and vertical distances are added: with a drag distance of 10, a move by (6,
    // 4) starts the drag and one by (6, 3) does not. Smaller movements leave the long press
    // running.
    if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    longPress_->stop();
    // Only a bar that can move starts a drag; in link mode or while saving the press is spent.
    if (linkMode_ || model_->isSaving(pressedId_) || model_->rowOf(pressedId_) < 0) {
      gestureTaken_ = true;
      return;
    }
    dragging_ = true;
  }
  // One of the three offsets is set, depending on the zone pressed: a handle moves its own edge,
  // the middle moves the whole bar.
  GanttRowsModel::DragOffsets offsets;
  if (pressedZone_ == Zone::startHandle) offsets.startEdge = dx;
  if (pressedZone_ == Zone::endHandle) offsets.endEdge = dx;
  if (pressedZone_ == Zone::bar) offsets.move = dx;
  model_->setOffsets(pressedId_, offsets);
}

void GanttChartView::released(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressedId_.isEmpty()) return;
  longPress_->stop();
  // Copied because endGesture() clears these members, and it has to run before the callbacks so
  // that they find no gesture in progress.
  const QString id = pressedId_;
  const Zone zone = pressedZone_;
  const bool wasDrag = dragging_;
  const bool taken = gestureTaken_;
  const double offset = event->position().x() - pressPos_.x();
  endGesture();
  const int row = model_->rowOf(id);
  // The issue may have left the model during the gesture, or a long press or a refused drag has
  // already used up the press.
  if (row < 0 || taken) return;
  const gantt::Issue issue = model_->rows().at(row);
  if (wasDrag) {
    model_->setOffsets(id, {});
    // Passes the zone and the raw horizontal distance in pixels; nothing is rounded to whole days
    // here.
    if (actions_.onDragEnded) actions_.onDragEnded(issue, zone, offset);
    return;
  }
  // A tap on a bar has an effect in link mode alone, and not while that issue is being saved.
  if (linkMode_ && !model_->isSaving(id) && actions_.onBarTap) actions_.onBarTap(issue);
}

void GanttChartView::longPressed() {
  if (pressedId_.isEmpty() || dragging_) return;
  const int row = model_->rowOf(pressedId_);
  // Marks the press as spent, so further moves start no drag and the release does not count as a
  // link tap.
  gestureTaken_ = true;
  if (row >= 0) showContextMenu(row, lastGlobalPos_);
}

void GanttChartView::endGesture() {
  longPress_->stop();
  // Has to come before the id is cleared, as the id tells the model which bar to put back.
  if (dragging_ && !pressedId_.isEmpty()) model_->setOffsets(pressedId_, {});
  pressedId_.clear();
  pressedZone_ = Zone::none;
  dragging_ = false;
  gestureTaken_ = false;
}

void GanttChartView::updateCursor(const QPoint& viewportPoint) {
  const auto [row, zone] = hitAt(viewportPoint);
  if (row < 0 || zone == Zone::none) {
    viewport()->unsetCursor();
  } else if (linkMode_) {
    viewport()->setCursor(Qt::PointingHandCursor);
  } else if (model_->isSaving(model_->rows().at(row)->id)) {
    viewport()->unsetCursor();
  } else if (zone == Zone::bar) {
    viewport()->setCursor(Qt::SizeAllCursor);
  } else {
    viewport()->setCursor(Qt::SizeHorCursor);
  }
}

QMenu* GanttChartView::contextMenu() const { return menu_.data(); }

// Accepts any number, including the -1 that GanttNameColumn::rowAt() gives for a click below the
// last row, and then does nothing.
void GanttChartView::openRow(int row) {
  if (row < 0 || row >= model_->rows().size() || !actions_.onOpen) return;
  actions_.onOpen(model_->rows().at(row));
}

void GanttChartView::showContextMenu(int row, const QPoint& globalPos) {
  if (row < 0 || row >= model_->rows().size()) return;
  // At most one menu is open; closing it also schedules its deletion through WA_DeleteOnClose.
  if (menu_) menu_->close();
  const gantt::Issue issue = model_->rows().at(row);
  const QColor iconColor = brenk::themeFor(this).colorScheme.onSurfaceVariant;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("gantt_bar_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const gantt::MenuEntry& entry : gantt::contextMenuEntries(*issue)) {
    // An entry without a label stands for a separator.
    if (entry.label.isEmpty()) {
      menu->addSeparator();
      continue;
    }
    const char16_t glyph = entry.value == QLatin1String("open") ? ganttglyphs::openInNew : ganttglyphs::linkOff;
    QAction* action = menu->addAction(brenk::iconFontIcon(glyph, iconColor, 18), entry.label);
    action->setData(entry.value);
  }
  // The handler captures the issue itself, not its row, so the choice applies to the issue the
  // menu was opened for even if the rows change meanwhile.
  connect(menu, &QMenu::triggered, this, [this, issue](QAction* action) {
    const QString value = action->data().toString();
    if (value == QLatin1String("open")) {
      if (actions_.onOpen) actions_.onOpen(issue);
    } else if (value == QLatin1String("remove_deps")) {
      if (actions_.onRemoveAll) actions_.onRemoveAll(issue);
    } else if (value.startsWith(QLatin1String("remove:"))) {
      // Drops the 7 characters of "remove:", so "remove:A1" passes "A1".
      if (actions_.onRemoveOne) actions_.onRemoveOne(issue, value.mid(7));
    }
  });
  menu_ = menu;
  // popup() returns at once; the choice arrives later through the handler above.
  menu->popup(globalPos);
}

void GanttChartView::paintCanvas(QPainter& p, const QRect& visible) const {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  p.fillRect(visible, scheme.surface);
  const qint64 hx = horizontalScrollBar()->value();
  const qint64 vy = verticalScrollBar()->value();
  const gantt::Issues& rows = model_->rows();
  const qint64 rowsHeight = static_cast<qint64>(rows.size()) * gantt::kRowHeight;
  const qint64 chartWidth = model_->window().width();
  // The visible part of the chart in chart pixels.
  const qint64 left = hx + visible.left();
  // QRect's right and bottom are the last pixels inside, so adding 1 turns them into exclusive
  // limits. With a scroll of 100 and a visible bottom of 299, `bottom` is 400, or the end of the
  // rows if that comes first.
  const qint64 right = hx + visible.right() + 1;
  const qint64 top = vy + visible.top();
  const qint64 bottom = std::min<qint64>(vy + visible.bottom() + 1, rowsHeight);
  if (rows.isEmpty() || bottom <= top) return;

  // Grid: a line at every day boundary up to and including the chart's right edge, in its colour
  // over the surface (the grid lies on the surface, so the opaque colour looks the same and fills
  // without blending).
  const QColor gridColor = brenk::theme::blendOver(withAlpha255(scheme.outline, 25), scheme.surface);
  const qint64 lastLine = std::min<qint64>(right, chartWidth);
  const QRect gridBand(0, static_cast<int>(top - vy), 1, static_cast<int>(bottom - top));
  // Starts at the day boundary at or before the left edge: integer division followed by
  // multiplication rounds down to a multiple of kDayWidth.
  for (qint64 x = (left / gantt::kDayWidth) * gantt::kDayWidth; x <= lastLine; x += gantt::kDayWidth) {
    p.fillRect(gridBand.translated(static_cast<int>(x - hx), 0), gridColor);
  }

  // Bars of the rows in view.
  p.setRenderHint(QPainter::Antialiasing);
  const int firstRow = static_cast<int>(top / gantt::kRowHeight);
  // `bottom` is exclusive, so the last visible pixel row is bottom - 1; without the subtraction a
  // row starting exactly at the edge would be drawn as well.
  const int lastRow = std::min<int>(static_cast<int>((bottom - 1) / gantt::kRowHeight), rows.size() - 1);
  const QRectF clip(QPointF(left - 8.0, top - 8.0), QPointF(right + 8.0, bottom + 8.0));
  QFont nameFont = taskFont(this, 11, QFont::Medium);
  p.setFont(nameFont);
  const QFontMetrics metrics(nameFont);
  for (int row = firstRow; row <= lastRow; ++row) {
    const gantt::Issue& issue = rows.at(row);
    const QRectF bar = model_->drawnBar(row);
    if (!bar.intersects(clip)) continue;
    // A bar may span years, so the part near the view alone is turned into a path. The clip
    // reaches 8 px beyond the exposed area, which keeps the false left and right ends of a cut bar
    // out of sight.
    const QRectF shown = bar.intersected(clip).translated(-static_cast<double>(hx), -static_cast<double>(vy));
    const QColor color = withAlpha255(IssueTypeStyle::colorFor(issue->lineItemType.value_or(QString())), 217);
    const bool source = linkMode_ && issue->id == linkSource_;
    QPainterPath outline;
    // The half-pixel inset puts a 1 px pen on pixel centres, so the straight edges stay sharp
    // under antialiasing.
    outline.addRoundedRect(shown.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(outline, withAlpha255(color, 60));
    p.save();
    // The strip is the same rounded outline filled again under a clip, so that it follows the
    // bar's corners. The save and restore around it remove the clip before the border is drawn.
    p.setClipRect(QRectF(shown.left(), shown.top(), shown.width(), gantt::kStatusStripHeight));
    p.fillPath(outline, ganttStatusColor(this, issue->status));
    p.restore();
    p.setPen(source ? QPen(scheme.primary, 2) : QPen(color, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    const QString name = issue->name.value_or(QString());
    if (!name.isEmpty()) {
      // Taken from the whole bar, not its visible part, so the name scrolls along with the bar's
      // start.
      const double textLeft = bar.left() + 6 - static_cast<double>(hx);
      const int textWidth = static_cast<int>(std::min(bar.width() - 12, 4000.0));
      // A bar 80 px wide leaves 68 px for its name; one of 20 px or less leaves at most 8 and gets
      // none.
      if (textWidth > 8) {
        // The name in the bar's colour where that reads on the bar, else nearer the theme's text.
        const QColor fill = brenk::theme::blendOver(withAlpha255(color, 60), scheme.surface);
        p.setPen(readableTint(color, fill, scheme.onSurface));
        const QRectF textRect(textLeft, shown.top() + gantt::kStatusStripHeight, textWidth,
                              gantt::kBarHeight - gantt::kStatusStripHeight);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(name, Qt::ElideRight, textWidth));
      }
    }
  }

  // Dependency arrows over the rows: the lines as whole pixels at the coverage of a 1.5 px stroke,
  // the heads as filled triangles.
  const QList<gantt::DependencyEdge>& edges = model_->edges();
  if (!edges.isEmpty()) {
    const QColor arrow = withAlpha255(scheme.primary, 180);
    // 135 is three quarters of the arrowhead's 180: the coverage of a 1.5 px line over two pixels
    // is put into the colour's opacity, so plain fills can draw it.
    const QColor lineInk = withAlpha255(scheme.primary, 135);
    const QRectF view(QPointF(left, top), QPointF(right, bottom));
    const QPoint shift(static_cast<int>(-hx), static_cast<int>(-vy));
    QList<QRect> pixels;
    for (const gantt::DependencyEdge& edge : edges) {
      if (!ganttEdgeBounds(edge).intersects(view)) continue;
      pixels.clear();
      ganttArrowLinePixels(gantt::arrowPath(edge), top, bottom, shift, pixels);
      for (const QRect& piece : pixels) p.fillRect(piece, lineInk);
      p.fillPath(gantt::arrowHead(edge).translated(QPointF(shift)), arrow);
    }
  }

  // Today's line, in the middle of today's column.
  if (const auto todayX = model_->todayX(); todayX && *todayX >= left - 2 && *todayX <= right + 2) {
    QList<QRect> pieces;
    ganttAppendPieces(QRect(static_cast<int>(*todayX - hx) - 1, static_cast<int>(top - vy), 2, static_cast<int>(bottom - top)),
                      pieces);
    const QColor line = withAlpha255(scheme.error, 150);
    for (const QRect& piece : pieces) p.fillRect(piece, line);
  }
}

// ---- GanttNameColumn

GanttNameColumn::GanttNameColumn(GanttChartView* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
  setObjectName(QStringLiteral("gantt_names"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
}

// Adds the chart's vertical scroll, so a row here is the same one as beside it on the canvas. The
// result is -1 outside the rows; the negative test is needed because integer division would turn a
// point just above into row 0.
int GanttNameColumn::rowAt(const QPoint& point) const {
  const int y = point.y() + chart_->verticalScrollBar()->value();
  if (y < 0) return -1;
  const int row = y / gantt::kRowHeight;
  return row < chart_->model()->rows().size() ? row : -1;
}

void GanttNameColumn::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const QRect visible = event->rect();
  p.fillRect(visible, scheme.surface);
  // The border in its colour over the surface: an opaque fill, cheap at any height.
  p.fillRect(QRect(width() - 1, visible.top(), 1, visible.height()),
             brenk::theme::blendOver(withAlpha255(scheme.outline, 40), scheme.surface));
  const GanttRowsModel* model = chart_->model();
  const int scroll = chart_->verticalScrollBar()->value();
  const int count = static_cast<int>(model->rows().size());
  // Tested after the background and border are filled, since this widget is opaque to Qt and has
  // to paint them for an empty chart too.
  if (count == 0) return;
  const int first = std::max(0, (visible.top() + scroll) / gantt::kRowHeight);
  const int last = std::min(count - 1, (visible.bottom() + scroll) / gantt::kRowHeight);
  const QFont font = taskFont(this, 13);
  p.setFont(font);
  const QFontMetrics metrics(font);
  // Rendered once per paint and reused for the rows below.
  const QPixmap chevron =
      brenk::iconFontIcon(ganttglyphs::chevronRight, withAlpha255(scheme.onSurface, 120), 16).pixmap(16, 16);
  for (int row = first; row <= last; ++row) {
    const int y = row * gantt::kRowHeight - scroll;
    const QString name = model->data(model->index(row), Qt::DisplayRole).toString();
    p.setPen(scheme.onSurface);
    // 12 px of margin at the left and 24 px for the chevron at the right: a column 200 px wide
    // leaves 164 px for the name.
    const int textWidth = width() - 12 - 24;
    p.drawText(QRect(12, y, textWidth, gantt::kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(name, Qt::ElideRight, textWidth));
    p.drawPixmap(width() - 24, y + (gantt::kRowHeight - 16) / 2, chevron);
  }
}

void GanttNameColumn::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The row under the pointer at release is opened, wherever the press began.
  chart_->openRow(rowAt(event->position().toPoint()));
}

// ---- GanttDayHeader

GanttDayHeader::GanttDayHeader(GanttChartView* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
  setObjectName(QStringLiteral("gantt_day_header"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Paints the days within the exposed part, using the horizontal scroll value the canvas uses,
// which keeps the labels over their columns.
void GanttDayHeader::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const QRect visible = event->rect();
  p.fillRect(visible, scheme.surface);
  const GanttRowsModel* model = chart_->model();
  const gantt::DateWindow& window = model->window();
  const qint64 scroll = chart_->horizontalScrollBar()->value();
  const qint64 count = window.dayCount();
  const qint64 first = std::max<qint64>(0, (visible.left() + scroll) / gantt::kDayWidth);
  // With no days in the window this becomes -1 and the loop does not run.
  const qint64 last = std::min<qint64>(count - 1, (visible.right() + scroll) / gantt::kDayWidth);
  p.setFont(taskFont(this, 11, QFont::Medium));
  const QColor border = withAlpha255(scheme.outline, 40);
  for (qint64 day = first; day <= last; ++day) {
    // The multiplication is done in 64 bits and narrowed after the scroll is subtracted, when the
    // value is close to the visible area.
    const int x = static_cast<int>(day * gantt::kDayWidth - scroll);
    p.setPen(withAlpha255(scheme.onSurface, 170));
    p.drawText(QRect(x, 0, gantt::kDayWidth, gantt::kHeaderHeight), Qt::AlignCenter,
               gantt::dayLabel(window.start, day));
    p.setPen(border);
    // The divider takes the last pixel column of the day's own cell.
    p.drawLine(x + gantt::kDayWidth - 1, 0, x + gantt::kDayWidth - 1, gantt::kHeaderHeight - 1);
  }
  p.setPen(border);
  p.drawLine(visible.left(), height() - 1, visible.right(), height() - 1);
}

}  // namespace vorta
