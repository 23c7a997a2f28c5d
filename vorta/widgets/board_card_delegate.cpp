/*
 * Measures and paints the rows of one board column, both cards and group headers, and finds which
 * part of a card a point falls on. cardLayout gives the rectangles that paintCard draws into and
 * zoneAt tests, so a click lands on what is seen. cardHeight repeats its vertical sums for
 * sizeHint, and the two have to change together. Badges, avatars and progress chips are widgets
 * rendered into pixmaps and kept in pieces_ under keys that spell out what they show; wrapped
 * names are kept in nameLines_ by width and text.
 */
#include "vorta/widgets/board_card_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/models/board_column_model.h"
#include "vorta/utils/date_labels.h"
#include "vorta/utils/date_range_edit.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/progress_chip.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// cardHeight and cardLayout both add up these sizes, so a change here moves the measured height
// and the drawn parts together.
constexpr int kBoardCardPadTop = 10;
constexpr int kBoardCardPadBottom = 10;
constexpr int kBoardCardPadLeft = 12;  // the 3 px edge and 9 px inside it
constexpr int kBoardCardPadRight = 10;
constexpr int kBoardBadgeHeight = 18;
constexpr int kBoardNameLine = 18;
constexpr int kBoardAvatarRadius = 10;
constexpr int kBoardPillHeight = 22;
constexpr int kBoardPostponeBox = 24;
constexpr char16_t kBoardExpandMore = 0xE5CF;

// Null entries in the list of assigned users are left out.
QList<brenk::User> boardAssigneesOf(const brenk::LineItem& issue) {
  QList<brenk::User> out;
  for (const auto& user : issue.assignedUser) {
    if (user) out << *user;
  }
  return out;
}

}  // namespace

// The fonts are made once, so that the widths measured for wrapping and for the pill are those of
// the text painted later. The view is the parent and also the source of the theme and the pixel
// ratio.
BoardCardDelegate::BoardCardDelegate(BoardColumnDef column, QWidget* view)
    : QStyledItemDelegate(view),
      column_(std::move(column)),
      view_(view),
      nameFont_(taskFont(view, 13, QFont::Medium)),
      pillFont_(taskFont(view, 11, QFont::DemiBold)),
      dueFont_(taskFont(view, 11)),
      headerFont_(taskFont(view, 12, QFont::DemiBold)) {}

QString BoardCardDelegate::dueDateText(const brenk::LineItem& issue) {
  return issue.timeEnd ? formatMonthDay(*issue.timeEnd) : QString();
}

QStringList BoardCardDelegate::nameLines(const brenk::LineItem& issue, int width) const {
  const QString name = issue.name && !issue.name->isEmpty() ? *issue.name : QStringLiteral("Unnamed task");
  // Width and text are both in the key, so a resized column or a renamed issue gets a fresh wrap.
  // "Fix login" at 200 pixels is kept as "200:Fix login".
  const QString key = QString::number(width) + QLatin1Char(':') + name;
  const auto cached = nameLines_.constFind(key);
  if (cached != nameLines_.constEnd()) return *cached;
  return *nameLines_.insert(key, wrapName(name, width));
}

// Gives one or two lines. Only the first is laid out by QTextLayout, to learn where it breaks; the
// remainder, however long, becomes a single line that ends in an ellipsis when it doesn't fit.
QStringList BoardCardDelegate::wrapName(const QString& name, int width) const {
  const QFontMetrics metrics(nameFont_);
  if (metrics.horizontalAdvance(name) <= width) return {name};
  QTextLayout layout(name, nameFont_);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  first.setLineWidth(width);
  const int firstLength = first.textLength();
  layout.endLayout();
  const QString head = name.left(firstLength).trimmed();
  const QString rest = name.mid(firstLength).trimmed();
  // Only spaces may be left after the break, and they must not make an empty second line.
  if (rest.isEmpty()) return {head};
  return {head, metrics.elidedText(rest, Qt::ElideRight, width)};
}

// Adds up the rows of cardLayout without the gap between cards. A one-line name gives 10 + 18 + 6
// + 20 + 8 + 22 + 10 = 94, where the avatars' 20 outweighs the line's 18; two lines give 36 in
// that place and 110 in all.
int BoardCardDelegate::cardHeight(const brenk::LineItem& issue, int width) const {
  const int inner = width - kBoardCardPadLeft - kBoardCardPadRight;
  // The avatars' width is worked out here, while cardLayout takes it from the rendered pixmap. The
  // two have to agree, or the name may wrap to another number of lines than the row has room for.
  const int avatars = static_cast<int>(AssigneeAvatarStack::stackWidth(static_cast<int>(issue.assignedUser.size()),
                                                                       kBoardAvatarRadius)) + 2;
  const int lines = static_cast<int>(nameLines(issue, inner - avatars - 8).size());
  return kBoardCardPadTop + kBoardBadgeHeight + 6 + qMax(lines * kBoardNameLine, 2 * kBoardAvatarRadius) + 8 +
         kBoardPillHeight + kBoardCardPadBottom;
}

BoardCardLayout BoardCardDelegate::cardLayout(const QRect& rowRect, const brenk::LineItem& issue) const {
  BoardCardLayout out;
  // The row's height includes the gap, which is split between the space above the card and the
  // space below.
  out.card = rowRect.adjusted(0, kRowGap / 2, 0, -kRowGap / 2);
  const int left = out.card.left() + kBoardCardPadLeft;
  const int right = out.card.right() - kBoardCardPadRight;
  // QRect::right() is the last pixel inside, hence the + 1. A card 264 wide at x 0 has left 12,
  // right 253 and inner 242, the same as width - 12 - 10 in cardHeight.
  const int inner = right - left + 1;
  int y = out.card.top() + kBoardCardPadTop;
  const QPixmap badge = typeBadgePixmap(issue);
  // A pixmap's size counts device pixels, the layout logical ones: 40 pixels at a ratio of 2 take
  // up 20.
  const QSize badgeSize = (QSizeF(badge.size()) / badge.devicePixelRatio()).toSize();
  out.typeBadge = QRect(QPoint(left, y), badgeSize);
  y += kBoardBadgeHeight + 6;
  const QPixmap avatars = avatarPixmap(issue);
  const QSize avatarSize = (QSizeF(avatars.size()) / avatars.devicePixelRatio()).toSize();
  out.assignees = QRect(QPoint(right - avatarSize.width() + 1, y), avatarSize);
  const int nameWidth = inner - avatarSize.width() - 8;
  const int lines = static_cast<int>(nameLines(issue, nameWidth).size());
  out.name = QRect(left, y, nameWidth, lines * kBoardNameLine);
  y += qMax(lines * kBoardNameLine, 2 * kBoardAvatarRadius) + 8;
  // From the left: 8 of padding, the 6-pixel dot, a gap of 5, the label and 9 of padding.
  // paintCard uses the same offsets, so its label starts at 19.
  const int pillWidth = 8 + 6 + 5 + QFontMetrics(pillFont_).horizontalAdvance(statusPillLabel(issue.status)) + 9;
  out.pill = QRect(left, y, pillWidth, kBoardPillHeight);
  // x is the first pixel past the free space and moves left as parts are placed. From right 253 it
  // starts at 254; a date 40 wide takes 214 to 253 and leaves x at 210, so the postpone box starts
  // at 186. Without a date the box starts at 230, and dueDate stays a null rectangle, which
  // paintCard takes as nothing to draw.
  int x = right + 1;
  const QString due = dueDateText(issue);
  if (!due.isEmpty()) {
    const int w = QFontMetrics(dueFont_).horizontalAdvance(due);
    out.dueDate = QRect(x - w, y, w, kBoardPillHeight);
    x -= w + 4;
  }
  // The box is 24 high in a row of 22, so it starts one pixel higher to stay centred.
  out.postpone = QRect(x - kBoardPostponeBox, y - 1, kBoardPostponeBox, kBoardPostponeBox);
  return out;
}

QSize BoardCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The option may come without a rectangle, and the name can't be wrapped without a width, so 264
  // stands in.
  const int width = option.rect.width() > 0 ? option.rect.width() : 264;
  if (index.data(BoardColumnModel::IsHeaderRole).toBool()) return QSize(width, kHeaderHeight);
  const auto issue = index.data(BoardColumnModel::IssueRole).value<std::shared_ptr<brenk::LineItem>>();
  if (!issue) return QSize(width, kHeaderHeight);
  // cardLayout takes this gap off again.
  return QSize(width, cardHeight(*issue, width) + kRowGap);
}

// Works from the same row rectangle as paint. A point in the gap between cards gives none, while a
// header counts over its whole row.
BoardCardZone BoardCardDelegate::zoneAt(const QRect& rowRect, const QModelIndex& index, const QPoint& pos) const {
  if (!rowRect.contains(pos)) return BoardCardZone::none;
  if (index.data(BoardColumnModel::IsHeaderRole).toBool()) return BoardCardZone::groupHeader;
  const auto issue = index.data(BoardColumnModel::IssueRole).value<std::shared_ptr<brenk::LineItem>>();
  if (!issue) return BoardCardZone::none;
  const BoardCardLayout layout = cardLayout(rowRect, *issue);
  if (!layout.card.contains(pos)) return BoardCardZone::none;
  // The small parts lie inside the card, so they are tested before the card itself is given as the
  // answer.
  if (layout.pill.contains(pos)) return BoardCardZone::pill;
  if (layout.assignees.contains(pos)) return BoardCardZone::assignees;
  if (layout.postpone.contains(pos)) return BoardCardZone::postpone;
  return BoardCardZone::card;
}

void BoardCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The view goes on to use this painter for other rows, so the opacity, font and pen set here
  // must not leak out. A row that is neither a header nor holds an issue is left blank.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (index.data(BoardColumnModel::IsHeaderRole).toBool()) {
    paintHeader(*painter, option.rect, index);
  } else if (const auto issue = index.data(BoardColumnModel::IssueRole).value<std::shared_ptr<brenk::LineItem>>()) {
    if (index.data(BoardColumnModel::DraggedRole).toBool()) painter->setOpacity(0.3);
    paintCard(*painter, option.rect, *issue, option.state.testFlag(QStyle::State_MouseOver));
  }
  painter->restore();
}

void BoardCardDelegate::paintCard(QPainter& p, const QRect& rowRect, const brenk::LineItem& issue, bool hovered) const {
  const brenk::ThemeData& theme = brenk::themeFor(view_);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  const bool dark = theme.brightness == brenk::Brightness::dark;
  const BoardCardLayout layout = cardLayout(rowRect, issue);
  // Half a pixel inwards puts the 1-pixel border on pixel centres, which keeps it sharp under
  // antialiasing and inside the card.
  const QRectF card = QRectF(layout.card).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(card, 8, 8);
  // A raised surface: a faint shadow under the card's fill.
  p.fillPath(outline.translated(0, 1), withAlpha255(scheme.shadow, dark ? 60 : 22));
  p.fillPath(outline, dark ? scheme.surfaceContainerHigh : scheme.surfaceContainerLowest);
  if (hovered) p.fillPath(outline, withAlpha255(scheme.onSurface, 10));
  p.setPen(QPen(withAlpha255(scheme.outlineVariant, dark ? 90 : 140), 1));
  p.drawPath(outline);
  p.save();
  // The clip makes the 3-pixel type edge follow the rounded corners; the restore lifts it again
  // before the contents are drawn.
  p.setClipPath(outline);
  p.fillRect(QRectF(card.left(), card.top(), 3, card.height()), IssueTypeStyle::colorFor(issue.lineItemType.value_or(QString())));
  p.restore();

  p.drawPixmap(layout.typeBadge.topLeft(), typeBadgePixmap(issue));

  p.setFont(nameFont_);
  p.setPen(scheme.onSurface);
  // This is the width cardLayout wrapped the name to, so the same lines come back and fill the
  // height it set aside.
  const QStringList lines = nameLines(issue, layout.name.width());
  for (int i = 0; i < lines.size(); ++i) {
    p.drawText(QRect(layout.name.left(), layout.name.top() + i * kBoardNameLine, layout.name.width(), kBoardNameLine),
               Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
  }
  p.drawPixmap(layout.assignees.topLeft(), avatarPixmap(issue));

  // The status pill in the column's accent on a tint of it.
  const QColor accent = semanticEntry(view_, column_.accentEntry);
  QPainterPath pill;
  // The pill is painted 20 high inside its 22-pixel rectangle, while zoneAt tests the full one.
  const QRectF pillBox = QRectF(layout.pill).adjusted(0, 1, 0, -1);
  pill.addRoundedRect(pillBox, pillBox.height() / 2, pillBox.height() / 2);
  p.fillPath(pill, withAlpha255(accent, 30));
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  p.drawEllipse(QRectF(layout.pill.left() + 8, layout.pill.center().y() - 2.5, 6, 6));
  p.setPen(accent);
  p.setFont(pillFont_);
  p.drawText(layout.pill.adjusted(19, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, statusPillLabel(issue.status));

  // Four pixels on each side centre the 16-pixel glyph in the 24-pixel box.
  p.drawPixmap(layout.postpone.topLeft() + QPoint(4, 4),
               glyphPixmap(taskglyphs::snooze, withAlpha255(scheme.onSurface, 140), 16));

  if (!layout.dueDate.isNull()) {
    QColor color = scheme.onSurfaceVariant;
    switch (dueStateOf(issue.timeEnd)) {
      case DueState::overdue: color = scheme.error; break;
      case DueState::today: color = semanticEntry(view_, 1); break;
      default: break;
    }
    p.setPen(color);
    p.setFont(dueFont_);
    p.drawText(layout.dueDate, Qt::AlignVCenter | Qt::AlignRight, dueDateText(issue));
  }
}

void BoardCardDelegate::paintHeader(QPainter& p, const QRect& rowRect, const QModelIndex& index) const {
  const brenk::ColorScheme& scheme = brenk::themeFor(view_).colorScheme;
  const auto ancestor = index.data(BoardColumnModel::IssueRole).value<std::shared_ptr<brenk::LineItem>>();
  // The index has to come straight from a BoardColumnModel: for a proxy model the cast gives null,
  // and rowAt is called on the result at once.
  const auto* model = qobject_cast<const BoardColumnModel*>(index.model());
  const BoardColumnRow& row = model->rowAt(index.row());
  const QRect box = rowRect.adjusted(2, 4, -2, -2);
  QPainterPath back;
  back.addRoundedRect(QRectF(box), 6, 6);
  p.fillPath(back, withAlpha255(scheme.onSurface, 12));

  QString name;
  QColor color = scheme.onSurfaceVariant;
  char16_t icon = IssueTypeStyle::iconFor(QString());
  if (ancestor) {
    const QString type = ancestor->lineItemType.value_or(QString()).toUpper();
    color = IssueTypeStyle::colorFor(type);
    icon = IssueTypeStyle::iconFor(type);
    name = ancestor->name && !ancestor->name->isEmpty() ? *ancestor->name : QStringLiteral("(unnamed)");
  } else {
    // A group without an ancestor holds the cards that belong to no sprint or no epic, so its
    // label depends on the mode.
    name = model->mode() == BoardGroupMode::statusBySprint ? QStringLiteral("No sprint") : QStringLiteral("No epic");
    color = IssueTypeStyle::colorFor(QString());
  }
  int x = box.left() + 8;
  p.drawPixmap(x, box.center().y() - 8, glyphPixmap(icon, color, 16));
  x += 22;

  // The right side is placed first and the name gets what remains. With the box from 2 to 250, the
  // chevron starts at 228 and a chip 60 wide at 162; the name starts at 32, after the icon, and
  // has 162 - 6 - 32 = 124 pixels before it is elided.
  const int chevronLeft = box.right() - 22;
  p.drawPixmap(chevronLeft, box.center().y() - 9,
               glyphPixmap(row.collapsed ? taskglyphs::chevronRight : kBoardExpandMore, scheme.onSurfaceVariant, 18));
  const QPixmap chip = progressPixmap(row.rollup);
  const QSize chipSize = (QSizeF(chip.size()) / chip.devicePixelRatio()).toSize();
  const int chipLeft = chevronLeft - 6 - chipSize.width();
  p.drawPixmap(chipLeft, box.center().y() - chipSize.height() / 2, chip);

  const QFont& font = headerFont_;
  p.setFont(font);
  p.setPen(scheme.onSurface);
  const int nameWidth = chipLeft - 6 - x;
  p.drawText(QRect(x, box.top(), nameWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(font).elidedText(name, Qt::ElideRight, nameWidth));
}

// Paints one card outside the view through paintCard, without the hover tint. The height includes
// the row gap, because cardLayout takes it off.
QPixmap BoardCardDelegate::cardPixmap(const brenk::LineItem& issue, int width, qreal devicePixelRatio) const {
  const int height = cardHeight(issue, width) + kRowGap;
  QPixmap out(QSize(width, height) * devicePixelRatio);
  out.setDevicePixelRatio(devicePixelRatio);
  // A new pixmap has undefined contents, and the gap and the rounded corners are not painted over.
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  paintCard(p, QRect(0, 0, width, height), issue, false);
  return out;
}

QPixmap BoardCardDelegate::glyphPixmap(char16_t glyph, const QColor& color, int size) const {
  // The colour is part of the key, so a theme that changes it leads to a new entry without
  // themedKey.
  const QString key = QStringLiteral("glyph:%1:%2:%3").arg(int(glyph)).arg(color.rgba(), 0, 16).arg(size);
  auto found = pieces_.constFind(key);
  if (found != pieces_.constEnd()) return *found;
  const qreal dpr = view_ ? view_->devicePixelRatioF() : 1.0;
  return *pieces_.insert(key, brenk::iconFontIcon(glyph, color, size).pixmap(QSize(size, size), dpr));
}

// For pieces whose widgets pick their own colours: the surface and primary colours stand for the
// theme in the key.
QString BoardCardDelegate::themedKey(const QString& key) const {
  // A theme change draws the pieces anew.
  const brenk::ColorScheme& scheme = brenk::themeFor(view_).colorScheme;
  return QString::number(scheme.surface.rgba(), 16) + QString::number(scheme.primary.rgba(), 16) + key;
}

// Takes over the widget and deletes it, so callers pass a newly made one and must not touch it
// afterwards. The widget is never shown, so it is polished and sized by hand, in that order, since
// the style can change its size hint.
QPixmap BoardCardDelegate::renderPiece(QWidget* piece) const {
  piece->ensurePolished();
  piece->resize(piece->sizeHint());
  const qreal dpr = view_ ? view_->devicePixelRatioF() : 1.0;
  QPixmap out(piece->size() * dpr);
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  // DrawChildren without the window background keeps the area around the piece transparent.
  piece->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
  delete piece;
  return out;
}

QPixmap BoardCardDelegate::typeBadgePixmap(const brenk::LineItem& issue) const {
  const brenk::LineItemType type = brenk::lineItemTypeFromString(issue.lineItemType);
  // The key uses the parsed type, so different spellings read as the same type share one badge.
  const QString key = themedKey(QStringLiteral("type:") + brenk::toWire(type));
  auto found = pieces_.constFind(key);
  if (found != pieces_.constEnd()) return *found;
  return *pieces_.insert(key, renderPiece(new TypeBadge(type, view_)));
}

QPixmap BoardCardDelegate::avatarPixmap(const brenk::LineItem& issue) const {
  QString key = QStringLiteral("people:");
  const QList<brenk::User> people = boardAssigneesOf(issue);
  // Ids and display names are both in the key, in list order, so a renamed, added or moved person
  // gives a new picture. Two people make "u1|Ann;u2|Bo;".
  for (const brenk::User& user : people) key += user.id + QLatin1Char('|') + assigneeDisplayName(user) + QLatin1Char(';');
  key = themedKey(key);
  auto found = pieces_.constFind(key);
  if (found != pieces_.constEnd()) return *found;
  return *pieces_.insert(key, renderPiece(new AssigneeAvatarStack(people, kBoardAvatarRadius, view_)));
}

QPixmap BoardCardDelegate::progressPixmap(const IssueRollup& rollup) const {
  // Three of eight done and two in progress give "rollup:8/3/2". A further value shown by the chip
  // would have to join the key, or an old picture would be reused.
  const QString key =
      themedKey(QStringLiteral("rollup:%1/%2/%3").arg(rollup.total).arg(rollup.done).arg(rollup.inProgress));
  auto found = pieces_.constFind(key);
  if (found != pieces_.constEnd()) return *found;
  return *pieces_.insert(key, renderPiece(new ProgressChip(rollup, view_)));
}

}  // namespace vorta
