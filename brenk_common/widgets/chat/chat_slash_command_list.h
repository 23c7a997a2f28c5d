#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>

#include "brenk_common/services/chat/agent_records.h"

class QPropertyAnimation;

namespace brenk {

// The matching commands in display order.
class ChatSlashCommandModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { NameRole = Qt::UserRole + 1, DescriptionRole };
  using QAbstractListModel::QAbstractListModel;

  void setCommands(QList<AgentSlashCommandSpec> commands);
  const QList<AgentSlashCommandSpec>& commands() const { return commands_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  // Display: "/" + name, with " " + argument hint when there is one.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<AgentSlashCommandSpec> commands_;
};

// The list of matching slash commands above the input's controls: at most 168 px high, one row
// per command ("/name hint" in a 220 px column, the description muted beside it), the selected
// row highlighted; a click picks a row.
class ChatSlashCommandList : public QListView {
  Q_OBJECT

 public:
  explicit ChatSlashCommandList(QWidget* parent);

  void setCommands(const QList<AgentSlashCommandSpec>& commands);
  const QList<AgentSlashCommandSpec>& commands() const { return model_->commands(); }
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  // After the current frame, eases the list (120 ms) so that the selected row's share of the
  // list matches its share of the scroll range.
  void scrollSelectionIntoView();
  QSize sizeHint() const override;

  static constexpr int kMaxHeight = 168;
  static constexpr int kRowHeight = 30;

 signals:
  void commandClicked(int row);

 private:
  ChatSlashCommandModel* model_;
  QPropertyAnimation* scrollAnimation_;
  int selected_ = 0;
};

}  // namespace brenk
