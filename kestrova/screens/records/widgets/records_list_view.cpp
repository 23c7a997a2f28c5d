/*
 * Shows records as painted cards in a scrolling list and reports a click on a card as an activated
 * record. The model holds the records; the delegate looks each one up by row, and its geometry()
 * gives the rectangles used for painting and for tooltip hit tests, so the two agree. Row heights
 * come from sizeHint(), which counts text lines with the same constants as paint(). The view owns
 * the model, the delegate and a repaint timer that turns the progress arcs. That timer is started
 * or stopped on a model reset, so a changed status has to arrive through setRecords().
 */
#include "kestrova/screens/records/widgets/records_list_view.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

constexpr int kRecordCardGap = 8;
constexpr int kRecordTileSize = 48;
constexpr int kRecordTitleHeight = 22;
constexpr int kRecordLineHeight = 18;
constexpr char16_t kRecordCardCalendarGlyph = 0xE916;
constexpr char16_t kRecordCardStorageGlyph = 0xE1DB;
constexpr char16_t kRecordCardClockGlyph = 0xE192;
constexpr char16_t kRecordCardErrorGlyph = 0xE000;
constexpr char16_t kRecordCardChevronGlyph = 0xE5CC;

// Asked by both sizeHint() and paint(), so the height reserved for a row matches the lines drawn
// in it.
bool hasSecondLine(const RecordItem& record) {
  return !record.displaySize().isEmpty() || !record.displayDuration().isEmpty();
}

QFont recordTitleFont(const QFont& base) {
  QFont font = brenk::currentTheme().textTheme.titleMedium.toFont(base);
  return font;
}

QFont recordSmallFont(const QFont& base) { return brenk::currentTheme().textTheme.bodySmall.toFont(base); }

QFont recordBadgeFont(const QFont& base) {
  QFont font = brenk::currentTheme().textTheme.labelSmall.toFont(base);
  font.setWeight(QFont::DemiBold);
  return font;
}

void paintRecordGlyph(QPainter& painter, char16_t glyph, const QRect& rect, const QColor& color) {
  const QIcon icon = brenk::iconFontIcon(glyph, color, rect.height());
  icon.paint(&painter, rect);
}

// A glyph and a text on one line; gives the x after the text.
int paintIconLine(QPainter& painter, char16_t glyph, const QString& text, int x, int y, int right, const QFont& font,
                  const QColor& color) {
  // The offset of 2 centres the 14 px glyph in the 18 px line: (18 - 14) / 2 = 2.
  paintRecordGlyph(painter, glyph, QRect(x, y + 2, 14, 14), color);
  painter.setFont(font);
  painter.setPen(color);
  const QFontMetrics metrics(font);
  // 14 px of glyph and a 4 px gap come before the text.
  const int textX = x + 18;
  const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, right - textX));
  painter.drawText(QRect(textX, y, std::max(0, right - textX), kRecordLineHeight), Qt::AlignVCenter | Qt::AlignLeft, shown);
  // Measures the elided text, not the full one, so whatever follows on the line starts right after
  // what was really drawn.
  return textX + metrics.horizontalAdvance(shown);
}

}  // namespace

// Replaces the whole list inside a model reset. Pointers handed out by recordAt() before this call
// must not be used after it.
void RecordsListModel::setRecords(QList<RecordItem> records) {
  beginResetModel();
  records_ = std::move(records);
  endResetModel();
}

// Gives a pointer into records_, good until the list is replaced, or null for a row outside it.
// Callers rely on the null to skip stale or foreign indexes.
const RecordItem* RecordsListModel::recordAt(int row) const {
  return row >= 0 && row < records_.size() ? &records_[row] : nullptr;
}

// The list is flat: a valid parent is itself a record and has no children.
int RecordsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(records_.size()); }

QVariant RecordsListModel::data(const QModelIndex& index, int role) const {
  const RecordItem* record = index.isValid() ? recordAt(index.row()) : nullptr;
  if (!record) return {};
  switch (role) {
    case Qt::DisplayRole: return record->displayTitle();
    case Qt::AccessibleTextRole: return record->displayTitle() + QStringLiteral(", ") + record->displayDate();
    default: return {};
  }
}

QString RecordCardDelegate::statusToolTip(const RecordItem& record) {
  // An empty result means "no tooltip", which helpEvent() tests for.
  if (record.status != RecordStatus::failed) return QString();
  return record.errorMessage && !record.errorMessage->isEmpty() ? *record.errorMessage : QStringLiteral("Processing failed");
}

// Lays the card out from the right: chevron, badge and status each take their width plus an 8 px
// gap, and the text gets what is left. For a row 400 wide at x 0 with padding 16 and neither badge
// nor status, the chevron covers 364 to 383, the tile 16 to 63, and the text 80 to 356, which is
// 277 px.
RecordCardGeometry RecordCardDelegate::geometry(const RecordItem& record, const QRect& rect, const QFont& font) const {
  RecordCardGeometry g;
  g.card = rect.adjusted(0, 0, 0, -kRecordCardGap);
  const QRect inner = g.card.adjusted(padding(), padding(), -padding(), -padding());
  g.tile = QRect(inner.left(), inner.center().y() - kRecordTileSize / 2 + 1, kRecordTileSize, kRecordTileSize);
  int right = inner.right();
  // QRect::right() is the last pixel inside, so a 20 px part ending there starts 19 px before it.
  // The + 1 terms here serve the same convention.
  g.chevron = QRect(right - 19, inner.center().y() - 10 + 1, 20, 20);
  right = g.chevron.left() - 8;
  if (record.hasSummary()) {
    const QFontMetrics metrics(recordBadgeFont(font));
    const int width = metrics.horizontalAdvance(QStringLiteral("Summary")) + 16;
    g.badge = QRect(right - width + 1, inner.center().y() - 11 + 1, width, 22);
    right = g.badge.left() - 8;
  }
  // For other statuses g.status stays a default QRect, which is empty, and the text gains the
  // space.
  if (record.status == RecordStatus::processing || record.status == RecordStatus::failed) {
    const int size = record.status == RecordStatus::processing ? 16 : 20;
    g.status = QRect(right - size + 1, inner.center().y() - size / 2 + 1, size, size);
    right = g.status.left() - 8;
  }
  // On a very narrow row the parts can use up the width; the text then gets width 0 instead of a
  // negative one.
  g.text = QRect(g.tile.right() + 1 + 16, inner.top(), std::max(0, right - g.tile.right() - 16), inner.height());
  return g;
}

QSize RecordCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const RecordsListModel*>(index.model());
  const RecordItem* record = model ? model->recordAt(index.row()) : nullptr;
  // One line of details gives 22 + 4 + 18 = 44, two give 64. The tile's 48 is the minimum, so with
  // padding 16 a row is 32 + 48 + 8 = 88 or 32 + 64 + 8 = 104 high.
  const int lines = kRecordTitleHeight + 4 + kRecordLineHeight + (record && hasSecondLine(*record) ? 2 + kRecordLineHeight : 0);
  const int height = 2 * padding() + std::max(kRecordTileSize, lines) + kRecordCardGap;
  return QSize(option.rect.width() > 0 ? option.rect.width() : 400, height);
}

void RecordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const RecordsListModel*>(index.model());
  const RecordItem* record = model ? model->recordAt(index.row()) : nullptr;
  if (!record) return;
  const brenk::ThemeData& theme = brenk::currentTheme();
  const auto& colors = theme.colorScheme;
  const RecordCardGeometry g = geometry(*record, option.rect, option.font);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);

  brenk::BoxDecoration box = brenk::dec(theme).card();
  const double room = std::ceil(brenk::shadowExtent(box));
  // The box is drawn smaller by the reach of its shadow, which keeps the shadow inside g.card
  // instead of over the neighbouring rows.
  const QRectF cardRect = QRectF(g.card).adjusted(room, room, -room, -room);
  brenk::paintDecoration(*painter, cardRect, box);
  if (option.state & QStyle::State_MouseOver) {
    // The card itself is already painted, so a radius set here shapes the hover fill alone.
    if (!box.borderRadius || !box.borderRadius->isUniform()) box.borderRadius = brenk::AppShape::mdBorder();
    painter->fillPath(brenk::decorationPath(box, cardRect), theme.hoverColor);
  }

  QPainterPath tile;
  tile.addRoundedRect(QRectF(g.tile), 8, 8);
  painter->fillPath(tile, colors.primaryContainer);
  paintRecordGlyph(*painter, 0xE029, g.tile.adjusted(12, 12, -12, -12), colors.onPrimaryContainer);

  const QFont title = recordTitleFont(option.font);
  const QFont small = recordSmallFont(option.font);
  painter->setFont(title);
  painter->setPen(colors.onSurface);
  const QFontMetrics titleMetrics(title);
  const int lines = kRecordTitleHeight + 4 + kRecordLineHeight + (hasSecondLine(*record) ? 2 + kRecordLineHeight : 0);
  // Centres the lines in the text area, or starts at its top when they are taller than it.
  int y = g.text.top() + std::max(0, (g.text.height() - lines) / 2);
  painter->drawText(QRect(g.text.left(), y, g.text.width(), kRecordTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                    titleMetrics.elidedText(record->displayTitle(), Qt::ElideRight, g.text.width()));
  y += kRecordTitleHeight + 4;
  paintIconLine(*painter, kRecordCardCalendarGlyph, record->displayDate(), g.text.left(), y, g.text.right(), small,
                colors.onSurfaceVariant);
  if (hasSecondLine(*record)) {
    y += kRecordLineHeight + 2;
    int x = g.text.left();
    if (!record->displaySize().isEmpty()) {
      x = paintIconLine(*painter, kRecordCardStorageGlyph, record->displaySize(), x, y, g.text.right(), small,
                        colors.onSurfaceVariant) + 12;
    }
    // A long size text can fill the line; the duration is then dropped rather than drawn over the
    // chevron or badge.
    if (!record->displayDuration().isEmpty() && x < g.text.right()) {
      paintIconLine(*painter, kRecordCardClockGlyph, record->displayDuration(), x, y, g.text.right(), small,
                    colors.onSurfaceVariant);
    }
  }

  if (record->status == RecordStatus::processing) {
    // A turning arc: the view repaints while a processing record is on show.
    const int angle = int((QDateTime::currentMSecsSinceEpoch() / 4) % 360);
    QPen pen(colors.primary, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise when positive, so the negative start
    // turns the arc clockwise. The angle grows by one degree every 4 ms, which makes a full turn
    // take 1440 ms.
    painter->drawArc(QRectF(g.status).adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
  } else if (record->status == RecordStatus::failed) {
    paintRecordGlyph(*painter, kRecordCardErrorGlyph, g.status, colors.error);
  }
  if (!g.badge.isEmpty()) {
    QPainterPath pill;
    pill.addRoundedRect(QRectF(g.badge), 11, 11);
    painter->fillPath(pill, colors.tertiaryContainer);
    painter->setFont(recordBadgeFont(option.font));
    painter->setPen(colors.onTertiaryContainer);
    painter->drawText(g.badge, Qt::AlignCenter, QStringLiteral("Summary"));
  }
  paintRecordGlyph(*painter, kRecordCardChevronGlyph, g.chevron, colors.onSurfaceVariant);
  painter->restore();
}

bool RecordCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  const auto* model = qobject_cast<const RecordsListModel*>(index.model());
  const RecordItem* record = model ? model->recordAt(index.row()) : nullptr;
  if (event->type() == QEvent::ToolTip && record) {
    const RecordCardGeometry g = geometry(*record, option.rect, option.font);
    const QString tip = statusToolTip(*record);
    // The 4 px margin makes the 20 px error icon a 28 px target.
    if (!tip.isEmpty() && g.status.adjusted(-4, -4, 4, 4).contains(event->pos())) {
      QToolTip::showText(event->globalPos(), tip, view);
      return true;
    }
    // Away from the icon an open tip is hidden, and the event still counts as handled so that the
    // base class shows nothing.
    QToolTip::hideText();
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

RecordsListView::RecordsListView(QWidget* parent)
    : QListView(parent), model_(new RecordsListModel(this)), delegate_(new RecordCardDelegate(this)), spinTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("recordsList"));
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(16, 12, 16, 4);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Records with a size or duration are taller than those without, so each row's height has to be
  // asked for.
  setUniformItemSizes(false);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (const RecordItem* record = model_->recordAt(index.row())) emit recordActivated(*record);
  });
  // 40 ms between repaints moves the arc by about 10 degrees a frame.
  spinTimer_->setInterval(40);
  connect(spinTimer_, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
  // The signal comes from endResetModel(), after records_ was replaced, so the loop sees the new
  // records. Without a processing record the timer rests and the list stops repainting itself.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    bool processing = false;
    for (const RecordItem& record : model_->records()) processing = processing || record.status == RecordStatus::processing;
    if (processing) spinTimer_->start();
    else spinTimer_->stop();
  });
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, viewport(), qOverload<>(&QWidget::update));
}

void RecordsListView::setCompact(bool compact) {
  if (delegate_->isCompact() == compact) return;
  delegate_->setCompact(compact);
  // The padding is part of sizeHint(), so the rows need a new layout and not just a repaint.
  scheduleDelayedItemsLayout();
}

}  // namespace kestrova
