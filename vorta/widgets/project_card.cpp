/*
 * Paints projects as list rows or grid tiles and turns mouse input on the painted areas into
 * signals. The buttons are not widgets: `cardRect`, `menuRect` and `starRect` derive their places
 * from the cell, and painting, tooltips, keys and clicks all ask these methods, so what is drawn
 * and what responds stay in step. `paint` draws the body for the form and then the buttons. A
 * click needs a press and a release on the same index, and the place of the release decides
 * between menu, star and opening.
 */
#include "vorta/widgets/project_card.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/models/project_list_model.h"
#include "vorta/utils/project_list_rules.h"
#include "vorta/widgets/issue_badges.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

// Side of a button's square hit area. `paintButtons` insets it by 6 on each side, which leaves the
// 18 pixels of the icon.
constexpr int kButton = 30;

// Text laid out on at most `maxLines` lines of the rectangle, the last one cut with an ellipsis.
// Gives the height used.
int drawClampedText(QPainter* p, const QRectF& box, const QString& text, const QFont& font, int maxLines) {
  // Only the left, top and width of the box are used. Its height cuts nothing off, so `maxLines`
  // alone limits how far down the text reaches.
  const QFontMetricsF metrics(font);
  QTextLayout layout(text, font);
  layout.beginLayout();
  qreal y = 0;
  int lines = 0;
  QList<QPair<QString, qreal>> shown;
  while (lines < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(box.width());
    const QString part = text.mid(line.textStart(), line.textLength());
    ++lines;
    // The last allowed line takes all the remaining text, not just the part the layout broke off,
    // so the ellipsis falls where the width ends instead of at a word break. `simplified` turns
    // line breaks in that remainder into spaces.
    if (lines == maxLines && line.textStart() + line.textLength() < text.size()) {
      shown.append({metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width()), y});
    } else {
      shown.append({part.trimmed(), y});
    }
    y += metrics.lineSpacing();
  }
  layout.endLayout();
  p->setFont(font);
  for (const auto& [part, top] : shown) {
    p->drawText(QRectF(box.left(), box.top() + top, box.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                part);
  }
  // The fraction is dropped: two lines of 17.6 count as 35.
  return int(y);
}

QFont fontOf(const QWidget* context, double pixels, QFont::Weight weight, bool italic = false) {
  QFont font = taskFont(context, pixels, weight);
  font.setItalic(italic);
  return font;
}

// The small "2/4" label on the surface-container colour.
void paintProgressPill(QPainter* p, const QRect& box, const ProjectStats& stats, const QWidget* context) {
  const brenk::ColorScheme& scheme = brenk::themeFor(context).colorScheme;
  QPainterPath path;
  path.addRoundedRect(QRectF(box), box.height() / 2.0, box.height() / 2.0);
  p->fillPath(path, scheme.surfaceContainer);
  QFont font = fontOf(context, 11, QFont::DemiBold);
  p->setFont(font);
  p->setPen(scheme.onSurfaceVariant);
  p->drawText(box, Qt::AlignCenter, QStringLiteral("%1/%2").arg(stats.done).arg(stats.total));
}

// Measures the same label in the same font as `paintProgressPill` draws, plus 8 pixels at each
// end. The two must change together, or the label outgrows its pill.
int pillWidth(const QWidget* context, const ProjectStats& stats) {
  return QFontMetrics(fontOf(context, 11, QFont::DemiBold)).horizontalAdvance(QStringLiteral("%1/%2").arg(stats.done).arg(stats.total)) + 16;
}

}  // namespace

// Null when the index is invalid or belongs to another kind of model. The cast looks at the
// index's own model, so an index from a proxy model also gives null. Callers must check before
// using the result.
std::shared_ptr<brenk::Assessment> projectOfIndex(const QModelIndex& index) {
  const auto* model = qobject_cast<const ProjectListModel*>(index.model());
  return model ? model->projectAt(index) : nullptr;
}

ProjectCardDelegate::ProjectCardDelegate(ProjectCardForm form, std::function<bool(const brenk::Assessment&)> canManage,
                                         QObject* parent)
    : QStyledItemDelegate(parent), form_(form), canManage_(std::move(canManage)) {}

// The part of the cell that belongs to the card. A row gives up its lowest pixel line, where
// `paintRow` draws the divider; a tile leaves the gap to its neighbours free and narrows when the
// cell is too small for `tileWidth_`. Clicks outside this rectangle are not handled.
QRect ProjectCardDelegate::cardRect(const QRect& cell) const {
  if (form_ == ProjectCardForm::row) return cell.adjusted(0, 0, 0, -1);
  return QRect(cell.topLeft(), QSize(qMin(tileWidth_, cell.width() - kGap), kTileHeight));
}

// Empty when the project shows no menu. An empty rectangle contains no point, so hit tests need no
// check of their own, while `starRect` uses the empty result to move the star into the corner.
QRect ProjectCardDelegate::menuRect(const QRect& cell, const brenk::Assessment& project) const {
  if (!showsMenu(project)) return {};
  const QRect card = cardRect(cell);
  if (form_ == ProjectCardForm::row) return QRect(card.right() - 12 - kButton, card.center().y() - kButton / 2, kButton, kButton);
  return QRect(card.right() - 10 - kButton, card.top() + 10, kButton, kButton);
}

QRect ProjectCardDelegate::starRect(const QRect& cell, const brenk::Assessment& project) const {
  const QRect menu = menuRect(cell, project);
  const QRect card = cardRect(cell);
  // In a tile whose `right()` is 299 the menu starts at 259 and the star, ending there, at 229.
  // Without a menu the star itself starts at 259.
  const int right = menu.isNull() ? (form_ == ProjectCardForm::row ? card.right() - 12 : card.right() - 10) : menu.left();
  const int top = form_ == ProjectCardForm::row ? card.center().y() - kButton / 2 : card.top() + 10;
  return QRect(right - kButton, top, kButton, kButton);
}

QString ProjectCardDelegate::keyAt(const QRect& cell, const brenk::Assessment& project, const QPoint& pos) const {
  // The buttons lie inside the card, so they are tested before it; otherwise the card's key would
  // hide theirs. A point in the gap between tiles gives an empty key.
  if (starRect(cell, project).contains(pos)) return QStringLiteral("project_star_") + project.id;
  if (menuRect(cell, project).contains(pos)) return QStringLiteral("project_menu_") + project.id;
  if (!cardRect(cell).contains(pos)) return {};
  return (form_ == ProjectCardForm::row ? QStringLiteral("project_card_") : QStringLiteral("project_grid_")) + project.id;
}

QString ProjectCardDelegate::toolTipAt(const QRect& cell, const brenk::Assessment& project, const QPoint& pos) const {
  if (starRect(cell, project).contains(pos)) {
    return project.starred.value_or(false) ? QStringLiteral("Unstar") : QStringLiteral("Star");
  }
  if (menuRect(cell, project).contains(pos)) return QStringLiteral("Project actions");
  return {};
}

bool ProjectCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
  const std::shared_ptr<brenk::Assessment> project = projectOfIndex(index);
  if (event->type() != QEvent::ToolTip || !project) return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString tip = toolTipAt(option.rect, *project, event->pos());
  // Away from the buttons a tip that is still showing is taken down. Giving `showText` the
  // button's rectangle lets the toolkit hide the tip once the cursor leaves that button.
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPos(), tip, view, starRect(option.rect, *project).contains(event->pos())
                                                          ? starRect(option.rect, *project)
                                                          : menuRect(option.rect, *project));
  }
  return true;
}

QSize ProjectCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The sizes here add back what `cardRect` takes off: one pixel for a row's divider, `kGap` for a
  // tile.
  if (form_ == ProjectCardForm::row) return QSize(option.rect.width(), kRowHeight + 1);
  return QSize(tileWidth_ + kGap, kTileHeight + kGap);
}

void ProjectCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const std::shared_ptr<brenk::Assessment> project = projectOfIndex(index);
  if (!project) return;
  // The view uses one painter for many cells, so the pens, fonts, brushes and hints set below must
  // not carry over to the next cell.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (form_ == ProjectCardForm::row) {
    paintRow(painter, option.rect, *project, option.widget);
  } else {
    paintTile(painter, option.rect, *project, option.widget);
  }
  // The buttons come after the body because a tile's fill would otherwise cover them.
  paintButtons(painter, option.rect, *project, option.widget);
  painter->restore();
}

void ProjectCardDelegate::paintButtons(QPainter* p, const QRect& cell, const brenk::Assessment& project,
                                       const QWidget* context) const {
  const brenk::ColorScheme& scheme = brenk::themeFor(context).colorScheme;
  // `starred` is optional, and an unset value compares unequal to true, so it shows the outlined
  // star; `toolTipAt` treats it the same way.
  const bool starred = project.starred == true;
  const QRect star = starRect(cell, project);
  brenk::iconFontIcon(starred ? projectglyphs::star : projectglyphs::starBorder,
                      starred ? scheme.primary : withAlpha255(scheme.onSurface, 110), 18)
      .paint(p, star.adjusted(6, 6, -6, -6));
  const QRect menu = menuRect(cell, project);
  if (!menu.isNull()) {
    brenk::iconFontIcon(projectglyphs::moreVert, withAlpha255(scheme.onSurface, 170), 18).paint(p, menu.adjusted(6, 6, -6, -6));
  }
}

void ProjectCardDelegate::paintRow(QPainter* p, const QRect& cell, const brenk::Assessment& project,
                                   const QWidget* context) const {
  const brenk::ColorScheme& scheme = brenk::themeFor(context).colorScheme;
  const QRect card = cardRect(cell);
  p->setPen(Qt::NoPen);
  // The divider goes in the pixel line just under the card, the one `cardRect` left free.
  p->fillRect(QRect(card.left(), card.bottom() + 1, card.width(), 1), withAlpha255(scheme.outline, 60));
  const QColor color = projectColor(project.id);
  QPainterPath bar;
  bar.addRoundedRect(QRectF(card.left() + 16, card.center().y() - 20, 4, 40), 2, 2);
  p->fillPath(bar, color);

  // Margin of 16, colour bar of 4, then a gap of 12.
  const int textLeft = card.left() + 16 + 4 + 12;
  // Right limit for the text. It starts 8 pixels before the star and moves left past the pill or
  // the date, so the name and description get what remains. The date shows only when there are no
  // counted tasks.
  int right = starRect(cell, project).left() - 8;
  const ProjectStats stats = ProjectStats::from(project);
  if (stats.total > 0) {
    const int width = pillWidth(context, stats);
    paintProgressPill(p, QRect(right - width, card.center().y() - 11, width, 22), stats, context);
    right -= width + 12;
  } else if (project.updatedAt) {
    const QFont font = fontOf(context, 12, QFont::Normal);
    const QString label = projectCardDate(*project.updatedAt);
    const int width = QFontMetrics(font).horizontalAdvance(label);
    p->setFont(font);
    p->setPen(scheme.onSurfaceVariant);
    p->drawText(QRect(right - width, card.top(), width, card.height()), Qt::AlignVCenter | Qt::AlignRight, label);
    right -= width + 12;
  }
  // In a very narrow cell the right limit can pass the start of the text, so the width stops at 0.
  const int width = qMax(0, right - textLeft);
  const QString description = project.description.value_or(QString()).trimmed();
  const QFont nameFont = fontOf(context, 14, QFont::Bold);
  const QFont descFont = fontOf(context, 12, QFont::Normal);
  const int nameHeight = QFontMetrics(nameFont).height();
  const int descHeight = QFontMetrics(descFont).height();
  // The block is centred as a whole: a name of 20 and a description of 16 make 38, so the name
  // starts 19 above the centre. Without a description the name is centred alone.
  const int blockHeight = description.isEmpty() ? nameHeight : nameHeight + 2 + descHeight;
  int y = card.center().y() - blockHeight / 2;
  p->setFont(nameFont);
  p->setPen(scheme.onSurface);
  p->drawText(QRect(textLeft, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(nameFont).elidedText(projectDisplayName(project), Qt::ElideRight, width));
  if (!description.isEmpty()) {
    y += nameHeight + 2;
    p->setFont(descFont);
    p->setPen(withAlpha255(scheme.onSurface, 140));
    p->drawText(QRect(textLeft, y, width, descHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(descFont).elidedText(description.simplified(), Qt::ElideRight, width));
  }
}

void ProjectCardDelegate::paintTile(QPainter* p, const QRect& cell, const brenk::Assessment& project,
                                    const QWidget* context) const {
  const brenk::ThemeData& theme = brenk::themeFor(context);
  const brenk::ColorScheme& scheme = theme.colorScheme;
  // The half-pixel inset puts the 1-pixel outline on pixel centres; on whole coordinates
  // antialiasing would smear it over two pixels.
  const QRectF card = QRectF(cardRect(cell)).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(card, 12, 12);
  p->fillPath(shape, theme.brightness == brenk::Brightness::dark ? scheme.surfaceContainer : scheme.surfaceContainerLowest);
  p->setPen(QPen(withAlpha255(scheme.outlineVariant, 160), 1));
  p->drawPath(shape);
  p->save();
  // Clipping to the card's shape gives the square colour strip the card's rounded corners. The
  // restore after it lifts the clip before the text is drawn.
  p->setClipPath(shape);
  const QColor color = projectColor(project.id);
  p->fillRect(QRectF(card.left(), card.top(), 4, card.height()), color);
  p->restore();

  const QRect inner = cardRect(cell).adjusted(4 + 16, 16, -16, -16);
  const QRect star = starRect(cell, project);
  // Right limit for the name. A date, when there is one, is set against it and moves it left by
  // its width plus 8.
  int headerRight = star.left() - 4;
  if (project.updatedAt) {
    const QFont font = fontOf(context, 11, QFont::Normal);
    const QString label = projectCardDate(*project.updatedAt);
    const int width = QFontMetrics(font).horizontalAdvance(label);
    p->setFont(font);
    p->setPen(scheme.onSurfaceVariant);
    p->drawText(QRect(headerRight - width, inner.top(), width, 20), Qt::AlignVCenter | Qt::AlignRight, label);
    headerRight -= width + 8;
  }
  p->setPen(scheme.onSurface);
  const QFont nameFont = fontOf(context, 15, QFont::Bold);
  // The name keeps at least 20 pixels of width, however little the date and star leave.
  const int nameHeight =
      drawClampedText(p, QRectF(inner.left(), inner.top(), qMax(20, headerRight - inner.left()), 44), projectDisplayName(project),
                      nameFont, 2);

  const QString description = project.description.value_or(QString()).trimmed();
  // The description starts 6 below the name or below the 20-pixel date line, whichever reaches
  // lower: a name 36 high puts it at 42, one 18 high at 26.
  const int descTop = inner.top() + qMax(nameHeight, 20) + 6;
  if (description.isEmpty()) {
    p->setPen(withAlpha255(scheme.onSurface, 110));
    drawClampedText(p, QRectF(inner.left(), descTop, inner.width(), 20), QStringLiteral("No description"),
                    fontOf(context, 12, QFont::Normal, true), 1);
  } else {
    p->setPen(withAlpha255(scheme.onSurface, 170));
    drawClampedText(p, QRectF(inner.left(), descTop, inner.width(), 54), description, fontOf(context, 12, QFont::Normal), 3);
  }

  const ProjectStats stats = ProjectStats::from(project);
  // The foot of the tile is measured from the bottom up: the bar, a gap of 8, then the stats line
  // of 18. It therefore stays in place whatever the name and description take up.
  const int barTop = inner.bottom() - 5;
  // Without tasks there is no share to show, so one line of text replaces both the stats and the
  // bar.
  if (stats.total == 0) {
    p->setPen(scheme.onSurfaceVariant);
    p->setFont(fontOf(context, 12, QFont::Normal));
    p->drawText(QRect(inner.left(), inner.bottom() - 18, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("No tasks yet"));
    return;
  }
  const QRect statsRow(inner.left(), barTop - 8 - 18, inner.width(), 18);
  p->setPen(scheme.onSurface);
  p->setFont(fontOf(context, 12, QFont::DemiBold));
  p->drawText(statsRow, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 of %2 done").arg(stats.done).arg(stats.total));
  if (stats.active > 0) {
    const QFont font = fontOf(context, 11, QFont::Normal);
    const QString label = QStringLiteral("%1 active").arg(stats.active);
    const int width = QFontMetrics(font).horizontalAdvance(label);
    const QColor dot = StatusBadge::colorsFor(context, brenk::ProcessingStatus::inProgress).text;
    p->setPen(Qt::NoPen);
    p->setBrush(dot);
    // The dot is placed by the label's measured width: for a label of 50 it starts 60 before the
    // right edge and is 6 wide, leaving a small gap before the text.
    p->drawEllipse(QRectF(statsRow.right() - width - 10, statsRow.center().y() - 2.5, 6, 6));
    p->setPen(scheme.onSurfaceVariant);
    p->setFont(font);
    p->drawText(statsRow, Qt::AlignRight | Qt::AlignVCenter, label);
  }
  const QRectF track(inner.left(), barTop, inner.width(), 5);
  QPainterPath trackPath;
  trackPath.addRoundedRect(track, 2.5, 2.5);
  p->fillPath(trackPath, scheme.surfaceContainerHighest);
  if (stats.done > 0) {
    QPainterPath fill;
    fill.addRoundedRect(QRectF(track.left(), track.top(), track.width() * stats.fraction(), 5), 2.5, 2.5);
    p->fillPath(fill, color);
  }
}

bool ProjectCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  // A quick second click arrives as a double-click press: it counts as a press of its own.
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  // Moves, keys and other events are refused here, which leaves them to the view; the cast below
  // relies on only mouse events getting past this line.
  if (!press && event->type() != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const std::shared_ptr<brenk::Assessment> project = projectOfIndex(index);
  if (!project || !cardRect(option.rect).contains(mouse->position().toPoint())) return false;
  if (press) {
    // Remembers the card, not the button under the cursor. Pressing the star and releasing on the
    // card's body therefore opens the project.
    pressed_ = index;
    return true;
  }
  const bool same = pressed_ == index;
  // Forgotten before a signal goes out, so one press leads to at most one action, even if a
  // receiver causes further events.
  pressed_ = QPersistentModelIndex();
  // A release on a different card cancels the click but still counts as handled.
  if (!same) return true;
  const QPoint at = mouse->position().toPoint();
  const QRect menu = menuRect(option.rect, *project);
  if (!menu.isNull() && menu.contains(at)) {
    const QWidget* view = option.widget;
    // The position sent is the button's lower left corner on the screen, so a menu can open right
    // under it. Without a widget to map from, the cursor's position is sent.
    emit menuPressed(index, view ? view->mapToGlobal(menu.bottomLeft()) : mouse->globalPosition().toPoint());
  } else if (starRect(option.rect, *project).contains(at)) {
    emit starPressed(index);
  } else {
    emit opened(index);
  }
  return true;
}

}  // namespace vorta
