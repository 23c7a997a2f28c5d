#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "vorta/utils/board_rules.h"

namespace vorta {

// Where a card is hit: its status pill, its avatar stack, its postpone button or elsewhere.
enum class BoardCardZone { none, card, pill, assignees, postpone, groupHeader };

// The painted pieces of one card within its row.
struct BoardCardLayout {
  QRect card, typeBadge, name, assignees, pill, postpone, dueDate;
};

// Paints the rows of a board column: cards (type badge, name in up to two lines with the avatar
// stack beside it, status pill, postpone button, due date, a 3 px edge in the type's colour) and
// the group headers (type icon, name, progress chip, chevron). The badge, avatar stack and
// progress chip are the module's own widgets, drawn once per look into a pixmap cache.
class BoardCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 34;
  static constexpr int kRowGap = 4;

  // `view` is where the cached pieces take their theme and fonts from.
  BoardCardDelegate(BoardColumnDef column, QWidget* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The pieces of a card painted in `rowRect`.
  BoardCardLayout cardLayout(const QRect& rowRect, const brenk::LineItem& issue) const;
  BoardCardZone zoneAt(const QRect& rowRect, const QModelIndex& index, const QPoint& pos) const;
  int cardHeight(const brenk::LineItem& issue, int width) const;
  // The card alone, painted at a width (the drag image).
  QPixmap cardPixmap(const brenk::LineItem& issue, int width, qreal devicePixelRatio) const;

  // The name line(s) as painted: at most two lines, the second elided.
  QStringList nameLines(const brenk::LineItem& issue, int width) const;
  static QString dueDateText(const brenk::LineItem& issue);

 private:
  void paintCard(QPainter& p, const QRect& rowRect, const brenk::LineItem& issue, bool hovered) const;
  void paintHeader(QPainter& p, const QRect& rowRect, const QModelIndex& index) const;
  QPixmap typeBadgePixmap(const brenk::LineItem& issue) const;
  QPixmap avatarPixmap(const brenk::LineItem& issue) const;
  QPixmap progressPixmap(const IssueRollup& rollup) const;
  QPixmap renderPiece(QWidget* piece) const;
  QString themedKey(const QString& key) const;
  QPixmap glyphPixmap(char16_t glyph, const QColor& color, int size) const;
  QStringList wrapName(const QString& name, int width) const;

  BoardColumnDef column_;
  QPointer<QWidget> view_;
  QFont nameFont_, pillFont_, dueFont_, headerFont_;
  mutable QHash<QString, QPixmap> pieces_;
  mutable QHash<QString, QStringList> nameLines_;  // by width and name
};

}  // namespace vorta
