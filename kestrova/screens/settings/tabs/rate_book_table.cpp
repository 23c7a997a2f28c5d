#include "kestrova/screens/settings/tabs/rate_book_table.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/settings/tabs/rate_book_backdrop.h"

namespace kestrova {

namespace {

constexpr int kRateBookTableBorder = 1;
constexpr int kRateBookTableRadius = 8;
constexpr int kRateBookTableSideMargin = 10;
constexpr int kRateBookTableRowMargin = 8;
constexpr int kRateBookTableHeaderMargin = 6;
constexpr int kRateBookTableToggleSide = 18;
constexpr int kRateBookTableTextPixels = 13;
// The sortable header cells' labels, and the height of the header's line (that of the program's
// smallest button).
constexpr int kRateBookTableSortPixels = 14;
constexpr int kRateBookTableHeaderLine = 21;
constexpr int kRateBookTableTintMs = 150;
constexpr char16_t kRateBookTableExpandMore = brenk::IconGlyph::expandMore;
constexpr char16_t kRateBookTableExpandLess = 0xE5CE;

struct RateBookTableColumn {
  RateBookColumn column;
  const char* header;
  const char* key;  // "" not sortable
  int stretch;
  bool elide;
};
// The product columns with their relative widths; Price and Country are never cut.
const RateBookTableColumn kRateBookTableColumns[7] = {
    {RateBookColumn::name, "Name", "name", 3, true},        {RateBookColumn::description, "Description", "", 3, true},
    {RateBookColumn::brand, "Brand", "brand", 2, true},     {RateBookColumn::category, "Category", "category", 2, true},
    {RateBookColumn::price, "Price", "price", 1, false},    {RateBookColumn::unit, "Unit", "unit", 1, true},
    {RateBookColumn::country, "Country", "country", 1, false}};

int rateBookColumnIndex(RateBookColumn column) { return static_cast<int>(column); }
// The index into a row's texts of a product column.
int rateBookTextIndex(RateBookColumn column) { return rateBookColumnIndex(column) - 1; }
bool rateBookIsProductColumn(RateBookColumn column) {
  return column != RateBookColumn::select && column != RateBookColumn::toggle;
}
const RateBookTableColumn& rateBookDescribeColumn(RateBookColumn column) { return kRateBookTableColumns[rateBookTextIndex(column)]; }
// The columns whose few values repeat from row to row: a book holds a handful of brands,
// categories, units and countries.
bool rateBookRepeats(RateBookColumn column) {
  return column == RateBookColumn::brand || column == RateBookColumn::category || column == RateBookColumn::unit ||
         column == RateBookColumn::country;
}

QString rateBookTableDash() { return QStringLiteral("\u2014"); }
QString rateBookTableOrDash(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : rateBookTableDash(); }

QFont rateBookCellFont(const QFont& base, int weight, int pixels = kRateBookTableTextPixels) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

QColor rateBookMixColours(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t), float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t),
                          float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

}  // namespace

QString rateBookPrice(const std::optional<double>& price) {
  return price ? QStringLiteral("$") + QString::number(*price, 'f', 2) : rateBookTableDash();
}

RateBookTable::RateBookTable(QList<brenk::Product> products, const QSet<QString>& selected, const QSet<QString>& expanded,
                             QString sortBy, bool ascending, Actions actions, MakeEditor makeEditor, QWidget* parent)
    : QWidget(parent),
      products_(std::move(products)),
      selected_(selected),
      expanded_(expanded),
      sortBy_(std::move(sortBy)),
      ascending_(ascending),
      actions_(std::move(actions)),
      makeEditor_(std::move(makeEditor)) {
  setObjectName(QStringLiteral("rateBookTable"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  fillRows();
  tintTimer_.setInterval(16);
  connect(&tintTimer_, &QTimer::timeout, this, [this] { stepTints(); });
  veilTimer_.setSingleShot(true);
  veilTimer_.setInterval(kVeilDelayMs);
  connect(&veilTimer_, &QTimer::timeout, this, [this] { showVeil(); });
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    forgetLaidOutTexts();
    followBackdrop();
    update();
  });
  measure();
  editorsChanged();
  followBackdrop();
}

void RateBookTable::fillRows() {
  rows_.clear();
  rows_.resize(products_.size());
  for (int i = 0; i < products_.size(); ++i) fillTexts(i);
}

void RateBookTable::fillTexts(int row) {
  const brenk::Product& p = products_.at(row);
  QString* t = rows_[row].texts;
  t[rateBookTextIndex(RateBookColumn::name)] = rateBookTableOrDash(p.name);
  t[rateBookTextIndex(RateBookColumn::description)] = rateBookTableOrDash(p.description);
  t[rateBookTextIndex(RateBookColumn::brand)] = rateBookTableOrDash(p.brand);
  t[rateBookTextIndex(RateBookColumn::category)] = rateBookTableOrDash(p.category);
  t[rateBookTextIndex(RateBookColumn::price)] = rateBookPrice(p.price);
  t[rateBookTextIndex(RateBookColumn::unit)] = rateBookTableOrDash(p.unit);
  t[rateBookTextIndex(RateBookColumn::country)] = rateBookTableOrDash(p.country);
  rows_[row].shownFor = -1;
}

void RateBookTable::forgetLaidOutTexts() {
  ++columnsVersion_;
  forgetRepeatedTexts();
  checkBoxes_.clear();
  std::fill(std::begin(headerShownWidth_), std::end(headerShownWidth_), -1);
}

void RateBookTable::setPage(QList<brenk::Product> products, QString sortBy, bool ascending) {
  const QSize before = sizeHint();
  // The rows' editors are kept for the new rows that open: made again, each would cost more than
  // the page's rows; those not needed go below.
  std::vector<QPointer<QWidget>> spare;
  for (Row& row : rows_) {
    if (row.editor) spare.push_back(row.editor);
  }
  products_ = std::move(products);
  sortBy_ = std::move(sortBy);
  ascending_ = ascending;
  fillRows();
  hover_ = {};
  pressed_ = {};
  hovered_ = -1;
  tintTimer_.stop();
  if (current_ >= rowCount()) current_ = rowCount() - 1;
  measure();
  placeEditors(std::move(spare));
  if (sizeHint() != before) updateGeometry();
  // The header stays as painted unless its check box, sort or columns changed with the page.
  if (paintedHeader_ && *paintedHeader_ == headerLook()) {
    const int rowsTop = kRateBookTableBorder + headerHeight_ + 1;
    update(QRect(0, rowsTop, width(), std::max(height(), height_) - rowsTop));
  } else {
    update();
  }
}

RateBookTable::HeaderLook RateBookTable::headerLook() const {
  return {headerCheckState(), hover_.part == Part::headerBox, isActiveWindow(), isEnabled(), sortBy_, ascending_,
          columnsVersion_,    width(),                       palette().cacheKey()};
}

void RateBookTable::productChanged(const brenk::Product& product) {
  for (int i = 0; i < rowCount(); ++i) {
    if (products_.at(i).id != product.id) continue;
    products_[i] = product;
    const QSize before = sizeHint();
    // Its texts are made again; Price and Country may need more room.
    fillTexts(i);
    measure();
    if (sizeHint() != before) updateGeometry();
    update();
    return;
  }
}

void RateBookTable::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy_) {
    pressed_ = {};
    setHovered({});
    veilTimer_.start();
    return;
  }
  veilTimer_.stop();
  if (!veiled_) return;
  veiled_ = false;
  if (busyRing_) busyRing_->hide();
  update();
}

void RateBookTable::showVeil() {
  if (!busy_ || veiled_) return;
  veiled_ = true;
  // Its own layer over the rows: a child placed by hand, so no layout around the table runs.
  // Made for the first veil and kept, hidden (and still) between loads.
  const QColor colour = brenk::themeFor(this).colorScheme.primary;
  if (!busyRing_) {
    busyRing_ = new brenk::ProgressRing(28, 3.5, colour, this);
  } else if (busyRing_->color() != colour) {
    busyRing_->setColor(colour);
  }
  const QRect rows(kRateBookTableBorder, kRateBookTableBorder + headerHeight_ + 1, width() - 2 * kRateBookTableBorder,
                   std::max(0, height_ - headerHeight_ - 2 * kRateBookTableBorder - 1));
  QRect seen = visibleRegion().boundingRect().intersected(rows);
  if (seen.isEmpty()) seen = rows;
  busyRing_->move(seen.center() - QPoint(busyRing_->width() / 2, busyRing_->height() / 2));
  busyRing_->show();
  update(rows);
}

void RateBookTable::selectionChanged() { update(); }

void RateBookTable::editorsChanged() { placeEditors({}); }

void RateBookTable::placeEditors(std::vector<QPointer<QWidget>> spare) {
  bool changed = !spare.empty();
  std::size_t nextSpare = 0;
  for (int i = 0; i < rowCount(); ++i) {
    Row& row = rows_[i];
    const bool open = expanded_.contains(products_.at(i).id);
    if (open == !row.editor.isNull()) continue;
    changed = true;
    if (open) {
      while (nextSpare < spare.size() && !spare[nextSpare]) ++nextSpare;
      QWidget* reused = nextSpare < spare.size() ? spare[nextSpare].data() : nullptr;
      QWidget* editor = makeEditor_ ? makeEditor_(products_.at(i), this, reused) : nullptr;
      if (!editor) continue;
      if (editor == reused) {
        spare[nextSpare++] = nullptr;
      } else {
        // The editor keeps the arrow; the rows' pointing hand is the table's own.
        editor->setCursor(Qt::ArrowCursor);
        editor->installEventFilter(this);
      }
      row.editor = editor;
    } else {
      // Closed from an event of the table, never of the editor itself; it goes at once from view.
      row.editor->hide();
      row.editor->deleteLater();
      row.editor = nullptr;
    }
  }
  // The page before's editors no row took go at once from view.
  for (const QPointer<QWidget>& left : spare) {
    if (!left) continue;
    left->hide();
    left->deleteLater();
  }
  if (!changed) return;
  layOutRows();
  for (const Row& row : rows_) {
    if (row.editor && !row.editor->isVisible() && isVisible()) row.editor->show();
  }
  updateGeometry();
  update();
}

QString RateBookTable::cellText(int row, RateBookColumn column) const {
  if (!rateBookIsProductColumn(column)) return {};
  if (row < 0) {
    QString label = QString::fromLatin1(rateBookDescribeColumn(column).header);
    if (sortable(column) && sortBy_ == QLatin1String(rateBookDescribeColumn(column).key)) {
      label += ascending_ ? QStringLiteral(" \u2191") : QStringLiteral(" \u2193");
    }
    return label;
  }
  return rows_[row].texts[rateBookTextIndex(column)];
}

Qt::CheckState RateBookTable::headerCheckState() const {
  int onPage = 0;
  for (const brenk::Product& p : products_) onPage += selected_.contains(p.id) ? 1 : 0;
  if (!products_.isEmpty() && onPage == products_.size()) return Qt::Checked;
  return selected_.isEmpty() ? Qt::Unchecked : Qt::PartiallyChecked;
}

bool RateBookTable::sortable(RateBookColumn column) const {
  return rateBookIsProductColumn(column) && *rateBookDescribeColumn(column).key != '\0';
}

// ---- Measures and places

void RateBookTable::measure() {
  QStyle* s = style();
  spacing_ = s->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
  if (spacing_ < 0) spacing_ = s->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, Qt::Horizontal, nullptr, this);
  if (spacing_ < 0) spacing_ = 6;
  box_ = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
  // The check box's column holds the indicator and the room a check box leaves before its label.
  selectWidth_ = box_ + std::max(0, s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this));
  const QFontMetrics text(rateBookCellFont(font(), 400));
  const QFontMetrics name(rateBookCellFont(font(), 500));
  const QFontMetrics header(rateBookCellFont(font(), 600, kRateBookTableSortPixels));
  rowHeight_ = 2 * kRateBookTableRowMargin + std::max({box_, text.height(), name.height(), kRateBookTableToggleSide});
  headerHeight_ = 2 * kRateBookTableHeaderMargin + std::max({box_, header.height(), kRateBookTableHeaderLine});
  // A sortable column is never narrower than its header's label (with the arrow of the active
  // one), and Price and Country never narrower than their widest text.
  // The header's widths are kept for its font.
  if (rateBookCellFont(font(), 600, kRateBookTableSortPixels) != sortFont_) headerWidths_.clear();
  minColumn_[rateBookColumnIndex(RateBookColumn::select)] = selectWidth_;
  minColumn_[rateBookColumnIndex(RateBookColumn::toggle)] = kRateBookTableToggleSide;
  for (const RateBookTableColumn& c : kRateBookTableColumns) {
    int least = 0;
    if (sortable(c.column)) {
      const QString label = cellText(-1, c.column);
      auto kept = headerWidths_.constFind(label);
      if (kept == headerWidths_.cend()) kept = headerWidths_.insert(label, header.horizontalAdvance(label));
      least = *kept;
    }
    if (!c.elide) {
      for (const Row& row : rows_) least = std::max(least, uncutTextWidth(text, row.texts[rateBookTextIndex(c.column)]));
    }
    minColumn_[rateBookColumnIndex(c.column)] = least;
  }
  const QFont cellFont = rateBookCellFont(font(), 400);
  const QFont nameFont = rateBookCellFont(font(), 500);
  const QFont plainHeader = rateBookCellFont(font(), 600);
  const QFont sortHeader = rateBookCellFont(font(), 600, kRateBookTableSortPixels);
  // Another page in the same fonts keeps the header's laid-out labels.
  if (cellFont != cellFont_ || nameFont != nameFont_ || plainHeader != headerFont_ || sortHeader != sortFont_) {
    cellFont_ = cellFont;
    nameFont_ = nameFont;
    headerFont_ = plainHeader;
    sortFont_ = sortHeader;
    const QFontMetricsF cellMetrics(cellFont_);
    const QFontMetricsF nameMetrics(nameFont_);
    cellLineHeight_ = cellMetrics.ascent() + cellMetrics.descent();
    nameLineHeight_ = nameMetrics.ascent() + nameMetrics.descent();
    forgetLaidOutTexts();
  }
  layOutColumns();
  layOutRows();
}

int RateBookTable::uncutTextWidth(const QFontMetrics& metrics, const QString& text) {
  const auto kept = uncutWidths_.constFind(text);
  if (kept != uncutWidths_.cend()) return *kept;
  // Prices and countries repeat from page to page; a book of many pages holds a few thousand.
  if (uncutWidths_.size() > 4096) uncutWidths_.clear();
  const int width = metrics.horizontalAdvance(text);
  uncutWidths_.insert(text, width);
  return width;
}

void RateBookTable::layOutColumns() {
  const int left = kRateBookTableBorder + kRateBookTableSideMargin;
  const int right = width() - kRateBookTableBorder - kRateBookTableSideMargin;
  columnX_[rateBookColumnIndex(RateBookColumn::select)] = left;
  columnW_[rateBookColumnIndex(RateBookColumn::select)] = selectWidth_;
  columnW_[rateBookColumnIndex(RateBookColumn::toggle)] = kRateBookTableToggleSide;
  columnX_[rateBookColumnIndex(RateBookColumn::toggle)] = std::max(left, right - kRateBookTableToggleSide);
  // The product columns share what is left by their stretch; one that would be narrower than its
  // least width keeps that and the others share the rest, as a box layout does.
  const int first = left + selectWidth_ + spacing_;
  int room = std::max(0, columnX_[rateBookColumnIndex(RateBookColumn::toggle)] - spacing_ - first - 6 * spacing_);
  bool fixed[7] = {};
  for (bool again = true; again;) {
    again = false;
    int stretch = 0;
    int spare = room;
    for (int i = 0; i < 7; ++i) {
      if (fixed[i]) {
        spare -= columnW_[i + 1];
      } else {
        stretch += kRateBookTableColumns[i].stretch;
      }
    }
    // Shares rounded as they add up, so the columns fill the room to the pixel.
    double carried = 0;
    for (int i = 0; i < 7 && stretch > 0; ++i) {
      if (fixed[i]) continue;
      carried += double(spare) * kRateBookTableColumns[i].stretch / stretch;
      const int share = static_cast<int>(std::lround(carried));
      carried -= share;
      if (share < minColumn_[i + 1]) {
        fixed[i] = true;
        columnW_[i + 1] = minColumn_[i + 1];
        again = true;
        break;
      }
      columnW_[i + 1] = share;
    }
  }
  int x = first;
  bool moved = false;
  for (int i = 1; i <= 7; ++i) {
    moved = moved || columnX_[i] != x || columnW_[i] != shownColumnW_[i];
    columnX_[i] = x;
    shownColumnW_[i] = columnW_[i];
    x += columnW_[i] + spacing_;
  }
  if (moved) ++columnsVersion_;
}

void RateBookTable::layOutRows() {
  int y = kRateBookTableBorder + headerHeight_ + 1;  // the header and its divider
  const int inner = std::max(0, width() - 2 * kRateBookTableBorder);
  for (int i = 0; i < rowCount(); ++i) {
    Row& row = rows_[i];
    row.top = y;
    y += rowHeight_;
    if (row.editor) {
      const int h = row.editor->hasHeightForWidth() ? row.editor->heightForWidth(inner) : row.editor->sizeHint().height();
      row.editor->setGeometry(kRateBookTableBorder, y, inner, h);
      y += h;
    }
    if (i + 1 < rowCount() || row.editor) y += 1;  // the divider
  }
  height_ = y + kRateBookTableBorder;
}

int RateBookTable::contentHeight() const { return height_; }

QSize RateBookTable::sizeHint() const {
  int w = 2 * (kRateBookTableBorder + kRateBookTableSideMargin) + selectWidth_ + kRateBookTableToggleSide + 8 * spacing_;
  for (int i = 1; i <= 7; ++i) w += minColumn_[i];
  return {w, contentHeight()};
}

QSize RateBookTable::minimumSizeHint() const { return sizeHint(); }

QRect RateBookTable::rowRect(int row) const {
  if (row < 0) return {kRateBookTableBorder, kRateBookTableBorder, width() - 2 * kRateBookTableBorder, headerHeight_};
  if (row >= rowCount()) return {};
  return {kRateBookTableBorder, rows_[row].top, width() - 2 * kRateBookTableBorder, rowHeight_};
}

QRect RateBookTable::cellRect(int row, RateBookColumn column) const {
  const QRect line = rowRect(row);
  if (line.isNull()) return {};
  const int margin = row < 0 ? kRateBookTableHeaderMargin : kRateBookTableRowMargin;
  const int c = rateBookColumnIndex(column);
  return {columnX_[c], line.top() + margin, columnW_[c], line.height() - 2 * margin};
}

QRect RateBookTable::checkBoxRect(int row) const {
  const QRect cell = cellRect(row, RateBookColumn::select);
  if (cell.isNull()) return {};
  return {cell.left(), cell.top() + (cell.height() - box_) / 2, box_, box_};
}

int RateBookTable::rowAt(const QPoint& point) const {
  if (point.x() < kRateBookTableBorder || point.x() >= width() - kRateBookTableBorder) return -1;
  // Rows are in order from the top: the last that starts above the point.
  const auto after = std::upper_bound(rows_.begin(), rows_.end(), point.y(), [](int y, const Row& row) { return y < row.top; });
  if (after == rows_.begin()) return -1;
  const int row = static_cast<int>(after - rows_.begin()) - 1;
  return point.y() < rows_[row].top + rowHeight_ ? row : -1;
}

QWidget* RateBookTable::editorOf(int row) const {
  return row >= 0 && row < rowCount() ? rows_[row].editor.data() : nullptr;
}

RateBookTable::Hit RateBookTable::hitAt(const QPoint& point) const {
  if (rowRect(-1).contains(point)) {
    if (checkBoxRect(-1).contains(point)) return {Part::headerBox, -1, RateBookColumn::select};
    for (const RateBookTableColumn& c : kRateBookTableColumns) {
      if (sortable(c.column) && cellRect(-1, c.column).adjusted(0, -kRateBookTableHeaderMargin, 0, kRateBookTableHeaderMargin).contains(point)) {
        return {Part::headerCell, -1, c.column};
      }
    }
    return {};
  }
  const int row = rowAt(point);
  if (row < 0) return {};
  if (checkBoxRect(row).contains(point)) return {Part::rowBox, row, RateBookColumn::select};
  return {Part::row, row, RateBookColumn::select};
}

// ---- Events

std::optional<QColor> RateBookTable::backdrop() const { return rateBookCardColourUnder(this); }

void RateBookTable::followBackdrop() {
  // The nearest card holds the table, with nothing painted between them.
  setAttribute(Qt::WA_OpaquePaintEvent, backdrop().has_value());
}

bool RateBookTable::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
      followBackdrop();
      return QWidget::event(event);
    case QEvent::LayoutRequest: {
      // An editor changed its size (made in its place, or its fields grew).
      const int before = height_;
      layOutRows();
      if (height_ != before) updateGeometry();
      update();
      return true;
    }
    case QEvent::ToolTip: {
      // A cut cell shows its whole text.
      auto* help = static_cast<QHelpEvent*>(event);
      const int row = rowAt(help->pos());
      for (const RateBookTableColumn& c : kRateBookTableColumns) {
        if (row >= 0 && c.elide && cellRect(row, c.column).contains(help->pos())) {
          QToolTip::showText(help->globalPos(), cellText(row, c.column), this, cellRect(row, c.column));
          return true;
        }
      }
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    default:
      return QWidget::event(event);
  }
}

bool RateBookTable::eventFilter(QObject* watched, QEvent* event) {
  // The pointer on an open editor is on no row.
  if (event->type() == QEvent::Enter) setHovered({});
  return QWidget::eventFilter(watched, event);
}

void RateBookTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutColumns();
  layOutRows();
}

void RateBookTable::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    uncutWidths_.clear();
    headerWidths_.clear();
    checkBoxes_.clear();
    measure();
    updateGeometry();
  }
  if (event->type() == QEvent::PaletteChange) update();
}

void RateBookTable::setHovered(const Hit& hit) {
  const int row = hit.part == Part::row || hit.part == Part::rowBox ? hit.row : -1;
  const bool sortCell = hit.part == Part::headerCell;
  const Qt::CursorShape shape = row >= 0 || sortCell ? Qt::PointingHandCursor : Qt::ArrowCursor;
  if (cursor().shape() != shape) setCursor(shape);
  if (hit == hover_) return;
  const Hit before = hover_;
  hover_ = hit;
  // The check box and header cell under the pointer are drawn hovered.
  if (before.part == Part::headerBox || before.part == Part::headerCell || hit.part == Part::headerBox || hit.part == Part::headerCell) {
    update(rowRect(-1));
  }
  if (before.part == Part::rowBox) update(checkBoxRect(before.row).adjusted(-4, -4, 4, 4));
  if (hit.part == Part::rowBox) update(checkBoxRect(hit.row).adjusted(-4, -4, 4, 4));
  if (row == hovered_) return;
  if (hovered_ >= 0) rows_[hovered_].tintTarget = 0;
  hovered_ = row;
  if (hovered_ >= 0) rows_[hovered_].tintTarget = 1;
  if (!tintTimer_.isActive()) {
    tintClock_.start();
    tintTimer_.start();
  }
}

void RateBookTable::stepTints() {
  const double step = std::max<qint64>(1, tintClock_.restart()) / double(kRateBookTableTintMs);
  bool moving = false;
  for (int i = 0; i < rowCount(); ++i) {
    Row& row = rows_[i];
    if (row.tint == row.tintTarget) continue;
    row.tint = row.tint < row.tintTarget ? std::min(row.tintTarget, row.tint + step) : std::max(row.tintTarget, row.tint - step);
    moving = moving || row.tint != row.tintTarget;
    update(rowRect(i));
  }
  if (!moving) tintTimer_.stop();
}

void RateBookTable::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  setHovered(busy_ ? Hit{} : hitAt(event->position().toPoint()));
}

void RateBookTable::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered({});
}

void RateBookTable::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton && !busy_ ? hitAt(event->position().toPoint()) : Hit{};
  if (pressed_.row >= 0) setCurrent(pressed_.row);
  keyboardUsed_ = false;
  QWidget::mousePressEvent(event);
}

void RateBookTable::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  const Hit pressed = pressed_;
  pressed_ = {};
  // A click acts where it was pressed and let go, as a button does.
  if (event->button() != Qt::LeftButton || pressed.part == Part::none || !(hitAt(event->position().toPoint()) == pressed)) return;
  switch (pressed.part) {
    case Part::headerBox:
      if (actions_.togglePage) actions_.togglePage();
      break;
    case Part::headerCell:
      if (actions_.sort) actions_.sort(QString::fromLatin1(rateBookDescribeColumn(pressed.column).key));
      break;
    case Part::rowBox: {
      const QString& id = products_.at(pressed.row).id;
      if (actions_.select) actions_.select(id, !selected_.contains(id));
      break;
    }
    case Part::row:
      if (actions_.toggleEditor) actions_.toggleEditor(products_.at(pressed.row).id);
      break;
    case Part::none:
      break;
  }
}

void RateBookTable::keyPressEvent(QKeyEvent* event) {
  if (rows_.empty() || busy_) return QWidget::keyPressEvent(event);
  const int row = std::max(current_, 0);
  switch (event->key()) {
    case Qt::Key_Up:
      keyboardUsed_ = true;
      setCurrent(std::max(0, row - (current_ < 0 ? 0 : 1)));
      break;
    case Qt::Key_Down:
      keyboardUsed_ = true;
      setCurrent(std::min(rowCount() - 1, row + (current_ < 0 ? 0 : 1)));
      break;
    case Qt::Key_Space:
      keyboardUsed_ = true;
      setCurrent(row);
      if (actions_.select) actions_.select(products_.at(row).id, !selected_.contains(products_.at(row).id));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      keyboardUsed_ = true;
      setCurrent(row);
      if (actions_.toggleEditor) actions_.toggleEditor(products_.at(row).id);
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void RateBookTable::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (current_ < 0 && !rows_.empty() && event->reason() != Qt::MouseFocusReason) setCurrent(0);
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) keyboardUsed_ = true;
  if (current_ >= 0) update(rowRect(current_));
}

void RateBookTable::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (current_ >= 0) update(rowRect(current_));
}

void RateBookTable::setCurrent(int row) {
  if (row == current_) {
    if (row >= 0) ensureRowVisible(row);
    update(rowRect(row));
    return;
  }
  if (current_ >= 0) update(rowRect(current_));
  current_ = row;
  if (current_ >= 0) {
    update(rowRect(current_));
    ensureRowVisible(current_);
  }
}

void RateBookTable::ensureRowVisible(int row) {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      if (!area->widget()) return;
      const QRect r = rowRect(row);
      const QPoint centre = mapTo(area->widget(), r.center());
      area->ensureVisible(centre.x(), centre.y(), 0, r.height());
      return;
    }
  }
}

// ---- Painting

// A text cut to its width where its column cuts, laid out in its font for painting.
static void rateBookLayOutText(QStaticText& shown, const QString& text, const QFont& font, int width, bool elide) {
  shown.setTextFormat(Qt::PlainText);
  shown.setText(text);
  shown.prepare(QTransform(), font);
  // Most texts fit their column: laid out once; the others are cut and laid out again.
  if (!elide || shown.size().width() <= width) return;
  shown.setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
  shown.prepare(QTransform(), font);
}

// Lays out a layout's text as one line at its cell's left, `top` below the row's top, and gives
// the line's natural width.
static qreal rateBookLayOutLine(QTextLayout& layout, qreal top) {
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  line.setPosition(QPointF(0, top));
  layout.endLayout();
  return line.naturalTextWidth();
}

// Whether the font's elision measures a text as its one line does: a line stops at a line break,
// the elision measures on past it (other control characters are taken the long way round too).
static bool rateBookMeasuresAsItsLine(const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.category() == QChar::Separator_Line || ch.category() == QChar::Separator_Paragraph) return false;
  }
  return true;
}

void RateBookTable::layOutTexts(int row) {
  Row& r = rows_[row];
  if (r.shownFor == columnsVersion_) return;
  const int nameIndex = rateBookTextIndex(RateBookColumn::name);
  const qreal lineHeights[2] = {cellLineHeight_, nameLineHeight_};
  const int cellHeight = rowHeight_ - 2 * kRateBookTableRowMargin;
  // Each text at its cell's left, its line centred in the cell's height; cut at the cell only
  // where it runs over, as a text drawn in a rectangle is.
  const auto topOf = [&](int t) { return kRateBookTableRowMargin + (cellHeight - lineHeights[t == nameIndex ? 1 : 0]) / 2; };
  const auto fits = [&](int t, qreal natural) {
    const QRectF cell(0, kRateBookTableRowMargin, columnW_[rateBookColumnIndex(kRateBookTableColumns[t].column)], cellHeight);
    return cell.contains(QRectF(QPointF(0, topOf(t)), QSizeF(natural, lineHeights[t == nameIndex ? 1 : 0])));
  };
  const qreal cellTop = topOf(-1);
  if (cellTop != repeatedTop_) {
    forgetRepeatedTexts();
    repeatedTop_ = cellTop;
  }
  r.overflowing = 0;
  r.shared = 0;
  for (int t = 0; t < 7; ++t) {
    // A repeating value that fits its cell is the rows' shared layout of it.
    if (rateBookRepeats(kRateBookTableColumns[t].column)) {
      const std::shared_ptr<QTextLayout>& shared = repeatedText(r.texts[t]);
      if (fits(t, shared->lineAt(0).naturalTextWidth())) {
        r.shown[t] = shared;
        r.shared |= quint8(1u << t);
        continue;
      }
    }
    // Any other text is a layout of the row's own, the name in its own weight: a layout of
    // several texts, the name a format of it, cost more to lay out and to draw than one each.
    // Most texts fit their columns: laid out once; a cut text again, cut as the font's elision
    // cuts it. A column whose last text was cut most likely cuts the next (the descriptions):
    // that text goes to the font's elision first, which keeps a text that fits whole, and is laid
    // out once. Both ways show the same text wherever the elision measures a text as its line
    // does, which is all but texts that hold a line break.
    const RateBookTableColumn& c = kRateBookTableColumns[t];
    const QFont& font = t == nameIndex ? nameFont_ : cellFont_;
    const int width = columnW_[rateBookColumnIndex(c.column)];
    const bool cutFirst = c.elide && lastCut_[t] && rateBookMeasuresAsItsLine(r.texts[t]);
    auto layout = std::make_shared<QTextLayout>(
        cutFirst ? QFontMetrics(font).elidedText(r.texts[t], Qt::ElideRight, width) : r.texts[t], font);
    layout->setCacheEnabled(true);
    qreal natural = rateBookLayOutLine(*layout, topOf(t));
    if (c.elide && !cutFirst && natural > width) {
      layout->setText(QFontMetrics(font).elidedText(r.texts[t], Qt::ElideRight, width));
      natural = rateBookLayOutLine(*layout, topOf(t));
    }
    if (c.elide) lastCut_[t] = layout->text() != r.texts[t];
    if (!fits(t, natural)) r.overflowing |= quint8(1u << t);
    r.shown[t] = std::move(layout);
  }
  r.shownFor = columnsVersion_;
}

const std::shared_ptr<QTextLayout>& RateBookTable::repeatedText(const QString& text) {
  const auto kept = repeatedTexts_.constFind(text);
  if (kept != repeatedTexts_.cend()) return *kept;
  // A book's repeating values are few; a page of other texts in those columns is let go at once.
  if (repeatedTexts_.size() > 512) forgetRepeatedTexts();
  auto layout = std::make_shared<QTextLayout>(text, cellFont_);
  layout->setCacheEnabled(true);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLineWidth(1e6);
  // Its line where a row's own line of the cells' font is placed, its cell's left at 0.
  line.setPosition(QPointF(0, repeatedTop_));
  layout->endLayout();
  return *repeatedTexts_.insert(text, std::move(layout));
}

void RateBookTable::forgetRepeatedTexts() {
  repeatedTexts_.clear();
  repeatedPictures_.clear();
}

void RateBookTable::drawRepeatedText(QPainter& painter, int row, int t, const QColor& fill, QImage::Format format) {
  const Row& r = rows_[row];
  const int c = rateBookColumnIndex(kRateBookTableColumns[t].column);
  const int before = spacing_ / 2;
  const QRect place(columnX_[c] - before, r.top, columnW_[c] + 2 * before, rowHeight_);
  const RepeatedTextLook look{r.texts[t], place.width(), fill.rgba(), painter.pen().color().rgba(), int(format)};
  auto kept = repeatedPictures_.constFind(look);
  if (kept == repeatedPictures_.cend()) {
    // A book's values in those columns are few, in a handful of row colours.
    if (repeatedPictures_.size() > 256) repeatedPictures_.clear();
    // Filled and drawn as the row is, its line at the same fraction of a pixel: the same glyphs
    // blended over the same colour.
    QImage picture(place.size(), format);
    QPainter drawn(&picture);
    drawn.setRenderHints(painter.renderHints());
    drawn.fillRect(picture.rect(), fill);
    drawn.setPen(painter.pen());
    r.shown[t]->lineAt(0).draw(&drawn, QPointF(before, 0));
    drawn.end();
    kept = repeatedPictures_.insert(look, picture);
  }
  painter.drawImage(place.topLeft(), *kept);
}

const QStaticText& RateBookTable::laidOutHeader(RateBookColumn column) {
  const int t = rateBookTextIndex(column);
  const int w = columnW_[rateBookColumnIndex(column)];
  const QString label = cellText(-1, column);
  if (headerShownWidth_[t] != w || headerShownText_[t] != label) {
    // A sortable label is never cut: its column is at least as wide.
    const bool sorts = sortable(column);
    rateBookLayOutText(headerShown_[t], label, sorts ? sortFont_ : headerFont_, w, !sorts);
    headerShownWidth_[t] = w;
    headerShownText_[t] = label;
  }
  return headerShown_[t];
}

// Where a text is drawn in a cell: at its left, its line centred in the cell's height.
void RateBookTable::drawLaidOut(QPainter& painter, const QRect& cell, const QStaticText& text) {
  const QFontMetricsF metrics(painter.font());
  const qreal line = metrics.ascent() + metrics.descent();
  const QPointF at(cell.left(), cell.top() + (cell.height() - line) / 2);
  // Cut at the cell only where it runs over, as a text drawn in a rectangle is.
  if (QRectF(cell).contains(QRectF(at, QSizeF(text.size().width(), line)))) {
    painter.drawStaticText(at, text);
    return;
  }
  painter.save();
  painter.setClipRect(cell, Qt::IntersectClip);
  painter.drawStaticText(at, text);
  painter.restore();
}

void RateBookTable::paintCheckBox(QPainter& painter, const QRect& box, Qt::CheckState state, bool hovered,
                                  const std::optional<QColor>& under) {
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = box;
  option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  option.state |= state == Qt::Checked ? QStyle::State_On : state == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
  if (hovered) option.state |= QStyle::State_MouseOver;
  // The hover halo stays inside the check box's own place, as on a check box widget.
  const QRect place(box.left(), box.top(), selectWidth_, box.height());
  const std::optional<QColor> backdropColour = backdrop();
  const bool keepable = under && backdropColour && painter.device()->devicePixelRatioF() == 1.0 &&
                        painter.worldTransform().type() <= QTransform::TxTranslate;
  if (!keepable) {
    painter.save();
    painter.setClipRect(place);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    painter.restore();
    return;
  }
  // Over an opaque colour the box is drawn once per look, the way the rows paint it: the
  // backdrop, the row's tint, then the style's indicator.
  const CheckBoxLook look{int(option.state), option.palette.cacheKey(), backdropColour->rgba(),
                          under->rgba(), place.size()};
  auto kept = checkBoxes_.constFind(look);
  if (kept == checkBoxes_.cend()) {
    // Looks of a fading tint come and go: a few dozen kept at most.
    if (checkBoxes_.size() > 64) checkBoxes_.clear();
    QImage picture(place.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter drawn(&picture);
    drawn.setPen(painter.pen());
    drawn.setBrush(painter.brush());
    drawn.setFont(painter.font());
    drawn.setRenderHints(painter.renderHints());
    drawn.fillRect(picture.rect(), *backdropColour);
    if (under->alpha() > 0) drawn.fillRect(picture.rect(), *under);
    option.rect = QRect(QPoint(0, 0), box.size());
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &drawn, this);
    drawn.end();
    kept = checkBoxes_.insert(look, picture);
  }
  painter.drawImage(place.topLeft(), *kept);
}

std::optional<QImage::Format> RateBookTable::blendingFormat(const QPainter& painter) {
  // A device of eight bits a channel, drawn on as it is: an opaque colour read from a sample of
  // it is written back as it was read.
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image) return std::nullopt;
  if (painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver) return std::nullopt;
  const QImage::Format format = static_cast<const QImage*>(device)->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return std::nullopt;
  return format;
}

QColor RateBookTable::tintOver(const QColor& under, const QColor& tint, QImage::Format format) {
  if (tint.alpha() == 0) return under;
  const TintLook look{under.rgba(), tint.rgba(), int(format)};
  auto kept = tintsOver_.constFind(look);
  if (kept == tintsOver_.cend()) {
    // The tints of a fade come and go: a few dozen kept at most.
    if (tintsOver_.size() > 64) tintsOver_.clear();
    // The tint filled over the colour in a sample of the device's format, as the row was painted
    // before: a row wide enough for the blending the raster engine does along a line.
    QImage sample(64, 1, format);
    sample.fill(under);
    {
      QPainter blend(&sample);
      blend.fillRect(sample.rect(), tint);
    }
    kept = tintsOver_.insert(look, sample.pixelColor(sample.width() / 2, 0));
  }
  return *kept;
}

void RateBookTable::paintEvent(QPaintEvent* event) {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const auto& cs = theme.colorScheme;
  QPainter painter(this);
  const QRect exposed = event->rect();
  // The rows in the exposed part.
  const int first = std::max(0, rowAt(QPoint(kRateBookTableBorder, exposed.top())));
  int end = first;
  while (end < rowCount() && rows_[end].top <= exposed.bottom()) ++end;
  const auto inView = [&](int i) {
    const Row& row = rows_[i];
    return row.top + rowHeight_ + (row.editor ? row.editor->height() : 0) + 1 >= exposed.top();
  };
  // Under the whole table, its corners too: the card's own colour there. Where the device blends
  // as a kept sample does, each row fills its line with one opaque colour, the card's with the
  // row's tint over it, and the card's colour goes only where no row is.
  // In bands, as the other tall fills: the raster engine would share a taller one out to its pool.
  const std::optional<QColor> under = backdrop();
  const std::optional<QImage::Format> blending = under ? blendingFormat(painter) : std::nullopt;
  if (under) {
    QRegion bare(exposed);
    for (int i = first; blending && i < end; ++i) {
      if (inView(i)) bare -= rowRect(i);
    }
    for (const QRect& part : bare) brenk::fillRectInBands(painter, part, *under);
  }

  if (exposed.intersects(rowRect(-1).adjusted(0, 0, 0, 1))) paintHeader(painter, exposed);
  const QRect all(0, 0, width(), height());
  for (int i = first; i < end; ++i) {
    if (inView(i)) paintRow(painter, i, blending ? under : std::nullopt, blending);
  }
  // The dividers: under the header, then after every row but the last, and after the last when
  // it is open.
  painter.setPen(Qt::NoPen);
  const QColor divider = theme.dividerColor;
  const int inner = width() - 2 * kRateBookTableBorder;
  painter.fillRect(QRect(kRateBookTableBorder, kRateBookTableBorder + headerHeight_, inner, 1), divider);
  for (int i = 0; i < rowCount(); ++i) {
    const Row& row = rows_[i];
    if (i + 1 == rowCount() && !row.editor) break;
    const int y = row.top + rowHeight_ + (row.editor ? row.editor->height() : 0);
    if (y < exposed.top()) continue;
    if (y > exposed.bottom()) break;
    painter.fillRect(QRect(kRateBookTableBorder, y, inner, 1), divider);
  }
  // While the next page loads, the rows are veiled in the surface's colour under the ring.
  if (veiled_) {
    const int top = kRateBookTableBorder + headerHeight_ + 1;
    brenk::fillRectInBands(painter, QRect(kRateBookTableBorder, top, inner, height() - top - kRateBookTableBorder).intersected(exposed),
                        brenk::theme::withAlpha(cs.surface, 0.6));
  }
  // The border around it all.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(brenk::theme::withAlpha(cs.outline, 0.4), 1));
  painter.setBrush(Qt::NoBrush);
  // Its corners stroked, its straight edges filled: stroking the whole outline of a table some
  // thousands of pixels tall costs more than painting its rows.
  const QColor edge = brenk::theme::withAlpha(cs.outline, 0.4);
  const int r = kRateBookTableRadius;
  QRegion corners;
  for (const QPoint& at : {all.topLeft(), QPoint(all.right() - r + 1, 0), QPoint(0, all.bottom() - r + 1),
                           QPoint(all.right() - r + 1, all.bottom() - r + 1)}) {
    corners += QRect(at, QSize(r, r));
  }
  // Only where a corner is exposed: the outline is stroked whole before the clip takes its
  // corners, and a page change exposes the rows alone, no corner of a table taller than the view.
  if (corners.intersects(exposed)) {
    painter.save();
    painter.setClipRegion(corners, Qt::IntersectClip);
    painter.drawRoundedRect(QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    painter.restore();
  }
  painter.fillRect(QRect(r, 0, all.width() - 2 * r, 1), edge);
  painter.fillRect(QRect(r, all.bottom(), all.width() - 2 * r, 1), edge);
  brenk::fillRectInBands(painter, QRect(0, r, 1, all.height() - 2 * r).intersected(exposed), edge);
  brenk::fillRectInBands(painter, QRect(all.right(), r, 1, all.height() - 2 * r).intersected(exposed), edge);
}

void RateBookTable::paintHeader(QPainter& painter, const QRect&) {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const auto& cs = theme.colorScheme;
  paintCheckBox(painter, checkBoxRect(-1), headerCheckState(), hover_.part == Part::headerBox, QColor(Qt::transparent));
  paintedHeader_ = headerLook();
  for (const RateBookTableColumn& c : kRateBookTableColumns) {
    const QRect cell = cellRect(-1, c.column);
    const bool active = sortable(c.column) && sortBy_ == QLatin1String(c.key);
    painter.setFont(sortable(c.column) ? sortFont_ : headerFont_);
    painter.setPen(active ? cs.primary : cs.onSurface);
    drawLaidOut(painter, cell, laidOutHeader(c.column));
  }
}

void RateBookTable::paintRow(QPainter& painter, int i, const std::optional<QColor>& opaqueUnder,
                             const std::optional<QImage::Format>& format) {
  const brenk::ThemeData& theme = brenk::themeFor(this);
  const auto& cs = theme.colorScheme;
  const Row& row = rows_[i];
  const QRect line = rowRect(i);
  // Every second row shaded; the row under the pointer tinted, fading between the two.
  const QColor rest = brenk::theme::withAlpha(cs.onSurface, i % 2 == 1 ? 0.03 : 0.0);
  const QColor tint = rateBookMixColours(rest, brenk::theme::withAlpha(cs.primary, 0.08), row.tint);
  std::optional<QColor> fill;
  if (opaqueUnder && format) {
    fill = tintOver(*opaqueUnder, tint, *format);
    painter.fillRect(line, *fill);
  } else if (tint.alpha() > 0) {
    painter.fillRect(line, tint);
  }

  const brenk::Product& p = products_.at(i);
  // A box under a fading tint is drawn as it is; at rest it is one of the kept looks.
  const bool fading = row.tint != 0 && row.tint != 1;
  paintCheckBox(painter, checkBoxRect(i), selected_.contains(p.id) ? Qt::Checked : Qt::Unchecked,
                hover_.part == Part::rowBox && hover_.row == i, fading ? std::nullopt : std::optional<QColor>(tint));
  painter.setPen(cs.onSurface);
  layOutTexts(i);
  // Over one opaque colour at rest, the repeating values are their kept pictures, copied first:
  // a text of the row's own whose glyphs reach into a picture's margin is blended over the
  // picture's colour, the row's, as before.
  quint8 pictured = 0;
  if (fill && !fading && painter.device()->devicePixelRatioF() == 1.0 && painter.worldTransform().type() <= QTransform::TxTranslate) {
    pictured = row.shared;
    for (int t = 0; t < 7; ++t) {
      if (pictured & (1u << t)) drawRepeatedText(painter, i, t, *fill, *format);
    }
  }
  // Each other text at its cell's left, clipped to its cell only where it runs over.
  for (int t = 0; t < 7; ++t) {
    if (pictured & (1u << t)) continue;
    const RateBookColumn column = kRateBookTableColumns[t].column;
    const QTextLine text = row.shown[t]->lineAt(0);
    const QPointF origin(columnX_[rateBookColumnIndex(column)], line.top());
    if (!(row.overflowing & (1u << t))) {
      text.draw(&painter, origin);
      continue;
    }
    painter.save();
    painter.setClipRect(cellRect(i, column), Qt::IntersectClip);
    text.draw(&painter, origin);
    painter.restore();
  }
  const QRect toggle = cellRect(i, RateBookColumn::toggle);
  const QIcon glyph =
      brenk::iconFontIcon(row.editor ? kRateBookTableExpandLess : kRateBookTableExpandMore, cs.onSurfaceVariant, kRateBookTableToggleSide);
  glyph.paint(&painter, QRect(toggle.left(), toggle.top() + (toggle.height() - kRateBookTableToggleSide) / 2, kRateBookTableToggleSide, kRateBookTableToggleSide));

  // The keyboard's row: the style's focus ring around it while the table has the focus.
  if (i == current_ && hasFocus() && (keyboardUsed_ || window()->testAttribute(Qt::WA_KeyboardFocusChange))) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = line;
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    focus.backgroundColor = cs.surface;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

}  // namespace kestrova
