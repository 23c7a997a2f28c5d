#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>

#include "brenk_common/models/assessment.h"

namespace vorta {

// The two painted forms of a project in the project list: a one-line row of the narrow list
// and a tile of the wide grid. Both show the project's colour, name, progress and last change
// and carry the star button and, for those who may manage the project, the actions menu.
enum class ProjectCardForm { row, tile };

class ProjectCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kTileHeight = 180;
  static constexpr int kGap = 16;  // between tiles (painted inside the cell's right and bottom)

  ProjectCardDelegate(ProjectCardForm form, std::function<bool(const brenk::Assessment&)> canManage,
                      QObject* parent = nullptr);

  ProjectCardForm form() const { return form_; }
  void setTileWidth(int width) { tileWidth_ = width; }

  // The card inside a cell, and its two buttons (the menu's empty when not shown, and then the
  // star takes its place).
  QRect cardRect(const QRect& cell) const;
  QRect starRect(const QRect& cell, const brenk::Assessment& project) const;
  QRect menuRect(const QRect& cell, const brenk::Assessment& project) const;

  // The element key of what lies at `pos` of the cell: the card ("project_card_" + id in a row,
  // "project_grid_" + id in a tile), its star ("project_star_" + id) or its actions menu
  // ("project_menu_" + id); empty outside the card.
  QString keyAt(const QRect& cell, const brenk::Assessment& project, const QPoint& pos) const;
  // The button's tooltip at `pos`: "Unstar" over a starred project's star, "Star" over another's,
  // "Project actions" over the menu button; empty elsewhere.
  QString toolTipAt(const QRect& cell, const brenk::Assessment& project, const QPoint& pos) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 signals:
  void starPressed(const QModelIndex& index);
  void menuPressed(const QModelIndex& index, const QPoint& globalPosition);
  void opened(const QModelIndex& index);

 private:
  void paintRow(QPainter* p, const QRect& cell, const brenk::Assessment& project, const QWidget* context) const;
  void paintTile(QPainter* p, const QRect& cell, const brenk::Assessment& project, const QWidget* context) const;
  void paintButtons(QPainter* p, const QRect& cell, const brenk::Assessment& project, const QWidget* context) const;
  bool showsMenu(const brenk::Assessment& project) const { return canManage_ && canManage_(project); }

  ProjectCardForm form_;
  std::function<bool(const brenk::Assessment&)> canManage_;
  int tileWidth_ = 360;
  QPersistentModelIndex pressed_;
};

// The project behind a row of `ProjectListModel`.
std::shared_ptr<brenk::Assessment> projectOfIndex(const QModelIndex& index);

}  // namespace vorta
