#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "vorta/utils/board_rules.h"
#include "vorta/utils/issue_rollup.h"

namespace vorta {

// One row of a board column: a group's header or a card.
struct BoardColumnRow {
  enum class Kind { groupHeader, card };
  Kind kind = Kind::card;
  std::shared_ptr<brenk::LineItem> issue;     // the card's issue, or the group's ancestor (none: no ancestor)
  QString groupKey;                           // headers only
  IssueRollup rollup;                         // headers only
  bool collapsed = false;                     // headers only
};

// The rows of one board column: the cards in order (flat), or per group a header followed by
// its cards while the group is expanded. The collapsed groups belong to the model and are
// cleared when the mode changes.
class BoardColumnModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    IssueRole = Qt::UserRole + 1,  // std::shared_ptr<brenk::LineItem>
    IdRole,
    IsHeaderRole,
    GroupKeyRole,
    CollapsedRole,
    DraggedRole,  // the card being dragged out of this column
  };

  BoardColumnModel(BoardColumnDef column, QObject* parent = nullptr);

  const BoardColumnDef& column() const { return column_; }
  // The column's leaves in order; the id map resolves their ancestors.
  void setCards(const IssueRecords& leaves, BoardGroupMode mode, const IssueIdMap& ids);
  const IssueRecords& cards() const { return leaves_; }
  BoardGroupMode mode() const { return mode_; }

  const QSet<QString>& collapsedGroups() const { return collapsed_; }
  void setCollapsedGroups(const QSet<QString>& keys);
  void toggleGroup(const QString& key);

  void setDraggedId(const std::optional<QString>& id);
  const std::optional<QString>& draggedId() const { return dragged_; }

  const QList<BoardColumnRow>& rows() const { return rows_; }
  const BoardColumnRow& rowAt(int row) const { return rows_.at(row); }
  int rowOfCard(const QString& id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void rebuildRows();

  BoardColumnDef column_;
  IssueRecords leaves_;
  BoardGroupMode mode_ = BoardGroupMode::status;
  IssueIdMap ids_;
  QSet<QString> collapsed_;
  std::optional<QString> dragged_;
  QList<BoardColumnRow> rows_;
};

}  // namespace vorta
