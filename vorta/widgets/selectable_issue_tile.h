#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "vorta/widgets/issue_card.h"

class QCheckBox;

namespace vorta {

// A row of the issue tree: the issue card; a long press starts batch selection. In selection
// mode a check box comes first, the card ignores the pointer and a tap anywhere toggles.
class SelectableIssueTile : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCheckWidth = 8 + 24 + 4;

  struct Options {
    bool selectionMode = false;
    bool selected = false;
    int depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    std::function<void()> onToggle;
    std::function<void()> onLongPress;
    std::function<void()> onToggleExpand;
  };

  SelectableIssueTile(TaskViewEnv env, std::shared_ptr<brenk::LineItem> issue, QString projectId, Options options,
                      QWidget* parent = nullptr);
  IssueCard* card() const { return card_; }
  QCheckBox* checkBox() const { return check_; }
  bool isSelectionMode() const { return options_.selectionMode; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Options options_;
  IssueCard* card_ = nullptr;
  QCheckBox* check_ = nullptr;
};

}  // namespace vorta
